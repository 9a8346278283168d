// The game string table's hot paths against what a caller would write by hand: a lookup
// (upper-casing and trimming the id, then one map lookup), a parameterised lookup through the
// composite formatter, and the start-up parse of a string file. Each measured benchmark
// reports "x_plain": its time per iteration over the hand-written version's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/pools/FormatArg.h"
#include "engine/assets/Resources.h"
#include "text/data/StringTableData.h"

namespace {

using Clock = std::chrono::steady_clock;
using Data::StringTableData;

// The path is built from this source file's own location: bench/text_data.cpp loses its file name,
// then its folder, and gains assets. If the compiler was handed a relative path, the result is
// relative too and depends on the directory the benchmark is run from.
const std::filesystem::path c_assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";

std::string EnglishText()
{
    // Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an
    // empty string, so the hand-written lookups would then find nothing and return the id.
    std::ifstream in(c_assets / "Data" / "strings_english.tsv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A large file in the shape of a full translation, with Windows line ends.
std::string LargeText()
{
    std::string text = "Key\tValue\tCategory\r\n";
    for (int i = 0; i < 4000; ++i) {
        // The doubled backslash puts a backslash and the letter n into the text, not a line break,
        // so each row stays on one line for a parser that splits on line ends.
        text += "ID_GENERATED_KEY_" + std::to_string(i) + "\tSome text for row " + std::to_string(i)
            + " with {0} in it\\nand a second line\tgenerated\r\n";
    }
    return text;
}

StringTableData& Table()
{
    // The initialiser runs once, on the first call, so both translate benchmarks share one loaded
    // table and fetch it before their timed loops. The asset root and the device language are set
    // before Load runs. The table is never deleted and lives until the process ends.
    static StringTableData* s_table = [] {
        Engine::Resources::SetRoot(c_assets);
        StringTableData::DeviceLanguage::SetOverride(StringTableData::DeviceLanguage{"en", "en_US", 10});
        auto* table = new StringTableData();
        table->Load();
        return table;
    }();
    return *s_table;
}

// Keeps the first two columns of each row and copies the text as it stands, with escapes such as
// \n left undecoded. A repeated key overwrites the earlier value, and a line with no tab is
// skipped.
std::unordered_map<std::string, std::string> PlainMap(const std::string& text)
{
    std::unordered_map<std::string, std::string> map;
    std::istringstream lines(text);
    std::string line;
    // The first line holds the column names and is read only to be dropped.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            continue;
        }
        // For "ID_A", tab, "Hello", tab, "menu" the tabs are at 4 and 10, so the value is the 5
        // characters from position 5. With no second tab the value runs to the end of the line.
        const std::size_t end = line.find('\t', tab + 1);
        map[line.substr(0, tab)] = line.substr(tab + 1, end == std::string::npos ? std::string::npos : end - tab - 1);
    }
    return map;
}

// Nanoseconds per iteration of the hand-written baselines, by name.
std::unordered_map<std::string, double>& Baselines()
{
    static std::unordered_map<std::string, double> s_baselines;
    return s_baselines;
}

// A baseline stores its time under a name and the measured benchmark divides by it, so the
// baseline has to run first. Each pair below is therefore registered with the plain version ahead.
// If a filter leaves the baseline out, x_plain is simply not reported.
template <class F>
void Measure(benchmark::State& state, const std::string& name, bool isBaseline, F&& body)
{
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        body();
    }
    // The iteration count is read after the loop has finished. Baselines of 50 ns and a measured
    // 150 ns give x_plain = 3.
    const double perIteration =
        std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(state.iterations());
    if (isBaseline) {
        // The library may call a benchmark several times while it settles on an iteration count;
        // each call overwrites the last, so the final run's figure stays.
        Baselines()[name] = perIteration;
    } else if (const auto found = Baselines().find(name); found != Baselines().end() && found->second > 0.0) {
        state.counters["x_plain"] = perIteration / found->second;
    }
}

void BM_PlainLookup(benchmark::State& state)
{
    // Static, because the function can be called more than once in a process; the map is then
    // built once and outside the timed loop.
    static const std::unordered_map<std::string, std::string> map = PlainMap(EnglishText());
    const std::string id = "ID_GAME_SPEED_BONUS";
    Measure(state, "lookup", true, [&] {
        const auto found = map.find(id);
        // The value is copied out, as Translate also hands back a string of its own, and an
        // unknown id yields the id itself.
        std::string value = found != map.end() ? found->second : id;
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_PlainLookup);

void BM_Translate(benchmark::State& state)
{
    const StringTableData& table = Table();
    Measure(state, "lookup", false, [&] {
        std::string value = table.Translate("ID_GAME_SPEED_BONUS");
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_Translate);

void BM_PlainLookupWithParameter(benchmark::State& state)
{
    static const std::unordered_map<std::string, std::string> map = PlainMap(EnglishText());
    const std::string id = "ID_GAME_SPEED_BONUS_COMBO";
    int combo = 0;
    Measure(state, "parameter", true, [&] {
        const auto found = map.find(id);
        std::string value = found != map.end() ? found->second : id;
        const std::size_t at = value.find("{0}");
        if (at != std::string::npos) {
            // The increment comes before the remainder, so the inserted numbers run 1 to 19, then
            // 0, and repeat. Only the first "{0}" is replaced.
            value.replace(at, 3, std::to_string(++combo % 20));
        }
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_PlainLookupWithParameter);

void BM_TranslateWithParameter(benchmark::State& state)
{
    const StringTableData& table = Table();
    int combo = 0;
    Measure(state, "parameter", false, [&] {
        // Follows the same 1 to 19, then 0 sequence as the plain version, so both format numbers
        // of the same length.
        const Quendle::Core::FormatArg args[] = {++combo % 20};
        std::string value = table.TranslateWithParameter("ID_GAME_SPEED_BONUS_COMBO", args);
        benchmark::DoNotOptimize(value);
    });
}
BENCHMARK(BM_TranslateWithParameter);

void BM_PlainSplitEnglish(benchmark::State& state)
{
    const std::string text = EnglishText();
    // The file is read before timing starts. The returned map is a temporary, so freeing it counts
    // in each iteration.
    Measure(state, "english", true, [&] { benchmark::DoNotOptimize(PlainMap(text)); });
}
BENCHMARK(BM_PlainSplitEnglish);

void BM_LoadEnglishStringTable(benchmark::State& state)
{
    const std::string text = EnglishText();
    Measure(state, "english", false, [&] {
        // A new dictionary for each iteration means every parse starts empty, and its destruction
        // is timed just as the plain map's is.
        Data::StringTableDictionary table;
        benchmark::DoNotOptimize(StringTableData::LoadDictionary(text, table, false));
        benchmark::DoNotOptimize(table);
    });
}
BENCHMARK(BM_LoadEnglishStringTable);

void BM_PlainSplitLarge(benchmark::State& state)
{
    const std::string text = LargeText();
    Measure(state, "large", true, [&] { benchmark::DoNotOptimize(PlainMap(text)); });
}
BENCHMARK(BM_PlainSplitLarge);

void BM_LoadLargeStringTable(benchmark::State& state)
{
    const std::string text = LargeText();
    Measure(state, "large", false, [&] {
        Data::StringTableDictionary table;
        benchmark::DoNotOptimize(StringTableData::LoadDictionary(text, table, false));
        benchmark::DoNotOptimize(table);
    });
}
BENCHMARK(BM_LoadLargeStringTable);

} // namespace
