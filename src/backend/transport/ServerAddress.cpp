/*
 * Splits a server address into scheme and host and decides whether the client may use it. Both
 * checks start from Parse, which refuses anything outside a narrow form, so they compare only
 * lower-cased parts. The port is checked for form but is not returned, so it plays no part in the
 * decision.
 */
#include "backend/transport/ServerAddress.h"

#include <algorithm>

namespace Quendle::Corvane {
namespace {

std::string Lower(std::string_view text)
{
    // Only A to Z change, so the result does not depend on the locale.
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lowered;
}

bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

std::optional<ServerAddress::Parts> ServerAddress::Parse(std::string_view url)
{
    // Checked over the whole address before any splitting. An '@' would let text that looks like
    // the host be a user name, and a backslash is read as a slash by some URL parsers.
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '@' || c == '?' || c == '#' || c == '\\')
            return std::nullopt;
    }
    const std::size_t separator = url.find("://");
    if (separator == std::string_view::npos)
        return std::nullopt;
    Parts parts{Lower(url.substr(0, separator)), {}};
    if (parts.scheme != "http" && parts.scheme != "https")
        return std::nullopt;
    std::string_view rest = url.substr(separator + 3);
    const std::size_t pathStart = rest.find('/');
    // Without a slash the position is npos and the authority runs to the end. For "Host:8443/api"
    // it is "Host:8443", which gives the host "host".
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view host;
    std::string_view port;
    // An IPv6 host contains colons itself, so it is taken up to the closing bracket before a port
    // is looked for.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
        // The loopback address in exactly this spelling is the one IPv6 host accepted.
        if (host != "[::1]")
            return std::nullopt;
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
        if (host.empty() || host.front() == '.' || host.front() == '-' ||
            !std::all_of(host.begin(), host.end(), IsHostCharacter))
            return std::nullopt;
    }
    if (authority.find(':') != std::string_view::npos && !authority.starts_with('[') && port.empty())
        return std::nullopt;
    if (!port.empty() && (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })))
        return std::nullopt;
    parts.host = Lower(host);
    return parts;
}

bool ServerAddress::IsLoopbackHost(std::string_view host)
{
    const std::string lowered = Lower(host);
    // Parse yields the IPv6 form with brackets; the bare form serves callers that pass a host of
    // their own.
    return lowered == "127.0.0.1" || lowered == "[::1]" || lowered == "::1" || lowered == "localhost";
}

bool ServerAddress::IsAllowed(std::string_view url, const std::vector<std::string>& allowedHosts)
{
    const std::optional<Parts> parts = Parse(url);
    if (!parts)
        return false;
    // Plain http is decided by loopback alone, so putting a host on the allow-list does not open
    // it for http.
    if (parts->scheme == "http")
        return IsLoopbackHost(parts->host);
    // The whole host must match: an entry does not cover its subdomains, and an empty list refuses
    // every https address.
    return std::any_of(allowedHosts.begin(), allowedHosts.end(),
                       [&parts](const std::string& allowed) { return Lower(allowed) == parts->host; });
}

bool ServerAddress::IsAcceptableOverride(std::string_view url)
{
    const std::optional<Parts> parts = Parse(url);
    return parts && (parts->scheme == "https" || IsLoopbackHost(parts->host));
}

} // namespace Quendle::Corvane
