/*
 * Turns a folder of JSON files into a list of resources, reading each payload into memory and
 * computing its hash, checksum and GUID from those same bytes. Load empties the list and calls
 * Append, while Append alone lays a further folder over what is held. FindPayload then searches
 * the result by file name. A bad file stops Append with a reason, and resources stored from
 * earlier files stay in the list.
 */
#include "server/src/RemoteConfig.h"

#include "server/src/JsonFields.h"
#include "server/src/RequestSigner.h"

#include <openssl/sha.h>
#include <simdjson.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Zindle::Server {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Returns the reason on failure, when the payload may be only partly filled, so the caller keeps
// it only after success.
std::optional<std::string> LoadPayload(const std::filesystem::path& payloadDir, simdjson::dom::object tree,
                                       ConfigPayload& payload)
{
    const auto file = JsonFields::Text(tree, "file");
    if (!file || !RemoteConfig::IsPlainFileName(*file)) {
        return std::string("payload \"file\" must be a plain file name");
    }
    payload.file = std::string(*file);
    // Only "file" is required: the alias defaults to the file name, the id to 0 and the version to
    // 1.
    payload.alias = std::string(JsonFields::Text(tree, "alias").value_or(*file));
    payload.id = static_cast<std::int32_t>(JsonFields::Integer(tree, "id").value_or(0));
    payload.version = static_cast<std::int32_t>(JsonFields::Integer(tree, "version").value_or(1));
    auto bytes = ReadFile(payloadDir / payload.file);
    if (!bytes) {
        return "cannot read payload " + (payloadDir / payload.file).string();
    }
    payload.bytes = std::move(*bytes);

    std::uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(payload.bytes.data()), payload.bytes.size(), digest);
    payload.hash = HexText(digest);
    payload.crc = static_cast<std::uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(payload.bytes.data()),
                                                   static_cast<uInt>(payload.bytes.size())));
    const std::string& h = payload.hash;
    // Uses the first 32 of the hash's 64 digits, grouped 8-4-4-4-12, so equal bytes give an equal
    // GUID. Unlike RandomText::Guid, no version bits are set.
    payload.guid = h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-"
        + h.substr(20, 12);
    return std::nullopt;
}

} // namespace

// Barring slashes and a leading dot rules out "..", so a name joined to a folder stays inside it.
bool RemoteConfig::IsPlainFileName(std::string_view name)
{
    return !name.empty() && name.size() <= 128 && name.front() != '.'
        && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                   || c == '_' || c == '-';
           });
}

std::optional<std::string> RemoteConfig::Load(const std::string& configDir, RemoteConfig& config)
{
    config.m_resources.clear();
    return config.Append(configDir);
}

std::optional<std::string> RemoteConfig::Append(const std::string& configDir)
{
    namespace fs = std::filesystem;
    RemoteConfig& config = *this;
    const fs::path resourceDir = fs::path(configDir) / "resources";
    const fs::path payloadDir = fs::path(configDir) / "payloads";
    std::error_code error;
    // A missing folder counts as success and leaves the configuration as it was.
    if (!fs::is_directory(resourceDir, error)) {
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(resourceDir, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting fixes both the order of the resources and which bad
    // file is reported first.
    std::sort(files.begin(), files.end());

    // One parser serves all the files, and each parse invalidates the tree before it, so
    // everything kept is copied into strings.
    simdjson::dom::parser parser;
    for (const auto& path : files) {
        auto text = ReadFile(path);
        simdjson::dom::object tree;
        if (!text || parser.parse(*text).get_object().get(tree) != simdjson::SUCCESS) {
            return path.string() + " is not a JSON object";
        }
        ConfigResource resource;
        // The name comes from the file, not from the JSON: events.json gives "events".
        resource.name = path.stem().string();
        const auto version = JsonFields::Text(tree, "version");
        if (!version) {
            return path.string() + " needs a text \"version\"";
        }
        resource.version = std::string(*version);
        if (auto values = JsonFields::Object(tree, "key_values")) {
            for (auto field : *values) {
                std::string_view value;
                // Numbers and booleans are refused, not converted: "5" passes where 5 fails.
                if (field.value.get_string().get(value) != simdjson::SUCCESS) {
                    return path.string() + ": key_values must all be texts";
                }
                resource.keyValues.emplace_back(std::string(field.key), std::string(value));
            }
        }
        if (auto payload = JsonFields::Object(tree, "payload")) {
            ConfigPayload loaded;
            if (auto failure = LoadPayload(payloadDir, *payload, loaded)) {
                return path.string() + ": " + *failure;
            }
            resource.payload = std::move(loaded);
        }
        // A replaced resource keeps its place in the list and loses all its old keys and payload;
        // nothing is merged. A new name goes to the end.
        const auto held = std::find_if(config.m_resources.begin(), config.m_resources.end(),
                                       [&](const ConfigResource& other) { return other.name == resource.name; });
        if (held != config.m_resources.end()) {
            *held = std::move(resource);
        } else {
            config.m_resources.push_back(std::move(resource));
        }
    }
    return std::nullopt;
}

// If two resources name the same file, the earlier one wins. The pointer leads into m_resources,
// so a later Load or Append may leave it dangling.
const ConfigPayload* RemoteConfig::FindPayload(std::string_view file) const
{
    for (const auto& resource : m_resources) {
        if (resource.payload && resource.payload->file == file) {
            return &*resource.payload;
        }
    }
    return nullptr;
}

} // namespace Zindle::Server
