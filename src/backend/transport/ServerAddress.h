#pragma once
// Which server addresses the backend client accepts, wherever an address comes from
// outside the program (a handshake answer, a command-line or environment override).
//
// An address is "scheme://host[:port][/path]" with no user part, query, fragment, blanks or
// control characters. Accepted are https addresses whose host is on the allow-list, and
// http addresses only for a loopback host (127.0.0.1, ::1 written [::1], localhost), which
// is how a development server on this machine is reached. Hosts compare without regard to
// letter case. Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class ServerAddress {
public:
    struct Parts {
        std::string scheme;
        std::string host;
    };

    // The scheme and host of a well-formed address (both lower-cased), or none.
    static std::optional<Parts> Parse(std::string_view url);
    static bool IsLoopbackHost(std::string_view host);
    static bool IsAllowed(std::string_view url, const std::vector<std::string>& allowedHosts);
    // An override of the server: https to any host, or http to a loopback host.
    static bool IsAcceptableOverride(std::string_view url);
};

} // namespace Quendle::Corvane
