// The dictionary screen through the real runtime and scene, drawn into an offscreen renderer
// at the desktop window's 540 x 960: a player with 2,000 found English words opens it from
// the main menu. Reported: the time from the tap's trigger to the first frame that draws a
// row (the iteration time) and the frames until then with the worst of them
// ("worst_open_frame_ms": the entry frame builds and sorts the list), the worst single frame
// while the page's rows are made one per frame ("worst_fill_frame_ms"; the aim is 8 ms or
// less for both) and the frames the page takes to fill. Beside it, the sort the screen does on entry: one language's Normal
// words in that language's collation order (ICU sort keys), against std::sort of the same
// rows by their bytes, which a user might pick instead and which gets Ñ and the accented
// letters wrong.

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Renderer.h"
#include "game/dictionary/DictionaryManager.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "ui/flow/GameScene.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/screens/MainMenuScreen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Languages = ProfileManager::PuzzleLanguages;

std::string WindowState()
{
    const Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
    const auto* graph = ui != nullptr ? ui->GetComponent<Engine::Animator>() : nullptr;
    return graph != nullptr ? std::string(graph->CurrentState()) : std::string();
}

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

struct Game {
    std::filesystem::path folder;
    std::shared_ptr<Engine::VirtualClock> clock = std::make_shared<Engine::VirtualClock>();
    std::unique_ptr<Engine::Runtime> runtime;
    std::unique_ptr<Engine::Renderer> renderer;
    std::string error;

    Game()
    {
        folder = std::filesystem::temp_directory_path() / ("zindle_bench_dictionary_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Engine::DataFolder::SetOverride(folder);
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::Random::Seed(3);
        runtime = std::make_unique<Engine::Runtime>(clock);
        renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        if (!renderer)
            return;
        runtime->AddRenderHandler([this] { renderer->DrawFrame(); });
        Quendle::Core::Storage::KeyValueStorage::SetValue("Version", Quendle::Core::Storage::Value(2));
        Quendle::Core::Storage::KeyValueStorage::SetValue("NUFComplete", Quendle::Core::Storage::Value(true));
        runtime->LoadScene([] { GameScene::Build(); });
        RunUntil("MainMenuIdle");
    }
    ~Game()
    {
        if (runtime)
            runtime->LoadScene([] {});
        runtime.reset();
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Step()
    {
        clock->Advance(1.0 / 60.0);
        runtime->Step();
    }
    void RunUntil(const char* wanted)
    {
        for (int i = 0; i < 60 * 20 && WindowState() != wanted; ++i)
            Step();
    }
};

void OpenDictionaryWith2000FoundWords(benchmark::State& state)
{
    Game game;
    if (!game.renderer) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    DictionaryManager* dictionary = DictionaryManager::Instance();
    int marked = 0;
    for (const auto& entry : dictionary->GetDictionaryByLanguage(Languages::English)) {
        for (const auto& word : entry->words) {
            if (word->IsNormal() && marked < 2000) {
                word->spell_count = 1;
                ++marked;
            }
        }
    }
    Engine::GameObject* menu = Engine::GameObject::FindObjectByName("MainMenu");
    auto* screen = menu != nullptr ? menu->GetComponent<MainMenuScreen>() : nullptr;
    const Engine::GameObject* ui = Engine::GameObject::FindObjectByName("UI");
    const Engine::GameObject* node = ui != nullptr ? ui->Find("Menu/Dictionary") : nullptr;
    auto* dictionaryScreen = node != nullptr ? node->GetComponent<DictionaryScreen>() : nullptr;
    if (marked < 2000 || screen == nullptr || dictionaryScreen == nullptr) {
        state.SkipWithError("no dictionary with 2,000 words to find, or no screens");
        return;
    }
    double worst = 0.0;
    double worstOpen = 0.0;
    double fillFrames = 0.0;
    int openFrames = 0;
    std::vector<double> fills;
    for (auto _ : state) {
        screen->SetMainFlowTrigger("mainMenu_to_dictionary");
        const Clock::time_point start = Clock::now();
        // Until the first frame that has a row to draw.
        while (!dictionaryScreen->entries || dictionaryScreen->entries->empty()) {
            const Clock::time_point frame = Clock::now();
            game.Step();
            worstOpen = std::max(worstOpen, Milliseconds(Clock::now() - frame));
            ++openFrames;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        int frames = 0;
        while (static_cast<int>(dictionaryScreen->entries->size()) < dictionaryScreen->num_entries_per_page) {
            const Clock::time_point frame = Clock::now();
            game.Step();
            const double took = Milliseconds(Clock::now() - frame);
            worst = std::max(worst, took);
            fills.push_back(took);
            ++frames;
        }
        fillFrames = frames;
        state.PauseTiming();
        game.RunUntil("DictionaryIdle");
        dictionaryScreen->SetMainFlowTrigger("dictionary_to_mainMenu");
        game.RunUntil("MainMenuIdle");
        state.ResumeTiming();
    }
    state.counters["worst_fill_frame_ms"] = worst;
    state.counters["fill_frames"] = fillFrames;
    // The worst frame is one sample of a shared machine; the 95th percentile beside it.
    if (!fills.empty()) {
        std::sort(fills.begin(), fills.end());
        state.counters["p95_fill_frame_ms"] = fills[fills.size() * 95 / 100];
        state.counters["median_fill_frame_ms"] = fills[fills.size() / 2];
    }
    state.counters["worst_open_frame_ms"] = worstOpen;
    state.counters["open_frames"] = static_cast<double>(openFrames) / static_cast<double>(state.iterations());
}

void SortOneLanguage(benchmark::State& state)
{
    const auto language = static_cast<Languages>(state.range(0));
    const bool collation = state.range(1) != 0;
    Game game;
    const auto& list = DictionaryManager::Instance()->GetDictionaryByLanguage(language);
    std::size_t words = 0;
    for (auto _ : state) {
        if (collation) {
            auto sorted = DictionaryScreen::SortedWords(list, language);
            words = sorted.size();
            benchmark::DoNotOptimize(sorted.data());
        } else {
            std::vector<DictionaryScreen::SortedDictionaryEntry> rows;
            for (const auto& entry : list) {
                for (const auto& word : entry->words) {
                    if (word->IsNormal())
                        rows.push_back({entry, word});
                }
            }
            std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.word->letters < b.word->letters; });
            words = rows.size();
            benchmark::DoNotOptimize(rows.data());
        }
    }
    state.counters["words"] = static_cast<double>(words);
}

} // namespace

BENCHMARK(OpenDictionaryWith2000FoundWords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// Language (1 English, 2 Spanish), then 1 for the collation sort and 0 for bytes.
BENCHMARK(SortOneLanguage)
    ->ArgNames({"language", "collation"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);
