// Prewarming 500 list rows (a row object with a layout and a background, six text children
// and a button-like child) under a 4 ms budget (250 fps) on the real clock: the worst frame and
// the number of frames it took, against cloning all 500 in one frame without a budget.

#include "core/pools/ObjectPoolManager.h"
#include "core/pools/ObjectPoolPrewarmerProfile.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using Quendle::Core::ObjectPoolManager;
using Quendle::Core::ObjectPoolPrewarmerProfile;

// Times how a pool prewarm of 500 rows spreads over frames. A template row is built in a fresh
// runtime and handed to a pool scope through a profile; the prewarm coroutine is then stepped
// until it stops, each step timed on its own. Building and teardown happen while the benchmark's
// timer is paused. The two benchmarks share this loop and differ only in the frame rate they pass.
Engine::GameObject& MakeRow()
{
    Engine::GameObject& row = Engine::GameObject::Create("Row");
    row.AddComponent<Engine::RectTransform>();
    row.AddComponent<Engine::Image>();
    for (const char* name : {"Word", "Definition", "Example", "Language", "Count", "Status"}) {
        Engine::GameObject& label = Engine::GameObject::Create(name, &row);
        label.AddComponent<Engine::RectTransform>();
        label.AddComponent<Engine::Text>().SetText("placeholder text");
    }
    Engine::GameObject& button = Engine::GameObject::Create("Open", &row);
    button.AddComponent<Engine::RectTransform>();
    button.AddComponent<Engine::Image>();
    // With its seven children the template makes eight objects, so 500 full copies come to 4,000.
    row.SetActive(false);
    return row;
}

void Prewarm(benchmark::State& state, unsigned int fps)
{
    double worstMs = 0.0;
    double worstSum = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        {
        Engine::Runtime runtime;
        Engine::GameObject& poolObject = Engine::GameObject::Create("Pool");
        auto& manager = poolObject.AddComponent<ObjectPoolManager>();
        Engine::GameObject& row = MakeRow();
        auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Rows");
        profile->m_sceneObjectPrewarmData = {{&row, 500}};
        Quendle::Core::ObjectPoolScope& scope = manager.PushScope(1, profile);
        runtime.Step();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        // Starting the coroutine is timed as a frame of its own, which is why the count begins at
        // 1: a prewarm that finishes inside this call reports one frame.
        Engine::CoroutineHandle running = manager.StartCoroutine(std::move(*scope.PrewarmPool(fps)));
        double worst = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        int count = 1;
        while (running.IsRunning()) {
            const auto before = std::chrono::steady_clock::now();
            runtime.Step();
            worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            ++count;
        }
        worstMs = std::max(worstMs, worst);
        worstSum += worst;
        frames = count;
        // Paused before the block closes, so destroying the runtime and its scene stays out of the
        // result.
        state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // This is the worst frame of all iterations, while the mean averages each iteration's own
    // worst; frames holds the last iteration's count.
    state.counters["worst_frame_ms"] = worstMs;
    state.counters["mean_worst_frame_ms"] = worstSum / static_cast<double>(state.iterations());
    state.counters["frames"] = frames;
}

void BM_Prewarm500RowsUnder4ms(benchmark::State& state)
{
    // A rate of 250 leaves 1000 / 250 = 4 ms per frame.
    Prewarm(state, 250);
}
BENCHMARK(BM_Prewarm500RowsUnder4ms)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Prewarm500RowsWithoutBudget(benchmark::State& state)
{
    Prewarm(state, 0);
}
BENCHMARK(BM_Prewarm500RowsWithoutBudget)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
