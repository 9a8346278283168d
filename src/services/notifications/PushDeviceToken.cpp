/*
 * Supplies a push token made of a fixed prefix and 32 lowercase hex digits, from 16 secure random
 * bytes. LoadOrCreate returns the stored token while IsWellFormed accepts it; otherwise it makes
 * one with MakeToken and returns it only after it has been written. An empty result means push
 * messages stay off for this run.
 */
#include "services/notifications/PushDeviceToken.h"

#include "engine/core/Console.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Quendle::Notifications {
namespace {

constexpr std::size_t c_randomBytes = 16;

bool IsLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::optional<std::string> MakeToken()
{
    std::array<std::uint8_t, c_randomBytes> bytes{};
    // Without secure random bytes there is no token at all, rather than a predictable one.
    if (!Engine::SecureRandom::Fill(bytes))
        return std::nullopt;
    static constexpr char c_digits[] = "0123456789abcdef";
    std::string token(PushDeviceToken::c_prefix);
    for (const std::uint8_t byte : bytes) {
        // The high half goes first, so the byte 0xa7 becomes "a7".
        token.push_back(c_digits[byte >> 4]);
        token.push_back(c_digits[byte & 0x0f]);
    }
    return token;
}

} // namespace

// Accepts exactly the shape MakeToken produces, so uppercase digits or a trailing newline in the
// file cause the token to be replaced.
bool PushDeviceToken::IsWellFormed(std::string_view token)
{
    if (token.size() != c_prefix.size() + 2 * c_randomBytes || !token.starts_with(c_prefix))
        return false;
    const std::string_view digits = token.substr(c_prefix.size());
    return std::all_of(digits.begin(), digits.end(), IsLowerHex);
}

std::optional<std::string> PushDeviceToken::LoadOrCreate(const Engine::FileSystem& files)
{
    if (files.Exists(c_fileName)) {
        std::vector<std::uint8_t> bytes;
        const Engine::FileStatus read = files.ReadAll(c_fileName, bytes);
        std::string kept(bytes.begin(), bytes.end());
        // Both checks are needed: a read can succeed and still deliver a cut-off token.
        if (read && IsWellFormed(kept))
            return kept;
        Engine::Console::Warning(read ? "The push token file is damaged; a new push token is made"
                                      : "The push token file cannot be read (" + read.Text()
                                            + "); a new push token is made");
    }
    std::optional<std::string> token = MakeToken();
    if (!token) {
        Engine::Console::Warning("No random bytes for a push token; push messages are off");
        return std::nullopt;
    }
    const Engine::FileStatus written = files.WriteAtomically(
        c_fileName, std::span(reinterpret_cast<const std::uint8_t*>(token->data()), token->size()));
    if (!written) {
        // A token that is not kept would register a new device at every start.
        Engine::Console::Warning("The push token cannot be kept (" + written.Text() + "); push messages are off");
        return std::nullopt;
    }
    return token;
}

} // namespace Quendle::Notifications
