/*
 * Checks which support arguments are added for the current user, and that a login token goes in
 * only as a digest.
 */
#include "backend/services/CorvaneSupportInfoProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Quendle::Corvane {
namespace {

// Copies the entries into a vector, so that one comparison covers keys, values and their order.
std::vector<Core::SupportArgs::Entry> Entries(const Core::SupportArgs& args)
{
    return {args.begin(), args.end()};
}

TEST(CorvaneSupportInfoProviderTest, TokenDigestIsUpperCaseSha256Hex)
{
    // "abc" is a well-known sample input for SHA-256, so the expected text doesn't come from the
    // code under test.
    EXPECT_EQ(CorvaneSupportInfoProvider::HashToken("abc"),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(CorvaneSupportInfoProvider::HashToken(""),
              "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
}

TEST(CorvaneSupportInfoProviderTest, AddsTheIdentityOfTheCurrentUserOnly)
{
    std::optional<SupportIdentity> current;
    // The callback reads `current` at each call, so changing the variable is enough to switch
    // users.
    CorvaneSupportInfoProvider provider([&current] { return current; });

    Core::SupportArgs args;
    provider.AppendSupportArgs(args);
    EXPECT_EQ(args.Count(), 0u);

    current = SupportIdentity{1234567890123LL, std::nullopt};
    provider.AppendSupportArgs(args);
    EXPECT_EQ(Entries(args), (std::vector<Core::SupportArgs::Entry>{{"currentid", "1234567890123"}}));

    // Appending adds to what is there, so the earlier "currentid" would otherwise appear twice.
    args.Clear();
    current->PrimaryAuthService = SupportIdentity::AuthService{"facebook", "abc"};
    provider.AppendSupportArgs(args);
    EXPECT_EQ(Entries(args), (std::vector<Core::SupportArgs::Entry>{
                                 {"currentid", "1234567890123"},
                                 {"type", "facebook"},
                                 {"hashedid", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"}}));
}

} // namespace
} // namespace Quendle::Corvane
