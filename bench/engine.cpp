// One engine frame over a scene of 1,000 components, against the floor: the same 1,000
// updates called over a plain list. The difference is what the frame loop itself costs;
// "allocs/frame" counts the heap allocations a steady frame makes.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

constexpr int c_components = 1000;
// One fixed step per frame, so each frame runs FixedUpdate, Update and LateUpdate.
constexpr double c_frameSeconds = 0.02;

class TickerBase : public Engine::Component {
public:
    // The hook's own work, callable directly for the floor.
    void Tick() { benchmark::DoNotOptimize(++m_ticks); }

protected:
    void Update() override { Tick(); }

private:
    long m_ticks = 0;
};

template <int Order>
class Ticker final : public TickerBase {
    ENGINE_COMPONENT(Ticker, "Bench.Ticker")

public:
    static constexpr int c_executionOrder = Order;
};

// A scene shaped like a screen: a few roots, each with nested panels, some components of
// another execution order mixed in.
std::vector<TickerBase*> BuildScene()
{
    std::vector<TickerBase*> tickers;
    int made = 0;
    for (int root = 0; made < c_components; ++root) {
        Engine::GameObject& screen = Engine::GameObject::Create("Screen" + std::to_string(root));
        for (int panel = 0; panel < 10 && made < c_components; ++panel) {
            Engine::GameObject& group = Engine::GameObject::Create("Panel" + std::to_string(panel), &screen);
            for (int item = 0; item < 10 && made < c_components; ++item, ++made) {
                Engine::GameObject& leaf = Engine::GameObject::Create("Item" + std::to_string(item), &group);
                if (made % 10 == 0)
                    tickers.push_back(&leaf.AddComponent<Ticker<-10>>());
                else
                    tickers.push_back(&leaf.AddComponent<Ticker<0>>());
            }
        }
    }
    return tickers;
}

void BM_EngineFrame(benchmark::State& state)
{
    auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    BuildScene();
    // Starts run on the first frames; measure steady frames only.
    for (int frame = 0; frame < 3; ++frame) {
        clock->Advance(c_frameSeconds);
        runtime.Step();
    }
    const long before = g_allocations.load();
    for (auto _ : state) {
        clock->Advance(c_frameSeconds);
        runtime.Step();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EngineFrame);

void BM_UpdatesOverAPlainList(benchmark::State& state)
{
    auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    const std::vector<TickerBase*> tickers = BuildScene();
    const long before = g_allocations.load();
    for (auto _ : state) {
        for (TickerBase* ticker : tickers)
            ticker->Tick();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_UpdatesOverAPlainList);

} // namespace
