/*
 * Damages journal files and checks how much of them a replay still applies and which end state it
 * gives. Build writes a sound file of five records and labels its bytes; the damage tests cut,
 * flip or rearrange them, and ReplayExpecting saves the result, replays it and compares the keys
 * found. Records before the damage take effect and those from it on do not, save where plain
 * garbage between records is stepped over. Later fixtures place records around the read window and
 * check the reports a starting store sends.
 */
#include "StorageTestSupport.h"

#include "storage/HashedBufferedStream.h"

namespace Quendle::Core::Storage::Testing {
namespace {

using State = Journal::JournalReadEndState;
using ReportType = ACustomExceptionLogging::CustomExceptionType;

// One key for each record, in file order, so that the keys present after a replay tell which
// records were applied.
const char* const c_keys[] = {"a", "b", "c", "d", "e"};

// Framing is what is left over: the header, each record's first byte and value count, and the
// markers and lengths of its values.
enum class Part { Framing, Content, RandomMarker, Random, SealMarker, Seal, NewLine };

// The five-record file every damage case starts from, with the role of each of its bytes.
struct FiveRecords {
    Bytes file;
    std::vector<std::size_t> starts;
    std::vector<std::size_t> ends;
    std::vector<Part> parts;
    std::vector<int> recordOf;
    // Value contents [start, end) with at least one byte.
    std::vector<std::pair<std::size_t, std::size_t>> contents;
};

class JournalDamage : public StorageTest {
protected:
    FiveRecords Build(const JournalSettings::SealKeyBytes& key = JournalSettings::DefaultSealKey())
    {
        FiveRecords built;
        Journal journal(MainPath(), key, Files());
        {
            auto writer = journal.OpenWrite(true, -1);
            const std::vector<std::pair<std::string_view, std::vector<Value>>> records = {
                {"SSET", {Value(1)}},
                {"SSET", {Value("two")}},
                {"LBLK", {Value(3), Value("x")}},
                {"DBLK", {Value("k"), Value(true)}},
                {"SSET", {Value(5)}},
            };
            // Puts the header on disk first, so that starts[0] is 4 and not 0. The flush after
            // each command makes the file size that record's end.
            journal.Flush();
            for (std::size_t i = 0; i < records.size(); ++i) {
                built.starts.push_back(std::filesystem::file_size(MainPath()));
                journal.AddCommand(records[i].first, c_keys[i], records[i].second);
                journal.Flush();
                built.ends.push_back(std::filesystem::file_size(MainPath()));
            }
        }
        built.file = Load(MainPath());
        built.parts.assign(built.file.size(), Part::Framing);
        built.recordOf.assign(built.file.size(), -1);
        for (std::size_t r = 0; r < built.starts.size(); ++r) {
            // Past the record's first byte comes the count of values, with command name and key
            // counted in: SSET "a" 1 has 3.
            std::size_t at = built.starts[r] + 1;
            const std::uint8_t count = built.file[at++];
            for (std::uint8_t v = 0; v < count; ++v) {
                const std::uint8_t marker = built.file[at++];
                const std::uint8_t length = built.file[at++];
                built.contents.push_back({at, at + length});
                // With marker 0x25 the first byte of the value stays Framing, so a flip there is
                // not held to one end state.
                const std::size_t payload = marker == 0x25 ? at + 1 : at;
                for (std::size_t i = payload; i < at + length; ++i) {
                    built.parts[i] = Part::Content;
                }
                at += length;
            }
            built.parts[at++] = Part::RandomMarker;
            for (int i = 0; i < 8; ++i) {
                built.parts[at++] = Part::Random;
            }
            built.parts[at++] = Part::SealMarker;
            for (int i = 0; i < 20; ++i) {
                built.parts[at++] = Part::Seal;
            }
            built.parts[at++] = Part::NewLine;
            // If the walk does not land on the measured end, the labels are wrong and the flip
            // test would expect the wrong states.
            EXPECT_EQ(at, built.ends[r]);
            for (std::size_t i = built.starts[r]; i < built.ends[r]; ++i) {
                built.recordOf[i] = static_cast<int>(r);
            }
        }
        std::filesystem::remove(MainPath());
        return built;
    }

