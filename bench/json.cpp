// The JSON reader and writer on the documents the game handles, side by side with RapidJSON
// doing the same work: a 100-row leaderboard answer, a remote-configuration table of 200
// key-text entries and a 1 MB document of long strings. Two hostile 100 KB inputs follow
// (a run of number tokens with no word break: 100,000 '-' and 50,000 "1-" inside brackets),
// which must read in time linear in their length. ReadReference is the reader as it was
// before its speed-up, for the before and after figures.

#include "core/json/JSON.h"
#include "tests/core/json/ReferenceJSONReader.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace {

using Quendle::Core::JSON;

std::string LeaderboardAnswer()
{
    std::string text = R"({"status":"ok","board":"weekly","season":12,"entries":[)";
    for (int i = 0; i < 100; ++i) {
        char row[400];
        // Row i = 1 starts with a comma and has rank 2, player p0001001, score 248766 and accuracy
        // 0.5037. The values follow from i alone, so the text is the same on every run.
        std::snprintf(row, sizeof(row),
            R"(%s{"rank":%d,"playerId":"p%07d","alias":"Player %d \u00e9","score":%d,"accuracy":%.4f,)"
            R"("country":"FR","avatar":"https://cdn.example.com/avatars/%d.png","updated":%lld,"friend":%s})",
            i == 0 ? "" : ",", i + 1, 1000 + i, i, 250000 - i * 1234, 0.5 + i * 0.00371, i,
            1700000000LL + i * 37, i % 3 == 0 ? "true" : "false");
        text += row;
    }
    text += "]}";
    return text;
}

// One flat object with 200 different keys, so key handling weighs more here than nesting.
std::string RemoteConfiguration()
{
    std::string text = "{";
    for (int i = 0; i < 200; ++i) {
        char entry[200];
        // Entry 2 reads "setting_002":"value 62 for the daily puzzle, hint \"2\"". The backslashes
        // stay in the text, so each value holds two escapes.
        std::snprintf(entry, sizeof(entry), R"(%s"setting_%03d":"value %d for the daily puzzle, hint \"%d\"")",
            i == 0 ? "" : ",", i, i * 31, i);
        text += entry;
    }
    text += "}";
    return text;
}

std::string LongStrings()
{
    std::string chunk;
    while (chunk.size() < 10000) {
        // In the finished text this is 73 bytes with escaped quotes, a \n escape and a raw
        // two-byte é, so a reader cannot copy the string in one piece. 137 repeats bring the chunk
        // to 10001 bytes.
        chunk += "A long line of words to guess: word, ward, wore, \\\"quoted\\\" and caf\xC3\xA9 \\n ";
    }
    std::string text = "[";
    // The size is tested before each string is added, so the text ends just past the limit: 100
    // strings, about 1,000,400 bytes.
    for (int i = 0; text.size() < 1000000; ++i) {
        text += (i == 0 ? "\"" : ",\"") + chunk + "\"";
    }
    text += "]";
    return text;
}

// Joins the units with no commas between them. 100,000 times "-" and 50,000 times "1-" both give
// 100,002 bytes with the brackets, so their times compare directly.
std::string Repeated(std::string_view unit, int count)
{
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += unit;
    }
    text += "]";
    return text;
}

// All five texts are built on the first call and kept until exit, so the returned reference stays
// valid. The benchmarks call this before their loop, which keeps the building out of the time.
const std::string& Document(int which)
{
    static const std::string s_documents[] = { LeaderboardAnswer(), RemoteConfiguration(), LongStrings(),
        Repeated("-", 100000), Repeated("1-", 50000) };
    return s_documents[which];
}

// The order must match the list in Document, or results appear under the wrong label.
const char* Name(int which)
{
    static const char* const s_names[] = { "leaderboard", "remote_config", "long_strings_1MB", "minus_run_100KB",
        "one_minus_run_100KB" };
    return s_names[which];
}

void ReadOurs(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The value is created and destroyed within the iteration, so freeing the tree is timed
        // too. The other two readers do the same.
        Quendle::Core::JSONValue value = JSON::Deserialise(text);
        benchmark::DoNotOptimize(value);
    }
    // Throughput is counted in input bytes, which are the same for all three readers.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The reader as it was before its speed-up, for the before and after figures.
void ReadReference(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    // A view of the same bytes in the type this reader takes; nothing is copied.
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    for (auto _ : state) {
        Quendle::Core::JSONValue value = Quendle::Core::JSONReference::Reader::Parse(bytes);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadRapidJSON(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    state.SetLabel(Name(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // A new document each time, so no pass gains from memory the one before it allocated.
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Ours: range(1) 0 re-encodes to ASCII (the default), 1 writes raw UTF-8 (request bodies).
void WriteOurs(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    const bool raw = state.range(1) != 0;
    state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + (raw ? " raw" : " ascii"));
    // Parsed once ahead of the loop, so only writing is timed.
    const Quendle::Core::JSONValue value = JSON::Deserialise(text);
    size_t written = 0;
    for (auto _ : state) {
        auto bytes = JSON::SerialiseToUtf8(value, false, raw);
        // Throughput is counted in output bytes, because the modes differ in length: é takes two
        // bytes raw and six as an escape.
        written = bytes->size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

template <typename TargetEncoding>
void WriteRapidJSONAs(benchmark::State& state, const char* mode)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    state.SetLabel(std::string(Name(static_cast<int>(state.range(0)))) + mode);
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    size_t written = 0;
    for (auto _ : state) {
        // A new buffer each pass, so growing it is part of the measured cost.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, TargetEncoding> writer(buffer);
        document.Accept(writer);
        written = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

// Reads range(1) the same way as WriteOurs, so equal arguments compare equal modes. The branch is
// needed because the encoding is a template argument, fixed at compile time.
void WriteRapidJSON(benchmark::State& state)
{
    if (state.range(1) != 0) {
        WriteRapidJSONAs<rapidjson::UTF8<>>(state, " raw");
    } else {
        WriteRapidJSONAs<rapidjson::ASCII<>>(state, " ascii");
    }
}

// The readers run on all five documents, 0 to 4, hostile ones included.
BENCHMARK(ReadOurs)->DenseRange(0, 4);
BENCHMARK(ReadReference)->DenseRange(0, 4);
BENCHMARK(ReadRapidJSON)->DenseRange(0, 4);
// Documents 0 to 2 in both modes, six runs. The two hostile inputs are left to the readers.
BENCHMARK(WriteOurs)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });
BENCHMARK(WriteRapidJSON)->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

} // namespace
