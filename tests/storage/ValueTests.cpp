/*
 * Sets down how a Value keeps one typed payload and how it is read back. A cast converts between
 * types and raises an error when it cannot, while ToType and the plain ToString give the payload
 * only as the type it was stored with. The dictionary's typed lookup follows that strict side.
 * Decimal and DateTime, which a Value can hold, are also tested directly for parsing, rounding and
 * stored form. The tests share no state, and expected results are mostly written out as literals.
 */
#include "storage/DictionaryValue.h"
#include "storage/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace Quendle::Core::Storage {
namespace {

// The position in the table is the type code, so two sizes that change places fail here. Both
// sides are arrays of 18, so a table of another length would not compile.
TEST(Value, SizesHaveOneEntryPerCodeUpToSeventeen)
{
    const auto& sizes = Value::Sizes();
    const std::array<std::int32_t, 18> expected = {0, 0, 0, 1, 2, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 16, 8, -1};
    EXPECT_EQ(sizes, expected);
}

TEST(Value, EachConstructorSetsItsTypeCode)
{
    // The constructor chosen sets the code, not the content: a null text is still String and not
    // Empty. The casts are needed because a plain 3 is an int and would give Int32.
    const std::pair<Value, TypeCode> cases[] = {
        {Value(), TypeCode::Empty},
        {Value(true), TypeCode::Boolean},
        {Value(u'x'), TypeCode::Char},
        {Value(static_cast<std::int8_t>(-3)), TypeCode::SByte},
        {Value(static_cast<std::int16_t>(-3)), TypeCode::Int16},
        {Value(static_cast<std::uint16_t>(3)), TypeCode::UInt16},
        {Value(3), TypeCode::Int32},
        {Value(3u), TypeCode::UInt32},
        {Value(std::int64_t{3}), TypeCode::Int64},
        {Value(std::uint64_t{3}), TypeCode::UInt64},
        {Value(1.5f), TypeCode::Single},
        {Value(1.5), TypeCode::Double},
        {Value(Decimal::FromInt64(3)), TypeCode::Decimal},
        {Value(DateTime()), TypeCode::DateTime},
        {Value("text"), TypeCode::String},
        {Value(static_cast<const char*>(nullptr)), TypeCode::String},
    };
    for (const auto& [value, code] : cases) {
        EXPECT_EQ(value.GetTypeCode(), code);
    }
    // Create must give the same codes as the constructors.
    EXPECT_EQ(Value::Create(std::string("a")).GetTypeCode(), TypeCode::String);
    EXPECT_EQ(Value::Create(std::int32_t{4}).GetTypeCode(), TypeCode::Int32);
}

enum class Colour { Red };
// These are checked at compile time. Without the restriction, a std::uint8_t or a char could be
// promoted to int and stored as Int32 unnoticed. Reading a Value as std::uint8_t is still
// possible, as the next test shows with 200.
static_assert(!ValuePayloadType<Colour>, "no Value can be made from an enumeration");
static_assert(!ValuePayloadType<std::uint8_t>, "no Value holds an unsigned 8-bit number");
static_assert(!std::is_constructible_v<Value, std::uint8_t>);
static_assert(!std::is_constructible_v<Value, char>);

TEST(Value, ReadingAsAnotherTypeConverts)
{
    EXPECT_EQ(static_cast<std::int64_t>(Value(5)), 5);
    EXPECT_EQ(static_cast<std::int32_t>(Value(std::int64_t{5})), 5);
    // Numbers in text may have spaces around them, and the same holds for the words true and
    // false, whose letter case is ignored.
    EXPECT_EQ(static_cast<std::int32_t>(Value("12")), 12);
    EXPECT_EQ(static_cast<std::int32_t>(Value(" -12 ")), -12);
    EXPECT_EQ(static_cast<std::int32_t>(Value(true)), 1);
    // Halves go to the even neighbour, not away from zero: 2.5 gives 2, 3.5 gives 4 and -2.5 gives
    // -2. Float, double and Decimal agree on this.
    EXPECT_EQ(static_cast<std::int32_t>(Value(2.5)), 2);
    EXPECT_EQ(static_cast<std::int32_t>(Value(3.5)), 4);
    EXPECT_EQ(static_cast<std::int32_t>(Value(-2.5f)), -2);
    EXPECT_EQ(static_cast<std::int32_t>(Value(*Decimal::FromDouble(2.5))), 2);
    // Converts by comparing with zero, not by rounding first, so 0.25 is true.
    EXPECT_TRUE(static_cast<bool>(Value(0.25)));
    EXPECT_FALSE(static_cast<bool>(Value(std::uint64_t{0})));
    EXPECT_TRUE(static_cast<bool>(Value(" TRUE ")));
    EXPECT_FALSE(static_cast<bool>(Value("false")));
    EXPECT_EQ(static_cast<std::uint8_t>(Value(200)), 200);
    EXPECT_EQ(static_cast<char16_t>(Value(65)), u'A');
    EXPECT_EQ(static_cast<std::int32_t>(Value(u'A')), 65);
    // The letter takes two bytes in UTF-8 but one UTF-16 unit, so it counts as a single character.
    EXPECT_EQ(static_cast<char16_t>(Value("Ñ")), u'Ñ');
    EXPECT_EQ(static_cast<double>(Value(Decimal::FromInt64(-7))), -7.0);
    EXPECT_EQ(static_cast<Decimal>(Value(1.25)), *Decimal::FromDouble(1.25));
    // Decimal keeps its number of places, so the trailing zero survives the way through text.
    EXPECT_EQ(static_cast<Decimal>(Value("-0.50")).ToText('.'), "-0.50");
    // Fraction digits count from the left: .5 is half a second, the same as .5000000.
    EXPECT_EQ(static_cast<DateTime>(Value("2024-02-29 13:14:15.5")).Ticks(),
              DateTime::Parse("2024-02-29 13:14:15.5000000")->Ticks());
}

TEST(Value, TextOfEachType)
{
    // Doubles change to exponent form at 1E+15 and floats at 1E+07; on the small side 0.0001 is
    // still plain and 0.00001 becomes 1E-05. The exponent has at least two digits. 0.1f prints as
    // 0.1, without the extra digits of its binary value. For the Decimal, 150 with 2 in the bits
    // from 16 up means two places, hence 1.50.
    const std::pair<Value, std::string> cases[] = {
        {Value(true), "True"},
        {Value(false), "False"},
        {Value(1.5f), "1.5"},
        {Value(0.1), "0.1"},
        {Value(1e20), "1E+20"},
        {Value(100000.0), "100000"},
        {Value(0.0001), "0.0001"},
        {Value(1e14), "100000000000000"},
        {Value(1e15), "1E+15"},
        {Value(0.00001), "1E-05"},
        {Value(-2.5e-7), "-2.5E-07"},
        {Value(100000.0f), "100000"},
        {Value(1234567.0f), "1234567"},
        {Value(1e7f), "1E+07"},
        {Value(0.1f), "0.1"},
        {Value(-3), "-3"},
        {Value(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
        {Value(u'é'), "é"},
        {Value(*Decimal::FromParts(150, 0, 0, 2u << 16)), "1.50"},
        {Value(*DateTime::FromTicks(DateTime::c_unixEpochTicks)), "1970-01-01 00:00:00"},
        {Value(), ""},
        {Value(static_cast<const char*>(nullptr)), ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(static_cast<std::string>(value), text);
        // The overload with an argument gives text for all these types, unlike the plain
        // ToString() tested further down.
        EXPECT_EQ(value.ToString(nullptr), text);
    }
}

TEST(Value, FailedConversionsRaiseTheirKindOfError)
{
    // Three kinds of failure are kept apart. OverflowError means that the value does not fit, as
    // 3000000000 is above the 32-bit maximum of 2147483647; NaN counts as this too. FormatError
    // means that a text cannot be read as the target. InvalidCastError means that the two types
    // have no conversion, whatever the value. The outer cast to void discards the result without a
    // warning.
    EXPECT_THROW(static_cast<void>(static_cast<std::int32_t>(Value(std::int64_t{3000000000}))), OverflowError);
    EXPECT_THROW(static_cast<void>(static_cast<std::uint32_t>(Value(-1))), OverflowError);
    EXPECT_THROW(static_cast<void>(static_cast<std::int32_t>(Value(std::nan("")))), OverflowError);
    // A well-formed number that is too large is an overflow, not a format error.
    EXPECT_THROW(static_cast<void>(static_cast<std::int32_t>(Value("99999999999"))), OverflowError);
    EXPECT_THROW(static_cast<void>(static_cast<Decimal>(Value(1e30))), OverflowError);
    EXPECT_THROW(static_cast<void>(static_cast<std::int32_t>(Value("abc"))), FormatError);
    EXPECT_THROW(static_cast<void>(static_cast<bool>(Value("yes"))), FormatError);
    EXPECT_THROW(static_cast<void>(static_cast<char16_t>(Value("ab"))), FormatError);
    EXPECT_THROW(static_cast<void>(static_cast<double>(Value("1.5.2"))), FormatError);
    EXPECT_THROW(static_cast<void>(static_cast<DateTime>(Value("yesterday"))), FormatError);
    EXPECT_THROW(static_cast<void>(static_cast<bool>(Value(u'a'))), InvalidCastError);
    EXPECT_THROW(static_cast<void>(static_cast<char16_t>(Value(1.0))), InvalidCastError);
    EXPECT_THROW(static_cast<void>(static_cast<std::int64_t>(Value(DateTime()))), InvalidCastError);
    // Numbers and dates do not convert in either direction, not even through the tick count.
    EXPECT_THROW(static_cast<void>(static_cast<DateTime>(Value(5))), InvalidCastError);
}

// Casting an empty value does not throw. The cast to text gives "", while ToString() gives no
// text, so a caller who must tell the two apart needs ToString().
TEST(Value, EmptyReadsAsZeroFalseAndEmptyText)
{
    const Value empty;
    EXPECT_EQ(static_cast<std::int32_t>(empty), 0);
    EXPECT_FALSE(static_cast<bool>(empty));
    EXPECT_EQ(static_cast<std::string>(empty), "");
    EXPECT_EQ(static_cast<DateTime>(empty).Ticks(), 0);
    EXPECT_FALSE(empty.ToString().has_value());
}

TEST(Value, PlainToStringGivesTextOnlyForText)
{
    EXPECT_FALSE(Value(1.5f).ToString().has_value());
    EXPECT_EQ(Value("a").ToString(), std::optional<std::string>("a"));
    // A null text gives no result, just like a value of another type, so this call alone cannot
    // tell them apart.
    EXPECT_FALSE(Value(static_cast<const char*>(nullptr)).ToString().has_value());
}

TEST(Value, ToTypeGivesThePayloadOnlyForTheStoredType)
{
    // No conversion takes place here, not even a widening one: a stored 5 of type Int32 is not
    // given as Int64, although a cast would do it.
    EXPECT_FALSE(Value(std::int64_t{5}).ToType(TypeCode::Int32, nullptr).has_value());
    EXPECT_EQ(std::get<std::int64_t>(*Value(std::int64_t{5}).ToType(TypeCode::Int64, nullptr)), 5);
    // A number or bool has no way to say "absent", so a type mismatch throws. For text the result
    // is optional and a mismatch comes back empty.
    EXPECT_THROW(static_cast<void>(Value(5).ToType<std::int64_t>()), NullValueError);
    EXPECT_THROW(static_cast<void>(Value(5).ToType<bool>()), NullValueError);
    EXPECT_EQ(Value(5).ToType<std::int32_t>(), 5);
    EXPECT_FALSE(Value(5).ToType<std::string>().has_value());
    EXPECT_EQ(Value("x").ToType<std::string>(), std::optional<std::string>("x"));
}

TEST(Value, EqualityNeedsTheSameType)
{
    EXPECT_TRUE(Value(5).Equals(Value(5)));
    EXPECT_FALSE(Value(5).Equals(Value(std::int64_t{5})));
    EXPECT_FALSE(Value(1.5f).Equals(Value(1.5)));
    EXPECT_TRUE(Value().Equals(Value()));
    // NaN equals NaN here, unlike with the == of floating point, so a stored NaN compares as
    // unchanged.
    EXPECT_TRUE(Value(std::nan("")).Equals(Value(std::nan(""))));
    // Decimals compare by amount and not by places: 1.5 and 1.50 are equal although their texts
    // differ.
    EXPECT_TRUE(Value(*Decimal::FromParts(15, 0, 0, 1u << 16)).Equals(Value(*Decimal::FromParts(150, 0, 0, 2u << 16))));
    EXPECT_FALSE(Value("a").Equals(Value("b")));
}

TEST(Decimal, ParsesRoundsAndFormats)
{
    // The fourth value is the largest a Decimal can hold, 2^96 - 1; one more overflows below. The
    // last two have 29 places and are rounded to 28 with ties going to the even digit: 1.5 units
    // of the last place become 2, and half a unit after a zero is dropped. Leading zeros and a
    // plus sign go, trailing zeros stay.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"},
        {"-1.25", "-1.25"},
        {"+007.10", "7.10"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
        {"1.00000000000000000000000000005", "1.0000000000000000000000000000"},
    };
    for (const auto& [text, expected] : cases) {
        Decimal value;
        ASSERT_EQ(Decimal::Parse(text, '.', value), Decimal::ParseStatus::Ok) << text;
        EXPECT_EQ(value.ToText('.'), expected) << text;
    }
    Decimal value;
    EXPECT_EQ(Decimal::Parse("79228162514264337593543950336", '.', value), Decimal::ParseStatus::Overflow);
    EXPECT_EQ(Decimal::Parse("1,5", '.', value), Decimal::ParseStatus::Format);
    EXPECT_EQ(Decimal::Parse("", '.', value), Decimal::ParseStatus::Format);
    // At most 28 places are accepted, and the low bit of the fourth part must be clear.
    EXPECT_FALSE(Decimal::FromParts(0, 0, 0, 29u << 16).has_value());
    EXPECT_FALSE(Decimal::FromParts(0, 0, 0, 1u).has_value());
    // Gives the short decimal form, not the long tail of the binary value nearest to 0.1.
    EXPECT_EQ(Decimal::FromDouble(0.1)->ToText('.'), "0.1");
}

TEST(Decimal, TinyDoublesRoundToZeroOrTheLastPlace)
{
    // This is exactly one unit of the 28th place, the smallest amount that survives.
    EXPECT_EQ(Decimal::FromDouble(1e-28)->ToText('.'), "0.0000000000000000000000000001");
    // All are far below half a unit of the last place, down to the smallest double there is. They
    // must give a plain zero and not a missing value, and the negative one must print without a
    // minus sign.
    for (const double tiny : {1e-29, 1e-141, 1e-142, -3e-200, std::numeric_limits<double>::denorm_min()}) {
        const std::optional<Decimal> value = Decimal::FromDouble(tiny);
        ASSERT_TRUE(value.has_value()) << tiny;
        EXPECT_TRUE(value->IsZero()) << tiny;
        EXPECT_EQ(value->ToText('.'), "0") << tiny;
    }
    EXPECT_TRUE(static_cast<Decimal>(Value(1e-150)).IsZero());
    EXPECT_TRUE(static_cast<Decimal>(Value(1e-40f)).IsZero());
}

TEST(DictionaryValue, TypedTryGetValueGivesThePayloadOfItsOwnTypeOnly)
{
    DictionaryValue dictionary("d", nullptr, nullptr);
    dictionary.Add("n", Value(5));
    dictionary.Add("t", Value("five"));
    dictionary.Add("none", Value(static_cast<const char*>(nullptr)));

    // Starts with a value so that the check below proves that a missing key clears it.
    std::optional<std::int32_t> number = 1;
    EXPECT_FALSE(dictionary.TryGetValue("absent", number));
    EXPECT_FALSE(number.has_value());
    EXPECT_TRUE(dictionary.TryGetValue("n", number));
    EXPECT_EQ(number, 5);

    std::optional<std::string> text;
    EXPECT_TRUE(dictionary.TryGetValue("t", text));
    EXPECT_EQ(text, "five");
    text = "stale";
    // The key is present, so the call succeeds, but its text is null and replaces the stale one
    // with nothing. The return value tells this from a missing key.
    EXPECT_TRUE(dictionary.TryGetValue("none", text));
    EXPECT_FALSE(text.has_value());

    std::optional<std::int64_t> wide;
    // A wrong type throws where a missing key gives false, and Int32 is not widened to Int64.
    EXPECT_THROW(dictionary.TryGetValue("n", wide), InvalidCastError);
    EXPECT_THROW(dictionary.TryGetValue("t", number), InvalidCastError);
}

TEST(DateTime, StoredFormKeepsTicksAndKind)
{
    const std::int64_t ticks = 638000000000000000LL;
    for (const DateTimeKind kind : {DateTimeKind::Unspecified, DateTimeKind::Utc}) {
        const DateTime value = *DateTime::FromTicks(ticks, kind);
        const DateTime back = *DateTime::FromBinary(value.ToBinary());
        EXPECT_EQ(back.Ticks(), ticks);
        EXPECT_EQ(back.Kind(), kind);
    }
    const DateTime local = *DateTime::FromTicks(ticks, DateTimeKind::Local);
    // The top two bits of the stored form mark the kind; for local time the upper one is set and
    // the lower one clear.
    EXPECT_EQ(local.ToBinary() >> 62, 2u);
    const DateTime localBack = *DateTime::FromBinary(local.ToBinary());
    EXPECT_EQ(localBack.Kind(), DateTimeKind::Local);
    EXPECT_EQ(localBack.Ticks(), ticks);
    // One tick past the maximum must be refused when read back, not turned into a date.
    EXPECT_FALSE(DateTime::FromBinary(static_cast<std::uint64_t>(DateTime::c_maxTicks) + 1).has_value());
    // 2023 has no 29 February; the same day in 2024 is parsed in the conversion test above.
    EXPECT_FALSE(DateTime::Parse("2023-02-29").has_value());
}

} // namespace
} // namespace Quendle::Core::Storage
