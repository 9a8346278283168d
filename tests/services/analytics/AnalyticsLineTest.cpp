/*
 * Pins the JSON line written for an analytics event and how such lines reach the disk. A table
 * sends the same event through the general writer, the direct writer and the function that the
 * game calls, then compares their bytes. Separate tests cover which attribute names count as
 * private and what the outbox accepts. Field order, number format and escaping are all part of the
 * comparison, so a change to one writer has to be matched in the other.
 */
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsPrivacy.h"
#include "services/analytics/EngineAnalyticsService.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace Quendle::Analytics {
namespace {

using Parameters = EngineAnalyticsService::Parameters;
using Metrics = std::vector<std::pair<std::string, double>>;

// Both writers get this same time, so their lines can be compared whole. WriteAnalyticsLine takes
// no time, which is why its line is compared with the time removed.
constexpr std::int64_t c_time = 1'800'000'000'123;

struct Case {
    const char* what;
    std::string user;
    Parameters attributes;
    Metrics metrics;
    bool direct; // whether the direct writer takes it
};

// The line the game writes must be the general JSON writer's, byte for byte: the direct
// writer either gives exactly those bytes or declines and leaves the line to it.
TEST(AnalyticsLineTest, TheDirectWriterGivesTheGeneralWritersBytesOrDeclines)
{
    // The declined cases are repeated names and malformed UTF-8: a lead byte without its
    // continuation (C3 then a bracket), an overlong form (C0 AF), and surrogate halves encoded as
    // three bytes (ED A0 and up), even when two form a pair. The real four-byte form F0 9D 84 9E
    // is accepted. In the escapes case the blank before "end" matters: without it the hex escape
    // \x7f would swallow the "e". The smallest 32-bit integer is written as a subtraction because
    // 2147483648 does not fit an int before the minus is applied.
    const std::vector<Case> cases = {
        {"plain", "42", {{"gm:score", std::string("300")}, {"gm:final_entry", std::string("MEAT")}}, {}, true},
        {"no user, no attributes", "", {}, {}, true},
        {"escapes", "u\"1", {{"q\"k\\", std::string("a\"b\\c/d")}, {"ctl", std::string("\b\t\n\f\r\x01\x1f\x7f end")}}, {}, true},
        {"utf-8", "ñ", {{"word", std::string("AÑO €uro \xF0\x9D\x84\x9E")}, {"clé", std::string("é")}}, {}, true},
        {"numbers", "7",
         {{"i32", std::int32_t{-2147483647 - 1}},
          {"i64", std::numeric_limits<std::int64_t>::max()},
          {"f", 0.1f},
          {"d", 0.1},
          {"big", 1e21},
          {"small", 1.5e-7},
          {"zero", -0.0},
          {"whole", 300.0},
          {"nan", std::nan("")},
          {"inf", -std::numeric_limits<double>::infinity()}},
         {},
         true},
        {"flags and names", "7", {{"yes", true}, {"no", false}, {"kind", EnumValue{"Impression", 0}}}, {}, true},
        {"private keys", "7",
         {{"session_id", std::string("s")}, {"Token", std::string("t")}, {"kept", std::string("k")},
          {"Advertizing-ID", std::string("a")}, {"pass word", std::string("p")}},
         {{"secretCount", 1.0}, {"count", 2.0}},
         true},
        {"metrics", "7", {}, {{"m1", 1.25}, {"m2", -3.0}}, true},
        {"a key twice", "7", {{"k", std::string("first")}, {"other", 1}, {"k", std::string("second")}}, {}, false},
        {"a metric twice", "7", {}, {{"m", 1.0}, {"m", 2.0}}, false},
        {"not utf-8", "7", {{"k", std::string("\xC3(")}}, {}, false},
        {"overlong", "7", {{"k", std::string("\xC0\xAF")}}, {}, false},
        {"surrogate half", "7", {{"k", std::string("\xED\xA0\x80")}}, {}, false},
        {"surrogate pair", "7", {{"k", std::string("\xED\xA0\xBD\xED\xB8\x80")}}, {}, false},
        {"a half at the end", "7", {{"k", std::string("ab\xED\xA0\xBD")}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string general = GeneralAnalyticsLine("engine", "Game End", c.user, c_time, c.attributes, c.metrics);
        // Starts non-empty so that a writer which appends to its output, instead of replacing it,
        // fails the comparison.
        std::string direct = "left over";
        const bool taken = DirectAnalyticsLine(direct, "engine", "Game End", c.user, c_time, c.attributes, c.metrics);
        EXPECT_EQ(taken, c.direct);
        // After a refusal the contents of the output are not checked; callers should not rely on
        // them.
        if (taken) {
            EXPECT_EQ(direct, general);
        }
        // What the game writes is the general writer's line either way (its time aside).
        std::string written;
        const bool writable = WriteAnalyticsLine(written, "engine", "Game End", c.user, c.attributes, c.metrics);
        // An empty general line stands for "cannot be written", and the game's function must
        // report the same outcome.
        EXPECT_EQ(writable, !general.empty());
        // Cuts from the time key up to, but not including, the next comma: {"time":5,"x":1}
        // becomes {,"x":1}. The stray comma does no harm because both sides are cut alike. A line
        // without the key passes unchanged.
        const auto withoutTime = [](std::string line) {
            const std::size_t at = line.find("\"time\":");
            if (at != std::string::npos)
                line.erase(at, line.find(',', at) - at);
            return line;
        };
        EXPECT_EQ(withoutTime(written), withoutTime(general));
    }
}

TEST(AnalyticsLineTest, PrivateWordsAreFoundAcrossSeparatorsAndNearMissesAreNot)
{
    // Case, dashes, underscores and blanks are ignored, so "T-O_K E N" is matched as "token".
    for (const char* key : {"T-O_K E N", "x_Pass-Word", "SECRET"})
        EXPECT_TRUE(AnalyticsPrivacy::IsPrivateKey(key)) << key;
    for (const char* key : {"tok", "secre", "session", "ad", "", "ov:remote_config_version"})
        EXPECT_FALSE(AnalyticsPrivacy::IsPrivateKey(key)) << key;
    // The length is given because a view built from the bare literal would stop at the NUL and
    // test only "to".
    EXPECT_FALSE(AnalyticsPrivacy::IsPrivateKey(std::string_view("to\0ken", 6))) << "a NUL is not a separator";
    EXPECT_TRUE(AnalyticsPrivacy::IsPrivateKey(std::string(200, 'x') + "Secret")) << "long keys too";
}

TEST(AnalyticsLineTest, EachAppendedLineIsOnDiskAtOnceWithItsLineFeed)
{
    Engine::Testing::TempFolder folder;
    // The cap is 64 bytes and counts line feeds: each 7-character line below takes 8, so two take
    // 16. The 60-character line would need 61 more, making 77.
    AnalyticsOutbox outbox(folder.Path() / "outbox.jsonl", 64);
    EXPECT_TRUE(outbox.Append(R"({"a":1})"));
    EXPECT_TRUE(outbox.Append(R"({"b":2})"));
    // Read while the outbox is still alive, so the bytes must come from Append itself and not from
    // a flush at destruction. Binary mode keeps the line feeds as they are on disk.
    std::ifstream in(folder.Path() / "outbox.jsonl", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "{\"a\":1}\n{\"b\":2}\n");
    EXPECT_FALSE(outbox.Append("{\"c\":\n3}")) << "a line break would split the line";
    EXPECT_FALSE(outbox.Append(std::string(60, 'x'))) << "past the cap";
    // Still 2 times 8: neither refused line left a partial write in the count.
    EXPECT_EQ(outbox.PendingBytes(), 16u);
}

} // namespace
} // namespace Quendle::Analytics
