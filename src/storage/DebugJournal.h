#pragma once
// Counters and reports about the one load of the save file in this process.
//
// The journal reader sets the byte counts while it reads; the store sets the marker flags
// after the replay. Every event that may cost the player progress becomes one report (a kind,
// a text and the current call stack) handed to the installed ACustomExceptionLogging; with
// none installed the report is built and dropped. All state is process-wide and belongs to the
// main thread.

#include "storage/ACustomExceptionLogging.h"
#include "storage/Journal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Quendle::Core::Storage {

class DebugJournal {
public:
    using ExceptionType = ACustomExceptionLogging::CustomExceptionType;

    // How often the reader crossed a window boundary exactly at a record start.
    static inline std::int32_t AfterPotentialFailurePoint = 0;
    // Records replayed before, and after, the first such crossing.
    static inline std::int32_t PreFailReadCount = 0;
    static inline std::int32_t PostFailReadCount = 0;
    // The file's length when the reader opened it.
    static inline std::int64_t BytesToReadFromFile = -1;
    // How far the file had been loaded into the reader's window, the window's content length
    // and the window's read position, when the reader last recorded its progress.
    static inline std::int64_t BytesThatWereReadFromFile = -1;
    static inline std::int64_t BytesToReadFromBuffer = -1;
    static inline std::int64_t BytesThatWereReadFromBuffer = -1;
    // The replayed file held the compaction marker set to true / held it at all.
    static inline bool SawTotalCompactedData = false;
    static inline bool ContainsFinishedCompacting = false;
    static inline bool CompactOnPause = true;

    static void SetCustomExceptionLogging(std::shared_ptr<ACustomExceptionLogging> logging);
    static const std::shared_ptr<ACustomExceptionLogging>& CustomExceptionLogging();
    static void LogCustomException(ExceptionType exceptionType, const std::string& info, const std::string& trace);

    static void AddReadKey();
    static void WentPastFailurePoint();
    // Reports a load that stopped short of the end of the file or of its window.
    static void FinishedLoadingJournal();
    // The end-of-load check, run once per load after FinishedLoadingJournal.
    static void FinishedReadingCommands(Journal::JournalReadEndState endState,
                                        const std::optional<JournalReplayError>& ex, const std::string& lastReadKey,
                                        std::int32_t commandCount, std::int32_t handled, std::int32_t noHandler);

    static std::string GenerateInfo();

    static void LogJournalLossWouldHaveOccurred();
    static void LogJournalLoadedFromPrevious();
    // The same report for a restore with another cause, told by `info`.
    static void LogJournalLoadedFromPrevious(const std::string& info);
    static void LogFailedToReadEntireFile();
    static void LogJournalSavingCompactingFailed(const std::string& info, const std::string& trace);
    static void LogJournalSavingCompactingBackupMoveFailure(const std::string& info, const std::string& trace);
    static void LogJournalLoadedCompactingFailed(const std::string& info, const std::string& trace);

    // Counters to 0, the file counts to -1, the marker flags to false, CompactOnPause to true;
    // the two buffer counts keep their values.
    static void ResetStats();
    // Everything back to its state at process start (the reporter stays): a second load in
    // one process, as tests and a restore from the previous copy make, describes only itself.
    static void ResetAll();

    // The current call stack as text, one frame a line; empty where it cannot be captured.
    static std::string CurrentStackTrace();
};

} // namespace Quendle::Core::Storage
