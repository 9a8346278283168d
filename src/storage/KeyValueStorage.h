#pragma once
// The system's one durable store: a process-wide map from text keys to entries, kept in
// memory and mirrored change by change into the save file "Shared.storage" in the data
// folder.
//
// Starting the store restores a lost save file from its previous copy (or, with both gone, a
// backup that reads whole), replays the file, rewrites it compactly (the new file is written
// as "...backup", synced, and renamed into place, the old one becoming "...previous") and
// opens it for appending. A main file that does not load its whole compacted state (empty,
// header only, damaged early) gives way to the previous copy, so damage costs at most the
// changes since the last compaction. Every pause flushes, compacts and reopens again, so the
// file stays small; every Flush puts the appended changes on the disk, so a crash or power
// cut loses at most the changes since the last Flush. Damage in the save file never stops the app: it is logged and
// reported, and the store goes on with what it could read, in memory if it cannot write.
//
// Everything persistent goes through the static interface, which reaches the one instance
// (created on first use). Tests make their own instances over a folder of their choosing.
// Main thread only; not copyable.

#include "storage/DictionaryValue.h"
#include "storage/Journal.h"
#include "storage/JournalSettings.h"
#include "storage/KeyValueStorageCollection.h"
#include "storage/ListValue.h"
#include "storage/SingleValue.h"
#include "storage/Value.h"

#include "engine/core/Event.h"
#include "engine/platform/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quendle::Core::Storage {

class KeyValueStorage {
public:
    static constexpr std::string_view c_defaultFileName = "Shared.storage";
    static constexpr std::string_view JournalFinishedCompaction = "JournalWasCompactedKey";
    static constexpr std::string_view Backup = "backup";
    static constexpr std::string_view Previous = "previous";

    using BeforeFlushDelegate = std::function<void()>;

    // ---- The static interface (reaches Instance(), creating the store on first use) ----

    // The value of the single-value entry under `key`; `defaultValue` when there is none or
    // the entry is a list or dictionary.
    static Value GetValue(std::string_view key, Value defaultValue);
    // A new single-value entry under `key`, replacing any entry.
    static std::shared_ptr<SingleValue> SetValue(std::string_view key, Value value);
    // The entry under `key` when it is a T.
    template <class T>
    static bool TryGetKeyValue(std::string_view key, std::shared_ptr<T>& entry)
    {
        return Instance().FindEntry(key, entry);
    }
    // True only when `key` holds a single value of exactly T's type; `value` is then its payload
    // (otherwise T's default).
    template <ValuePayloadType T>
    static bool TryGetValue(std::string_view key, T& value)
    {
        return Instance().FindValue(key, value);
    }
    static std::shared_ptr<ListValue> SetList(std::string_view key, std::span<const Value> values);
    // `items` alternate key, value (keys read as text); recorded exactly as given.
    static std::shared_ptr<DictionaryValue> SetDictionary(std::string_view key, std::span<const Value> items);
    static std::shared_ptr<DictionaryValue> SetDictionary(std::string_view key,
                                                          std::span<const DictionaryValue::Pair> pairs);
    // Each item is wrapped with Value::Create (a Value is taken as it is).
    template <class V>
    static std::shared_ptr<DictionaryValue> SetDictionary(std::string_view key, const std::map<std::string, V>& items)
    {
        std::vector<DictionaryValue::Pair> pairs;
        pairs.reserve(items.size());
        for (const auto& [name, item] : items) {
            if constexpr (std::is_same_v<V, Value>) {
                pairs.emplace_back(name, item);
            } else {
                pairs.emplace_back(name, Value::Create<V>(item));
            }
        }
        return SetDictionary(key, std::span<const DictionaryValue::Pair>(pairs));
    }
    static bool Contains(std::string_view key);
    // Records "REM" when there was an entry.
    static void Remove(std::string_view key);
    // Records "CLR", then removes every entry.
    static void Clear();
    // Raises OnBeforeFlushed, then pushes the journal's buffered bytes to the file.
    static void Flush();
    // The whole map, live and in key order.
    static const KeyValueStorageCollection& GetKeySpace();

    // The file name used instead of "Shared.storage"; read once, when the store is made. A
    // name with a folder separator or ".." is refused (logged) and the default used.
    static void SetFileNameOverride(std::optional<std::string> name);
    static const std::optional<std::string>& FileNameOverride();

    // OnBeforeFlushed: handlers run at the start of every Flush. Add gives a token for Remove.
    static std::uint64_t AddBeforeFlushed(BeforeFlushDelegate handler);
    static void RemoveBeforeFlushed(std::uint64_t token);

    // The store, created and started on first use over the data folder.
    static KeyValueStorage& Instance();
    static bool HasInstance();
    // Disposes the instance (closing the file); the next use makes a new one.
    static void DisposeInstance();

