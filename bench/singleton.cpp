// The registered-instance path of a single-instance accessor, against a plain pointer
// read as the floor.

#include "core/singletons/Singleton.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchManager : public Quendle::Core::Singleton<BenchManager> {
    ENGINE_COMPONENT(BenchManager, "Bench.BenchManager")
};

void BM_SingletonInstanceRegistered(benchmark::State& state)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    // The first call is made before timing starts, so any work it does to obtain the instance
    // stays out of the loop.
    BenchManager::Instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchManager::Instance());
}
BENCHMARK(BM_SingletonInstanceRegistered);

void BM_PlainPointerRead(benchmark::State& state)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    static BenchManager* s_pointer = nullptr;
    s_pointer = BenchManager::Instance();
    for (auto _ : state) {
        benchmark::DoNotOptimize(s_pointer);
        // Makes the compiler assume memory has changed, so the next pass has to load the static
        // pointer again instead of reusing a value held in a register.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainPointerRead);

} // namespace
