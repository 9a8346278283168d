/*
 * Checks number wrappers that store their value XORed with a mask and give it back on conversion.
 * The tests look at the stored bits, exact round trips of unusual floats, equality and hashing by
 * plain value and type, and the text forms.
 */
#include "core/util/ObfuscatedValue.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Quendle::Core {
namespace {

// T is the wrapper and is named by the caller, while P is deduced from the argument. P must have
// the same size as T::Bits, or bit_cast does not compile.
template <typename T, typename P>
void ExpectSignBitsUnmasked(P value)
{
    const T masked(value);
    using Bits = typename T::Bits;
    const Bits plain = std::bit_cast<Bits>(value);
    // Selects the top bit: for four bytes the shift is 4 * 8 - 1 = 31, which gives 0x80000000.
    constexpr Bits sign = Bits(1) << (sizeof(Bits) * 8 - 1);
    EXPECT_EQ(masked.MaskedBits() & sign, plain & sign);
    // In eight-byte values the top bit of the lower half is left unmasked as well.
    if constexpr (sizeof(Bits) == 8) {
        constexpr Bits bit31 = Bits(1) << 31;
        EXPECT_EQ(masked.MaskedBits() & bit31, plain & bit31);
    }
    // XOR with the same mask undoes itself, so the stored bits and the mask together must give the
    // plain bits.
    EXPECT_EQ(masked.MaskedBits() ^ masked.MaskBits(), plain);
}

TEST(ObfuscatedValueTest, RoundTripsEveryMember)
{
    EXPECT_TRUE(static_cast<bool>(ObfuscatedBool(true)));
    EXPECT_FALSE(static_cast<bool>(ObfuscatedBool(false)));
    EXPECT_EQ(static_cast<std::uint8_t>(ObfuscatedByte(255)), 255);
    EXPECT_EQ(static_cast<char16_t>(ObfuscatedChar(u'\u00e9')), u'\u00e9');
    EXPECT_EQ(static_cast<std::int32_t>(ObfuscatedInt(std::numeric_limits<std::int32_t>::min())),
              std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(static_cast<std::int64_t>(ObfuscatedLong(-1234567890123456789)), -1234567890123456789);
    EXPECT_EQ(static_cast<float>(ObfuscatedFloat(-0.1f)), -0.1f);
    EXPECT_EQ(static_cast<double>(ObfuscatedDouble(6.02214076e23)), 6.02214076e23);
}

TEST(ObfuscatedValueTest, SignBitsStayAndTheRestIsMasked)
{
    // Negative values are used so that the sign bit is set, and repeating covers several masks.
    for (int round = 0; round < 20; ++round) {
        ExpectSignBitsUnmasked<ObfuscatedInt>(-5 - round);
        ExpectSignBitsUnmasked<ObfuscatedLong>(std::int64_t{-5} - round);
        ExpectSignBitsUnmasked<ObfuscatedFloat>(-1.5f * static_cast<float>(round + 1));
        ExpectSignBitsUnmasked<ObfuscatedDouble>(-2.5 * (round + 1));
    }
    // Twenty draws never all leave the stored field equal to the plain value.
    int same = 0;
    // A single match is allowed, because a drawn mask may happen to leave 12345 unchanged.
    for (int round = 0; round < 20; ++round)
        same += ObfuscatedInt(12345).MaskedBits() == 12345u ? 1 : 0;
    EXPECT_LT(same, 20);
}

TEST(ObfuscatedValueTest, FloatsSurviveBitForBitAndLeaveTheBuffer)
{
    // The last entry is a signalling NaN with a payload: its exponent bits are all ones and its
    // quiet bit is clear. Floating-point operations may turn such a value into a quiet NaN, so it
    // shows whether the bits are carried through untouched.
    const float floats[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(), -0.0f,
                            std::bit_cast<float>(0x7FA00001u)};
    for (const float value : floats) {
        const ObfuscatedFloat masked(value);
        // Bits are compared because NaN is unequal to itself and -0.0 equals 0.0, so comparing
        // floats would prove nothing here.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(masked)), std::bit_cast<std::uint32_t>(value));
        EXPECT_EQ(masked.BufferBits(), std::bit_cast<std::uint32_t>(value));
    }
    const double nan = std::bit_cast<double>(0x7FF8000000000123ull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(ObfuscatedDouble(nan))), 0x7FF8000000000123ull);
}

TEST(ObfuscatedValueTest, EqualityAndHashFollowThePlainTypedValue)
{
    const ObfuscatedInt a(5);
    const ObfuscatedInt b(5);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_TRUE(a.Equals(ObfuscatedBox(std::int32_t{5})));
    // The type counts as well as the number: a 64-bit 5 is not equal to a 32-bit 5.
    EXPECT_FALSE(a.Equals(ObfuscatedBox(std::int64_t{5})));
    EXPECT_FALSE(a.Equals(ObfuscatedLong(5)));
    EXPECT_FALSE(a.Equals(ObfuscatedInt(6)));
    // Differs from the == operator on doubles, under which NaN equals nothing.
    EXPECT_TRUE(ObfuscatedDouble(std::nan("")).Equals(ObfuscatedDouble(std::nan(""))));
    // The two zeros compare equal as doubles, so they need the same hash to work as keys.
    EXPECT_EQ(ObfuscatedDouble(0.0).GetHashCode(), ObfuscatedDouble(-0.0).GetHashCode());
    EXPECT_EQ(a.GetContainedType(), ObfuscatedType::Int);
}

TEST(ObfuscatedValueTest, TextForms)
{
    EXPECT_EQ(ObfuscatedBool(true).ToString(), "True");
    EXPECT_EQ(ObfuscatedBool(false).ToString(), "False");
    EXPECT_EQ(ObfuscatedChar(u'A').ToString(), "A");
    EXPECT_EQ(ObfuscatedChar(u'\u00f1').ToString(), "\xc3\xb1");
    EXPECT_EQ(ObfuscatedInt(-42).ToString(), "-42");
    EXPECT_EQ(ObfuscatedByte(255).ToString("X4"), ObfuscatedInt(255).ToString("X4"));
    EXPECT_EQ(ObfuscatedByte(255).ToString("X4"), "00FF");
    // The two results are compared with each other, so the check does not depend on the group
    // separator in use.
    EXPECT_EQ(ObfuscatedLong(1234567).ToString("N0"), ObfuscatedInt(1234567).ToString("N0"));
}

} // namespace
} // namespace Quendle::Core
