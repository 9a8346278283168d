// Logging costs: a refused message (a category whose levels do not include Verbose, and an
// id nobody registered) must cost a lookup and one test and allocate nothing; an accepted
// Info line is measured end to end into a console sink that drops it.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "core/logging/ConsoleLog.h"
#include "core/logging/ConsoleLogConfig.h"
#include "core/logging/ConsoleLogger.h"
#include "core/logging/Log.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"

namespace {

std::atomic<long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using Quendle::Core::Logging::ConsoleLog;
using Quendle::Core::Logging::ConsoleLogConfig;
using Quendle::Core::Logging::ConsoleLogger;
using Quendle::Core::Logging::Log;
using Quendle::Core::Logging::LogLevel;

// Fails the run when the measured loop allocated at all.
void RequireNoAllocation(benchmark::State& state, long before)
{
    const long allocations = g_allocations.load() - before;
    state.counters["allocs/iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (allocations != 0) {
        state.SkipWithError("a refused log call allocated");
    }
}

void BM_RefusedVerbose(benchmark::State& state)
{
    const int category = ConsoleLog::CreateCategory("BenchRefused");
    const std::string player = "a player name longer than the small-string buffer";
    const long before = g_allocations.load();
    for (auto _ : state) {
        Log::Verbose(category, "{0} scored {1}", player, 12345);
    }
    RequireNoAllocation(state, before);
}
BENCHMARK(BM_RefusedVerbose);

void BM_UnregisteredCategory(benchmark::State& state)
{
    const long before = g_allocations.load();
    for (auto _ : state) {
        Log::Info(0, "{0} {1} {2} {3}", 1, 2.5, "three", true);
    }
    RequireNoAllocation(state, before);
}
BENCHMARK(BM_UnregisteredCategory);

void BM_AcceptedInfoIntoNullSink(benchmark::State& state)
{
    // A configured entry attaches a further logger each time, and the benchmark body runs
    // several times: register each variant once.
    const std::string name = "BenchAccepted" + std::to_string(state.range(0));
    int category = Log::GetCategoryId(name);
    if (category < 0) {
        category = Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(
            ConsoleLogConfig(name, state.range(0) != 0, LogLevel::All, false));
    }
    const auto previous = Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view line) {
        benchmark::DoNotOptimize(line.data());
    });
    const long before = g_allocations.load();
    for (auto _ : state) {
        Log::Info(category, "{0} scored {1} in {2:F2}s", "player", 12345, 61.25);
    }
    state.counters["allocs/iter"]
        = static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
    Engine::Console::SetSink(previous);
}
BENCHMARK(BM_AcceptedInfoIntoNullSink)->ArgName("timestamp")->Arg(0)->Arg(1);

// The body of the accepted line alone, for reference.
void BM_FormatOfTheSameMessage(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quendle::Core::StringUtils::Format("{0} scored {1} in {2:F2}s", "player", 12345, 61.25));
    }
}
BENCHMARK(BM_FormatOfTheSameMessage);

} // namespace
