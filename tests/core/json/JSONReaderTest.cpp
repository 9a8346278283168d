/*
 * Pins down what JSON::Deserialise gives for fixed inputs, including the malformed ones it
 * accepts. Most checks are rows of a ReadCase table, run through one parameterised test that
 * compares the result with a document built by the short helpers. An expected {} is a null value,
 * which is the result both of a literal null and of a failed read, so a row cannot tell these
 * apart. The separate tests cover what a single comparison misses, such as key order, the sign of
 * zero, the nesting limit and its warning. The last two drive the parser directly, where each call
 * depends on the position left by the one before.
 */
#include "core/json/JSON.h"
#include "core/json/JSONParser.h"
#include "engine/core/Console.h"
#include "JSONTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using namespace JSONTest;

struct ReadCase {
    std::string input;
    JSONValue expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << "input '" << c.input << "'";
}

class JSONReadTable : public testing::TestWithParam<ReadCase> { };

TEST_P(JSONReadTable, ReadsTheExpectedDocument)
{
    // Keeps the messages that failing inputs may cause out of the test output.
    Engine::ConsoleCapture quiet;
    EXPECT_EQ(JSON::Deserialise(GetParam().input), GetParam().expected);
}

// Unclosed arrays fail even when their elements are good. An exponent needs a point in the number:
// [1e5] fails here, while [1.5E+2] in the Numbers table gives 150.
INSTANTIATE_TEST_SUITE_P(GivesNull, JSONReadTable,
    testing::Values(ReadCase { "", {} }, ReadCase { " \t\r\n ", {} }, ReadCase { "]", {} }, ReadCase { "nul", {} },
        ReadCase { "nulls", {} }, ReadCase { "[1, True]", {} }, ReadCase { "[1,2", {} }, ReadCase { "[1e5]", {} },
        ReadCase { "[1.2.3]", {} }, ReadCase { R"({"a":})", {} }, ReadCase { R"({"a" 1})", {} },
        ReadCase { R"({"a":1, b:2})", {} }, ReadCase { "[\"a\"\xFF]", {} }, ReadCase { "[\"a\",1", {} }));

// Reading ends with the first complete value and what follows it is ignored, so [1] [2] gives only
// the first array. An unclosed string is accepted and keeps its text up to the end of the input.
INSTANTIATE_TEST_SUITE_P(TopLevel, JSONReadTable,
    testing::Values(ReadCase { "true", true }, ReadCase { "false", false }, ReadCase { "null", {} },
        ReadCase { "42", I(42) }, ReadCase { "\"abc", S("abc") }, ReadCase { "{} trailing ]]", O({}) },
        ReadCase { "[1] [2]", A({ I(1) }) }, ReadCase { "  \"x\"  ", S("x") }));

// Commas only separate, so extra or missing ones add nothing, but a stray colon or brace in an
// array counts as a null element: [1:2] gives 1, null, 2. An unknown word as a member's value
// gives null for that member, whereas in an array it fails the array. Likewise {"a":,"b":1} reads
// on, whereas {"a":} fails.
INSTANTIATE_TEST_SUITE_P(Lenient, JSONReadTable,
    testing::Values(ReadCase { "[1,,2,]", A({ I(1), I(2) }) }, ReadCase { "[1 2]", A({ I(1), I(2) }) },
        ReadCase { "[1:2]", A({ I(1), {}, I(2) }) }, ReadCase { "[1,}]", A({ I(1), {} }) },
        ReadCase { R"({,"a":1,,"b":2,})", O({ { "a", I(1) }, { "b", I(2) } }) },
        ReadCase { R"({"a":1 "b":2})", O({ { "a", I(1) }, { "b", I(2) } }) },
        ReadCase { R"({"a":,"b":1})", O({ { "a", {} }, { "b", I(1) } }) },
        ReadCase { R"({"a":True})", O({ { "a", {} } }) },
        ReadCase { "[true,false,null]", A({ true, false, {} }) },
        ReadCase { "{\"a\":[{}],\n\t\"b\" : {\"c\":[]}}", O({ { "a", A({ O({}) }) }, { "b", O({ { "c", A({}) } }) } }) }));

INSTANTIATE_TEST_SUITE_P(Numbers, JSONReadTable,
    testing::Values(ReadCase { "1.5e3", D(1500.0) }, ReadCase { "15", I(15) }, ReadCase { "-0", I(0) },
        ReadCase { "007", I(7) }, ReadCase { "-12", I(-12) }, ReadCase { "-", I(0) },
        ReadCase { "9223372036854775807", I(std::numeric_limits<int64_t>::max()) },
        ReadCase { "9223372036854775808", I(std::numeric_limits<int64_t>::min()) },
        ReadCase { "18446744073709551617", I(1) }, ReadCase { "[0.25,-.5]", A({ D(0.25), D(-0.5) }) },
        ReadCase { "1.2.3", D(1.2) }, ReadCase { "[1.5E+2]", A({ D(150.0) }) },
        ReadCase { "-Infinity.0", D(-std::numeric_limits<double>::infinity()) }));

