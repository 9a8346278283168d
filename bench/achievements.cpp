// Achievement costs on the packaged definitions and the generated dictionaries: Load (the
// XML read, one state per definition with its dictionary references, which scan the
// combined list once per collection, and the stored unlock states), the boot check over
// them with a fifth of the words found, and the two together, as every dictionary rebuild
// runs them. Without the generated dictionaries the benchmarks report that and skip.

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "storage/KeyValueStorage.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The store in a fresh folder, both resource roots set, the dictionaries built with about a
// fifth of their words found, and the console quiet (collections log every word they add).
class AchievementsScene {
public:
    AchievementsScene()
    {
        const std::filesystem::path generated = ZINDLE_GENERATED_ASSETS_DIR;
        if (!std::filesystem::exists(generated / "dictionary_built_english.bin") ||
            !std::filesystem::exists(generated / "dictionary_built_spanish.bin")) {
            return;
        }
        m_previousSink = Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        m_folder = std::filesystem::temp_directory_path() / ("zindle-bench-achievements-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Engine::DataFolder::SetOverride(m_folder);
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
        Engine::Resources::SetGeneratedRoot(generated);

        DictionaryManager* dictionary = DictionaryManager::Instance();
        dictionary->Initialise();
        for (int list = 0; list < 2; ++list) {
            int words = 0;
            for (const auto& entry : dictionary->DictionaryWithId(list)) {
                words += static_cast<int>(entry->words.size());
            }
            dictionary->DebugCollectRandomWords(words / 5, list);
        }
        manager = AchievementsManager::Instance();
        manager->Load();
        manager->BootCheck();
    }
    ~AchievementsScene()
    {
        if (!m_folder.empty()) {
            Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
            Engine::DataFolder::SetOverride({});
            std::filesystem::remove_all(m_folder);
            Engine::Console::SetSink(m_previousSink);
        }
    }
    AchievementsScene(const AchievementsScene&) = delete;
    AchievementsScene& operator=(const AchievementsScene&) = delete;

    // Skips the benchmark when the scene could not be made.
    bool Ready(benchmark::State& state) const
    {
        if (manager == nullptr || manager->achievement_states.empty()) {
            state.SkipWithError("the generated dictionaries or the achievement definitions are missing");
            return false;
        }
        return true;
    }

    AchievementsManager* manager = nullptr;

private:
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    std::filesystem::path m_folder;
    Engine::Console::Sink m_previousSink;
};

void BM_AchievementsLoad(benchmark::State& state)
{
    AchievementsScene scene;
    if (!scene.Ready(state)) {
        return;
    }
    for (auto _ : state) {
        scene.manager->Load();
        benchmark::DoNotOptimize(scene.manager->achievement_states.data());
    }
    state.counters["achievements"] = static_cast<double>(scene.manager->achievement_states.size());
}
BENCHMARK(BM_AchievementsLoad)->Unit(benchmark::kMicrosecond);

void BM_AchievementsBootCheck(benchmark::State& state)
{
    AchievementsScene scene;
    if (!scene.Ready(state)) {
        return;
    }
    for (auto _ : state) {
        scene.manager->BootCheck();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AchievementsBootCheck)->Unit(benchmark::kMicrosecond);

void BM_AchievementsLoadAndBootCheck(benchmark::State& state)
{
    AchievementsScene scene;
    if (!scene.Ready(state)) {
        return;
    }
    for (auto _ : state) {
        scene.manager->Load();
        scene.manager->BootCheck();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AchievementsLoadAndBootCheck)->Unit(benchmark::kMicrosecond);

} // namespace
