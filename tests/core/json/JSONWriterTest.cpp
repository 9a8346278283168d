/*
 * Pins the exact text the JSON serialiser produces, along with its failure results and the buffer
 * it keeps per thread. The value tables go through Write, which serialises to UTF-8 bytes and
 * turns the optional result into text, so a row needs just an input and its expected output. Other
 * tests call the serialiser directly to see an empty optional when text is malformed or nesting is
 * too deep. Several finish with a plain write, because a failed, formatted or very large write
 * must leave nothing behind for the next one on the same thread.
 */
#include "core/json/JSON.h"
#include "core/json/JSONSerialiser.h"
#include "engine/core/Console.h"
#include "JSONTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace Quendle::Core {
namespace {

using namespace JSONTest;

std::string Write(const JSONValue& value, bool formatted = false, bool raw = false)
{
    return Text(JSON::SerialiseToUtf8(value, formatted, raw));
}

// The value is a JSONValue rather than a double, so the same table type also serves integers,
// booleans, null, characters and text forms.
struct NumberCase {
    JSONValue value;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row prints its
// expected text instead of a dump of its bytes.
void PrintTo(const NumberCase& c, std::ostream* out)
{
    *out << "expecting " << c.expected;
}

class JSONNumberTable : public testing::TestWithParam<NumberCase> { };

TEST_P(JSONNumberTable, WritesTheExpectedText)
{
    EXPECT_EQ(Write(GetParam().value), GetParam().expected);
}

// Nonzero values use plain notation from 0.0001 up to, but not including, 1e15, and an exponent
// outside that range: 1e14 gives fifteen digits, 1e15 gives 1E+15 and 0.00001 gives 1E-5. Negative
// zero loses its sign. Infinities and NaN come out as bare words, which standard JSON has no form
// for.
INSTANTIATE_TEST_SUITE_P(Doubles, JSONNumberTable,
    testing::Values(NumberCase { D(1.0), "1" }, NumberCase { D(0.1), "0.1" }, NumberCase { D(0.0001), "0.0001" },
        NumberCase { D(0.00001), "1E-5" }, NumberCase { D(1.5e-7), "1.5E-7" }, NumberCase { D(0.00012), "0.00012" },
        NumberCase { D(1e14), "100000000000000" }, NumberCase { D(1e15), "1E+15" },
        NumberCase { D(1.5e300), "1.5E+300" }, NumberCase { D(-0.0), "0" }, NumberCase { D(0.0), "0" },
        NumberCase { D(-2.5), "-2.5" }, NumberCase { D(123.456), "123.456" }, NumberCase { D(1200.0), "1200" },
        NumberCase { D(-1.25e-10), "-1.25E-10" }, NumberCase { D(5e-324), "5E-324" },
        NumberCase { D(std::numeric_limits<double>::max()), "1.7976931348623157E+308" },
        NumberCase { D(std::numeric_limits<double>::infinity()), "Infinity" },
        NumberCase { D(-std::numeric_limits<double>::infinity()), "-Infinity" },
        NumberCase { D(std::numeric_limits<double>::quiet_NaN()), "NaN" }));

// Values the shortest-digit fast path cannot decide are written with 17 significant digits.
INSTANTIATE_TEST_SUITE_P(FastPathFallback, JSONNumberTable,
    testing::Values(NumberCase { D(53165205877497296.0), "53165205877497296" },
        NumberCase { D(8.6027379396816665E+79), "8.6027379396816665E+79" },
        NumberCase { D(43 * 0.001), "0.043000000000000003" },
        NumberCase { D(-53165205877497296.0), "-53165205877497296" }));

// A float has to be shortened as a float: widened to double first, 0.1f would come out as
// 0.10000000149011612. The integer rows sit at the ends of their ranges, where one signed 64-bit
// path would not do: the uint64_t maximum does not fit it, and the int64_t minimum cannot be
// negated in it.
INSTANTIATE_TEST_SUITE_P(OtherNumbers, JSONNumberTable,
    testing::Values(NumberCase { JSONValue(0.1f), "0.1" }, NumberCase { JSONValue(1e-5f), "1E-5" },
        NumberCase { JSONValue(std::numeric_limits<float>::max()), "3.4028235E+38" },
        NumberCase { JSONValue(-0.0f), "0" }, NumberCase { JSONValue::Decimal(2.5), "2.5" },
        NumberCase { JSONValue(int8_t { -128 }), "-128" }, NumberCase { JSONValue(uint8_t { 255 }), "255" },
        NumberCase { JSONValue(int16_t { -32768 }), "-32768" }, NumberCase { JSONValue(uint16_t { 65535 }), "65535" },
        NumberCase { JSONValue(std::numeric_limits<int32_t>::min()), "-2147483648" },
        NumberCase { JSONValue(std::numeric_limits<uint32_t>::max()), "4294967295" },
        NumberCase { JSONValue(std::numeric_limits<int64_t>::min()), "-9223372036854775808" },
        NumberCase { JSONValue(std::numeric_limits<uint64_t>::max()), "18446744073709551615" },
        NumberCase { JSONValue(int64_t { 0 }), "0" }));

// Whole outputs are compared, so the quoted kinds carry their quotes here. U+1F600 needs a
// surrogate pair: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give d83d and lower ten give
// de00.
INSTANTIATE_TEST_SUITE_P(OtherKinds, JSONNumberTable,
    testing::Values(NumberCase { {}, "null" }, NumberCase { true, "true" }, NumberCase { false, "false" },
        NumberCase { JSONValue::Character(U'\u00e9'), "\"\\u00e9\"" },
        NumberCase { JSONValue::Character(U'\U0001F600'), "\"\\ud83d\\ude00\"" },
        NumberCase { JSONValue::Character(U'"'), "\"\\\"\"" },
        NumberCase { JSONValue::TextForm("Monday"), "\"Monday\"" }));

// One input with the text expected between the quotes: reEncoded for the default mode, raw for the
// mode chosen by the third argument of Write.
struct StringCase {
    std::string text;
    std::string reEncoded;
    std::string raw;
};

void PrintTo(const StringCase& c, std::ostream* out)
{
    *out << "expecting " << c.reEncoded;
}

class JSONStringTable : public testing::TestWithParam<StringCase> { };

TEST_P(JSONStringTable, WritesBothModes)
{
    EXPECT_EQ(Write(S(GetParam().text)), "\"" + GetParam().reEncoded + "\"");
    EXPECT_EQ(Write(S(GetParam().text), false, true), "\"" + GetParam().raw + "\"");
}

// Controls below 0x20, quotes and backslashes are escaped in both modes, while 0x7F and non-ASCII
// text are escaped in the default mode and copied in raw mode. A surrogate half at the very end of
// the text is dropped, and two encoded halves in a row are joined into one four-byte character.
// The row that starts with a zero byte passes its length, since construction from a plain literal
// would stop there.
INSTANTIATE_TEST_SUITE_P(Strings, JSONStringTable,
    testing::Values(StringCase { "plain text", "plain text", "plain text" },
        StringCase { "\xC3\xA9", "\\u00e9", "\xC3\xA9" }, StringCase { "\v", "\\u000b", "\\u000b" },
        StringCase { "\x7F", "\\u007f", "\x7F" }, StringCase { "\xF0\x9F\x98\x80", "\\ud83d\\ude00", "\xF0\x9F\x98\x80" },
        StringCase { "\xE2\x82\xAC", "\\u20ac", "\xE2\x82\xAC" }, StringCase { "\xC2\x85", "\\u0085", "\xC2\x85" },
        StringCase { "a\xED\xA0\xBD", "a", "a" }, StringCase { "a\xED\xB8\x80", "a", "a" },
        StringCase { "\xED\xA0\xBD\xED\xB8\x80", "\\ud83d\\ude00", "\xF0\x9F\x98\x80" },
        StringCase { "a/b", "a/b", "a/b" },
        StringCase { "\"\\\b\t\n\f\r", "\\\"\\\\\\b\\t\\n\\f\\r", "\\\"\\\\\\b\\t\\n\\f\\r" },
        StringCase { std::string("\0\x01\x1F", 3), "\\u0000\\u0001\\u001f", "\\u0000\\u0001\\u001f" },
        StringCase { "", "", "" }));

class JSONBrokenTextTable : public testing::TestWithParam<std::string> { };

TEST_P(JSONBrokenTextTable, FailsTheWriteAsAValueInBothModes)
{
    Engine::ConsoleCapture capture;
    // The bad string sits inside an object inside an array, after a good element, so the failure
    // has to surface through both containers and discard what was already written.
    const JSONValue document = A({ I(1), O({ { "name", S(GetParam()) } }) });
    EXPECT_FALSE(JSON::SerialiseToUtf8(document).has_value());
    EXPECT_FALSE(JSON::Serialise(document, false, true).has_value());
    // One console line per failed write. The count is asserted first because the next check
    // indexes into the list.
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].severity, Engine::ConsoleSeverity::Error);
    // The next write on the thread is unaffected.
    EXPECT_EQ(Write(A({ I(1), O({ { "name", S("ok") } }) })), R"([1,{"name":"ok"}])");
}