// Several numbers in one word: each reads from where the one before stopped, and a point
// counts only for the numbers that start before it.
INSTANTIATE_TEST_SUITE_P(NumbersInOneWord, JSONReadTable,
    testing::Values(ReadCase { "[1-1-]", A({ I(1), I(-1), I(0) }) }, ReadCase { "[--1]", A({ I(0), I(-1) }) },
        ReadCase { "[1-1.5-2]", A({ D(1.0), D(-1.5), I(-2) }) }, ReadCase { "[-1-2.5]", A({ D(-1.0), D(-2.5) }) },
        ReadCase { "[1.5-1.5 -7 1-2.5]", A({ D(1.5), D(-1.5), I(-7), D(1.0), D(-2.5) }) }));

// A number token of which nothing can be read fails its container and reading goes on
// after it.
INSTANTIATE_TEST_SUITE_P(UnreadableNumbers, JSONReadTable,
    testing::Values(ReadCase { "[-.]", {} }, ReadCase { "[-x.1]", {} }, ReadCase { "-.", {} },
        ReadCase { R"({"a":-.})", {} }, ReadCase { "[[-.],1]", A({ {} }) }, ReadCase { "[[-x.1]]", A({ {} }) }));

// Surrogate halves join only as high then low, whether escaped or raw; otherwise each stays as
// three bytes. The overlong C1 81 decodes to (1 << 6) | 1 = 0x41, an A. A cut sequence or an FF
// byte ends the string with the text so far. That FF literal is split because c and d are
// hexadecimal digits and would join the escape. The NUL is built with a length, since a literal
// would convert to an empty string.
INSTANTIATE_TEST_SUITE_P(Strings, JSONReadTable,
    testing::Values(ReadCase { R"("\x41")", S("41") }, ReadCase { R"("\u00e9")", S("\xC3\xA9") },
        ReadCase { R"("\u00E9")", S("\xC3\xA9") }, ReadCase { R"("\ud83d\ude00")", S("\xF0\x9F\x98\x80") },
        ReadCase { "\"\xF0\x9F\x98\x80\"", S("\xF0\x9F\x98\x80") },
        ReadCase { "\"\\ud83d\xED\xB8\x80\"", S("\xF0\x9F\x98\x80") },
        ReadCase { R"("\ud800")", S("\xED\xA0\x80") }, ReadCase { R"("\ud800x")", S("\xED\xA0\x80x") },
        ReadCase { R"("\ude00\ud83d")", S("\xED\xB8\x80\xED\xA0\xBD") },
        ReadCase { "\"\xED\xA0\x80\"", S("\xED\xA0\x80") },
        ReadCase { R"("\"\\\/\b\f\n\r\t")", S("\"\\/\b\f\n\r\t") },
        ReadCase { "\"tab\there\"", S("tab\there") }, ReadCase { "\"\x80\"", S("\xC2\x80") },
        ReadCase { "\"\xC1\x81\"", S("A") }, ReadCase { "\"a\xC3", S("a") }, ReadCase { "\"a\xE2\x82", S("a") },
        ReadCase { "\"ab\xFF" "cd\"", S("ab") }, ReadCase { "\"ab\\", S("ab") },
        ReadCase { R"("\u0000")", S(std::string(1, '\0')) }));

// A \u escape that is not four hexadecimal digits fails the whole read.
INSTANTIATE_TEST_SUITE_P(BadUnicodeEscape, JSONReadTable,
    testing::Values(ReadCase { R"("\u00zz")", {} }, ReadCase { R"(["a","\u12"])", {} },
        ReadCase { R"({"k":"\uXYZW"})", {} }, ReadCase { R"([[["\u"]]])", {} }, ReadCase { R"({"\u+123":1})", {} }));

TEST(JSONReader, DuplicateKeyKeepsFirstPositionWithLastValue)
{
    const JSONValue value = JSON::Deserialise(R"({"a":1,"b":3,"a":2})");
    const JSONObject* object = value.AsObject();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->Count(), 2u);
    // The second "a" overwrites the value in the first one's place, so the order stays a, b and
    // not b, a.
    EXPECT_EQ(object->begin()->first, "a");
    EXPECT_EQ(object->begin()->second, I(2));
}

// A 100 KB run of number tokens with no word break reads in one pass (it used to take
// seconds, rescanning the rest of the word for every number).
TEST(JSONReader, LongRunsOfNumbersInOneWordRead)
{
    const JSONValue minuses = JSON::Deserialise("[" + std::string(100000, '-') + "]");
    ASSERT_NE(minuses.AsArray(), nullptr);
    ASSERT_EQ(minuses.AsArray()->size(), 100000u);
    // A minus with no digits after it reads as 0, so each of the 100000 becomes an element of its
    // own.
    EXPECT_EQ(minuses.AsArray()->back(), I(0));

    // The text 1-1-1-...- splits into 1, then 49999 times -1, then a lone minus read as 0: 50001
    // elements, with -1 at indices 1 to 49999.
    std::string ones = "[";
    for (int i = 0; i < 50000; ++i) {
        ones += "1-";
    }
    const JSONValue read = JSON::Deserialise(ones + "]");
    const JSONArray* list = read.AsArray();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 50001u);
    EXPECT_EQ(list->front(), I(1));
    EXPECT_EQ((*list)[1], I(-1));
    EXPECT_EQ((*list)[49999], I(-1));
    EXPECT_EQ(list->back(), I(0));
}

