// Dictionary start-up and save costs on the generated dictionaries: loading both assets in
// the shipped binary form beside the same content as JSON (the review copy), each cold (the
// files dropped from the page cache first) and warm, with the heap they need; a full rebuild
// with 50 prohibited words and 50 overrides; and a progress save with its journal append.
// The assets are found in ZINDLE_GENERATED_ASSETS_DIR (compile definition or environment
// variable); without them the benchmarks report that and stop.
//
// Heap figures come from counting every operator new and delete of the process: "peak MB" is
// the most held at once during one load beyond what was held before it, "kept MB" what the
// loaded assets still hold afterwards (the entries themselves), and "transient MB" the
// difference, the buffers the load needed only while it ran.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "storage/KeyValueStorage.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Measures the heap, time and save costs of the generated dictionaries. The replaced allocation
// operators keep a live byte count and a peak in two shared atomics, which the load benchmark
// samples around each load. The rebuild and save benchmarks instead construct a scene that wires a
// temporary store, a stub connection and fixed remote settings together before initialising the
// dictionary manager. Each benchmark first looks for the generated files and skips with an error
// when they are absent. Both counters are constant-initialised, so allocations made by other
// static initialisers are already counted correctly.
std::atomic<std::int64_t> s_heapLive{0};
// Only rises while allocations run; the load benchmark lowers it to the current live count before
// each load, so the maximum belongs to that load alone.
std::atomic<std::int64_t> s_heapPeak{0};

// Returns null on failure and leaves it to the calling operator to throw or pass the null on. An
// alignment of 0 means the default one and takes the malloc path.
void* CountedAllocate(std::size_t size, std::size_t alignment)
{
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        // A request for zero bytes becomes one byte, because operator new must return a non-null
        // pointer on success while malloc(0) may return null.
        block = std::malloc(size == 0 ? 1 : size);
    } else if (::posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) {
        // posix_memalign need not leave the pointer null when it fails, so it is reset for the
        // check below.
        block = nullptr;
    }
    if (block != nullptr) {
        // Counts the usable size of the block rather than the requested size. The free side can
        // ask for the same figure, so the two balance without storing a size beside each block.
        const std::int64_t live = s_heapLive += static_cast<std::int64_t>(::malloc_usable_size(block));
        std::int64_t peak = s_heapPeak.load(std::memory_order_relaxed);
        // A failed exchange reloads peak, so the loop ends once this thread's value is stored or
        // another thread has recorded one at least as high. With live 120 and peak 100, if another
        // thread stores 130 first, the exchange fails, peak becomes 130 and the loop stops.
        while (live > peak && !s_heapPeak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return block;
}

void CountedFree(void* block)
{
    if (block != nullptr) {
        // The size must be read before the block is freed, as it can't be queried afterwards.
        s_heapLive -= static_cast<std::int64_t>(::malloc_usable_size(block));
        std::free(block);
    }
}

} // namespace

