// The save store against SQLite configured as a user would for a save file: one key-value
// table, WAL journal, synchronous=NORMAL, one transaction per flush. Each pair of benchmarks
// does the same work both ways; the ratios ours/SQLite are printed when the run ends.

#include "storage/Journal.h"
#include "storage/JournalSettings.h"
#include "storage/KeyValueStorage.h"

#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/FileWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace Quendle::Core::Storage;
using Clock = std::chrono::steady_clock;

// Mean seconds per iteration of each benchmark's last run, printed as ratios at exit.
struct Ratios {
    std::map<std::string, double> seconds;
    ~Ratios()
    {
        std::printf("\nRatios ours/SQLite (time per iteration):\n");
        for (const auto& [name, ours] : seconds) {
            if (name.rfind("Ours/", 0) != 0) {
                continue;
            }
            const auto theirs = seconds.find("SQLite/" + name.substr(5));
            if (theirs != seconds.end() && theirs->second > 0) {
                std::printf("  %-24s %10.3f\n", name.substr(5).c_str(), ours / theirs->second);
            }
        }
        std::printf("\nFlush cost, fdatasync/no sync (time per iteration):\n");
        for (const auto& [name, synced] : seconds) {
            if (name.rfind("Synced/", 0) != 0) {
                continue;
            }
            const auto unsynced = seconds.find("Unsynced/" + name.substr(7));
            if (unsynced != seconds.end() && unsynced->second > 0) {
                std::printf("  %-24s %10.3f  (%.1f us -> %.1f us)\n", name.substr(7).c_str(),
                            synced / unsynced->second, unsynced->second * 1e6, synced * 1e6);
            }
        }
    }
};
Ratios s_ratios;

class Timed {
public:
    Timed(benchmark::State& state, std::string name) : m_state(state), m_name(std::move(name)), m_start(Clock::now()) {}
    ~Timed()
    {
        if (m_state.iterations() > 0) {
            s_ratios.seconds[m_name] =
                std::chrono::duration<double>(Clock::now() - m_start).count() / static_cast<double>(m_state.iterations());
        }
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    benchmark::State& m_state;
    std::string m_name;
    Clock::time_point m_start;
};

const std::filesystem::path& Folder()
{
    static const std::filesystem::path s_folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-bench-XXXXXX").string();
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return s_folder;
}

// One profile save: three progress dictionaries of realistic size and a few single values.
struct Save {
    std::vector<std::pair<std::string, std::vector<DictionaryValue::Pair>>> dictionaries;
    std::vector<std::pair<std::string, Value>> singles;
};

Save MakeSave(int round, int singles)
{
    Save save;
    const std::pair<const char*, int> shapes[] = {{"dw", 4000}, {"dd", 4000}, {"de", 2700}};
    for (const auto& [name, count] : shapes) {
        std::vector<DictionaryValue::Pair> pairs;
        pairs.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            pairs.emplace_back("WORD" + std::to_string(i), Value((i * 7 + round) % 13));
        }
        save.dictionaries.emplace_back(name, std::move(pairs));
    }
    for (int i = 0; i < singles; ++i) {
        save.singles.emplace_back("st:" + std::to_string(i), Value(round * 10 + i));
    }
    return save;
}