TEST(JSONReader, NegativeZeroDoubleKeepsItsSign)
{
    const JSONValue value = JSON::Deserialise("-0.0");
    ASSERT_NE(value.AsDouble(), nullptr);
    EXPECT_EQ(*value.AsDouble(), 0.0);
    // -0.0 == 0.0 holds, so the comparison above would also pass for a lost sign; only signbit
    // tells them apart.
    EXPECT_TRUE(std::signbit(*value.AsDouble()));
}

std::string Nested(int depth)
{
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// Follows the first element of each array and counts the arrays on the way, so Nested(3) gives 3
// and anything but an array gives 0, including the null of a failed read. An empty array is
// counted before the loop ends, as it has no front().
int Depth(const JSONValue& value)
{
    int depth = 0;
    const JSONValue* at = &value;
    while (const JSONArray* list = at->AsArray()) {
        ++depth;
        if (list->empty()) {
            break;
        }
        at = &list->front();
    }
    return depth;
}

TEST(JSONReader, NestingUpToTheLimitReads)
{
    EXPECT_EQ(Depth(JSON::Deserialise(Nested(512))), 512);
    // The object takes one level itself, so 511 arrays inside it reach exactly 512.
    EXPECT_EQ(Depth(JSON::Deserialise("{\"a\":" + Nested(511) + "}").AsObject()->begin()->second), 511);
}

TEST(JSONReader, NestingPastTheLimitGivesNullWithAWarning)
{
    Engine::ConsoleCapture capture;
    // 513 is the first depth refused.
    EXPECT_TRUE(JSON::Deserialise(Nested(513)).IsNull());
    EXPECT_TRUE(JSON::Deserialise(std::string(100000, '[')).IsNull());
    EXPECT_TRUE(JSON::Deserialise(std::string(100000, '{')).IsNull());
    // Passing the limit inside an element makes the whole document null. An inner array that
    // merely fails to read, as in [[-.],1], leaves an outer array behind.
    EXPECT_TRUE(JSON::Deserialise("[" + Nested(600) + ",1]").IsNull());
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().front().severity, Engine::ConsoleSeverity::Warning);
    EXPECT_NE(capture.Lines().front().text.find("deeper than 512"), std::string::npos);
}

TEST(JSONReader, BytesAndTextEntryPointsAgreeAndEmptyInputIsNull)
{
    const std::string text = R"({"k":[1,"v"]})";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(JSON::Deserialise(std::span<const uint8_t>(bytes)), JSON::Deserialise(text));
    // A default span and string_view have a null data pointer and size 0, so these reads must
    // finish without touching a byte.
    EXPECT_TRUE(JSON::Deserialise(std::span<const uint8_t>()).IsNull());
    EXPECT_TRUE(JSON::Deserialise(std::string_view()).IsNull());
}

TEST(JSONReaderTokens, WordsAreExactAndSkippedWhenUnknown)
{
    // The parser gets a view of this string, which therefore has to stay alive until the last
    // NextToken.
    const std::string text = " True true,nulls:\"";
    JSON::Parser parser(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    using TOKEN = JSON::Parser::TOKEN;
    // NONE stands both for an unknown word and for the end of input. The unknown True is passed
    // over as a whole, or the next call could not find true; the last NONE below is the end.
    EXPECT_EQ(parser.NextToken(), TOKEN::NONE);
    EXPECT_EQ(parser.NextToken(), TOKEN::TRUE);
    EXPECT_EQ(parser.NextToken(), TOKEN::COMMA);
    EXPECT_EQ(parser.NextToken(), TOKEN::NONE);
    EXPECT_EQ(parser.NextToken(), TOKEN::COLON);
    EXPECT_EQ(parser.NextToken(), TOKEN::STRING);
    EXPECT_EQ(parser.NextToken(), TOKEN::NONE);
}

TEST(JSONReaderTokens, ReadStopsAtTheEndWithoutAdvancing)
{
    const uint8_t data[] = { 'a' };
    JSON::Parser::StringIterator it { std::span<const uint8_t>(data) };
    EXPECT_EQ(it.Read(), 'a');
    // The end reads as 0xFF, the same value as a real FF byte, so the result alone does not tell
    // them apart. The position stays at 1, which lets a single Backstep undo the one real read.
    EXPECT_EQ(it.Read(), 0xFF);
    EXPECT_EQ(it.Position(), 1);
    it.Backstep();
    EXPECT_EQ(it.WordEnd(), 1);
}

} // namespace
} // namespace Quendle::Core
