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

#include "CountingAllocator.h"

namespace {

// Returns the current state name of the animator on the "UI" object, or an empty string while that
// object or its animator does not exist. A caller waiting for a named state can therefore poll it
// before the scene is ready.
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
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zindle_bench_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Set before the storage calls below, and the folder is deleted at the end of the run.
    Engine::DataFolder::SetOverride(folder);
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
    // The same seed for each size, so both start from the same random sequence.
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
        // Drawing hangs on the runtime as a render handler, so the loops below only call Step and
        // never draw themselves.
        runtime.AddRenderHandler([&renderer] { renderer->DrawFrame(); });
        // A returning player: the start-up opens the main menu, and Play deals a timed round
        // whose clock drains (so every frame draws something new).
        Quendle::Core::Storage::KeyValueStorage::SetValue("Version", Quendle::Core::Storage::Value(2));
        Quendle::Core::Storage::KeyValueStorage::SetValue("NUFComplete", Quendle::Core::Storage::Value(true));
        runtime.LoadScene([] { GameScene::Build(); });
        // Steps the game at 60 frames per second until the wanted state appears, for at most 1200
        // frames or 20 seconds of game time. It gives up silently, so the caller has to check the
        // state afterwards.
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
        // Without this check a run stuck in the menu would be timed and reported as a game frame.
        if (WindowState() != "GamePlaying") {
            state.SkipWithError("the round did not start");
            return;
        }
        // Two seconds of game time, 120 frames, pass untimed so that work done only at the start
        // of a round stays out of the steady figure.
        for (int i = 0; i < 120; ++i) {
            clock->Advance(1.0 / 60.0);
            runtime.Step();
        }
        long long allocations = 0;
        long long frames = 0;
        for (auto _ : state) {
            // The count is read on both sides of the frame and only the difference added, so
            // allocations made between iterations are left out. Relaxed order is enough, as the
            // counter guards no other data.
            const long long before = s_allocations.load(std::memory_order_relaxed);
            clock->Advance(1.0 / 60.0);
            runtime.Step();
            allocations += s_allocations.load(std::memory_order_relaxed) - before;
            ++frames;
        }
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
        // An average over the run: 1800 allocations in 600 frames would show as 3. It is reported
        // only in builds that define the counting macro.
        state.counters["allocations_per_frame"] =
            benchmark::Counter(frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
#endif
        // Swaps the game for an empty scene while the renderer and runtime still exist; both are
        // destroyed at the end of this scope.
        runtime.LoadScene([] {});
    }
    // Comes after the runtime is gone and before the data folder is removed.
    Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
    std::error_code ignored;
    // The error_code overload does not throw, so a failed removal leaves the benchmark result
    // standing.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

// A fixed 600 iterations is 10 seconds of game time, so both sizes measure an equally long stretch
// of the round.
BENCHMARK(WholeFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->Iterations(600);
