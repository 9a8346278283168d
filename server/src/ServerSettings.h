#pragma once
// What the server is configured with: the application key and secret it shares with the
// game, the signing mask, the leaderboards it keeps, and the session lifetime. Read from
// server.json in the configuration folder; the command line may override the lifetime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zindle::Server {

struct ServerSettings {
    std::string appKey;
    std::string appSecret; // the secret's bytes
    std::vector<std::uint8_t> signingMask; // 16 bytes
    std::vector<std::string> leaderboards;
    std::int64_t sessionTtlSeconds = 86400;

    // Reads DIR/server.json; the reason on failure.
    static std::optional<std::string> Load(const std::string& configDir, ServerSettings& settings);
};

} // namespace Zindle::Server
