/*
 * Fills a ServerSettings from server.json, and returns a readable reason on failure or nothing on
 * success. The application key, the secret and a 16-byte hexadecimal mask are required; the
 * leaderboards and the session lifetime are optional. All required values are checked before the
 * first field of the settings is changed.
 */
#include "server/src/ServerSettings.h"

#include "server/src/JsonFields.h"

#include <simdjson.h>

namespace Zindle::Server {

namespace {

// Two digits make one byte, in either letter case: "1aF0" gives 1 * 16 + 10 = 26 and 15 * 16 + 0 =
// 240. An odd length or a character that is no digit gives nothing; an empty text gives an empty
// list.
std::optional<std::vector<std::uint8_t>> FromHex(std::string_view text)
{
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = digit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace

std::optional<std::string> ServerSettings::Load(const std::string& configDir, ServerSettings& settings)
{
    const std::string path = configDir + "/server.json";
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path).get(text) != simdjson::SUCCESS) {
        return "cannot read " + path;
    }
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    if (parser.parse(text).get_object().get(root) != simdjson::SUCCESS) {
        return path + " is not a JSON object";
    }
    const auto key = JsonFields::Text(root, "app_key");
    const auto secret = JsonFields::Text(root, "app_secret");
    const auto mask = JsonFields::Text(root, "signing_mask");
    if (!key || !secret || !mask) {
        return path + " needs the texts app_key, app_secret and signing_mask";
    }
    auto maskBytes = FromHex(*mask);
    // The length has to be tested here, because FromHex accepts any even number of digits.
    if (!maskBytes || maskBytes->size() != 16) {
        return path + ": signing_mask must be 16 bytes as hexadecimal text";
    }
    // From here on nothing fails, so a refused file leaves the caller's settings as they were.
    settings.appKey = std::string(*key);
    settings.appSecret = std::string(*secret);
    settings.signingMask = std::move(*maskBytes);
    settings.leaderboards.clear();
    if (auto boards = JsonFields::Array(root, "leaderboards")) {
        // Entries that are not texts are skipped without an error.
        for (auto board : *boards) {
            std::string_view name;
            if (board.get_string().get(name) == simdjson::SUCCESS) {
                settings.leaderboards.emplace_back(name);
            }
        }
    }
    // A missing, zero or negative lifetime leaves the value that settings already holds.
    if (auto ttl = JsonFields::Integer(root, "session_ttl_seconds"); ttl && *ttl > 0) {
        settings.sessionTtlSeconds = *ttl;
    }
    return std::nullopt;
}

} // namespace Zindle::Server