    // Replays `bytes` and checks that exactly the first `applied` records took effect.
    Replayed ReplayExpecting(const Bytes& bytes, int applied, const std::string& context)
    {
        Save(MainPath(), bytes);
        Replayed replayed = Replay(MainPath());
        EXPECT_EQ(replayed.journal->DebugCommandCount(), applied) << context;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(replayed.store->Has(c_keys[i]), i < applied) << context << " key " << c_keys[i];
        }
        return replayed;
    }
};

TEST_F(JournalDamage, TruncationAtEveryOffsetKeepsTheWholeRecordsBeforeTheCut)
{
    const FiveRecords built = Build();
    for (std::size_t cut = 0; cut <= built.file.size(); ++cut) {
        int whole = 0;
        // Right after the four header bytes no record has begun, which is a proper end just like
        // the end of a record.
        bool atBoundary = cut == 4;
        for (std::size_t r = 0; r < built.ends.size(); ++r) {
            whole += built.ends[r] <= cut ? 1 : 0;
            atBoundary = atBoundary || built.ends[r] == cut;
        }
        // A cut inside a value's bytes leaves a short value, which the reader steps over to the
        // end of the file; any other cut ends inside a read that cannot be short.
        bool insideContent = false;
        for (const auto& [start, end] : built.contents) {
            // The start counts as inside because the length has been read by then and promises
            // bytes that are missing; at the end the value is whole.
            insideContent = insideContent || (cut >= start && cut < end);
        }
        State expected = atBoundary || insideContent ? State::Success : State::Unknown;
        // An empty file has no version to read, while a cut after 1 to 3 bytes ends in Unknown.
        if (cut == 0) {
            expected = State::WrongVersion;
        }
        const std::string context = "cut at " + std::to_string(cut);
        const Replayed replayed =
            ReplayExpecting(Bytes(built.file.begin(), built.file.begin() + static_cast<std::ptrdiff_t>(cut)), whole, context);
        EXPECT_EQ(replayed.journal->LastReadEndState(), expected) << context;
        EXPECT_EQ(replayed.journal->DebugError().has_value(), expected == State::Unknown) << context;
    }
}

TEST_F(JournalDamage, EverySingleBitFlipStopsAtTheFlippedRecord)
{
    const FiveRecords built = Build();
    for (std::size_t at = 0; at < built.file.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            Bytes damaged = built.file;
            damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
            const std::string context = "byte " + std::to_string(at) + " bit " + std::to_string(bit);
            const int record = built.recordOf[at];
            // A flip in record 3 leaves records 0 to 2, so the number applied equals the record's
            // own index; a broken header leaves nothing.
            const Replayed replayed = ReplayExpecting(damaged, record < 0 ? 0 : record, context);
            const State state = replayed.journal->LastReadEndState();
            if (record < 0) {
                EXPECT_EQ(state, State::WrongVersion) << context;
                continue;
            }
            switch (built.parts[at]) {
            // Here the record can still be read to its end, but its seal and its bytes no longer
            // agree.
            case Part::Content:
            case Part::Random:
            case Part::Seal:
                EXPECT_EQ(state, State::FailedInvalidHash) << context;
                break;
            case Part::RandomMarker:
                EXPECT_EQ(state, State::FailedAtMarker) << context;
                break;
            case Part::SealMarker:
                EXPECT_EQ(state, State::FailedHashMarker) << context;
                break;
            // The seal still fits, yet the record is not applied unless its closing byte is right
            // as well.
            case Part::NewLine:
                EXPECT_EQ(state, State::FailedNewLineMarker) << context;
                break;
            case Part::Framing:
                // The record is stepped over or misread; what counts is that nothing from it
                // on was applied.
                break;
            }
        }
    }
}

