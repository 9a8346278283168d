/*
 * Pins how a set of platforms, stored as bits in one integer, is turned into text and tested for
 * all, none or the active platform. Just the low seven bits count, so higher bits must neither add
 * a name nor change a test.
 */
#include "core/platform/PlatformUtility.h"

#include <gtest/gtest.h>

namespace Quendle::Core {
namespace {

using Platform = PlatformUtility::Platform;

// Lets the tests build combinations and stray bits that have no enumerator of their own.
Platform Bits(std::int32_t value)
{
    return static_cast<Platform>(value);
}

TEST(PlatformUtilityTest, ToStringNamesTheSetPlatformBitsFromTheLowestUp)
{
    // For example 9 is 1 + 8, so Android and PS4 are named in that order; in 128 | 32 the stray
    // 128 is dropped and Switch remains.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "Unknown"},
        {9, "Android, PS4"},
        {2, "iOS"},
        {64 | 16, "PC, tvOS"},
        {-1, "Android, iOS, XBoxOne, PS4, PC, Switch, tvOS"},
        {128 | 32, "Switch"},
        {128, ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(PlatformUtility::ToString(Bits(value)), text) << value;
    }
}

TEST(PlatformUtilityTest, SetTestsLookOnlyAtTheSevenPlatformBits)
{
    EXPECT_TRUE(PlatformUtility::IsAllPlatform(Bits(127)));
    EXPECT_TRUE(PlatformUtility::IsAllPlatform(Platform::Everything));
    EXPECT_FALSE(PlatformUtility::IsAllPlatform(Bits(63)));
    EXPECT_FALSE(PlatformUtility::IsAllPlatform(Bits(126)));

    EXPECT_TRUE(PlatformUtility::IsNoPlatform(Platform::Unknown));
    EXPECT_TRUE(PlatformUtility::IsNoPlatform(Bits(128)));
    EXPECT_FALSE(PlatformUtility::IsNoPlatform(Bits(64)));

    EXPECT_EQ(PlatformUtility::GetActivePlatform(), Platform::Android);
    // Android is bit 1: 9 contains it, while 126 is every platform except it.
    EXPECT_TRUE(PlatformUtility::IsValidForActivePlatform(Bits(9)));
    EXPECT_FALSE(PlatformUtility::IsValidForActivePlatform(Bits(126)));
    EXPECT_EQ(PlatformUtility::TotalPlatformCount, 7);
}

} // namespace
} // namespace Quendle::Core
