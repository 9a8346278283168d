// The round's hot paths: one frame of a running round (the clock, a drag step over the
// letter zones, the timer bar's transition) with the heap allocations it makes, and a
// simulated round of 50 words spelled by taps (reported per word).

#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Pointer.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/round/RoundAutoplay.h"
#include "game/round/TimerController.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <unistd.h>

#include "CountingAllocator.h"

namespace {

// Sets up a playable round on a virtual clock and measures it from two sides. The scene fills the
// dictionary, builds the game screen and brings the shared game controller into a started round;
// the benchmarks then step that controller by hand. One repeats a single frame under a held drag,
// the other spells word after word through the press handler. The data folder override and the
// pointer are global state, so the destructor puts both back.
class RoundScene {
public:
    RoundScene()
    {
        m_folder = std::filesystem::temp_directory_path() / ("zindle_bench_round_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        // Set before the dictionary, screen and controller are prepared, so a data path looked up
        // during setup already leads to the temporary folder.
        Engine::DataFolder::SetOverride(m_folder);
        Engine::Random::Seed(3);
        auto english = std::make_shared<DictionaryAsset>();
        // Each entry has exactly one word, made of the entry's own letters (ALPY gives PLAY), so
        // words.front() is the solution to tap.
        for (auto [letters, word] : {std::pair{"ALPY", "PLAY"}, {"ADEL", "LEAD"}, {"EMOS", "SOME"}, {"ADER", "READ"},
                                     {"EIKL", "LIKE"}, {"ABOT", "BOAT"}, {"EMTI", "TIME"}, {"ENOT", "NOTE"}}) {
            auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
            entry->letters = letters;
            auto single = std::make_shared<DictionaryModel::SingleWord>();
            single->letters = word;
            single->language = ProfileManager::PuzzleLanguages::English;
            entry->words.push_back(single);
            english->Entries.push_back(entry);
        }
        DictionaryManager::Instance()->Initialise(english, std::make_shared<DictionaryAsset>());
        m_screen = &GameScreenBuilder::Build();
        m_game = GameController::Instance();
        m_game->SetupGame(GameDefines::EGameMode::Normal);
        m_game->nuf_active = false;
        m_game->OnGameScreenCreated(*m_screen);
        m_player.StepFrames(1);
        m_game->StartIntro();
        m_game->StartGame();
    }
    ~RoundScene()
    {
        // The frame benchmark leaves a press under way, which would otherwise carry over into the
        // next scene.
        Engine::Pointer::Reset();
        Engine::DataFolder::SetOverride({});
        // The overload taking an error code does not throw on a file system error, which matters
        // in a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    GameController& Game() { return *m_game; }
    Engine::GameObject& Screen() { return *m_screen; }

    // Spells the dealt solution by calling the press handler directly.
    void SpellSolution()
    {
        // Copied, because a press may complete the word and change current_entry while the loop is
        // still reading letters.
        const std::string solution = m_game->current_entry->words.front()->letters;
        for (char letter : solution) {
            for (int i = 0; i < GameController::NumLetters; ++i) {
                const auto& cross = m_game->board.cross_letters[static_cast<std::size_t>(i)];
                // Skipping used tiles lets a repeated letter find a second tile, and the size test
                // guards the index into the string.
                if (!cross.used && cross.letter.size() == 1 && cross.letter[0] == letter) {
                    m_game->HandleCrossLetterPress(i);
                    break;
                }
            }
        }
    }

private:
    // Members are built in this order: the runtime needs the clock, and the player needs both.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    RoundAutoplay m_player{m_runtime, *m_clock};
    std::filesystem::path m_folder;
    Engine::GameObject* m_screen = nullptr;
    GameController* m_game = nullptr;
};

void BM_RoundFrame(benchmark::State& state)
{
    RoundScene scene;
    GameController& game = scene.Game();
    auto* timer = scene.Screen().Find("CrossLetters/Timer")->GetComponent<TimerController>();
    // A drag under way whose pointer rests outside every other zone: each frame tests all.
    Engine::Pointer::Press(GameScreenBuilder::DragZoneCentre(scene.Screen(), 0));
    game.HandleCrossLetterDrag(0);
    constexpr float frame = 1.0f / 60.0f;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        // The clock is refilled so the round does not run out however many iterations are asked
        // for, and the bar is set again before each Advance. Both calls are timed but lie outside
        // the span whose allocations are counted.
        game.time_remaining = game.max_time_remaining;
        timer->SetTimer(0.5f, true);
        const long long before = s_allocations.load(std::memory_order_relaxed);
        game.Step(frame);
        timer->Advance(frame);
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
#else
    benchmark::DoNotOptimize(allocations);
    benchmark::DoNotOptimize(frames);
#endif
}
BENCHMARK(BM_RoundFrame);

void BM_RoundOf50Words(benchmark::State& state)
{
    RoundScene scene;
    GameController& game = scene.Game();
    constexpr int words = 50;
    for (auto _ : state) {
        game.StartIntro();
        game.StartGame();
        for (int i = 0; i < words; ++i) {
            game.Step(0.5f);
            // Refilled after every half-second step, so 50 words pass 25 simulated seconds without
            // draining the clock.
            game.time_remaining = game.max_time_remaining;
            scene.SpellSolution();
        }
        benchmark::DoNotOptimize(game.score);
    }
    // Counting words as items makes the reported rate words per second.
    state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(BM_RoundOf50Words)->Unit(benchmark::kMicrosecond);

} // namespace
