/*
 * Decides which addresses may be opened, supplies the backend's base address and escapes query
 * values. The decision is split: the query and fragment are screened here, and the part before
 * them goes to ServerAddress together with the configured hosts.
 */
#include "services/promotion/PromoLinks.h"

#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/ServerAddress.h"

#include <algorithm>

namespace Quendle::Promotion {

bool PromoLinks::IsTrustedPage(std::string_view url)
{
    if (url.size() > 2048)
        return false;
    // The host ends at the first '/', '?' or '#' after the scheme, so checking the address
    // up to a query or fragment checks the host the whole address goes to.
    const std::size_t cut = url.find_first_of("?#");
    const std::string_view address = url.substr(0, cut);
    const std::string_view rest = cut == std::string_view::npos ? std::string_view() : url.substr(cut);
    // This tail is not passed to IsAllowed, so its characters are tested here. Without the cast,
    // UTF-8 bytes from 0x80 up would be negative where char is signed and be refused as blanks.
    if (std::any_of(rest.begin(), rest.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\';
        }))
        return false;
    return Corvane::ServerAddress::IsAllowed(address, Corvane::ConnectionConfig::ConfiguredHosts());
}

std::string PromoLinks::BackendAddress()
{
    const std::shared_ptr<Corvane::ConnectionConfig> config = Corvane::ConnectionConfig::Production();
    if (!config)
        return {};
    std::string address = config->ServerURL;
    // With all trailing slashes gone, a path that begins with '/' can be appended without doubling
    // it.
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

std::string PromoLinks::EscapeDataString(std::string_view value)
{
    static constexpr char c_hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size());
    // Works byte by byte, so a space becomes %20 and the two bytes 0xC3 0xA9 become %C3%A9. A '%'
    // is escaped as well, so a value must pass through once: %20 would turn into %2520.
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '-'
            || byte == '.' || byte == '_' || byte == '~') {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(c_hex[byte >> 4]);
            escaped.push_back(c_hex[byte & 0x0f]);
        }
    }
    return escaped;
}

} // namespace Quendle::Promotion