class Sqlite {
public:
    Sqlite(const std::filesystem::path& path, bool fresh)
    {
        if (fresh) {
            for (const char* suffix : {"", "-wal", "-shm"}) {
                std::filesystem::remove(path.string() + suffix);
            }
        }
        sqlite3_open(path.c_str(), &m_db);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("CREATE TABLE IF NOT EXISTS kv (k TEXT PRIMARY KEY, v) WITHOUT ROWID");
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv (k, v) VALUES (?, ?)", -1, &m_put, nullptr);
    }
    ~Sqlite()
    {
        sqlite3_finalize(m_put);
        sqlite3_close(m_db);
    }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    void Put(const std::string& key, const Value& value)
    {
        sqlite3_bind_text(m_put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value.GetTypeCode() == TypeCode::String) {
            const std::string& text = std::get<std::string>(value.Data());
            sqlite3_bind_text(m_put, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(m_put, 2, static_cast<std::int64_t>(value));
        }
        sqlite3_step(m_put);
        sqlite3_reset(m_put);
    }
    // One flush: one transaction.
    void Apply(const Save& save)
    {
        Exec("BEGIN");
        for (const auto& [name, pairs] : save.dictionaries) {
            for (const auto& [key, value] : pairs) {
                Put(name + "/" + key, value);
            }
        }
        for (const auto& [key, value] : save.singles) {
            Put(key, value);
        }
        Exec("COMMIT");
    }
    // What a start does: read the whole save into memory.
    std::size_t LoadAll()
    {
        std::map<std::string, std::variant<std::int64_t, std::string>> state;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT k, v FROM kv", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            if (sqlite3_column_type(select, 1) == SQLITE_TEXT) {
                state.emplace(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))));
            } else {
                state.emplace(key, sqlite3_column_int64(select, 1));
            }
        }
        sqlite3_finalize(select);
        return state.size();
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_put = nullptr;
};

void Record(Journal& journal, const Save& save)
{
    std::vector<Value> items;
    for (const auto& [name, pairs] : save.dictionaries) {
        items.clear();
        for (const auto& [key, value] : pairs) {
            items.emplace_back(std::string_view(key));
            items.push_back(value);
        }
        journal.AddCommand(Command::Dictionary::BulkSet, name, items);
    }
    for (const auto& [key, value] : save.singles) {
        journal.AddCommand(Command::Single::Set, key, {value});
    }
}

// ---- Replay of 1, 10 and 50 MB journals; SQLite loads the database that the same saves made ----

std::filesystem::path JournalPath(std::int64_t megabytes)
{
    return Folder() / ("replay-" + std::to_string(megabytes) + ".storage");
}
std::filesystem::path DatabasePath(std::int64_t megabytes)
{
    return Folder() / ("replay-" + std::to_string(megabytes) + ".db");
}

void MakeHistory(std::int64_t megabytes)
{
    const std::filesystem::path path = JournalPath(megabytes);
    if (std::filesystem::exists(path)) {
        return;
    }
    const Engine::FileSystem files(Folder());
    Journal journal(path, JournalSettings::SealKey(), files);
    auto writer = journal.OpenWrite(true, -1);
    Sqlite sqlite(DatabasePath(megabytes), true);
    for (int round = 0;; ++round) {
        const Save save = MakeSave(round, 10);
        Record(journal, save);
        journal.Flush();
        sqlite.Apply(save);
        if (static_cast<std::int64_t>(std::filesystem::file_size(path)) >= megabytes * 1024 * 1024) {
            break;
        }
    }
}