    // ---- An instance ----

    // A store whose save file is `journalPath` (inside `files`' folder). Nothing is read until
    // Start. While the game runs, it follows the application's pause event.
    KeyValueStorage(std::filesystem::path journalPath, Engine::FileSystem files);
    ~KeyValueStorage();
    KeyValueStorage(const KeyValueStorage&) = delete;
    KeyValueStorage& operator=(const KeyValueStorage&) = delete;

    // Restores a lost file from its previous copy, replays, compacts and opens for appending.
    void Start();
    // The pause handler: on a pause, flush, close, compact and reopen; a resume does nothing.
    void OnApplicationPaused(bool paused);
    // Unsubscribes from the pause event and closes the file.
    void Dispose();

    Value GetValueOf(std::string_view key, const Value& defaultValue) const;
    std::shared_ptr<SingleValue> PutValue(std::string_view key, Value value);
    std::shared_ptr<ListValue> PutList(std::string_view key, std::span<const Value> values);
    std::shared_ptr<DictionaryValue> PutDictionary(std::string_view key, std::span<const Value> items);
    std::shared_ptr<DictionaryValue> PutDictionary(std::string_view key, std::span<const DictionaryValue::Pair> pairs);
    std::shared_ptr<DictionaryValue> PutDictionary(std::string_view key, std::vector<DictionaryValue::Pair>&& pairs);
    bool Has(std::string_view key) const { return m_collection.ContainsKey(key); }
    // Removes `entry`'s key, as the static Remove.
    void Remove(KeyValue& entry);
    // Removes the key; records "REM" when something was removed.
    bool RemoveKey(std::string_view key);
    void ClearAll();
    void FlushJournal();
    const KeyValueStorageCollection& Collection() const { return m_collection; }

    template <class T>
    bool FindEntry(std::string_view key, std::shared_ptr<T>& entry) const
    {
        entry = std::dynamic_pointer_cast<T>(m_collection.Get(key));
        return entry != nullptr;
    }
    template <ValuePayloadType T>
    bool FindValue(std::string_view key, T& value) const
    {
        std::shared_ptr<SingleValue> single;
        if (FindEntry(key, single) && single->Get().GetTypeCode() == TypeCodeOf<T>()) {
            if constexpr (std::is_same_v<T, std::string>) {
                value = single->Get().ToType<std::string>().value_or(std::string());
            } else {
                value = single->Get().ToType<T>();
            }
            return true;
        }
        value = T{};
        return false;
    }

    const std::filesystem::path& JournalPath() const { return m_journalPath; }
    // The number of records of the last compacted file, handed to the append writer; -1 when
    // there is none.
    std::int32_t PreviousCommandNumber() const { return m_previousCommandNumber; }
    bool IsWriterOpen() const { return m_journalWriter != nullptr; }

private:
    // What a replay showed about the file.
    struct LoadOutcome {
        // The record that ends a compacted file's state (the marker set to true) was applied.
        bool compactedEnd = false;
        // How the file fell short, in words, for the reports.
        std::string damage;
    };

    // With the main file missing, puts the previous copy in its place, or a whole backup when
    // the previous copy is missing too.
    void CheckForPreviousOrBackupIfMissing();
    // Whether `path` reads to its end without damage and holds a whole compacted state.
    bool ReadsWhole(const std::filesystem::path& path) const;
    static bool IsCompactedEnd(std::string_view name, std::string_view key, std::span<const Value> arguments);
    // Renames `source` over the main file and makes a new journal for it.
    bool MoveIntoPlace(const std::filesystem::path& source);
    void Initialise();
    // Replays `journal` into the map and reports on the load.
    LoadOutcome Replay(Journal& journal);
    bool Compact(bool duringInit);
    bool WriteToJournal(Journal& journal, std::string& outException, std::int32_t& valuesToWrite,
                        std::int32_t& valuesThatWereWritten);
    std::filesystem::path SiblingPath(std::string_view suffix) const;
    void OpenAppendWriter(std::optional<std::uint64_t> truncateTo);
    void Replace(std::string_view key, std::shared_ptr<KeyValue> entry);
    void DetachAll();

    std::filesystem::path m_journalPath;
    Engine::FileSystem m_files;
    JournalSettings::SealKeyBytes m_key;
    std::shared_ptr<Journal> m_journal;
    std::unique_ptr<Journal::Writer> m_journalWriter;
    KeyValueStorageCollection m_collection;
    std::int32_t m_previousCommandNumber = -1;
    Engine::EventToken m_pauseSubscription;
    bool m_replaying = false;
    bool m_compactedEndSeen = false;
    // The main file was damaged and its previous copy could not take its place: compactions
    // replace the main file and leave the previous copy alone.
    bool m_keepPrevious = false;
};

} // namespace Quendle::Core::Storage
