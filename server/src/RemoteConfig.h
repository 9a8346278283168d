#pragma once
// The remote configuration the server hands out: named, versioned resources of text
// key/values, each optionally with a downloadable payload file.
//
// Read once at start from a configuration folder: resources/NAME.json holds
// {"version": text, "key_values": {key: text}, "payload": {"file": name, "id": int,
// "version": int, "alias": text}} (payload optional), and payload files sit in payloads/.
// A payload is described with the SHA-256 of its bytes as "hash", their CRC-32 as "crc" and a
// GUID derived from the hash; its bytes are kept in memory so what is served always matches
// what was described. Immutable after loading; safe to share between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zindle::Server {

struct ConfigPayload {
    std::string file;
    std::string alias;
    std::string guid;
    std::string hash;
    std::uint32_t crc = 0;
    std::int32_t id = 0;
    std::int32_t version = 0;
    std::string bytes;
};

struct ConfigResource {
    std::string name;
    std::string version;
    std::vector<std::pair<std::string, std::string>> keyValues;
    std::optional<ConfigPayload> payload;
};

class RemoteConfig {
public:
    // Reads the folder; a folder without resources/ gives an empty configuration. The
    // reason on a malformed file.
    static std::optional<std::string> Load(const std::string& configDir, RemoteConfig& config);
    // Reads another folder of the same form over this configuration: a resource of a name
    // already held replaces it. The reason on a malformed file.
    std::optional<std::string> Append(const std::string& configDir);

    const std::vector<ConfigResource>& Resources() const { return m_resources; }
    // The payload served under /payloads/FILE, none for an unknown name.
    const ConfigPayload* FindPayload(std::string_view file) const;

    // Payload file names are plain: letters, digits, '.', '_' and '-', not starting with '.'.
    static bool IsPlainFileName(std::string_view name);

private:
    std::vector<ConfigResource> m_resources;
};

} // namespace Zindle::Server