void BM_OursReplay(benchmark::State& state)
{
    MakeHistory(state.range(0));
    const std::filesystem::path path = JournalPath(state.range(0));
    const Engine::FileSystem files(Folder());
    Timed timed(state, "Ours/Replay/" + std::to_string(state.range(0)) + "MB");
    for (auto _ : state) {
        KeyValueStorage store(path, files);
        Journal journal(path, JournalSettings::SealKey(), files);
        journal.ExecuteCommands(store);
        benchmark::DoNotOptimize(store.Collection().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OursReplay)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SQLiteReplay(benchmark::State& state)
{
    MakeHistory(state.range(0));
    Timed timed(state, "SQLite/Replay/" + std::to_string(state.range(0)) + "MB");
    for (auto _ : state) {
        Sqlite sqlite(DatabasePath(state.range(0)), false);
        benchmark::DoNotOptimize(sqlite.LoadAll());
    }
}
BENCHMARK(BM_SQLiteReplay)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// ---- Compaction of a realistic store: three ~4k-key dictionaries, 200 singles, a 50 KB text.
// SQLite writes the same whole state durably in one transaction and checkpoints its WAL. ----

Save RealisticState()
{
    Save save = MakeSave(1, 200);
    save.singles.emplace_back("crvn:rc:r", Value(std::string(50 * 1024, 'j')));
    return save;
}

void BM_OursCompaction(benchmark::State& state)
{
    const Save save = RealisticState();
    const std::filesystem::path folder = Folder() / "compaction";
    std::filesystem::create_directories(folder);
    const Engine::FileSystem files(folder);
    KeyValueStorage store(folder / "Shared.storage", files);
    store.Start();
    for (const auto& [name, pairs] : save.dictionaries) {
        store.PutDictionary(name, std::span<const DictionaryValue::Pair>(pairs));
    }
    for (const auto& [key, value] : save.singles) {
        store.PutValue(key, value);
    }
    Timed timed(state, "Ours/Compaction");
    for (auto _ : state) {
        store.OnApplicationPaused(true);
    }
}
BENCHMARK(BM_OursCompaction)->Unit(benchmark::kMillisecond);

void BM_SQLiteCompaction(benchmark::State& state)
{
    const Save save = RealisticState();
    Sqlite sqlite(Folder() / "compaction.db", true);
    Timed timed(state, "SQLite/Compaction");
    for (auto _ : state) {
        sqlite.Apply(save);
        sqlite.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
}
BENCHMARK(BM_SQLiteCompaction)->Unit(benchmark::kMillisecond);

// ---- One SetValue and its share of a flush (owners flush right after they save; here every
// tenth set) ----

constexpr int c_setsPerFlush = 10;

void BM_OursSetValue(benchmark::State& state)
{
    const std::filesystem::path folder = Folder() / "set";
    std::filesystem::create_directories(folder);
    const Engine::FileSystem files(folder);
    KeyValueStorage store(folder / "Shared.storage", files);
    store.Start();
    int i = 0;
    Timed timed(state, "Ours/SetValue+flush share");
    for (auto _ : state) {
        store.PutValue("st:" + std::to_string(i % 200), Value(i));
        if (++i % c_setsPerFlush == 0) {
            store.FlushJournal();
        }
    }
}
BENCHMARK(BM_OursSetValue);

void BM_SQLiteSetValue(benchmark::State& state)
{
    Sqlite sqlite(Folder() / "set.db", true);
    int i = 0;
    Timed timed(state, "SQLite/SetValue+flush share");
    sqlite.Exec("BEGIN");
    for (auto _ : state) {
        sqlite.Put("st:" + std::to_string(i % 200), Value(i));
        if (++i % c_setsPerFlush == 0) {
            sqlite.Exec("COMMIT");
            sqlite.Exec("BEGIN");
        }
    }
    sqlite.Exec("COMMIT");
}
BENCHMARK(BM_SQLiteSetValue);

// ---- The flush after a game: the game's records handed to the file, then made durable with
// fdatasync (what Flush does) or only handed to the system (what it did before). A small game
// writes a few kilobytes; a profile save with the dictionary progress about 135 KB. ----

void BM_FlushAfterGame(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    const bool durable = state.range(1) != 0;
    const Engine::FileSystem files(Folder());
    const std::filesystem::path path = Folder() / "flush.storage";
    std::unique_ptr<Engine::FileWriter> writer;
    files.OpenWriter(path, Engine::WriteMode::Create, writer, Journal::c_writeBufferSize);
    const std::vector<std::uint8_t> records(bytes, 0x26);
    Timed timed(state, std::string(durable ? "Synced" : "Unsynced") + "/Flush/" + std::to_string(bytes / 1024) + "KB");
    for (auto _ : state) {
        writer->Write(records);
        benchmark::DoNotOptimize(durable ? writer->SyncData() : writer->Flush());
        if (writer->Length() > 64 * 1024 * 1024) {
            writer->TruncateTo(0);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_FlushAfterGame)
    ->Args({2 * 1024, 0})
    ->Args({2 * 1024, 1})
    ->Args({135 * 1024, 0})
    ->Args({135 * 1024, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
