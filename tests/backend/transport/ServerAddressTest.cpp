/*
 * Runs one table of addresses through two checks: IsAllowed, which compares against a list of
 * hosts, and IsAcceptableOverride, which takes no list. The rows pair well-formed addresses with
 * malformed ones to mark where the two checks agree and part.
 */
#include "backend/transport/ServerAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

TEST(ServerAddressTest, OnlyAllowedHostsOverHttpsAndLoopbackOverHttp)
{
    const std::vector<std::string> hosts = {"services.corvane.example", "qa.services.corvane.example"};
    struct Case {
        const char* url;
        bool allowed;
        bool override;
    };
    // A host must equal a list entry as a whole, ignoring case; port and path are free. An https
    // host outside the list still passes as an override. Plain http passes for loopback alone, so
    // [::1] is taken and [::2] is not. User info, a query, a fragment, a space, a backslash, an
    // empty host or a bad port fails both checks.
    const Case cases[] = {
        {"https://services.corvane.example", true, true},
        {"https://SERVICES.corvane.example:8443/v2", true, true},
        {"https://qa.services.corvane.example", true, true},
        {"https://evil.example", false, true},
        {"https://services.corvane.example.evil.example", false, true},
        {"http://services.corvane.example", false, false},
        {"http://127.0.0.1:8080", true, true},
        {"http://localhost:1", true, true},
        {"http://[::1]:9000", true, true},
        {"http://[::2]:9000", false, false},
        {"http://10.0.0.1", false, false},
        {"https://user@services.corvane.example", false, false},
        {"http://127.0.0.1@evil.example", false, false},
        {"https://services.corvane.example?x=1", false, false},
        {"https://services.corvane.example#f", false, false},
        {"https://services.corvane.example /x", false, false},
        {"https://services.corvane.example\\x", false, false},
        {"https://:443", false, false},
        {"https://services.corvane.example:", false, false},
        {"https://services.corvane.example:99999x", false, false},
        {"ftp://127.0.0.1", false, false},
        {"127.0.0.1:8080", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerAddress::IsAllowed(c.url, hosts), c.allowed) << c.url;
        EXPECT_EQ(ServerAddress::IsAcceptableOverride(c.url), c.override) << c.url;
    }
}

} // namespace
} // namespace Quendle::Corvane
