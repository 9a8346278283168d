// The reader against the reference (the reader before its speed-up): on every seed of the
// fuzz corpus, on the benchmark's documents and on many generated near-JSON inputs, both
// must give the same document bit for bit.

#include "core/json/JSON.h"
#include "engine/core/Console.h"
#include "tests/core/json/ReferenceJSONReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core {
namespace {

// The span only points into the text, so the string behind it must outlive the read. The length
// comes from size() and not from a terminator, so NUL bytes inside an input reach the reader too.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// EXPECT and not ASSERT, so one differing document doesn't keep the callers' loops from checking
// the rest; what then tells which input differed.
void ExpectSameAsReference(std::string_view text, const std::string& what)
{
    const JSONValue fast = JSON::Deserialise(Bytes(text));
    const JSONValue reference = JSONReference::Reader::Parse(Bytes(text));
    EXPECT_TRUE(JSONReference::SameDocument(fast, reference)) << what;
}

TEST(JSONDifferential, EverySeedOfTheFuzzCorpusReadsAsTheReferenceReadsIt)
{
    Engine::ConsoleCapture quiet;
    // ZINDLE_SOURCE_DIR has to come from the build. If the folder is missing, directory_iterator
    // throws and the test fails instead of passing with nothing compared.
    const std::filesystem::path corpus = std::filesystem::path(ZINDLE_SOURCE_DIR) / "fuzz" / "corpus" / "json";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        // Binary mode keeps carriage returns and other raw bytes as they are on disk; translated
        // line ends would feed the readers a different seed.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as the
        // declaration of a function called text.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ExpectSameAsReference(text, entry.path().filename().string());
        ++seeds;
    }
    // A lower bound, so new seeds can be added freely while an emptied folder still fails; without
    // it a loop that ran zero times would pass.
    EXPECT_GE(seeds, 7);
}

TEST(JSONDifferential, DocumentsOfEveryShapeReadAsTheReferenceReadsThem)
{
    std::string leaderboard = R"({"status":"ok","entries":[)";
    for (int i = 0; i < 50; ++i) {
        char row[300];
        std::snprintf(row, sizeof(row),
            R"(%s{"rank":%d,"alias":"Player %d \u00e9","score":%d,"accuracy":%.4f,"friend":%s,"avatar":null})",
            i == 0 ? "" : ",", i + 1, i, 250000 - i * 1234, 0.5 + i * 0.00371, i % 3 == 0 ? "true" : "false");
        leaderboard += row;
    }
    leaderboard += "]}";
    // After the leaderboard come escapes, then surrogates, overlong forms and cut sequences in
    // UTF-8, then doubles at the edges of their range, odd number spellings and numbers of
    // hundreds of digits, and last repeated keys and broken containers. Raw bytes such as \xC3\xA9
    // sit in ordinary literals between the raw ones, because a raw literal would keep the
    // backslash as text.
    const std::string cases[] = {
        leaderboard,
        R"({"a":"long text with \"quotes\", \\ back\/slashes \n\t and caf)" "\xC3\xA9" R"( and \ud83d\ude00"})",
        "[\"\xF0\x9F\x98\x80 \xE2\x82\xAC \xED\xA0\xBD\xED\xB8\x80 \xC0\x80 \xE0\x80\x80 \xF8\x88\x80\x80\x80 \xFF\"]",
        "[\"\x80\xBF\xC2\xE2\x82\", \"\xC3\x28\xE2\x28\xA1\xF0\x28\x8C\xBC\"]",
        "[1e400, -1e-400, 1.7976931348623157e308, 4.9e-324, 2.2250738585072011e-308, 0.1, 123456789012345678901234567890.5]",
        "[-0.0, 00.5, -.5, 1.e5, 1.5e, 1.5e+, 1.5E-3x, -Infinity.5, NaN.0, -NaN.0, -inf.0, -nan.0, 1.5.5.5]",
        "[" + std::string(400, '9') + ".5, 0." + std::string(800, '1') + "]",
        "{\"k\":1,\"k\":2,\"j\":[{},[]],\"k\":{\"x\":-9223372036854775808}}",
        "{\"a\" 1}{\"b\":2}",
        "[[\xFF],1]",
        "{\"a\":[\xFF],\"b\":2}",
    };
    for (const std::string& text : cases) {
        // The first 60 bytes are enough to tell the cases apart and keep the 400 and 800 digit
        // inputs out of the message; substr takes less when the text is shorter.
        ExpectSameAsReference(text, text.substr(0, 60));
    }
}

// Random inputs built from the bytes that steer the reader: structure, quotes, escapes,
// digits and signs, points and exponents, words, white space and UTF-8 lead and
// continuation bytes.
TEST(JSONDifferential, GeneratedNearJSONReadsAsTheReferenceReadsIt)
{
    Engine::ConsoleCapture quiet;
    // Both halves of a surrogate pair are here as escapes and as raw bytes, so a draw can join an
    // escaped half to a raw one. The ready-made key and string let some inputs get deeper than
    // random quotes would.
    const std::vector<std::string> pieces = {
        "{", "}", "[", "]", ":", ",", "\"", "\\", "\\u", "\\ud83d", "\\ude00", "\\u00e9", "\\n", "\\\"", "\\x",
        "0", "1", "7", "-", ".", "e", "E", "+", "12.5", "-0.0", "1e5", "true", "false", "null", "True", "nul",
        " ", "\t", "\n", "abc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\xA0\xBD", "\xED\xB8\x80",
        "\x80", "\xC3", "\xE2\x82", "\xFF", "Infinity", "NaN", "\"key\":", "\"text\"",
    };
    // A fixed seed repeats the same inputs on every run of a build. The distributions are not
    // specified bit for bit, so another standard library may draw other inputs.
    std::mt19937 random(20240301);
    // Both ends of the range are included, hence size() - 1.
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(1, 40);
    for (int i = 0; i < 20000; ++i) {
        // Opening a container first matters because a top-level read ends after one value: without
        // it, a text starting with a number would leave the rest unread.
        std::string text = (i % 2 == 0) ? "[" : "{";
        const int count = length(random);
        for (int j = 0; j < count; ++j) {
            text += pieces[pick(random)];
        }
        const JSONValue fast = JSON::Deserialise(Bytes(text));
        const JSONValue reference = JSONReference::Reader::Parse(Bytes(text));
        // Stops at the first difference and prints the whole input, which can then be kept as a
        // fixed case above.
        ASSERT_TRUE(JSONReference::SameDocument(fast, reference)) << "input '" << text << "'";
    }
}

