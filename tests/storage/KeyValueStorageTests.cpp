/*
 * Runs the store through whole lifetimes on real files: start, change, flush, pause and start
 * again. Compaction writes the current values to "backup", moves the main file to "previous" and
 * then moves the backup into its place. Most tests break one step of that path, with a folder in
 * the way, an injected move error or damaged bytes, and check that a later start still finds the
 * values. What went wrong is read from the reporter, which collects type and text of the reports.
 */
#include "StorageTestSupport.h"

#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileFaults.h"

#include <gmock/gmock.h>

namespace Quendle::Core::Storage::Testing {
namespace {

using ReportType = ACustomExceptionLogging::CustomExceptionType;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class KeyValueStore : public StorageTest {
protected:
    std::vector<std::string> Names(const std::filesystem::path& path)
    {
        std::vector<std::string> names;
        for (const Command& command : ReadAll(path)) {
            names.push_back(command.Name + " " + command.Key);
        }
        return names;
    }
    // A previous session that stored `key` and paused, so the main file holds it compacted.
    void Session(std::string_view key, Value value)
    {
        // The store is destroyed on return, so the next StartedStore in the test has to load from
        // the file.
        auto store = StartedStore();
        store->PutValue(key, std::move(value));
        store->OnApplicationPaused(true);
    }
    Engine::FileFaultScope m_faults;
};

TEST_F(KeyValueStore, FirstStartWritesTheTwoMarkers)
{
    auto store = StartedStore();
    // Starting with nothing on disk still compacts: a marker opens the file, a marker ends it, and
    // there are no values between them. There was no earlier main file, so no "previous" appears.
    EXPECT_THAT(Names(MainPath()), ElementsAre("SSET JournalWasCompactedKey", "SSET JournalWasCompactedKey"));
    EXPECT_EQ(store->PreviousCommandNumber(), 2);
    EXPECT_TRUE(store->IsWriterOpen());
    EXPECT_FALSE(std::filesystem::exists(Sibling("previous")));
    EXPECT_FALSE(store->Has(KeyValueStorage::JournalFinishedCompaction));
    EXPECT_TRUE(m_reporter->reports.empty());
}

TEST_F(KeyValueStore, SetPauseAndRestart)
{
    Session("a", Value(5));
    // The compacted values stand between the two markers. The old main file stays behind as
    // "previous", while "backup" is gone because it has become the main file.
    EXPECT_THAT(Names(MainPath()),
                ElementsAre("SSET JournalWasCompactedKey", "SSET a", "SSET JournalWasCompactedKey"));
    EXPECT_TRUE(std::filesystem::exists(Sibling("previous")));
    EXPECT_FALSE(std::filesystem::exists(Sibling("backup")));
    auto store = StartedStore();
    EXPECT_TRUE(store->GetValueOf("a", Value()).Equals(Value(5)));
    EXPECT_TRUE(m_reporter->reports.empty());
}

TEST_F(KeyValueStore, FlushedChangesContinueTheNumbering)
{
    auto store = StartedStore();
    store->PutValue("a", Value(1));
    store->PutValue("b", Value(2));
    store->FlushJournal();
    const Replayed replayed = Replay(MainPath());
    // Appended records must carry on from the markers' numbers. If they started again at 0, their
    // seals would not match their positions and the replay would not end in Success.
    EXPECT_EQ(replayed.journal->LastReadEndState(), Journal::JournalReadEndState::Success);
    EXPECT_TRUE(replayed.store->Has("b"));
}

TEST_F(KeyValueStore, ApplicationPauseCompactsWhileTheGameRuns)
{
    Engine::Runtime runtime;
    auto store = StartedStore();
    store->PutValue("a", Value(1));
    runtime.NotifyPause(true);
    runtime.Step();
    EXPECT_TRUE(std::filesystem::exists(Sibling("previous")));
    EXPECT_THAT(Names(MainPath()), ElementsAre("SSET JournalWasCompactedKey", "SSET a", "SSET JournalWasCompactedKey"));
    // With the store gone, a further pause must not reach it. Deleting "previous" first makes this
    // visible, since another compaction would create it again.
    store.reset();
    std::filesystem::remove(Sibling("previous"));
    runtime.NotifyPause(true);
    runtime.Step();
    EXPECT_FALSE(std::filesystem::exists(Sibling("previous")));
}

TEST_F(KeyValueStore, ResumeDoesNothing)
{
    auto store = StartedStore();
    const Bytes before = Load(MainPath());
    store->OnApplicationPaused(false);
    EXPECT_EQ(Load(MainPath()), before);
    EXPECT_FALSE(std::filesystem::exists(Sibling("previous")));
}

TEST_F(KeyValueStore, CompactionFailureAtStartKeepsAppendingToTheOldFile)
{
    // The second round leaves a record that breaks off after two of its four name characters. What
    // is appended later must still be found despite that tail.
    for (const bool tornTail : {false, true}) {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        m_reporter->reports.clear();
        Session("old", Value(1));
        if (tornTail) {
            Bytes file = Load(MainPath());
            file = file + Bytes{0x26, 0x03, 0x24, 0x04, 'S', 'S'};
            Save(MainPath(), file);
        }
        // A folder in the backup's place cannot be written.
        std::filesystem::create_directory(Sibling("backup"));
        {
            auto store = StartedStore();
            ASSERT_FALSE(m_reporter->reports.empty());
            // Looks at the last report, so that an earlier one, for instance about the torn tail,
            // does not matter. The 0/1 in its text means that none of the one value was written.
            EXPECT_EQ(m_reporter->reports.back().type, ReportType::CompactionFailed);
            EXPECT_THAT(m_reporter->reports.back().info,
                        HasSubstr("During Init Writing to backup failed, compaction did not occur0/1valuesHas exception: "));
            store->PutValue("new", Value(2));
            store->FlushJournal();
        }
        // The folder has to go before the next start, so that this compaction can write its
        // backup.
        std::filesystem::remove(Sibling("backup"));
        auto store = StartedStore();
        EXPECT_TRUE(store->GetValueOf("old", Value()).Equals(Value(1))) << tornTail;
        EXPECT_TRUE(store->GetValueOf("new", Value()).Equals(Value(2))) << tornTail;
    }
}

TEST_F(KeyValueStore, CompactionFailureAtPauseKeepsTheNumbering)
{
    {
        auto store = StartedStore();
        // Created after the start, so that the first compaction succeeds and the one at the pause
        // fails.
        std::filesystem::create_directory(Sibling("backup"));
        store->PutValue("a", Value(1));
        store->OnApplicationPaused(true);
        ASSERT_EQ(m_reporter->Types(), std::vector<ReportType>{ReportType::CompactionFailed});
        // Searching backwards from position 0 can match only at the very beginning, so this is a
        // check for the prefix.
        EXPECT_EQ(m_reporter->reports[0].info.rfind("Not Init Writing to backup failed, compaction did not occur0/1valuesHas exception: ", 0), 0u);
        // The number is back at -1 after the failure, yet "b" must still be appended in a way that
        // loads after "a".
        EXPECT_EQ(store->PreviousCommandNumber(), -1);
        store->PutValue("b", Value(2));
        store->FlushJournal();
    }
    std::filesystem::remove(Sibling("backup"));
    auto store = StartedStore();
    EXPECT_TRUE(store->Has("a"));
    EXPECT_TRUE(store->Has("b"));
}

TEST_F(KeyValueStore, FailedRenameIsUndone)
{
    {
        auto store = StartedStore();
        store->PutValue("a", Value(1));
        // The main file moves to "previous", then the backup fails to take its place.
        Engine::FileFaults::FailNext(Engine::FileOperation::Move, EIO, 1);
        store->OnApplicationPaused(true);
        ASSERT_EQ(m_reporter->Types(), std::vector<ReportType>{ReportType::CompactionMovedBackupFailed});
        EXPECT_THAT(m_reporter->reports[0].info,
                    HasSubstr("Not Init Moving backup failed, potential total profile loss. 1/1valuesHas exception: "));
        // The backup was complete, as 1/1 shows, but could not be moved. The old file is therefore
        // put back under its name and the store goes on writing to it.
        EXPECT_TRUE(std::filesystem::exists(MainPath()));
        store->PutValue("b", Value(2));
        store->FlushJournal();
    }
    auto store = StartedStore();
    EXPECT_TRUE(store->Has("a"));
    EXPECT_TRUE(store->Has("b"));
}

TEST_F(KeyValueStore, LostMainFileIsRestoredFromPrevious)
{
    {
        auto store = StartedStore();
        store->PutValue("a", Value(1));
        // The last argument is the number of moves let through first. Here the move of the backup
        // fails, and so does the move that would bring the old file back, which leaves no main
        // file and no open writer.
        Engine::FileFaults::FailNext(Engine::FileOperation::Move, EIO, 1);
        Engine::FileFaults::FailNext(Engine::FileOperation::Move, EIO, 2);
        store->OnApplicationPaused(true);
        EXPECT_FALSE(std::filesystem::exists(MainPath()));
        EXPECT_FALSE(store->IsWriterOpen());
    }
    // Drops the reports from the failed pause, so that the list below holds just what the new
    // start reports.
    m_reporter->reports.clear();
    auto store = StartedStore();
    EXPECT_EQ(m_reporter->Types(), std::vector<ReportType>{ReportType::RestoredFromPrevious});
    EXPECT_EQ(m_reporter->reports[0].info, "Journal file was missing, restoring from previous");
    EXPECT_TRUE(store->Has("a"));
}

TEST_F(KeyValueStore, LoneBackupIsUsedOnlyWhenWhole)
{
    for (const bool whole : {true, false}) {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        Session("a", Value(1));
        Bytes backup = Load(MainPath());
        // A record ends in a 20-byte seal and 0x0A, so cutting ten bytes leaves 11 bytes of the
        // last seal.
        if (!whole) {
            // Torn inside its last record, the marker that ends a compacted file.
            backup.resize(backup.size() - 10);
        }
        Save(Sibling("backup"), backup);
        std::filesystem::remove(MainPath());
        std::filesystem::remove(Sibling("previous"));
        auto store = StartedStore();
        // The torn copy still contains the record for "a", but without its closing marker it is
        // not used, and the store starts empty.
        EXPECT_EQ(store->Has("a"), whole);
        EXPECT_FALSE(std::filesystem::exists(Sibling("backup")));
    }
}

TEST_F(KeyValueStore, MainThatLoadsNothingGivesWayToPrevious)
{
    // An empty file, one shorter than the four-byte header, and one of the size of several records
    // that holds nothing but zeros.
    const Bytes damagedMains[] = {Bytes{}, Bytes{'K', 'V'}, Bytes(300, 0)};
    for (const Bytes& damaged : damagedMains) {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        Session("a", Value(1));
        // Replaces the "previous" left by the session, so the good copy is now the compacted file
        // with "a" in it.
        std::filesystem::rename(MainPath(), Sibling("previous"));
        Save(MainPath(), damaged);
        m_reporter->reports.clear();
        auto store = StartedStore();
        EXPECT_TRUE(store->Has("a")) << damaged.size();
        // Other reports about the damaged file may come as well, so this one only has to be among
        // them.
        EXPECT_THAT(m_reporter->Types(), ::testing::Contains(ReportType::RestoredFromPrevious)) << damaged.size();
    }
    // Without a previous copy the damaged file is simply replaced.
    std::filesystem::remove(Sibling("previous"));
    Save(MainPath(), Bytes{});
    auto store = StartedStore();
    EXPECT_THAT(Names(MainPath()), ElementsAre("SSET JournalWasCompactedKey", "SSET JournalWasCompactedKey"));
}

TEST_F(KeyValueStore, DamageIsLoggedByTheInstalledReporter)
{
    Session("a", Value(1));
    Bytes file = Load(MainPath());
    // The last byte is 0x0A and the 20 before it are the seal, so this flips a bit in the seal of
    // the closing marker. The record for "a" comes earlier and still loads.
    file[file.size() - 3] ^= 0x10;
    Save(MainPath(), file);
    // Without a "previous" copy, the value found below must come from the damaged file itself.
    std::filesystem::remove(Sibling("previous"));
    // Takes away the reporter that collects reports for the tests; the damage must then show up as
    // an error on the console.
    DebugJournal::SetCustomExceptionLogging(nullptr);
    m_console->Clear();
    auto store = StartedStore();
    EXPECT_TRUE(store->Has("a"));
    bool logged = false;
    for (const Engine::ConsoleCapture::Line& line : m_console->Lines()) {
        logged = logged || (line.severity == Engine::ConsoleSeverity::Error &&
                            line.text.find("ReadCommandsEndStateFailure: End state journal: FailedInvalidHash") !=
                                std::string::npos);
    }
    EXPECT_TRUE(logged);
}

TEST_F(KeyValueStore, TypedReadsAndReplacement)
{
    {
        auto store = StartedStore();
        const DictionaryValue::Pair pairs[] = {{"k", Value(1)}};
        store->PutDictionary("dict", pairs);
        store->PutValue("i", Value(5));
        store->PutList("x", std::span<const Value>());
        store->PutValue("x", Value("single"));
        EXPECT_FALSE(store->RemoveKey("absent"));
        // A dictionary is not a single value, so the caller gets the fallback.
        EXPECT_TRUE(store->GetValueOf("dict", Value(9)).Equals(Value(9)));
        std::int64_t wide = 7;
        // The stored type must match exactly: a 32-bit 5 is not widened to 64 bits. On failure the
        // output is set to 0 and does not keep its earlier 7.
        EXPECT_FALSE(store->FindValue("i", wide));
        EXPECT_EQ(wide, 0);
        std::int32_t narrow = 0;
        EXPECT_TRUE(store->FindValue("i", narrow));
        EXPECT_EQ(narrow, 5);
        store->FlushJournal();
    }
    const Replayed replayed = Replay(MainPath());
    std::shared_ptr<SingleValue> single;
    EXPECT_TRUE(replayed.store->FindEntry("x", single));
    // Two markers, then one record each for "dict", "i" and the two puts on "x". Removing the
    // absent key wrote nothing.
    EXPECT_EQ(replayed.journal->DebugCommandCount(), 2 + 4);
}

TEST_F(KeyValueStore, StaticInterfaceUsesTheDataFolder)
{
    // The static calls share one instance, so folder and name are set before the first call that
    // uses it.
    Engine::DataFolder::SetOverride(m_folder);
    KeyValueStorage::SetFileNameOverride(std::string("../elsewhere"));
    KeyValueStorage::SetValue("k", Value(1));
    const Value items[] = {Value(1), Value(2)};
    KeyValueStorage::SetList("l", items);
    std::map<std::string, std::string> texts = {{"a", "b"}};
    KeyValueStorage::SetDictionary("d", texts);
    KeyValueStorage::Flush();
    // Disposing makes the reads below go through a new instance that loads from disk.
    KeyValueStorage::DisposeInstance();
    KeyValueStorage::SetFileNameOverride(std::nullopt);
    // The name that points outside the folder was not followed: the data lies in the usual main
    // file.
    EXPECT_TRUE(std::filesystem::exists(MainPath()));
    EXPECT_TRUE(KeyValueStorage::GetValue("k", Value()).Equals(Value(1)));
    std::shared_ptr<DictionaryValue> dictionary;
    ASSERT_TRUE(KeyValueStorage::TryGetKeyValue("d", dictionary));
    EXPECT_EQ(dictionary->Get<std::string>("a"), std::optional<std::string>("b"));
    bool flag = true;
    EXPECT_FALSE(KeyValueStorage::TryGetValue("k", flag));
    KeyValueStorage::Remove("k");
    EXPECT_FALSE(KeyValueStorage::Contains("k"));
    // The instance is disposed before the folder setting is taken back, so that neither carries
    // over into other tests.
    KeyValueStorage::DisposeInstance();
    Engine::DataFolder::SetOverride({});
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