// All forms of new and delete are replaced together, so that each block counted on allocation is
// also subtracted on release. A form left out could bypass the counters or unbalance them.
void* operator new(std::size_t size)
{
    if (void* block = CountedAllocate(size, 0)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = CountedAllocate(size, static_cast<std::size_t>(alignment))) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
// The nothrow forms hand the null back to the caller instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return CountedAllocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept
{
    CountedFree(block);
}
void operator delete[](void* block) noexcept
{
    CountedFree(block);
}
// The size passed by the compiler is ignored; the allocator's own figure is subtracted, matching
// what was added.
void operator delete(void* block, std::size_t) noexcept
{
    CountedFree(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    CountedFree(block);
}
// Aligned blocks need no separate path, since memory from posix_memalign is released with free as
// well.
void operator delete(void* block, std::align_val_t) noexcept
{
    CountedFree(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    CountedFree(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    CountedFree(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    CountedFree(block);
}

namespace {

// A path fixed at compile time takes precedence, and then the environment variable isn't read. The
// result is empty unless both languages exist in both forms, so even a benchmark that loads only
// the binary form needs the JSON copies present.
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
    if (!std::filesystem::exists(dir / "dictionary_built_english.bin") ||
        !std::filesystem::exists(dir / "dictionary_built_spanish.bin") ||
        !std::filesystem::exists(dir / "review" / "dictionary_built_english.json") ||
        !std::filesystem::exists(dir / "review" / "dictionary_built_spanish.json")) {
        return std::nullopt;
    }
    return dir;
}

// Reports itself ready but discards whatever is sent, so no network traffic arises; the settings
// come from the fixed config service instead.
class ReadyConnection final : public Quendle::Corvane::IRequestManager {
public:
    float RequestTimeout() const override { return 15.0f; }
    void SetRequestTimeout(float) override {}
    void SendRequest(std::shared_ptr<Quendle::Corvane::Request>) override {}
    void UpdateRequests() override {}
    bool IsReady() const override { return true; }
    void SetLanguageAcceptHeader(std::string_view) override {}
};

// Keeps the services in the order they were added and shares their ownership, so a service passed
// in as a temporary pointer stays alive as long as the registry.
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
        // The resource is stored before the operation completes, so code that sees the completed
        // operation finds the settings already there.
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
        // The process id keeps simultaneous runs apart, and removing the folder first clears what
        // an earlier process with the same id may have left.
        m_folder = std::filesystem::temp_directory_path() / ("zindle-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        Engine::DataFolder::SetOverride(m_folder);
        // Drops any store instance still held from earlier use, now that the data folder points to
        // the new location.
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::Resources::SetRoot(assets);
        DictionaryAsset::RegisterAssetTypes();
        english = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_englishAssetName);
        spanish = Engine::DataAssets::Load<DictionaryAsset>(DictionaryManager::c_spanishAssetName);
        if (!english || !spanish) {
            // Leaves dictionary null, which is how Ready() tells the benchmark that loading
            // failed.
            return;
        }

        std::string prohibited;
        std::string overrides;
        std::string values;
        // Takes every seventh English entry, alternating between the lists: i = 0 prohibits entry
        // 0, i = 1 overrides entry 7, i = 2 prohibits entry 14, up to entry 693. A dictionary of
        // 693 entries or fewer ends the loop early and gives fewer than 50 of each.
        for (std::size_t i = 0; i < 100 && i * 7 < english->Entries.size(); ++i) {
            const std::string& word = english->Entries[i * 7]->words[0]->letters;
            std::string& list = i % 2 == 0 ? prohibited : overrides;
            list += (list.empty() ? "" : ",") + word;
            if (i % 2 == 1) {
                // A value is appended only when a word joins the override list, so the nth value
                // belongs to the nth word. The values stay within 0 to 12: i = 11 gives 11, i = 13
                // gives 0 and i = 15 gives 2.
                values += (values.empty() ? "" : ",") + std::to_string(i % 13);
            }
        }
        // The manager receives plain addresses of members of this scene, so they have to be
        // released before the scene is gone, as the destructor does.
        Quendle::Corvane::CoreObjectManager::SetServerConnection(&m_connection);
        Quendle::Corvane::CoreObjectManager::SetServiceManager(&m_services);
        m_services.AddService(std::make_shared<FixedRemoteConfig>(Quendle::Corvane::RemoteConfigResource::Data{
            {"ProhibitedWords", prohibited},
            {"WordDifficultyOverrideList", overrides},
            {"WordDifficultyOverrideValueList", values}}));
        m_clock->Advance(1000.0);
        RemoteConfigSettings::Instance()->Reload();
        m_runtime.Step();
        // Set only after both assets have loaded and the settings are in place, so a non-null
        // pointer means the setup reached its end.
        dictionary = DictionaryManager::Instance();
        dictionary->Initialise(english, spanish);
    }
    ~DictionaryScene()
    {
        // The store is disposed of before its folder is deleted at the end, and the connection and
        // registry are released while those members still exist.
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Quendle::Corvane::CoreObjectManager::Release(&m_connection);
        Quendle::Corvane::CoreObjectManager::Release(&m_services);
        Engine::DataAssets::UnloadAll();
        Engine::DataFolder::SetOverride({});
        std::filesystem::remove_all(m_folder);
    }
    // A copy would delete the same folder a second time and release objects registered under other
    // addresses.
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
    // Must stay declared after m_clock: members are initialised in declaration order, and the
    // runtime takes the clock. It is also destroyed first.
    Engine::Runtime m_runtime{m_clock};
};

// Asks the kernel to drop a file's pages from its cache, so the next read goes to the disk.
void DropFromPageCache(const std::filesystem::path& file)
{
    // The file is synced first because the kernel's advice doesn't discard pages still waiting to
    // be written. A length of 0 covers the file to its end. A file that can't be opened is passed
    // over silently.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fdatasync(descriptor);
        ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
        ::close(descriptor);
    }
}

enum class Form { Binary, Json };
enum class Cache { Cold, Warm };

// Loads both dictionaries by resource name through the asset loader, as the game does; the
// JSON form is the review copy of the same content.
void BM_LoadBothDictionaries(benchmark::State& state, Form form, Cache cache)
{
    const std::optional<std::filesystem::path> assets = GeneratedAssets();
    if (!assets) {
        state.SkipWithError("the generated dictionaries are not built");
        return;
    }
    Engine::Resources::SetRoot({});
    Engine::Resources::SetGeneratedRoot(*assets);
    DictionaryAsset::RegisterAssetTypes();
    const std::string prefix = form == Form::Json ? "review/" : "";
    const std::string englishName = prefix + std::string(DictionaryManager::c_englishAssetName);
    const std::string spanishName = prefix + std::string(DictionaryManager::c_spanishAssetName);
    const std::string extension = form == Form::Json ? ".json" : ".bin";
    // The same two assets as paths on disk, needed for dropping their pages and adding up their
    // sizes. The JSON form gives review/<name>.json and the binary form <name>.bin, so prefix and
    // extension must match what the loader reads.
    const std::vector<std::filesystem::path> files = {*assets / (englishName + extension),
                                                      *assets / (spanishName + extension)};
    std::size_t entries = 0;
    std::int64_t peak = 0;
    std::int64_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Unloading comes before the baseline is taken, so the previous iteration's assets are
        // neither reused by the load nor counted in it.
        Engine::DataAssets::UnloadAll();
        if (cache == Cache::Cold) {
            for (const std::filesystem::path& file : files) {
                DropFromPageCache(file);
            }
        }
        // Both figures are growth over this baseline. If 30 MB are live before, the peak reaches
        // 110 MB and 80 MB remain, the load reports 80 MB peak, 50 MB kept and 30 MB transient.
        const std::int64_t before = s_heapLive.load();
        s_heapPeak = before;
        state.ResumeTiming();

        const auto english = Engine::DataAssets::Load<DictionaryAsset>(englishName);
        const auto spanish = Engine::DataAssets::Load<DictionaryAsset>(spanishName);

        state.PauseTiming();
        if (!english || !spanish) {
            state.SkipWithError("a generated dictionary did not load");
            return;
        }
        entries = english->Entries.size() + spanish->Entries.size();
        // The peak is the highest of all iterations, while the kept figure below comes from the
        // last one. The transient counter is the difference of these two.
        peak = std::max(peak, s_heapPeak.load() - before);
        // Read while both pointers are still in scope, so the loaded assets are certain to be
        // included.
        kept = s_heapLive.load() - before;
        benchmark::DoNotOptimize(entries);
        state.ResumeTiming();
    }
    constexpr double c_megabyte = 1024.0 * 1024.0;
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["peak MB"] = static_cast<double>(peak) / c_megabyte;
    state.counters["kept MB"] = static_cast<double>(kept) / c_megabyte;
    state.counters["transient MB"] = static_cast<double>(peak - kept) / c_megabyte;
    std::uintmax_t bytes = 0;
    for (const std::filesystem::path& file : files) {
        bytes += std::filesystem::file_size(file);
    }
    state.counters["file MB"] = static_cast<double>(bytes) / c_megabyte;
    // Leaves nothing loaded for the benchmark that runs next.
    Engine::DataAssets::UnloadAll();
}
BENCHMARK_CAPTURE(BM_LoadBothDictionaries, binary_cold, Form::Binary, Cache::Cold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadBothDictionaries, json_cold, Form::Json, Cache::Cold)->Unit(benchmark::kMillisecond);
// The warm cases leave the page cache alone, so they read whatever earlier loads have brought into
// it.
BENCHMARK_CAPTURE(BM_LoadBothDictionaries, binary_warm, Form::Binary, Cache::Warm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadBothDictionaries, json_warm, Form::Json, Cache::Warm)->Unit(benchmark::kMillisecond);

void BM_ReloadDictionaryWithConfig(benchmark::State& state)
{
    const std::optional<std::filesystem::path> assets = GeneratedAssets();
    if (!assets) {
        state.SkipWithError("the generated dictionaries are not built");
        return;
    }
    // Declared before the scene and therefore destroyed after it, so the capture spans the scene's
    // setup and teardown as well as the timed loop.
    Engine::ConsoleCapture quiet;
    DictionaryScene scene(*assets);
    if (!scene.Ready()) {
        state.SkipWithError("a generated dictionary did not load");
        return;
    }
    // Saves once outside the timed loop, so the rebuilds run with a saved state already in the
    // store.
    scene.dictionary->Save();
    for (auto _ : state) {
        scene.dictionary->ReloadDictionaryWithConfig();
        benchmark::DoNotOptimize(scene.dictionary->Dictionary().size());
    }
    // Reports the dictionary's size after the last rebuild, with the prohibited words and
    // overrides configured.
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
    // Since C++17 the right side of an assignment is evaluated first, so round is raised before it
    // selects the entry: the first pass writes 1 to entry 1. The counter keeps growing after the
    // index wraps around, so an entry visited again gets a new count and the save has a change to
    // store.
    int round = 0;
    for (auto _ : state) {
        // One changed count per save, as after a game.
        scene.dictionary->Dictionary()[static_cast<std::size_t>(round) % scene.dictionary->Dictionary().size()]
            ->words[0]
            ->spell_count = ++round;
        scene.dictionary->Save();
        // Flushing inside the loop makes the write part of each measured save instead of leaving
        // it for later.
        Quendle::Core::Storage::KeyValueStorage::Flush();
    }
}
BENCHMARK(BM_DictionarySaveAndAppend)->Unit(benchmark::kMillisecond);

} // namespace
