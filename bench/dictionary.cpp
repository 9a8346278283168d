// Dictionary start-up and save costs on the generated dictionaries: loading both assets,
// a full rebuild with 50 prohibited words and 50 overrides, and a progress save with its
// journal append. The assets are found in ZINDLE_GENERATED_ASSETS_DIR (compile definition
// or environment variable); without them the benchmarks report that and skip.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "storage/KeyValueStorage.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::filesystem::path> GeneratedAssets()
{
#ifdef ZINDLE_GENERATED_ASSETS_DIR
    std::filesystem::path dir = ZINDLE_GENERATED_ASSETS_DIR;
#else
    const char* variable = std::getenv("ZINDLE_GENERATED_ASSETS_DIR");
    if (variable == nullptr) {
        return std::nullopt;
    }
    std::filesystem::path dir = variable;
#endif
    if (!std::filesystem::exists(dir / "dictionary_built_english.json") ||
        !std::filesystem::exists(dir / "dictionary_built_spanish.json")) {
        return std::nullopt;
    }
    return dir;
}

class ReadyConnection final : public Quendle::Corvane::IRequestManager {
public:
    bool IsReady() const override { return true; }
    void SetLanguageAcceptHeader(std::string_view) override {}
};

class ServiceRegistry final : public Quendle::Corvane::IOnlineServiceManager {
public:
    const std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>>& Services() const override { return m_services; }
    void AddService(std::shared_ptr<Quendle::Corvane::OnlineService> service) override
    {
        m_services.push_back(std::move(service));
    }

private:
    std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>> m_services;
};

// Answers every request at once with the given "Settings".
class FixedRemoteConfig final : public Quendle::Corvane::RemoteConfigService {
public:
    explicit FixedRemoteConfig(Quendle::Corvane::RemoteConfigResource::Data settings) : m_settings(std::move(settings)) {}
    std::shared_ptr<Quendle::Corvane::AsyncCorvaneOperation<bool>> RequestLatestConfig(bool, ConfigsRetrieved) override
    {
        PutResource("Settings", "bench", Quendle::Corvane::RemoteConfigResource::ResourceState::LoadedOnline, m_settings);
        auto operation = std::make_shared<Quendle::Corvane::AsyncCorvaneOperation<bool>>();
        operation->Complete(true);
        return operation;
    }

private:
    Quendle::Corvane::RemoteConfigResource::Data m_settings;
};

// A scene with the store in a fresh folder, the generated dictionaries loaded, and remote
// settings holding 50 prohibited words and 50 difficulty overrides.
class DictionaryScene {
public:
    explicit DictionaryScene(const std::filesystem::path& assets)
    {
        m_folder = std::filesystem::temp_directory_path() / ("zindle-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Engine::DataFolder::SetOverride(m_folder);
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::Resources::SetRoot(assets);
        DictionaryAsset::RegisterAssetTypes();
        english = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_englishAssetName);
        spanish = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_spanishAssetName);
        if (!english || !spanish) {
            return;
        }

        std::string prohibited;
        std::string overrides;
        std::string values;
        for (std::size_t i = 0; i < 100 && i * 7 < english->Entries.size(); ++i) {
            const std::string& word = english->Entries[i * 7]->words[0]->letters;
            std::string& list = i % 2 == 0 ? prohibited : overrides;
            list += (list.empty() ? "" : ",") + word;
            if (i % 2 == 1) {
                values += (values.empty() ? "" : ",") + std::to_string(i % 13);
            }
        }
        Quendle::Corvane::CoreObjectManager::SetServerConnection(&m_connection);
        Quendle::Corvane::CoreObjectManager::SetServiceManager(&m_services);
        m_services.AddService(std::make_shared<FixedRemoteConfig>(Quendle::Corvane::RemoteConfigResource::Data{
            {"ProhibitedWords", prohibited},
            {"WordDifficultyOverrideList", overrides},
            {"WordDifficultyOverrideValueList", values}}));
        m_clock->Advance(1000.0);
        RemoteConfigSettings::Instance()->Reload();
        m_runtime.Step();
        dictionary = DictionaryManager::Instance();
        dictionary->Initialise(english, spanish);
    }
    ~DictionaryScene()
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Quendle::Corvane::CoreObjectManager::Release(&m_connection);
        Quendle::Corvane::CoreObjectManager::Release(&m_services);
        Engine::DataAssets::UnloadAll();
        Engine::DataFolder::SetOverride({});
        std::filesystem::remove_all(m_folder);
    }
    DictionaryScene(const DictionaryScene&) = delete;
    DictionaryScene& operator=(const DictionaryScene&) = delete;

    bool Ready() const { return dictionary != nullptr; }

    std::shared_ptr<DictionaryAsset> english;
    std::shared_ptr<DictionaryAsset> spanish;
    DictionaryManager* dictionary = nullptr;

private:
    std::filesystem::path m_folder;
    ReadyConnection m_connection;
    ServiceRegistry m_services;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
};

void BM_LoadDictionaryAssets(benchmark::State& state)
{
    const std::optional<std::filesystem::path> assets = GeneratedAssets();
    if (!assets) {
        state.SkipWithError("the generated dictionaries are not built");
        return;
    }
    Engine::Resources::SetRoot(*assets);
    DictionaryAsset::RegisterAssetTypes();
    std::size_t entries = 0;
    for (auto _ : state) {
        Engine::DataAssets::UnloadAll();
        const auto english = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_englishAssetName);
        const auto spanish = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_spanishAssetName);
        if (!english || !spanish) {
            state.SkipWithError("a generated dictionary did not load");
            return;
        }
        entries = english->Entries.size() + spanish->Entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    Engine::DataAssets::UnloadAll();
}
BENCHMARK(BM_LoadDictionaryAssets)->Unit(benchmark::kMillisecond);

void BM_ReloadDictionaryWithConfig(benchmark::State& state)
{
    const std::optional<std::filesystem::path> assets = GeneratedAssets();
    if (!assets) {
        state.SkipWithError("the generated dictionaries are not built");
        return;
    }
    Engine::ConsoleCapture quiet;
    DictionaryScene scene(*assets);
    if (!scene.Ready()) {
        state.SkipWithError("a generated dictionary did not load");
        return;
    }
    scene.dictionary->Save();
    for (auto _ : state) {
        scene.dictionary->ReloadDictionaryWithConfig();
        benchmark::DoNotOptimize(scene.dictionary->Dictionary().size());
    }
    state.counters["current entries"] = static_cast<double>(scene.dictionary->Dictionary().size());
}
BENCHMARK(BM_ReloadDictionaryWithConfig)->Unit(benchmark::kMillisecond);

void BM_DictionarySaveAndAppend(benchmark::State& state)
{
    const std::optional<std::filesystem::path> assets = GeneratedAssets();
    if (!assets) {
        state.SkipWithError("the generated dictionaries are not built");
        return;
    }
    Engine::ConsoleCapture quiet;
    DictionaryScene scene(*assets);
    if (!scene.Ready()) {
        state.SkipWithError("a generated dictionary did not load");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // One changed count per save, as after a game.
        scene.dictionary->Dictionary()[static_cast<std::size_t>(round) % scene.dictionary->Dictionary().size()]
            ->words[0]
            ->spell_count = ++round;
        scene.dictionary->Save();
        Quendle::Core::Storage::KeyValueStorage::Flush();
    }
}
BENCHMARK(BM_DictionarySaveAndAppend)->Unit(benchmark::kMillisecond);

} // namespace