TEST_F(JournalDamage, RearrangedAndCraftedFiles)
{
    const FiveRecords built = Build();
    auto record = [&](std::size_t r) {
        return Bytes(built.file.begin() + static_cast<std::ptrdiff_t>(built.starts[r]),
                     built.file.begin() + static_cast<std::ptrdiff_t>(built.ends[r]));
    };
    Bytes strayMarker = record(2);
    // Past the first byte, the count and the 6 bytes of the command name lies the marker of the
    // key.
    strayMarker[1 + 1 + 6] = 0x21;
    // In groups of seven bits, low group first, the length is 4,294,967,295 with only a few bytes
    // behind it. The reader steps over to the end of the file, so record 2 is not applied and the
    // state is still Success.
    const Bytes hugeLength = Bytes{0x26, 0x03} + TextForm("SSET") + Bytes{0x24, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'x'};
    struct Case {
        const char* name;
        Bytes file;
        int applied;
        State state;
    };
    // Each record is sound by itself, but its seal fits only at its own place in the sequence: a
    // swap, a repeat or a gap ends the replay at the first record out of place. Plain garbage
    // between two records is skipped and does not disturb the ones after it.
    const Case cases[] = {
        {"swapped", c_header + record(0) + record(2) + record(1) + record(3) + record(4), 1, State::FailedInvalidHash},
        {"duplicated", c_header + record(0) + record(1) + record(1) + record(2), 2, State::FailedInvalidHash},
        {"deleted", c_header + record(0) + record(1) + record(3) + record(4), 2, State::FailedInvalidHash},
        {"garbage between", c_header + record(0) + record(1) + Bytes{'x', 'y', 0, '#', '\n'} + record(2) + record(3) + record(4), 5,
         State::Success},
        {"stray value marker", c_header + record(0) + record(1) + strayMarker + record(3) + record(4), 2,
         State::FailedInvalidHash},
        {"huge length", c_header + record(0) + record(1) + hugeLength + record(2), 2, State::Success},
        {"header only", c_header, 0, State::Success},
        {"bad version", Bytes{'K', 'V', 2, 0} + record(0), 0, State::WrongVersion},
    };
    for (const Case& c : cases) {
        const Replayed replayed = ReplayExpecting(c.file, c.applied, c.name);
        EXPECT_EQ(replayed.journal->LastReadEndState(), c.state) << c.name;
    }
}

TEST_F(JournalDamage, AnotherKeyLoadsNothing)
{
    JournalSettings::SealKeyBytes other = JournalSettings::DefaultSealKey();
    // One changed byte is enough; the header is read as usual, so the failure shows at the first
    // record's seal.
    other[10] = '2';
    const FiveRecords built = Build(other);
    const Replayed replayed = ReplayExpecting(built.file, 0, "other key");
    EXPECT_EQ(replayed.journal->LastReadEndState(), State::FailedInvalidHash);
}

TEST_F(JournalDamage, MalformedCommandsEndTheReplay)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<Value>>> commands;
        // Whether the sound SSET "later", written after the commands, still takes effect.
        bool laterApplied;
    };
    // The journal seals these records itself, so only their content is at fault. The first seven
    // cases raise an error that ends the replay; the last two are passed over and the replay goes
    // on.
    const Case cases[] = {
        {"remove past the end", {{"LBLK", {Value(1)}}, {"LRAT", {Value(1)}}}, false},
        {"remove from empty", {{"LBLK", {}}, {"LRAT", {Value(0)}}}, false},
        {"insert past the end", {{"LBLK", {Value(1)}}, {"LINS", {Value(2), Value(9)}}}, false},
        {"insert without item", {{"LBLK", {Value(1)}}, {"LINS", {Value(0)}}}, false},
        {"index not a number", {{"LBLK", {Value(1)}}, {"LRAT", {Value("x")}}}, false},
        {"set without value", {{"SSET", {}}}, false},
        {"duplicate keys", {{"DBLK", {Value("k"), Value(1), Value("k"), Value(2)}}}, false},
        {"unknown command", {{"ZZZ", {Value(1)}}}, true},
        {"list command on a single value", {{"SSET", {Value(1)}}, {"LADD", {Value(2)}}}, true},
    };
    for (const Case& c : cases) {
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        {
            auto writer = journal.OpenWrite(true, -1);
            for (const auto& [name, values] : c.commands) {
                journal.AddCommand(name, "l", values);
            }
            journal.AddCommand("SSET", "later", {Value(1)});
        }
        const Replayed replayed = Replay(MainPath());
        EXPECT_EQ(replayed.store->Has("later"), c.laterApplied) << c.name;
        EXPECT_EQ(replayed.journal->DebugError().has_value(), !c.laterApplied) << c.name;
        EXPECT_EQ(replayed.journal->LastReadEndState(), c.laterApplied ? State::Success : State::Unknown) << c.name;
    }
}