// A random document of every kind of value (numbers of every form, strings with escapes and
// UTF-8, words, nested containers), then damaged in a few places: a piece put in, a byte
// taken out or the end cut off.
class NearJSONWriter {
public:
    // The seed fixes the whole sequence of documents. One more pick, or one more entry in a table,
    // changes the documents that follow.
    explicit NearJSONWriter(uint32_t seed) : m_random(seed) { }

    std::string Document()
    {
        std::string text;
        Value(text, 0);
        const int damage = Pick(4);
        // Zero to three damages, so about a quarter of the documents stay whole. The empty check
        // is needed because a cut at 0 leaves no text, and Pick(0) would ask for the invalid range
        // 0 to -1.
        for (int i = 0; i < damage && !text.empty(); ++i) {
            // The position is below size(), so erase has a byte to remove and an insertion lands
            // before an existing byte, not at the end.
            const size_t at = static_cast<size_t>(Pick(static_cast<int>(text.size())));
            switch (Pick(3)) {
            case 0:
                text.insert(at, c_pieces[static_cast<size_t>(Pick(static_cast<int>(std::size(c_pieces))))]);
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.resize(at);
                break;
            }
        }
        return text;
    }

private:
    static constexpr const char* c_pieces[] = { "{", "}", "[", "]", ":", ",", "\"", "\\", "\xFF", "-", ".", "e", " ", "x",
        "\xC3", "\xED\xA0\xBD", "\\u12", "true", "nul" };
    static constexpr const char* c_numbers[] = { "0", "-0", "15", "-12", "007", "9223372036854775808", "0.25", "-0.0",
        "1.5e3", "1.5E+2", "2.5e-7", "1e5", "1.2.3", "-.5", "-", "1-1", "1.5-2", "0.1", "123456.789012",
        "4.9e-324", "1e400", "1.7976931348623157e308", "3.14159265358979323846264", "-Infinity.0", "1.e5" };
    static constexpr const char* c_strings[] = { "\"\"", "\"plain\"", "\"caf\xC3\xA9\"", "\"\\u00e9\"",
        "\"\\ud83d\\ude00\"", "\"\xF0\x9F\x98\x80\"", "\"a\\\"b\\n\"", "\"\\x41\"", "\"\xED\xA0\xBD\xED\xB8\x80\"",
        "\"\x80\xC0\"", "\"tab\there\"", "\"long text that goes on past sixteen bytes\"" };
    static constexpr const char* c_words[] = { "true", "false", "null", "True", "nulls" };

    // Gives 0 to count - 1, so count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    void Value(std::string& text, int depth)
    {
        // From depth 4 on only numbers, strings and words are drawn, which ends the recursion: at
        // most four containers nest, at depths 0 to 3.
        const int kind = Pick(depth >= 4 ? 3 : 5);
        if (kind == 0) {
            text += c_numbers[static_cast<size_t>(Pick(static_cast<int>(std::size(c_numbers))))];
        } else if (kind == 1) {
            text += c_strings[static_cast<size_t>(Pick(static_cast<int>(std::size(c_strings))))];
        } else if (kind == 2) {
            text += c_words[static_cast<size_t>(Pick(static_cast<int>(std::size(c_words))))];
        } else if (kind == 3) {
            text += '[';
            const int count = Pick(5);
            for (int i = 0; i < count; ++i) {
                // About one separator in six is a space, which the reader also accepts between
                // elements.
                text += i == 0 ? "" : (Pick(6) == 0 ? " " : ",");
                Value(text, depth + 1);
            }
            text += ']';
        } else {
            text += '{';
            const int count = Pick(5);
            for (int i = 0; i < count; ++i) {
                text += i == 0 ? "" : ",";
                // With up to four members and seven possible keys, repeated keys are common. The
                // whole concatenation belongs to the second branch, so the plain "k" gets no
                // digit.
                text += Pick(8) == 0 ? "\"k\"" : "\"k" + std::to_string(Pick(6)) + "\"";
                // A space in place of the colon, about one time in ten, leads both readers into
                // the failure path of an object.
                text += Pick(10) == 0 ? " " : ":";
                Value(text, depth + 1);
            }
            text += '}';
        }
    }

    std::mt19937 m_random;
};

TEST(JSONDifferential, DamagedDocumentsReadAsTheReferenceReadsThem)
{
    Engine::ConsoleCapture quiet;
    // Made once outside the loop so that its generator moves on; a writer made per round would
    // give the same document 20000 times.
    NearJSONWriter writer(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = writer.Document();
        const JSONValue fast = JSON::Deserialise(Bytes(text));
        const JSONValue reference = JSONReference::Reader::Parse(Bytes(text));
        ASSERT_TRUE(JSONReference::SameDocument(fast, reference)) << "input '" << text << "'";
    }
}

} // namespace
} // namespace Quendle::Core