// Unlike a half at the end of the text, a surrogate half followed by anything but its partner
// fails. The other rows are a byte that UTF-8 never uses, overlong forms, a sequence cut short, a
// code point above U+10FFFF and a stray continuation byte.
INSTANTIATE_TEST_SUITE_P(BrokenText, JSONBrokenTextTable,
    testing::Values(std::string("\xED\xA0\xBDx"), std::string("\xED\xB8\x80x"), std::string("\xED\xA0\xBD\xED\xA0\xBD"),
        std::string("\xED\xA0\xBD\xF0\x9F\x98\x80"), std::string("\xFF"), std::string("\xC0\x80"),
        std::string("\xE0\x80\xAF"), std::string("a\xC3"), std::string("\xF4\x90\x80\x80"), std::string("\x80")));

TEST(JSONWriter, ObjectKeysAreWrittenAsStringsInInsertionOrder)
{
    EXPECT_EQ(Write(O({ { "z", I(1) }, { "\xC3\xA9", A({}) }, { "a", O({}) } })), R"({"z":1,"\u00e9":[],"a":{}})");
}

TEST(JSONWriter, FormattedExampleHasExactBytes)
{
    // An array puts a line break and its indent before its opening bracket, even as the root,
    // whereas an object opens where it stands. Empty containers still get a blank line between
    // their brackets.
    const JSONValue document = O({ { "a", A({ I(1), D(2.5), S("x") }) }, { "b", {} } });
    EXPECT_EQ(Write(document, true), "{\n\t\"a\": \n\t[\n\t\t1,\n\t\t2.5,\n\t\t\"x\"\n\t],\n\t\"b\": null\n}");
    EXPECT_EQ(Write(document), R"({"a":[1,2.5,"x"],"b":null})");
    EXPECT_EQ(Write(O({}), true), "{\n\n}");
    EXPECT_EQ(Write(A({}), true), "\n[\n\n]");
    EXPECT_EQ(JSON::Serialise(document, true), Write(document, true));
}

