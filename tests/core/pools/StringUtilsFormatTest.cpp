/*
 * Checks the text that StringUtils::Format and its neighbours return, mostly through tables whose
 * rows pair a format string and one argument with the expected result. The fixture puts the
 * invariant culture in place around each test, because the current culture is shared state that
 * changes separators and percent signs. Two local types with their own ToString show how user
 * types reach the formatter. Further tests cover malformed formats, the return of a pooled builder
 * after an error, Spanish output and the reading of hex pairs.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pools/StringUtils.h"
#include "core/util/CultureInfo.h"

namespace FormatTestTypes {

// Apple starts at 1, so the table can tell number from name: Pear gives "2" under D and "Pear"
// without a specifier.
enum class Fruit { Apple = 1, Pear = 2 };

// Kept in the namespace of Fruit, so argument-dependent lookup can find it from code that knows
// nothing of this enum.
const char* ToString(Fruit fruit)
{
    return fruit == Fruit::Apple ? "Apple" : "Pear";
}

struct Point {
    int x;
    int y;
};

std::string ToString(const Point& point)
{
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ")";
}

} // namespace FormatTestTypes

namespace Quendle::Core {
namespace {

using FormatTestTypes::Fruit;
using FormatTestTypes::Point;

// One table row. The table of malformed formats leaves expected empty, since that loop checks only
// the thrown type.
struct FormatCase {
    const char* format;
    FormatArg arg;
    const char* expected;
};

class StringUtilsFormatTest : public ::testing::Test {
protected:
    void SetUp() override { CultureInfo::SetCurrent(CultureInfo::Invariant()); }
    // Runs even when an ASSERT ends a test early, so a culture set by a test does not reach the
    // next one.
    void TearDown() override { CultureInfo::SetCurrent(CultureInfo::Invariant()); }
};

// Halves round away from zero, as in 2.5 with F0 giving "3". Rounding follows the short decimal
// text and not the stored binary value: the double 1.005 lies slightly below 1.005, yet 0.## must
// give "1.01".
TEST_F(StringUtilsFormatTest, RendersOneArgumentPerTableRow)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Point point{3, -4};
    // Some rows pin less obvious rules. Hex width of negatives follows the argument type: -1 as
    // int gives eight digits, as int8_t two. A comma after the last digit placeholder divides by
    // 1000, so 1234567 becomes 1234.567 and then "1235". A carry can add a group, as 999.96 with
    // N1 gives "1,000.0". A custom pattern drops the sign when the result rounds to zero, while
    // plain {0} keeps "-0". Alignment counts characters and not bytes: the two-byte letter in
    // width 4 gets three blanks.
    const std::vector<FormatCase> cases = {
        // Default text forms.
        {"{0}", 5, "5"},
        {"{0}", -5, "-5"},
        {"{0}", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"{0}", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {"{0}", true, "True"},
        {"{0}", false, "False"},
        {"{0}", 'c', "c"},
        {"{0}", nullptr, ""},
        {"{0}", static_cast<const char*>(nullptr), ""},
        {"{0}", "text", "text"},
        {"{0}", Fruit::Pear, "Pear"},
        {"{0}", point, "(3, -4)"},
        // Floating point: shortest round-trip text, exponent form beyond 15 digits and below 1E-04.
        {"{0}", 0.1, "0.1"},
        {"{0}", 1.0, "1"},
        {"{0}", -60.0, "-60"},
        {"{0}", 1e15, "1E+15"},
        {"{0}", 1e-5, "1E-05"},
        {"{0}", 0.0001, "0.0001"},
        {"{0}", 123456789012345.0, "123456789012345"},
        {"{0}", 1234567890123456.0, "1234567890123456"},
        {"{0}", 1.5e300, "1.5E+300"},
        {"{0}", 1.25e-7, "1.25E-07"},
        {"{0}", -0.0, "-0"},
        {"{0}", 0.1f, "0.1"},
        {"{0}", 1e7f, "1E+07"},
        {"{0}", 1234567.0f, "1234567"},
        {"{0}", nan, "NaN"},
        {"{0}", -inf, "-Infinity"},
        {"{0:F2}", inf, "Infinity"},
        // Hexadecimal and zero-padded decimal.
        {"{0:X}", 255, "FF"},
        {"{0:x}", 255, "ff"},
        {"{0:X2}", std::uint8_t{10}, "0A"},
        {"{0:X4}", 255, "00FF"},
        {"{0:X}", -1, "FFFFFFFF"},
        {"{0:X}", std::int8_t{-1}, "FF"},
        {"{0:D2}", 5, "05"},
        {"{0:D2}", -5, "-05"},
        {"{0:D}", 123, "123"},
        {"{0:D}", Fruit::Pear, "2"},
        {"{0:X}", Fruit::Apple, "00000001"},
        {"{0:G}", Fruit::Apple, "Apple"},
        // Grouping, fixed, percent and general.
        {"{0:N0}", 1234567, "1,234,567"},
        {"{0:N0}", 1234.5, "1,235"},
        {"{0:N}", 1234.5, "1,234.50"},
        {"{0:N2}", -1234.567, "-1,234.57"},
        {"{0:N1}", 999.96, "1,000.0"},
        {"{0:F2}", 3.14159, "3.14"},
        {"{0:F}", 2, "2.00"},
        {"{0:F0}", 2.5, "3"},
        {"{0:F3}", 0.0005, "0.001"},
        {"{0:P2}", 0.1235, "12.35 %"},
        {"{0:P0}", 1, "100 %"},
        {"{0:P1}", -0.25, "-25.0 %"},
        {"{0:P}", 12.5, "1,250.00 %"},
        {"{0:G3}", 12345, "1.23E+04"},
        {"{0:G3}", 0.000123456, "0.000123"},
        {"{0:R}", 0.3, "0.3"},
        // Custom digit patterns.
        {"{0:#,0}", 1234567, "1,234,567"},
        {"{0:#,0}", 0, "0"},
        {"{0:#,0}", -1234, "-1,234"},
        {"{0:#,0}", 999.5, "1,000"},
        {"{0:#,0}", 1234567.0f, "1,234,567"},
        {"{0:0.##}", 1.005, "1.01"},
        {"{0:0.##}", 2.5, "2.5"},
        {"{0:0.##}", 3, "3"},
        {"{0:0.##}", 0.125, "0.13"},
        {"{0:0.##}", -0.001, "0"},
        {"{0:00}", 7, "07"},
        {"{0:00}", 123, "123"},
        {"{0:0.0}", 7, "7.0"},
        {"{0:0.0}", 0.05, "0.1"},
        {"{0:#,0.00}", 1234.5, "1,234.50"},
        {"{0:#.##}", 0.5, ".5"},
        {"{0:#}", 0, ""},
        {"{0:0%}", 0.5, "50%"},
        {"{0:0,}", 1234567, "1235"},
        {"{0:'#'0}", 5, "#5"},
        {"{0:0\\#}", 5, "5#"},
        {"{0:00-00}", 1234, "12-34"},
        {"{0:.00}", 5.25, "5.25"},
        // Arguments that take no specifier ignore it.
        {"{0:X2}", "ab", "ab"},
        {"{0:0.00}", true, "True"},
        // Alignment pads with blanks; a positive width right-aligns.
        {"[{0,5}]", 42, "[   42]"},
        {"[{0,-5}]", 42, "[42   ]"},
        {"[{0,2}]", "abcd", "[abcd]"},
        {"[{0,4}]", "\xC3\xB1", "[   \xC3\xB1]"},
        {"[{0,6:X2}]", 255, "[    FF]"},
        {"[{0 , -3 }]", 'x', "[x  ]"},
        {"[{0,3}]", nullptr, "[   ]"},
        // Escaped braces.
        {"{{{0}}}", 1, "{1}"},
        {"a}}b{{", 1, "a}b{"},
        {"no items", 1, "no items"},
    };
    // The format string is streamed into the failure message, since the loop would otherwise not
    // show which row failed.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(StringUtils::Format(c.format, c.arg), c.expected) << c.format;
    }
}

// The calls pass two arguments, three arguments and a vector. Items may appear in a different
// order from the arguments, and index 1 is used twice.
TEST_F(StringUtilsFormatTest, UsesEveryOverloadAndRepeatsIndexes)
{
    EXPECT_EQ(StringUtils::Format("{1}-{0}-{1}", "a", "b"), "b-a-b");
    EXPECT_EQ(StringUtils::Format("{2}{1}{0}", 1, 2, 3), "321");
    // The 3.5 prints with a dot only because SetUp chose the invariant culture.
    const std::vector<FormatArg> parameters{"x", 2, 3.5, std::string("owned")};
    EXPECT_EQ(StringUtils::Format("{0}{1}{2}{3}", parameters), "x23.5owned");
}

// The rows fall into groups: broken braces, indexes that are signed, spaced, not numeric or past
// the single argument, and specifiers that do not suit the argument. R is refused for an int
// although 0.3 accepts it, D and X are refused for 1.5, and N is refused for an enum that D, X and
// G accept. Width 1025, precision 100 and index 10000 are over the limits, and the twenty-digit
// index must fail rather than wrap round.
TEST_F(StringUtilsFormatTest, RaisesFormatErrorForMalformedText)
{
    const std::vector<FormatCase> cases = {
        {"{", 1, ""},
        {"}", 1, ""},
        {"a { b", 1, ""},
        {"{0", 1, ""},
        {"{0,}", 1, ""},
        {"{0,-}", 1, ""},
        {"{a}", 1, ""},
        {"{ 0}", 1, ""},
        {"{-1}", 1, ""},
        {"{1}", 1, ""},
        {"{0:X", 1, ""},
        {"{0:X{}", 1, ""},
        {"{0 x}", 1, ""},
        {"{0:Q}", 1, ""},
        {"{0:D}", 1.5, ""},
        {"{0:X}", 1.5, ""},
        {"{0:R}", 1, ""},
        {"{0:D100}", 1, ""},
        {"{0:0;0}", 1, ""},
        {"{0:0.0E+0}", 1.5, ""},
        {"{0:'0}", 1, ""},
        {"{0:N}", Fruit::Apple, ""},
        {"{0,1025}", 1, ""},
        {"{10000}", 1, ""},
        {"{99999999999999999999}", 1, ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_THROW(StringUtils::Format(c.format, c.arg), FormatError) << c.format;
    }
}

// Leaves one known builder on top of the pool, makes Format fail, then checks that the same
// builder comes back once and empty.
TEST_F(StringUtilsFormatTest, FailedFormatGivesTheBuilderBack)
{
    // Holds up to 64 builders left by earlier work, so they do not get in the way of the marker.
    std::vector<std::unique_ptr<std::string>> drained;
    for (int i = 0; i < 64; ++i) {
        drained.push_back(StringUtils::Pop());
    }
    auto marker = std::make_unique<std::string>();
    // The raw address is saved first because the move into Push empties the unique_ptr.
    const std::string* markerAddress = marker.get();
    StringUtils::Push(std::move(marker));

    // Index 0 is valid and index 1 is not, so the error comes after a usable item.
    EXPECT_THROW(StringUtils::Format("{0} {1}", 1), FormatError);

    std::unique_ptr<std::string> first = StringUtils::Pop();
    EXPECT_EQ(first.get(), markerAddress);
    // Text left behind by the failed call would otherwise show up in the result of the next user.
    EXPECT_TRUE(first->empty());
    // A second Pop returning the marker would mean it had been pushed twice and had two owners.
    std::unique_ptr<std::string> second = StringUtils::Pop();
    EXPECT_NE(second.get(), markerAddress);
    StringUtils::Push(std::move(first));
    StringUtils::Push(std::move(second));
    for (auto& builder : drained) {
        StringUtils::Push(std::move(builder));
    }
}

TEST_F(StringUtilsFormatTest, RendersWithTheCurrentCulture)
{
    const std::optional<CultureInfo> spanish = CultureInfo::FromName("es-ES");
    // Must be fatal, because the next line dereferences the optional.
    ASSERT_TRUE(spanish.has_value());
    CultureInfo::SetCurrent(*spanish);
    EXPECT_EQ(StringUtils::Format("{0}", 1.5), "1,5");
    EXPECT_EQ(StringUtils::Format("{0:N2}", 1234.5), "1.234,50");
    EXPECT_EQ(StringUtils::Format("{0:#,0}", 1234567), "1.234.567");
    // The bytes C2 A0 are a no-break space in UTF-8, which Spanish puts before the percent sign.
    EXPECT_EQ(StringUtils::Format("{0:P1}", 0.5), "50,0\xC2\xA0%");
    EXPECT_EQ(StringUtils::FormatThousandSeperator(std::int64_t{-9876543}), "-9.876.543");
}

TEST_F(StringUtilsFormatTest, FormatsThousandSeparatorsOfIntegersAndFloats)
{
    EXPECT_EQ(StringUtils::FormatThousandSeperator(std::int64_t{1234567890123}), "1,234,567,890,123");
    EXPECT_EQ(StringUtils::FormatThousandSeperator(std::int64_t{0}), "0");
    // Shows rounding away from zero; rounding to even would give "2".
    EXPECT_EQ(StringUtils::FormatThousandSeperator(2.5f), "3");
    EXPECT_EQ(StringUtils::FormatThousandSeperator(-1234.4f), "-1,234");
}

TEST_F(StringUtilsFormatTest, ReadsHexPairsIntoBytes)
{
    EXPECT_EQ(StringUtils::HexToByteArray("0aFF"), (std::vector<std::uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(StringUtils::HexToByteArray("00107f"), (std::vector<std::uint8_t>{0x00, 0x10, 0x7F}));
    EXPECT_TRUE(StringUtils::HexToByteArray("").empty());
    // An odd length raises a different type from a bad digit, so callers can tell the two apart.
    EXPECT_THROW(StringUtils::HexToByteArray("abc"), std::invalid_argument);
    // These strings have even length, so they pass the length rule and fail on their characters. A
    // blank, a sign and the 0x prefix are listed because common number parsers such as strtol
    // accept them.
    for (const char* bad : {"0g", "zz", " 1", "-1", "0x"}) {
        EXPECT_THROW(StringUtils::HexToByteArray(bad), FormatError) << bad;
    }
}

} // namespace
} // namespace Quendle::Core