TEST_F(JournalDamage, UnknownCommandsAreCountedAndSkipped)
{
    Journal journal(MainPath(), JournalSettings::SealKey(), Files());
    {
        auto writer = journal.OpenWrite(true, -1);
        journal.AddCommand("ZZZ", "a", {Value(1)});
        journal.AddCommand("SSET", "s", {Value(1)});
        journal.AddCommand("LADD", "s", {Value(2)});
        // Two pairs and a key left without a value: c is dropped, hence the count of 2 below.
        journal.AddCommand("DBLK", "d", {Value("a"), Value(1), Value("b"), Value(2), Value("c")});
    }
    const Replayed replayed = Replay(MainPath());
    EXPECT_EQ(replayed.journal->DebugCommandCount(), 4);
    // LADD on the single value counts as handled although it changes nothing, so 3 handled and 1
    // without a handler make the 4 read.
    EXPECT_EQ(replayed.journal->DebugHandled(), 3);
    EXPECT_EQ(replayed.journal->DebugNoHandler(), 1);
    EXPECT_TRUE(replayed.store->GetValueOf("s", Value()).Equals(Value(1)));
    std::shared_ptr<DictionaryValue> dictionary;
    ASSERT_TRUE(replayed.store->FindEntry("d", dictionary));
    EXPECT_EQ(dictionary->Count(), 2);
}

TEST_F(JournalDamage, RecordWithoutKeyEndsTheReplay)
{
    // Both records are sealed for their place in the file, so it is the missing key of the first
    // that keeps the second from being applied.
    const Bytes file = c_header + SealedRecord(1, TextForm("CLR"), 0) + SealedRecord(3, TextForm("SSET") + TextForm("a") + TextForm("v"), 1);
    Save(MainPath(), file);
    const Replayed replayed = Replay(MainPath());
    EXPECT_FALSE(replayed.store->Has("a"));
    EXPECT_TRUE(replayed.journal->DebugError().has_value());
}

class JournalWindow : public StorageTest {
protected:
    // Writes a first record padded so that it ends at `firstEnd`, then a small second record.
    void WriteAround(std::size_t firstEnd, std::size_t secondPadding = 0)
    {
        // The header and SSET "p" [text of n bytes] with a three-byte length take n + 50 bytes.
        const std::size_t overhead = 4 + 1 + 1 + 6 + 3 + 1 + 3 + 1 + 8 + 1 + 20 + 1;
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        auto writer = journal.OpenWrite(true, -1);
        // The three-byte length holds for texts of 16,384 to 2,097,151 bytes; the size check below
        // catches any other.
        journal.AddCommand("SSET", "p", {Value(std::string(firstEnd - overhead, 'p'))});
        journal.AddCommand("SSET", "q", {Value(std::string(secondPadding, 'q'))});
        // Released before the size is read, so that what it still held has reached the file.
        writer.reset();
        // 43 = 2 + 6 + 3 + 1 + 31: start and count, name, key, value marker, and the tail from the
        // random marker on. The length takes one byte below 128 and two from there on, so a
        // padding of 200 gives 245.
        const std::size_t second = 43 + (secondPadding < 128 ? 1 : 2) + secondPadding;
        ASSERT_EQ(std::filesystem::file_size(MainPath()), firstEnd + second);
    }
};

TEST_F(JournalWindow, RecordStartingAtTheWindowBoundaryIsReported)
{
    // The second record begins exactly at the window's end; both records load, and the boundary
    // shows only in the counter and the report.
    WriteAround(HashedBufferedStream::c_windowSize);
    auto store = StartedStore();
    EXPECT_TRUE(store->Has("p"));
    EXPECT_TRUE(store->Has("q"));
    EXPECT_EQ(DebugJournal::AfterPotentialFailurePoint, 1);
    ASSERT_EQ(m_reporter->reports.size(), 1u);
    EXPECT_EQ(m_reporter->reports[0].type, ReportType::WentPastJournalFailurePoint);
    // One record was read before the boundary and one after it, hence 1/1.
    EXPECT_EQ(m_reporter->reports[0].info, "Fail count: 1. Number of commands read count pre/post first failure: 1/1");
}