TEST(JSONWriter, FormattingDoesNotLeakIntoTheNextWrite)
{
    const JSONValue document = A({ A({ I(1) }) });
    ASSERT_EQ(Write(document, true), "\n[\n\t\n\t[\n\t\t1\n\t]\n]");
    EXPECT_EQ(Write(document), "[[1]]");
}

JSONValue NestedArrays(int depth)
{
    // The empty array is already one level, so the loop adds depth - 1 more and the result has
    // exactly depth opening brackets.
    JSONValue value = A({});
    for (int i = 1; i < depth; ++i) {
        value = A({ value });
    }
    return value;
}

TEST(JSONWriter, NestingPastTheLimitFails)
{
    Engine::ConsoleCapture capture;
    const std::string deepest = Write(NestedArrays(512));
    EXPECT_EQ(deepest, std::string(512, '[') + std::string(512, ']'));
    EXPECT_EQ(JSON::Deserialise(deepest), NestedArrays(512));
    EXPECT_FALSE(JSON::SerialiseToUtf8(NestedArrays(513)).has_value());
    // Objects and arrays share one depth count: the object adds a level to the 512 arrays, making
    // 513.
    EXPECT_FALSE(JSON::SerialiseToUtf8(O({ { "a", NestedArrays(512) } })).has_value());
    // The depth reached by the failed writes must not still be counted here.
    EXPECT_EQ(Write(A({ I(7) })), "[7]");
}

TEST(JSONWriter, ReadsBackWhatItWrote)
{
    // The id is -(2^53 + 1), which a double cannot hold, so it survives only if integers never
    // pass through floating point in either direction.
    const JSONValue document = O({ { "id", I(-9007199254740993) }, { "name", S("Zo\xC3\xAB \xF0\x9F\x98\x80 \"q\"\n") },
        { "scores", A({ D(0.5), I(3), true, {} }) }, { "nested", O({ { "k", S("/") } }) } });
    EXPECT_EQ(JSON::Deserialise(Write(document)), document);
    EXPECT_EQ(JSON::Deserialise(Write(document, true, true)), document);
}

TEST(JSONWriterBuffer, LargeWriteIsExactAndTheThreadKeepsItsPreviousBuffer)
{
    // A fresh thread, so that the buffer sizes seen here do not depend on other tests.
    std::thread([] {
        // With its two quotes, small outgrows the initial 65536 bytes but stays below 524288,
        // while large, at 716800 bytes, exceeds that limit.
        const std::string small(200 * 1024, 'a');
        const std::string large(700 * 1024, 'b');

        EXPECT_EQ(Write(S("x")), "\"x\"");
        EXPECT_EQ(JSON::Serialiser::GetBuffer().size(), 65536u);

        // Growth that stays under 512 KiB is kept for the next write.
        EXPECT_EQ(Write(S(small)), "\"" + small + "\"");
        const size_t kept = JSON::Serialiser::GetBuffer().size();
        EXPECT_GT(kept, 65536u);
        EXPECT_LT(kept, 524288u);

        const std::optional<std::vector<uint8_t>> bytes = JSON::SerialiseToUtf8(A({ S(large), I(1) }));
        ASSERT_TRUE(bytes.has_value());
        // The six extra bytes are the opening bracket and quote, then the closing quote, comma,
        // digit and closing bracket.
        EXPECT_EQ(bytes->size(), large.size() + 6);
        EXPECT_EQ(Text(bytes), "[\"" + large + "\",1]");
        // The oversized write must leave the thread with the buffer it had before, neither the
        // large one nor a fresh one of the initial size.
        EXPECT_EQ(JSON::Serialiser::GetBuffer().size(), kept);

        EXPECT_EQ(Write(A({ S("next") })), "[\"next\"]");
    }).join();
}

} // namespace
} // namespace Quendle::Core
