#pragma once
// Which addresses the promotion features trust, and the escaping of query values.
//
// A page or link that the server names (a promotion page, a campaign's links) is used only
// when it is https with a host the backend client trusts (the production and QA servers and
// a development override, ConnectionConfig::ConfiguredHosts), or http to this machine
// (127.0.0.1, ::1, localhost), with no user part, blanks or control characters. The backend
// address is the production server's, or the development override. Stateless; main thread.

#include <string>
#include <string_view>

namespace Quendle::Promotion {

class PromoLinks {
public:
    PromoLinks() = delete;

    static bool IsTrustedPage(std::string_view url);
    // The backend's address without a trailing '/', or empty when none is configured.
    static std::string BackendAddress();
    // Every byte outside the unreserved set (letters, digits, "-._~") as '%' and two
    // upper-case hexadecimal digits.
    static std::string EscapeDataString(std::string_view value);
};

} // namespace Quendle::Promotion