TEST_F(JournalWindow, RecordsStraddlingOrLargerThanTheWindowLoad)
{
    // Ending 10 bytes short of the window, the first record leaves the second, 245 bytes long,
    // across the boundary; with 300,000 bytes more, the first record alone is larger than the
    // window.
    for (const std::size_t firstEnd : {HashedBufferedStream::c_windowSize - 10, HashedBufferedStream::c_windowSize + 300000}) {
        DebugJournal::ResetAll();
        WriteAround(firstEnd, 200);
        const Replayed replayed = Replay(MainPath());
        EXPECT_EQ(replayed.journal->LastReadEndState(), State::Success) << firstEnd;
        EXPECT_EQ(static_cast<std::string>(replayed.store->GetValueOf("q", Value())), std::string(200, 'q'));
        EXPECT_EQ(DebugJournal::AfterPotentialFailurePoint, 0);
        EXPECT_EQ(DebugJournal::BytesThatWereReadFromFile, DebugJournal::BytesToReadFromFile);
    }
}

class JournalDiagnostics : public JournalDamage {};

TEST_F(JournalDiagnostics, CleanLoadAndMissingFileReportNothing)
{
    Save(MainPath(), Build().file);
    StartedStore();
    EXPECT_TRUE(m_reporter->reports.empty());

    // The whole folder is emptied, so nothing the first start left beside the journal can be
    // loaded. The reset keeps that start's byte counts from showing in the checks below.
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directory(m_folder);
    DebugJournal::ResetAll();
    auto store = StartedStore();
    EXPECT_EQ(DebugJournal::BytesToReadFromFile, -1);
    EXPECT_EQ(DebugJournal::BytesThatWereReadFromFile, -1);
    EXPECT_TRUE(m_reporter->reports.empty());
}

TEST_F(JournalDiagnostics, InvalidSealOnTheFourthRecord)
{
    const FiveRecords built = Build();
    Bytes damaged = built.file;
    // ends[3] - 1 is the closing byte, so - 2 is the last byte of the seal; the three records
    // before it are still applied.
    damaged[built.ends[3] - 2] ^= 0x01;
    Save(MainPath(), damaged);
    StartedStore();
    ASSERT_EQ(m_reporter->Types(),
              (std::vector<ReportType>{ReportType::ReadCommandsFinishedEarly, ReportType::ReadCommandsEndStateFailure}));
    const std::string& info = m_reporter->reports[1].info;
    EXPECT_EQ(info.rfind("End state journal: FailedInvalidHashRead ", 0), 0u) << info;
    EXPECT_NE(info.find("Last read key: cccount: 3 Handled: 3 NoHandler: 0"), std::string::npos) << info;
    EXPECT_NE(info.find(" No finished compacting key failed to see compaction markers."), std::string::npos) << info;
}

TEST_F(JournalDiagnostics, MarkerFalseAtTheEnd)
{
    Journal journal(MainPath(), JournalSettings::SealKey(), Files());
    {
        auto writer = journal.OpenWrite(true, -1);
        journal.AddCommand("SSET", "a", {Value(1)});
        // Left at false as the last word, the marker says that a compaction began and did not
        // finish.
        journal.AddCommand("SSET", KeyValueStorage::JournalFinishedCompaction, {Value(false)});
    }
    StartedStore();
    ASSERT_EQ(m_reporter->Types(),
              (std::vector<ReportType>{ReportType::LoadCompactedFailed, ReportType::ReadCommandsEndStateFailure}));
    EXPECT_EQ(m_reporter->reports[0].info, "Profile contains starting compaction marker, but not ending");
    const std::string& info = m_reporter->reports[1].info;
    const std::string ending = " Has finished compacting key failed to see compaction markers.";
    // Checked first, because with a shorter text the unsigned subtraction would wrap and substr
    // would throw.
    ASSERT_GE(info.size(), ending.size());
    EXPECT_EQ(info.substr(info.size() - ending.size()), ending);
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
