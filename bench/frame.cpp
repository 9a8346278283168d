// A whole frame of the game in a running round through the real runtime and scene: every
// hook, the animators, the event system and drawing into an offscreen renderer, at the
// desktop window's 540 x 960 and at the reference 1080 x 1920, with the heap allocations a
// steady frame makes.

#include "engine/assets/Resources.h"
#include "engine/anim/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Renderer.h"
#include "game/round/GameController.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "ui/flow/GameScene.h"
#include "ui/screens/MainMenuScreen.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

namespace {

std::atomic<long long> s_allocations{0};

} // namespace

// The address sanitizer owns the allocation functions in its builds; there the frame
// benchmark runs without its allocation count.
#if !defined(__SANITIZE_ADDRESS__)
#define ZINDLE_BENCH_COUNTS_ALLOCATIONS 1

namespace {

void* Allocate(std::size_t size, std::size_t alignment)
{
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t bytes = size != 0 ? size : 1;
    void* memory = alignment <= alignof(std::max_align_t)
                       ? std::malloc(bytes)
                       : std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
    if (memory == nullptr)
        throw std::bad_alloc();
    return memory;
}

} // namespace

// Every form of the global allocation functions, so the counts see all heap use and every
// block goes back through the matching release.
void* operator new(std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new[](std::size_t size)
{
    return Allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
#endif

namespace {

std::string WindowState()
{
    const Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
    const auto* graph = ui != nullptr ? ui->GetComponent<Engine::Animator>() : nullptr;
    return graph != nullptr ? std::string(graph->CurrentState()) : std::string();
}

void WholeFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const auto folder = std::filesystem::temp_directory_path() / ("zindle_bench_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Engine::DataFolder::SetOverride(folder);
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
    Engine::Random::Seed(3);
    {
        auto clock = std::make_shared<Engine::VirtualClock>();
        Engine::Runtime runtime(clock);
        std::string error;
        auto renderer = Engine::Renderer::CreateOffscreen(width, height, error);
        if (!renderer) {
            state.SkipWithError(error.c_str());
            return;
        }
        runtime.AddRenderHandler([&renderer] { renderer->DrawFrame(); });
        // A returning player: the start-up opens the main menu, and Play deals a timed round
        // whose clock drains (so every frame draws something new).
        Quendle::Core::Storage::KeyValueStorage::SetValue("Version", Quendle::Core::Storage::Value(2));
        Quendle::Core::Storage::KeyValueStorage::SetValue("NUFComplete", Quendle::Core::Storage::Value(true));
        runtime.LoadScene([] { GameScene::Build(); });
        const auto runUntil = [&](const char* wanted) {
            for (int i = 0; i < 60 * 20 && WindowState() != wanted; ++i) {
                clock->Advance(1.0 / 60.0);
                runtime.Step();
            }
        };
        runUntil("MainMenuIdle");
        if (auto* menu = Engine::GameObject::FindObjectByName("MainMenu"); menu != nullptr) {
            if (auto* screen = menu->GetComponent<MainMenuScreen>()) {
                screen->OnButtonPress_GameStart();
                screen->SetMainFlowTrigger("mainMenu_to_game");
            }
        }
        runUntil("GamePlaying");
        if (WindowState() != "GamePlaying") {
            state.SkipWithError("the round did not start");
            return;
        }
        for (int i = 0; i < 120; ++i) {
            clock->Advance(1.0 / 60.0);
            runtime.Step();
        }
        long long allocations = 0;
        long long frames = 0;
        for (auto _ : state) {
            const long long before = s_allocations.load(std::memory_order_relaxed);
            clock->Advance(1.0 / 60.0);
            runtime.Step();
            allocations += s_allocations.load(std::memory_order_relaxed) - before;
            ++frames;
        }
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
        state.counters["allocations_per_frame"] =
            benchmark::Counter(frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
#endif
        runtime.LoadScene([] {});
    }
    Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

BENCHMARK(WholeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->Iterations(600);
