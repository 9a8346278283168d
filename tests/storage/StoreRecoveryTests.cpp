/*
 * Plays numbered games into a store, damages its files or interrupts its work, and checks which
 * figures the next start loads. SaveRecord writes a game's four records and PrefixFigures works
 * out the figures after each of them, so the two must change together and keep the same order. The
 * tests spoil files by hand, make a rename fail, or kill a child process at one file change after
 * another. FiguresOf turns a loaded store into a value that can be compared with those
 * expectations.
 */
#include "StorageTestSupport.h"

#include "engine/platform/FileFaults.h"

#include <gmock/gmock.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace Quendle::Core::Storage::Testing {
namespace {

using ReportType = ACustomExceptionLogging::CustomExceptionType;

// The lifetime figures a game keeps in the store.
struct Figures {
    std::int32_t games = 0;
    std::int32_t best = 0;
    std::int32_t words = 0;
    std::int32_t found = 0;

    bool operator==(const Figures&) const = default;
};

// gtest finds this operator through the type's namespace and uses it to print figures when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const Figures& figures)
{
    return out << "{games " << figures.games << ", best " << figures.best << ", words " << figures.words << ", found "
               << figures.found << "}";
}

Figures FiguresOf(const KeyValueStorage& store)
{
    // Starts from zeros, so a store without these keys gives Figures{}, which the torn backup case
    // expects.
    Figures figures;
    store.FindValue("st:games", figures.games);
    store.FindValue("st:best", figures.best);
    store.FindValue("st:words", figures.words);
    std::shared_ptr<DictionaryValue> found;
    // This figure is not stored as a number but counted from the dictionary, so it shows which
    // version of the dictionary was loaded.
    if (store.FindEntry("dw", found)) {
        figures.found = found->Count();
    }
    return figures;
}

// What game `game` saves, one record each, in order; the game then flushes.
constexpr int c_recordsPerGame = 4;

// Game 2 saves 2 as games, 220 as best, a dictionary of 6 words and 6 as words. Each record
// changes one figure, which lets a loaded state be matched to an exact number of records.
void SaveRecord(KeyValueStorage& store, int game, int record)
{
    switch (record) {
    case 0:
        store.PutValue("st:games", Value(game));
        break;
    case 1:
        store.PutValue("st:best", Value(game * 110));
        break;
    case 2: {
        std::vector<DictionaryValue::Pair> words;
        // Writes the whole dictionary again with three more words than the game before. In game 2,
        // WORD0 to WORD2 get 2 and WORD3 to WORD5 get 1.
        for (int i = 0; i < game * 3; ++i) {
            words.emplace_back("WORD" + std::to_string(i), Value(game - i / 3));
        }
        store.PutDictionary("dw", std::move(words));
        break;
    }
    default:
        store.PutValue("st:words", Value(game * 3));
        break;
    }
}

void PlayGame(KeyValueStorage& store, int game)
{
    for (int record = 0; record < c_recordsPerGame; ++record) {
        SaveRecord(store, game, record);
    }
    // The flush comes after all four records; from here on the kill test requires the game to
    // survive.
    store.FlushJournal();
}

// The figures after every prefix of the records of games 1..last, in order.
std::vector<Figures> PrefixFigures(int last)
{
    // Begins with one all-zero entry for the empty prefix, so index n holds the figures after n
    // records. Three games give 13 entries, and index 12 is the end of game 3.
    std::vector<Figures> prefixes(1);
    // Carried over from game to game, not reset: index 5, the first record of game 2, has games 2
    // but still best 110, found 3 and words 3.
    Figures figures;
    for (int game = 1; game <= last; ++game) {
        for (int record = 0; record < c_recordsPerGame; ++record) {
            switch (record) {
            case 0:
                figures.games = game;
                break;
            case 1:
                figures.best = game * 110;
                break;
            case 2:
                figures.found = game * 3;
                break;
            default:
                figures.words = game * 3;
                break;
            }
            prefixes.push_back(figures);
        }
    }
    return prefixes;
}

// Also works for 0, where the list holds just the all-zero entry.
Figures AfterGames(int games)
{
    return PrefixFigures(games).back();
}

class StoreRecovery : public StorageTest {
protected:
    // Three games in one folder: the first two each in a session that ends with a pause, the
    // third flushed and then the process gone without a pause. The main file then holds two
    // games compacted and the third appended; the previous copy holds two games.
    void PlayThreeGames()
    {
        for (int game = 1; game <= 2; ++game) {
            // The store is local to the loop body, so it is closed before the next session opens
            // the same files.
            auto store = StartedStore();
            PlayGame(*store, game);
            store->OnApplicationPaused(true);
        }
        auto store = StartedStore();
        PlayGame(*store, 3);
    }
    // The end of the compacted part of the main file (the offset after the second marker).
    std::size_t CompactedEnd()
    {
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        auto reader = journal.ReadCommands();
        Command command;
        while (reader.Next(command)) {
            // The finishing marker is the record with this key and a true argument. AcceptedEnd
            // has to be taken right here, because reading on would move it into the appended
            // records.
            if (command.Key == KeyValueStorage::JournalFinishedCompaction && static_cast<bool>(command.Arguments.at(0))) {
                return journal.AcceptedEnd();
            }
        }
        ADD_FAILURE() << "no compacted part";
        return 0;
    }
    Engine::FileFaultScope m_faults;
};

TEST_F(StoreRecovery, DamageTable)
{
    // Names the file the start is expected to load. Main is not checked by itself; it shows in the
    // figures and in the absence of a restore report.
    enum class Copy { Main, Previous, Backup, None };
    struct Case {
        const char* name;
        std::function<void()> damage;
        Copy loaded;
        Figures figures;
        // The restore report's text begins with this; empty when nothing is restored.
        std::string report;
    };
    // Returns an action to be run later, once the case's files exist, so the size is read at that
    // time. The inner lambda copies the fraction, since the outer call has ended by then.
    auto cutMain = [this](double fraction) {
        return [this, fraction] {
            Bytes file = Load(MainPath());
            file.resize(static_cast<std::size_t>(static_cast<double>(file.size()) * fraction));
            Save(MainPath(), file);
        };
    };
    // Where the previous copy is loaded the result is two games, because the third was appended to
    // the main file alone.
    const Case cases[] = {
        {"intact", [] {}, Copy::Main, AfterGames(3), ""},
        {"cut inside the compacted part", cutMain(1.0 / 3), Copy::Previous, AfterGames(2),
         "Journal file was damaged (its compacted part ended after "},
        {"cut just before the compacted part's last record",
         [this] {
             Bytes file = Load(MainPath());
             // One byte short of the finishing marker's end leaves that record incomplete, so the
             // compacted part counts as unfinished although nearly all of it is there.
             file.resize(CompactedEnd() - 1);
             Save(MainPath(), file);
         },
         Copy::Previous, AfterGames(2), "Journal file was damaged (its compacted part ended after "},
        {"bit flipped in the first record",
         [this] {
             Bytes file = Load(MainPath());
             // The header takes 4 bytes and a record at least 33, so offset 20 lies within the
             // first record. Flipping one bit keeps the file's length, so the damage shows through
             // the seal and not through a missing end.
             file[20] ^= 0x04;
             Save(MainPath(), file);
         },
         Copy::Previous, AfterGames(2), "Journal file was damaged (its first record was damaged: FailedInvalidHash)"},
        {"header only", [this] { Save(MainPath(), c_header); }, Copy::Previous, AfterGames(2),
         "Journal file was damaged (it held no record), restoring from previous"},
        {"empty", [this] { Save(MainPath(), Bytes{}); }, Copy::Previous, AfterGames(2),
         "Journal file was damaged (it was empty), restoring from previous"},
        {"zeros", [this] { Save(MainPath(), Bytes(4096, 0)); }, Copy::Previous,
         AfterGames(2), "Journal file was damaged (its header was not readable), restoring from previous"},
        {"missing", [this] { std::filesystem::remove(MainPath()); }, Copy::Previous,
         AfterGames(2), "Journal file was missing, restoring from previous"},
        // Damage among the appended records costs only what follows it.
        {"cut among the appended records",
         [this] {
             Bytes file = Load(MainPath());
             // A record is at least 33 bytes long, so cutting 30 reaches no further than the last
             // one. Index 2 * 4 + 3 = 11 is the state without it: games 3, best 330, found 9, and
             // words still 6 from game 2.
             file.resize(file.size() - 30);
             Save(MainPath(), file);
         },
         Copy::Main, PrefixFigures(3)[2 * c_recordsPerGame + 3], ""},
        {"lone whole backup",
         [this] {
             // Leaves the backup as the sole copy, holding all three games.
             std::filesystem::rename(MainPath(), Sibling("backup"));
             std::filesystem::remove(Sibling("previous"));
         },
         Copy::Backup, AfterGames(3), "Journal file and its previous copy were missing, restoring from backup"},
        {"lone torn backup",
         [this] {
             // The same tear as above, but with no other copy to turn to: the store must start
             // empty and report no restore.
             Bytes file = Load(MainPath());
             file.resize(CompactedEnd() - 1);
             Save(Sibling("backup"), file);
             std::filesystem::remove(MainPath());
             std::filesystem::remove(Sibling("previous"));
         },
         Copy::None, Figures{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the folder anew at the same path, so m_files stays valid and no case sees files
        // from the one before.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directory(m_folder);
        PlayThreeGames();
        // Confirms the starting point before the damage, so a later mismatch can be blamed on the
        // recovery and not on the setup.
        const Figures previous = FiguresOf(*Replay(Sibling("previous")).store);
        ASSERT_EQ(previous, AfterGames(2));
        c.damage();
        // Drops what the setup sessions reported, so the count below covers just the start after
        // the damage.
        m_reporter->reports.clear();
        DebugJournal::ResetAll();

        auto store = StartedStore();
        EXPECT_EQ(FiguresOf(*store), c.figures);
        std::vector<std::string> restores;
        for (const RecordingReporter::Report& report : m_reporter->reports) {
            // Other report types may come with the damage and are ignored. A restore from the
            // backup is reported under this type too.
            if (report.type == ReportType::RestoredFromPrevious) {
                restores.push_back(report.info);
            }
        }
        if (c.report.empty()) {
            // gtest evaluates the streamed message only on failure, when the list has a first
            // element.
            EXPECT_TRUE(restores.empty()) << restores.front();
        } else {
            ASSERT_EQ(restores.size(), 1u);
            // rfind with position 0 tests for a prefix: it looks at the start of the text and
            // nowhere else.
            EXPECT_EQ(restores[0].rfind(c.report, 0), 0u) << restores[0];
        }
        // The copy that was loaded is kept as the previous copy; a good previous copy is never
        // rotated away by a damaged load.
        if (c.loaded == Copy::Previous || c.loaded == Copy::Backup) {
            EXPECT_EQ(FiguresOf(*Replay(Sibling("previous")).store), c.figures);
        }
        if (c.loaded == Copy::None) {
            EXPECT_FALSE(std::filesystem::exists(Sibling("previous")));
        }
        // Closes the first store before a second one starts on the same files.
        store.reset();
        // The store wrote what it loaded: the next start sees the same figures.
        EXPECT_EQ(FiguresOf(*StartedStore()), c.figures);
    }
}

// With the move refused, the store must still load two games, then write game 3 to the main file.
// The previous copy is checked after the pause, so a rotation of the damaged main file over it
// would show.
TEST_F(StoreRecovery, PreviousThatCannotBeMovedIsReadInPlaceAndKept)
{
    PlayThreeGames();
    Save(MainPath(), c_header);
    // The first rename (previous over the damaged main) fails.
    Engine::FileFaults::FailNext(Engine::FileOperation::Move, EIO);
    {
        auto store = StartedStore();
        EXPECT_EQ(FiguresOf(*store), AfterGames(2));
        PlayGame(*store, 3);
        store->OnApplicationPaused(true);
    }
    EXPECT_EQ(FiguresOf(*Replay(Sibling("previous")).store), AfterGames(2));
    EXPECT_EQ(FiguresOf(*StartedStore()), AfterGames(3));
}

// A kill at each file-changing system call of a start, two games, a pause and a third game;
// each start after it must load a prefix of the records, with every flushed game in it.
TEST_F(StoreRecovery, KillAtEveryFileChangeKeepsEveryFlushedGame)
{
    for (int game = 1; game <= 2; ++game) {
        auto store = StartedStore();
        PlayGame(*store, game);
        store->OnApplicationPaused(true);
    }
    // Lies beside m_folder, not inside it, because m_folder is wiped in every round. TearDown does
    // not know this folder, so the test removes it itself.
    const std::filesystem::path seed = m_folder.string() + "-seed";
    std::filesystem::remove_all(seed);
    std::filesystem::copy(m_folder, seed);
    const std::vector<Figures> prefixes = PrefixFigures(5);

    bool finished = false;
    int crashPoint = 0;
    // Moves the kill one change further in each round until a child gets through unharmed; 400 is
    // a bound against running forever. The increment also runs after the last round, so crashPoint
    // ends as the number of rounds.
    for (; !finished && crashPoint < 400; ++crashPoint) {
        std::filesystem::remove_all(m_folder);
        std::filesystem::copy(seed, m_folder);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        // The child has its own copy of memory, so the crash point armed there does not affect the
        // parent, which goes on to check the files.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            // Armed before the store is created, so the changes made by Start are covered as well.
            Engine::FileFaults::CrashAtChange(crashPoint);
            KeyValueStorage store(MainPath(), Files());
            store.Start();
            for (int game = 3; game <= 5; ++game) {
                PlayGame(store, game);
                // Sent after PlayGame has returned, and so after its flush. A kill between the two
                // just makes the parent expect less than is on disk.
                if (write(pipeEnds[1], &game, sizeof(game)) != static_cast<ssize_t>(sizeof(game))) {
                    _exit(2);
                }
                if (game == 4) {
                    store.OnApplicationPaused(true);
                }
            }
            // _exit skips destructors and gtest's own cleanup, so the child does not remove the
            // folder the parent is about to read.
            _exit(0);
        }
        // The parent must close its own write end, or the read below would not see the end of the
        // pipe when the child dies.
        close(pipeEnds[1]);
        // The seed already holds two flushed games. Numbers arrive in rising order and stay in the
        // pipe after the child's death, so the last one read is the newest flushed game.
        int flushed = 2;
        int acked = 0;
        while (read(pipeEnds[0], &acked, sizeof(acked)) == static_cast<ssize_t>(sizeof(acked))) {
            flushed = acked;
        }
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A normal exit means the crash point lies past the last file change. Exit code 2 would
        // mean that the pipe write failed.
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "crash point " << crashPoint;
            finished = true;
        } else {
            // Just SIGKILL counts as the planned kill; a child that died of another signal fails
            // the test.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "crash point " << crashPoint;
        }

        auto store = StartedStore();
        const Figures figures = FiguresOf(*store);
        // No two prefixes are alike, since each record raises one figure, so the index found is
        // the number of records that survived.
        const auto found = std::find(prefixes.begin(), prefixes.end(), figures);
        ASSERT_NE(found, prefixes.end()) << "crash point " << crashPoint << " loaded " << figures;
        // With game 3 flushed the index must be at least 12. It may be higher, because records
        // written after the flush can have reached the disk too.
        EXPECT_GE(found - prefixes.begin(), flushed * c_recordsPerGame)
            << "crash point " << crashPoint << " lost flushed games: " << figures;
        // Loading is not enough: the store must also be able to go on saving after the kill.
        EXPECT_TRUE(store->IsWriterOpen()) << "crash point " << crashPoint;
    }
    std::filesystem::remove_all(seed);
    EXPECT_TRUE(finished) << "the run never got past its file changes";
    // Starts, flushes, renames, syncs: the run changes files at a few dozen points.
    EXPECT_GT(crashPoint, 20);
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
