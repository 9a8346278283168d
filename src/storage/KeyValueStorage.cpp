/*
 * Keeps the save data in memory as a collection of entries and on disk as a journal of commands.
 * Starting puts a surviving copy in place if the main file is gone, replays the journal into the
 * collection, rewrites it compacted, and then opens a writer that appends later changes. The
 * static functions forward to one instance built on first use, and the entries it hands out share
 * its journal. Pausing flushes, closes the writer, compacts and reopens, in that order, because a
 * journal has at most one mode open and the file is renamed in between.
 */
#include "storage/KeyValueStorage.h"

#include "storage/DebugJournal.h"
#include "storage/JournalLog.h"
#include "storage/LoggingCustomExceptionLogging.h"

#include "core/platform/Application.h"

#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"

#include <mutex>

namespace Quendle::Core::Storage {
namespace {

std::unique_ptr<KeyValueStorage>& InstanceSlot()
{
    static std::unique_ptr<KeyValueStorage> s_instance;
    return s_instance;
}

std::optional<std::string>& FileNameOverrideSlot()
{
    static std::optional<std::string> s_fileNameOverride;
    return s_fileNameOverride;
}

// The mutex guards the counter and the list together. Tokens start at 1 and count up without
// reuse, so removing one handler leaves the other tokens valid.
struct BeforeFlushed {
    std::mutex mutex;
    std::uint64_t nextToken = 1;
    std::vector<std::pair<std::uint64_t, KeyValueStorage::BeforeFlushDelegate>> handlers;
};

BeforeFlushed& OnBeforeFlushed()
{
    static BeforeFlushed s_onBeforeFlushed;
    return s_onBeforeFlushed;
}

// Accepts one path component. A name with '/' could be absolute and replace the root when joined,
// or lead to another folder; a null byte would cut the name short in C file calls.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string Describe(const std::exception& error)
{
    return error.what();
}

} // namespace

// ---- Static interface ----

Value KeyValueStorage::GetValue(std::string_view key, Value defaultValue)
{
    // Going through Instance means that the first such call may load and compact the save file
    // before it returns.
    return Instance().GetValueOf(key, defaultValue);
}

std::shared_ptr<SingleValue> KeyValueStorage::SetValue(std::string_view key, Value value)
{
    return Instance().PutValue(key, std::move(value));
}

std::shared_ptr<ListValue> KeyValueStorage::SetList(std::string_view key, std::span<const Value> values)
{
    return Instance().PutList(key, values);
}

std::shared_ptr<DictionaryValue> KeyValueStorage::SetDictionary(std::string_view key, std::span<const Value> items)
{
    return Instance().PutDictionary(key, items);
}

std::shared_ptr<DictionaryValue> KeyValueStorage::SetDictionary(std::string_view key,
                                                                std::span<const DictionaryValue::Pair> pairs)
{
    return Instance().PutDictionary(key, pairs);
}

bool KeyValueStorage::Contains(std::string_view key)
{
    return Instance().Has(key);
}

void KeyValueStorage::Remove(std::string_view key)
{
    Instance().RemoveKey(key);
}

void KeyValueStorage::Clear()
{
    Instance().ClearAll();
}

void KeyValueStorage::Flush()
{
    Instance().FlushJournal();
}

const KeyValueStorageCollection& KeyValueStorage::GetKeySpace()
{
    return Instance().Collection();
}

void KeyValueStorage::SetFileNameOverride(std::optional<std::string> name)
{
    // Instance reads the override when it builds the store, so a name set later takes effect only
    // after DisposeInstance.
    FileNameOverrideSlot() = std::move(name);
}

const std::optional<std::string>& KeyValueStorage::FileNameOverride()
{
    return FileNameOverrideSlot();
}

std::uint64_t KeyValueStorage::AddBeforeFlushed(BeforeFlushDelegate handler)
{
    BeforeFlushed& event = OnBeforeFlushed();
    std::lock_guard lock(event.mutex);
    const std::uint64_t token = event.nextToken++;
    event.handlers.emplace_back(token, std::move(handler));
    return token;
}

void KeyValueStorage::RemoveBeforeFlushed(std::uint64_t token)
{
    BeforeFlushed& event = OnBeforeFlushed();
    std::lock_guard lock(event.mutex);
    // An unknown token matches nothing. A handler that a running FlushJournal has already copied
    // is still called that one time.
    std::erase_if(event.handlers, [token](const auto& entry) { return entry.first == token; });
}

KeyValueStorage& KeyValueStorage::Instance()
{
    std::unique_ptr<KeyValueStorage>& slot = InstanceSlot();
    if (!slot) {
        const Engine::FileStatus ensured = Engine::DataFolder::Ensure();
        // A missing folder does not stop the store from being built, as it can go on in memory.
        if (!ensured) {
            JournalLog::Error("The data folder cannot be made: " + ensured.Text());
        }
        std::string name(c_defaultFileName);
        if (const std::optional<std::string>& override = FileNameOverride()) {
            if (IsPlainFileName(*override)) {
                name = *override;
            } else {
                JournalLog::Error("The save file name override is not a plain file name; using " + name);
            }
        }
        Engine::FileSystem files = Engine::FileSystem::Data();
        std::filesystem::path path = files.Root() / name;
        // The store is reachable before it is started, as the replay goes through it.
        slot = std::make_unique<KeyValueStorage>(std::move(path), std::move(files));
        slot->Start();
    }
    return *slot;
}

bool KeyValueStorage::HasInstance()
{
    return InstanceSlot() != nullptr;
}

void KeyValueStorage::DisposeInstance()
{
    std::unique_ptr<KeyValueStorage>& slot = InstanceSlot();
    if (slot) {
        // Closes the writer while the slot still holds the store, so a call to Instance meanwhile
        // finds this one instead of building a second.
        slot->Dispose();
        slot.reset();
    }
}

// ---- Instance ----

KeyValueStorage::KeyValueStorage(std::filesystem::path journalPath, Engine::FileSystem files)
    : m_journalPath(std::move(journalPath)), m_files(std::move(files)), m_key(JournalSettings::SealKey()),
      m_journal(std::make_shared<Journal>(m_journalPath, m_key, m_files))
{
    // The callback captures this, so Dispose must unsubscribe it before the object goes.
    if (Engine::Runtime::IsPlaying()) {
        m_pauseSubscription = Application::AddApplicationPaused([this](bool paused) { OnApplicationPaused(paused); });
    }
}

KeyValueStorage::~KeyValueStorage()
{
    // After DisposeInstance this is the second Dispose; it finds the subscription and the writer
    // already empty. Entries that callers still hold are then detached, so that they keep no
    // pointer to the destroyed store.
    Dispose();
    DetachAll();
}

std::filesystem::path KeyValueStorage::SiblingPath(std::string_view suffix) const
{
    std::filesystem::path path = m_journalPath;
    // Appends to the file name itself; the / operator would name a child of the save file instead.
    path += std::string(suffix);
    return path;
}

void KeyValueStorage::Start()
{
    if (!DebugJournal::CustomExceptionLogging()) {
        DebugJournal::SetCustomExceptionLogging(std::make_shared<LoggingCustomExceptionLogging>());
    }
    try {
        // Must come before Initialise, whose compaction writes over a leftover backup.
        CheckForPreviousOrBackupIfMissing();
        Initialise();
    } catch (const std::exception& error) {
        JournalLog::Error("Starting the save store failed; it goes on in memory: " + Describe(error));
    }
}

void KeyValueStorage::CheckForPreviousOrBackupIfMissing()
{
    // Presence is enough here; whether the file is damaged shows in the replay that Initialise
    // makes.
    if (m_files.Exists(m_journalPath)) {
        return;
    }
    if (m_files.Exists(SiblingPath(Previous))) {
        if (MoveIntoPlace(SiblingPath(Previous))) {
            DebugJournal::LogJournalLoadedFromPrevious();
        }
        // The backup is not tried even when the move failed: Initialise then finds the previous
        // copy again and can read it where it is.
        return;
    }
    // A compaction that ended between writing its backup and renaming it leaves the backup
    // alone; when it is whole it holds everything, and the next compaction would overwrite it.
    const std::filesystem::path backupPath = SiblingPath(Backup);
    if (!m_files.Exists(backupPath)) {
        return;
    }
    if (!ReadsWhole(backupPath)) {
        JournalLog::Warning("The save file and its previous copy are missing, and the backup is incomplete; it is "
                            "not used");
        return;
    }
    if (MoveIntoPlace(backupPath)) {
        DebugJournal::LogJournalLoadedFromPrevious("Journal file and its previous copy were missing, restoring from "
                                                   "backup");
    }
}

// Reads the file through a journal of its own and applies nothing to the store. The result is true
// when the closing marker was seen and the reading then ended without an error or a bad record. A
// file that ends neatly after its values but before that marker is refused.
bool KeyValueStorage::ReadsWhole(const std::filesystem::path& path) const
{
    Journal journal(path, m_key, m_files);
    bool finished = false;
    {
        // The reader holds the file open, so this scope closes it before the caller renames it.
        Journal::CommandReader reader = journal.ReadCommands();
        Command command;
        while (reader.Next(command)) {
            finished = finished || IsCompactedEnd(command.Name, command.Key, command.Arguments);
        }
        // Next returns false both at the end and on a failure, and a failure leaves the end state
        // as it was, so the error has to be asked for separately.
        finished = finished && !reader.Error();
    }
    // The check is not the load: its byte counts and window crossings must not be reported.
    DebugJournal::ResetAll();
    return finished && journal.LastReadEndState() == Journal::JournalReadEndState::Success;
}

// A compaction writes this key twice, with false as its first record and true after the last
// value, and only the second matches. The type is checked before the conversion so that other
// kinds of value are never converted.
bool KeyValueStorage::IsCompactedEnd(std::string_view name, std::string_view key, std::span<const Value> arguments)
{
    return name == Command::Single::Set && key == JournalFinishedCompaction && arguments.size() == 1 &&
           arguments[0].GetTypeCode() == TypeCode::Boolean && static_cast<bool>(arguments[0]);
}

bool KeyValueStorage::MoveIntoPlace(const std::filesystem::path& source)
{
    const Engine::FileStatus moved = m_files.Move(source, m_journalPath);
    if (!moved) {
        JournalLog::Error("A copy of the save file cannot be put in its place: " + moved.Text());
        return false;
    }
    // The rename is an entry in the folder, so the folder is synced for it to survive a power cut.
    // A failure is only logged, as the file is already in its place.
    const Engine::FileStatus synced = m_files.SyncFolder(m_journalPath.parent_path());
    if (!synced) {
        JournalLog::Warning("The save folder cannot be synced: " + synced.Text());
    }
    // A new journal starts without the counters and end state of the earlier reading. Entries made
    // before still share the old one, which is why Initialise detaches them first.
    m_journal = std::make_shared<Journal>(m_journalPath, m_key, m_files);
    return true;
}

// Applies one journal to this store and returns whether a whole compacted state went by, along
// with a description of the damage. The journal can be m_journal or a separate one over the
// previous copy. The description is filled in after a good load too; it means something only when
// compactedEnd is false.
KeyValueStorage::LoadOutcome KeyValueStorage::Replay(Journal& journal)
{
    LoadOutcome outcome;
    std::unique_ptr<Journal::Reader> reader = journal.OpenRead();
    if (!reader) {
        return outcome;
    }
    // Lets PutValue watch for the closing marker; the same key set outside a replay does not
    // count.
    m_replaying = true;
    m_compactedEndSeen = false;
    // Nothing is recorded meanwhile: m_journal is either in its Reader mode, which drops commands,
    // or has no mode open because another journal is being replayed.
    reader->ExecuteCommands(*this);
    m_replaying = false;
    // Gives the mode back, without which a later OpenWrite on the same journal would return none.
    reader.reset();
    // Taken from the flag and not from the collection, since records after the marker may remove
    // or overwrite it without making the compacted part any less complete.
    outcome.compactedEnd = m_compactedEndSeen;

    const std::string marker(JournalFinishedCompaction);
    if (m_collection.ContainsKey(marker)) {
        DebugJournal::ContainsFinishedCompacting = true;
        bool finished = false;
        try {
            // A marker whose value does not convert to a boolean counts as unfinished.
            finished = static_cast<bool>(GetValueOf(marker, Value(false)));
        } catch (const ValueError&) {
            finished = false;
        }
        if (!finished) {
            DebugJournal::LogJournalLoadedCompactingFailed("Profile contains starting compaction marker, but not ending",
                                                           DebugJournal::CurrentStackTrace());
        }
        DebugJournal::SawTotalCompactedData = finished;
    }
    DebugJournal::FinishedLoadingJournal();
    journal.FinishedReadingCommands();

    // What went wrong, in words, for the restore report.
    const Journal::JournalReadEndState state = journal.LastReadEndState();
    std::string ending = journal.DebugError() ? journal.DebugError()->message : Journal::EndStateName(state);
    // The name of the Success state would read as nonsense in a damage report, so it is put in
    // words.
    if (!journal.DebugError() && state == Journal::JournalReadEndState::Success) {
        ending = "the file ends there";
    }
    std::uint64_t length = 0;
    // The first match wins, from causes that concern the whole file to those that concern a
    // record. A reading that accepted 12 records and ended in Success gives "its compacted part
    // ended after 12 records: the file ends there".
    if (state == Journal::JournalReadEndState::FileNotFound) {
        outcome.damage = "it was missing";
    } else if (m_files.Length(journal.FilePath(), length) && length == 0) {
        outcome.damage = "it was empty";
    } else if (state == Journal::JournalReadEndState::WrongVersion) {
        outcome.damage = "its header was not readable";
    } else if (journal.CommandNumber() == 0 && state == Journal::JournalReadEndState::Success && !journal.DebugError()) {
        outcome.damage = "it held no record";
    } else if (journal.CommandNumber() == 0) {
        outcome.damage = "its first record was damaged: " + ending;
    } else {
        outcome.damage =
            "its compacted part ended after " + std::to_string(journal.CommandNumber()) + " records: " + ending;
    }
    return outcome;
}

void KeyValueStorage::Initialise()
{
    if (!m_journal) {
        return;
    }
    const LoadOutcome loaded = Replay(*m_journal);
    const std::filesystem::path previousPath = SiblingPath(Previous);
    // With no previous copy the store keeps whatever did load; a first start, with no files at
    // all, also passes by here.
    if (!loaded.compactedEnd && m_files.Exists(previousPath)) {
        // Every file this store writes holds its whole compacted state before anything else, so
        // a file that did not load that far is damaged. Compacting what it gave would rotate the
        // last good copy away; the previous copy holds everything up to the last compaction.
        const std::string info = "Journal file was damaged (" + loaded.damage + "), restoring from previous";
        JournalLog::Warning(info);
        // The partial load has to go first: a replay builds on what is there, so keys from the
        // damaged file that the previous copy lacks would otherwise survive.
        DetachAll();
        m_collection.Clear();
        DebugJournal::ResetAll();
        if (MoveIntoPlace(previousPath)) {
            DebugJournal::LogJournalLoadedFromPrevious(info);
            // This is the new journal that MoveIntoPlace made, not the one replayed above.
            Replay(*m_journal);
        } else {
            // The copy is read where it is and kept there: compactions of this run put their
            // file straight in the damaged file's place.
            DebugJournal::LogJournalLoadedFromPrevious(info + "; it is read in place");
            Journal previous(previousPath, m_key, m_files);
            Replay(previous);
            // Tells Compact not to rotate the damaged main file over the copy just read.
            m_keepPrevious = true;
        }
    }

    bool compacted = false;
    try {
        compacted = Compact(true);
    } catch (const std::exception& error) {
        JournalLog::Error("Compacting the save file failed: " + Describe(error));
    }
    std::optional<std::uint64_t> truncateTo;
    if (!compacted) {
        // Appending continues the existing file, after its last good record.
        m_previousCommandNumber = m_journal->CommandNumber();
        // Cuts off what follows the last accepted record, because reading stops at a bad one and
        // would never reach records appended behind it. The number must fit as well, since the
        // seal covers it: after 12 accepted records, numbered 0 to 11, the next is sealed as 12.
        truncateTo = m_journal->AcceptedEnd();
    }
    OpenAppendWriter(truncateTo);
}

// Writes the collection to a new file as the marker with false, one command per entry, and the
// marker with true. Three entries give five records, while both counts come out as 3 because the
// markers are not counted. Success needs an empty error text and equal counts.
bool KeyValueStorage::WriteToJournal(Journal& journal, std::string& outException, std::int32_t& valuesToWrite,
                                     std::int32_t& valuesThatWereWritten)
{
    // The marker loaded from the old file is an ordinary entry, so it is taken out before
    // counting, or it would be written as a value too. Removing it from the collection directly
    // records no command.
    if (const std::shared_ptr<KeyValue> marker = m_collection.Remove(JournalFinishedCompaction)) {
        marker->Detach();
    }
    valuesToWrite = static_cast<std::int32_t>(m_collection.Count());
    valuesThatWereWritten = 0;
    const std::string marker(JournalFinishedCompaction);
    {
        std::unique_ptr<Journal::Writer> writer = journal.OpenWrite(true, -1);
        // With create set, the counter starts at 0 and the -1 plays no part.
        if (!writer) {
            outException = "the backup cannot be opened: " + journal.LastOpenStatus().Text();
        } else {
            journal.AddCommand(Command::Single::Set, marker, {Value(false)});
            std::vector<Value> items;
            for (const auto& [key, entry] : m_collection) {
                // A dictionary is flattened to names and values in turn, so a=1, b=2 becomes a, 1,
                // b, 2. The vector is reused from one dictionary to the next.
                if (const auto* dictionary = dynamic_cast<const DictionaryValue*>(entry.get())) {
                    items.clear();
                    items.reserve(static_cast<std::size_t>(dictionary->Count()) * 2);
                    for (const auto& [name, value] : *dictionary) {
                        items.emplace_back(std::string_view(name));
                        items.push_back(value);
                    }
                    journal.AddCommand(Command::Dictionary::BulkSet, key, items);
                } else if (const auto* list = dynamic_cast<const ListValue*>(entry.get())) {
                    journal.AddCommand(Command::List::BulkSet, key, list->Items());
                } else if (const auto* single = dynamic_cast<const SingleValue*>(entry.get())) {
                    journal.AddCommand(Command::Single::Set, key, std::span<const Value>(&single->Get(), 1));
                }
                ++valuesThatWereWritten;
            }
            // Comes last on purpose: reading stops at the first bad record, so reaching this one
            // shows that the records before it were good.
            journal.AddCommand(Command::Single::Set, marker, {Value(true)});
            // The new file must be on the disk before it takes the old one's place.
            const Engine::FileStatus synced = journal.Sync();
            // The file is closed even when the sync failed, and the sync's error is the one
            // reported.
            const Engine::FileStatus closed = journal.Close();
            if (!synced) {
                outException = synced.Text();
            } else if (!closed) {
                outException = closed.Text();
            }
        }
    }
    if (!outException.empty()) {
        JournalLog::Error("Writing the compacted save file failed: " + outException);
    }
    return outException.empty() && valuesThatWereWritten == valuesToWrite;
}

// Replaces the main file in steps: write the backup, move the main file to the previous copy, move
// the backup to the main name. Between steps a complete file remains under one of the three names,
// which the next start can pick up. The caller must have closed its writer, which would otherwise
// go on appending to the renamed old file. Returns true once the new file is in place.
bool KeyValueStorage::Compact(bool duringInit)
{
    if (!m_journal) {
        return false;
    }
    const std::filesystem::path backupPath = SiblingPath(Backup);
    const std::filesystem::path previousPath = SiblingPath(Previous);
    const std::string prefix = duringInit ? "During Init" : "Not Init";

    // A separate journal leaves the mode and counters of m_journal untouched, so appending to the
    // old file can continue if this fails.
    Journal backup(backupPath, m_key, m_files);
    std::string error;
    std::int32_t valuesToWrite = -1;
    std::int32_t valuesThatWereWritten = -1;
    const bool written = WriteToJournal(backup, error, valuesToWrite, valuesThatWereWritten);
    const std::string counts = std::to_string(valuesThatWereWritten) + "/" + std::to_string(valuesToWrite) + "values";
    if (!written) {
        // Nothing has been renamed yet, so dropping the partial backup leaves the main file and
        // the previous copy as they were.
        if (m_files.Exists(backupPath)) {
            m_files.Delete(backupPath);
        }
        std::string info = prefix + " Writing to backup failed, compaction did not occur" + counts;
        if (!error.empty()) {
            info += "Has exception: " + error + " ";
        }
        DebugJournal::LogJournalSavingCompactingFailed(info, DebugJournal::CurrentStackTrace());
        return false;
    }

    const std::filesystem::path folder = m_journalPath.parent_path();
    // Puts the backup's own name on the disk before the older files are touched.
    Engine::FileStatus synced = m_files.SyncFolder(folder);
    if (!synced) {
        JournalLog::Warning("The save folder cannot be synced before the renames: " + synced.Text());
    }
    Engine::FileStatus status;
    // With no main file there is nothing to rotate, and the previous copy must then stay, as it
    // may be the last good one.
    if (m_files.Exists(m_journalPath) && !m_keepPrevious) {
        if (m_files.Exists(previousPath)) {
            status = m_files.Delete(previousPath);
        }
        // Each step runs only if the one before it succeeded, so a previous copy that cannot be
        // deleted also stops both renames.
        if (status) {
            status = m_files.Move(m_journalPath, previousPath);
        }
    }
    // Kept apart from the main file, the previous copy stays as it is: the new file replaces
    // the main one in a single rename.
    if (status) {
        status = m_files.Move(backupPath, m_journalPath);
    }
    // The backup is not deleted on this path; it is complete, and a start that finds neither of
    // the other files can use it.
    if (!status) {
        const std::string info = prefix + " Moving backup failed, potential total profile loss. " + counts +
                                 "Has exception: " + status.Text() + " ";
        DebugJournal::LogJournalSavingCompactingBackupMoveFailure(info, DebugJournal::CurrentStackTrace());
        // Put the old file back where appending continues it; otherwise appending would start
        // an empty main file that hides the previous copy from the next start.
        if (!m_keepPrevious && !m_files.Exists(m_journalPath) && m_files.Exists(previousPath)) {
            const Engine::FileStatus undone = m_files.Move(previousPath, m_journalPath);
            if (!undone) {
                JournalLog::Error("The save file cannot be put back after a failed rename: " + undone.Text());
            }
        }
        return false;
    }
    synced = m_files.SyncFolder(folder);
    if (!synced) {
        JournalLog::Warning("The save folder cannot be synced after the renames: " + synced.Text());
    }
    // The new file's record count is the number of the next record. With three entries the file
    // holds records 0 to 4, so appending goes on at 5.
    m_previousCommandNumber = backup.CommandNumber();
    return true;
}

// Opens the main file for appending with m_previousCommandNumber as the next number, where -1
// keeps the journal's own counter. The number and the cut must describe the same file, so callers
// set both together.
void KeyValueStorage::OpenAppendWriter(std::optional<std::uint64_t> truncateTo)
{
    if (!m_journal) {
        return;
    }
    // Opening now would create an empty main file, and the next start would no longer see it as
    // missing.
    if (!m_files.Exists(m_journalPath) && m_files.Exists(SiblingPath(Previous))) {
        JournalLog::Error("The save file is missing after a failed compaction; changes stay in memory and the next "
                          "start restores the previous copy");
        return;
    }
    m_journalWriter = m_journal->OpenWrite(false, m_previousCommandNumber, truncateTo);
    // Without a writer, commands are dropped while memory keeps changing. A later compaction
    // writes the whole collection, so those changes are saved then.
    if (!m_journalWriter) {
        JournalLog::Error("The save file cannot be opened for appending; changes stay in memory until the next "
                          "compaction: " + m_journal->LastOpenStatus().Text());
    }
}

void KeyValueStorage::OnApplicationPaused(bool paused)
{
    // Resuming needs no work, as the writer was already reopened during the pause.
    if (!paused) {
        return;
    }
    try {
        // Comes before the writer is closed, so that what the before-flush handlers change is
        // still recorded.
        FlushJournal();
        // Frees the journal's single mode and lets go of the file before Compact renames it.
        m_journalWriter.reset();
        // Asked after closing, because closing flushes and can fail as well.
        const bool writeFailed = m_journal->WriteFailed();
        std::optional<std::uint64_t> truncateTo;
        if (!Compact(false)) {
            // The old file is still the main one and the journal's counter already fits it, so it
            // is left alone.
            m_previousCommandNumber = -1;
            if (writeFailed) {
                // Cut the torn tail off, so that what is appended next still loads.
                truncateTo = m_journal->DurableLength();
                // The number goes back along with the length: if 43 records were numbered but 40
                // are known to be whole, the next one is 40 again.
                m_previousCommandNumber = m_journal->DurableCommandNumber();
            }
        }
        OpenAppendWriter(truncateTo);
    } catch (const std::exception& error) {
        JournalLog::Error("Saving on pause failed; the store goes on in memory: " + Describe(error));
    }
}

// May run more than once. It stops the pause callback and closes the writer, which flushes it,
// while the entries stay readable in memory.
void KeyValueStorage::Dispose()
{
    // Asking for the events service when it is gone would create it again.
    if (m_pauseSubscription && Application::Exists()) {
        Application::RemoveApplicationPaused(m_pauseSubscription);
    }
    m_pauseSubscription = {};
    m_journalWriter.reset();
}

Value KeyValueStorage::GetValueOf(std::string_view key, const Value& defaultValue) const
{
    std::shared_ptr<SingleValue> single;
    if (FindEntry(key, single)) {
        return single->Get();
    }
    return defaultValue;
}

void KeyValueStorage::Replace(std::string_view key, std::shared_ptr<KeyValue> entry)
{
    if (const std::shared_ptr<KeyValue> old = m_collection.Set(key, std::move(entry))) {
        // A replaced entry must not go on recording under a key that is no longer its own.
        old->Detach();
    }
}

std::shared_ptr<SingleValue> KeyValueStorage::PutValue(std::string_view key, Value value)
{
    // Looks at the value before it is moved into the entry below.
    if (m_replaying && IsCompactedEnd(Command::Single::Set, key, std::span<const Value>(&value, 1))) {
        m_compactedEndSeen = true;
    }
    auto entry = std::make_shared<SingleValue>(std::string(key), this, m_journal, std::move(value));
    Replace(key, entry);
    return entry;
}

std::shared_ptr<ListValue> KeyValueStorage::PutList(std::string_view key, std::span<const Value> values)
{
    auto entry = std::make_shared<ListValue>(std::string(key), this, m_journal, values);
    Replace(key, entry);
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorage::PutDictionary(std::string_view key, std::span<const Value> items)
{
    auto entry = std::make_shared<DictionaryValue>(std::string(key), this, m_journal, items);
    Replace(key, entry);
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorage::PutDictionary(std::string_view key,
                                                                std::span<const DictionaryValue::Pair> pairs)
{
    auto entry = std::make_shared<DictionaryValue>(std::string(key), this, m_journal, pairs);
    Replace(key, entry);
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorage::PutDictionary(std::string_view key,
                                                                std::vector<DictionaryValue::Pair>&& pairs)
{
    auto entry = std::make_shared<DictionaryValue>(std::string(key), this, m_journal, std::move(pairs));
    Replace(key, entry);
    return entry;
}

void KeyValueStorage::Remove(KeyValue& entry)
{
    RemoveKey(entry.Key());
}

bool KeyValueStorage::RemoveKey(std::string_view key)
{
    // Holding the entry here keeps its text alive, since the key passed in may be a view into that
    // entry and the collection may have been its last owner. A key that is not there returns false
    // and records nothing.
    const std::shared_ptr<KeyValue> removed = m_collection.Remove(key);
    if (!removed) {
        return false;
    }
    // Detached before the removal is recorded, so the entry cannot add a command under its key
    // after that.
    removed->Detach();
    if (m_journal) {
        m_journal->AddCommand(Command::Generic::Remove, removed->Key(), {});
    }
    return true;
}

void KeyValueStorage::ClearAll()
{
    if (m_journal) {
        // One command stands for the removal of every key, so the entries are dropped below
        // without commands of their own.
        m_journal->AddCommand(Command::Generic::Clear, "", {});
    }
    // Callers may still hold entries; detached, they no longer record under keys the store has
    // dropped.
    DetachAll();
    m_collection.Clear();
}

void KeyValueStorage::FlushJournal()
{
    // The handlers are copied and then called without the lock. A handler may therefore add or
    // remove handlers, which would otherwise lock a mutex its own thread already holds.
    std::vector<BeforeFlushDelegate> handlers;
    {
        BeforeFlushed& event = OnBeforeFlushed();
        std::lock_guard lock(event.mutex);
        for (const auto& entry : event.handlers) {
            handlers.push_back(entry.second);
        }
    }
    for (const BeforeFlushDelegate& handler : handlers) {
        handler();
    }
    // The handlers and the collection come before the journal, so commands they record reach the
    // disk in this same flush.
    m_collection.Flush();
    if (m_journal) {
        m_journal->Flush();
    }
}

// Leaves the collection filled; callers that want it empty clear it afterwards.
void KeyValueStorage::DetachAll()
{
    for (const auto& [key, entry] : m_collection) {
        entry->Detach();
    }
}

} // namespace Quendle::Core::Storage
