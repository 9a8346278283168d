// The end-of-game statistics work on a long round: the tracker's queries (the worst-word
// sort, the random picks, the misspellings) and the whole "Game End" event built from them,
// for rounds of 50 and 500 entries.

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "game/stats/GameEndAnalytics.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A round of `entries` solved entries with one wrong attempt each and a final failed one.
void FillRound(GameStatsTracker& tracker, int entries)
{
    tracker.Reset();
    auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
    entry->letters = "AELT";
    for (int i = 0; i < entries; ++i) {
        auto attempts = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"TAEL", "LATE"});
        tracker.AddEntry(entry, 0.5f + static_cast<float>((i * 37) % 100) / 10.0f, attempts, true);
    }
    tracker.AddEntry(entry, 2.0f, std::make_shared<std::vector<std::string>>(), false);
}

void BM_TrackerQueries(benchmark::State& state)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    Engine::Random::Seed(3);
    GameStatsTracker& tracker = *GameStatsTracker::Instance();
    FillRound(tracker, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.GetWorstWords(5));
        benchmark::DoNotOptimize(tracker.GetRandomWords(5));
        benchmark::DoNotOptimize(tracker.GetMisspellsList(5));
        benchmark::DoNotOptimize(tracker.GetAverageSolveTime());
    }
}
BENCHMARK(BM_TrackerQueries)->Arg(50)->Arg(500);

void BM_GameEndEvent(benchmark::State& state)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    Engine::Random::Seed(3);
    GameStatsTracker& tracker = *GameStatsTracker::Instance();
    // A tracker outside the scene: default figures, and the save store is never touched.
    OverallStatsTracker overallSource;
    FillRound(tracker, static_cast<int>(state.range(0)));
    const GameEndAnalytics::RoundFigures round{120, 60, 4, "AELT"};
    for (auto _ : state)
        benchmark::DoNotOptimize(GameEndAnalytics::Build(round, tracker, overallSource, {10, 90}, std::string("v1")));
}
BENCHMARK(BM_GameEndEvent)->Arg(50)->Arg(500);

} // namespace
