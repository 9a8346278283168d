/*
 * Gathers figures about a journal load and turns suspicious outcomes into reports for the
 * installed reporter. While records are read, AddReadKey and WentPastFailurePoint keep the
 * counters; afterwards FinishedLoadingJournal checks the byte counts and FinishedReadingCommands
 * checks the end state, the error and the compaction flags as well. The reports all leave through
 * LogCustomException. Since the state is static, a second load needs ResetAll first, or it is
 * judged by the figures of the one before.
 */
#include "storage/DebugJournal.h"

#include <execinfo.h>

#include <cstdlib>
#include <utility>

namespace Quendle::Core::Storage {
namespace {

std::shared_ptr<ACustomExceptionLogging>& Reporter()
{
    // Created on first use, so a reporter can be installed even while other static objects are
    // still being initialised.
    static std::shared_ptr<ACustomExceptionLogging> s_exceptionLogging;
    return s_exceptionLogging;
}

std::string ReadCounts(const char* lead)
{
    // Each pair is written as read/expected: 100 of 120 file bytes with the lead "Only read "
    // starts the text "Only read 100/120 from journal".
    return std::string(lead) + std::to_string(DebugJournal::BytesThatWereReadFromFile) + "/" +
           std::to_string(DebugJournal::BytesToReadFromFile) + " from journal" + "Read " +
           std::to_string(DebugJournal::BytesThatWereReadFromBuffer) + "/" +
           std::to_string(DebugJournal::BytesToReadFromBuffer) + " from buffer";
}

bool CountsDiffer()
{
    // Counts still at their initial -1 match each other, so a load that never set them is not
    // taken for a short one.
    return DebugJournal::BytesToReadFromBuffer != DebugJournal::BytesThatWereReadFromBuffer ||
           DebugJournal::BytesToReadFromFile != DebugJournal::BytesThatWereReadFromFile;
}

} // namespace

const char* ACustomExceptionLogging::TypeName(CustomExceptionType exceptionType)
{
    switch (exceptionType) {
    case CustomExceptionType::LoadCompactedFailed:
        return "LoadCompactedFailed";
    case CustomExceptionType::WentPastJournalFailurePoint:
        return "WentPastJournalFailurePoint";
    case CustomExceptionType::CompactionMovedBackupFailed:
        return "CompactionMovedBackupFailed";
    case CustomExceptionType::CompactionFailed:
        return "CompactionFailed";
    case CustomExceptionType::ReadCommandsFinishedEarly:
        return "ReadCommandsFinishedEarly";
    case CustomExceptionType::RestoredFromPrevious:
        return "RestoredFromPrevious";
    case CustomExceptionType::ReadCommandsEndStateFailure:
        return "ReadCommandsEndStateFailure";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "Unknown";
}

void DebugJournal::SetCustomExceptionLogging(std::shared_ptr<ACustomExceptionLogging> logging)
{
    Reporter() = std::move(logging);
}

const std::shared_ptr<ACustomExceptionLogging>& DebugJournal::CustomExceptionLogging()
{
    return Reporter();
}

void DebugJournal::LogCustomException(ExceptionType exceptionType, const std::string& info, const std::string& trace)
{
    // Hold a reference while it runs, so that a reporter replacing itself stays alive.
    const std::shared_ptr<ACustomExceptionLogging> reporter = Reporter();
    if (reporter) {
        reporter->LogCustomException(exceptionType, info, trace);
    }
}

void DebugJournal::AddReadKey()
{
    // The counter that grows depends on whether WentPastFailurePoint has run yet. Three calls, one
    // crossing and two more calls make GenerateInfo report a fail count of 1 and "3/2".
    if (AfterPotentialFailurePoint <= 0) {
        ++PreFailReadCount;
    } else {
        ++PostFailReadCount;
    }
}

void DebugJournal::WentPastFailurePoint()
{
    ++AfterPotentialFailurePoint;
}

void DebugJournal::FinishedLoadingJournal()
{
    // FinishedReadingCommands tests the same counts again, so a short load gives two reports:
    // ReadCommandsFinishedEarly here and ReadCommandsEndStateFailure there.
    if (CountsDiffer()) {
        LogFailedToReadEntireFile();
    }
}

void DebugJournal::FinishedReadingCommands(Journal::JournalReadEndState endState,
                                           const std::optional<JournalReplayError>& ex, const std::string& lastReadKey,
                                           std::int32_t commandCount, std::int32_t handled, std::int32_t noHandler)
{
    // Comes before the early return below, so a crossing is reported even when the load ended
    // normally.
    if (AfterPotentialFailurePoint > 0) {
        LogJournalLossWouldHaveOccurred();
    }
    // A marker that is present but was not seen as true counts as incomplete; a file with no
    // marker at all does not.
    const bool markerIncomplete = ContainsFinishedCompacting && !SawTotalCompactedData;
    // A missing file is an accepted end state, not a failure.
    const bool abnormalState =
        endState != Journal::JournalReadEndState::Success && endState != Journal::JournalReadEndState::FileNotFound;
    if (!markerIncomplete && !ex && !abnormalState && !CountsDiffer()) {
        return;
    }
    std::string info = "End state journal: ";
    info += Journal::EndStateName(endState);
    info += ReadCounts("Read ");
    info += "Last read key: " + lastReadKey + "ccount: " + std::to_string(commandCount) +
            " Handled: " + std::to_string(handled) + " NoHandler: " + std::to_string(noHandler);
    if (ex) {
        info += " message: " + ex->message + " info: " + ex->stackTrace;
    }
    info += ContainsFinishedCompacting ? " Has finished compacting key" : " No finished compacting key";
    info += SawTotalCompactedData ? " did see both compaction markers" : " failed to see compaction markers.";
    LogCustomException(ExceptionType::ReadCommandsEndStateFailure, info, CurrentStackTrace());
}

std::string DebugJournal::GenerateInfo()
{
    return "Fail count: " + std::to_string(AfterPotentialFailurePoint) +
           ". Number of commands read count pre/post first failure: " + std::to_string(PreFailReadCount) + "/" +
           std::to_string(PostFailReadCount);
}

void DebugJournal::LogJournalLossWouldHaveOccurred()
{
    LogCustomException(ExceptionType::WentPastJournalFailurePoint, GenerateInfo(), CurrentStackTrace());
}

void DebugJournal::LogJournalLoadedFromPrevious()
{
    LogJournalLoadedFromPrevious("Journal file was missing, restoring from previous");
}

void DebugJournal::LogJournalLoadedFromPrevious(const std::string& info)
{
    LogCustomException(ExceptionType::RestoredFromPrevious, info, CurrentStackTrace());
}

void DebugJournal::LogFailedToReadEntireFile()
{
    std::string info = ReadCounts("Only read ");
    info += SawTotalCompactedData ? " did see compaction markers" : " failed to see compaction markers";
    LogCustomException(ExceptionType::ReadCommandsFinishedEarly, info, CurrentStackTrace());
}

void DebugJournal::LogJournalSavingCompactingFailed(const std::string& info, const std::string& trace)
{
    // The trace is the caller's and is passed on as given, whereas the loss, restore and
    // short-read reports capture the stack themselves. The next two methods do the same.
    LogCustomException(ExceptionType::CompactionFailed, info, trace);
}

void DebugJournal::LogJournalSavingCompactingBackupMoveFailure(const std::string& info, const std::string& trace)
{
    LogCustomException(ExceptionType::CompactionMovedBackupFailed, info, trace);
}

void DebugJournal::LogJournalLoadedCompactingFailed(const std::string& info, const std::string& trace)
{
    LogCustomException(ExceptionType::LoadCompactedFailed, info, trace);
}

void DebugJournal::ResetStats()
{
    // The buffer counts are left out here, so if they differ after an earlier load, CountsDiffer
    // stays true until they are set again or ResetAll runs.
    AfterPotentialFailurePoint = 0;
    PreFailReadCount = 0;
    PostFailReadCount = 0;
    BytesToReadFromFile = -1;
    BytesThatWereReadFromFile = -1;
    SawTotalCompactedData = false;
    ContainsFinishedCompacting = false;
    CompactOnPause = true;
}

void DebugJournal::ResetAll()
{
    ResetStats();
    BytesToReadFromBuffer = -1;
    BytesThatWereReadFromBuffer = -1;
}

std::string DebugJournal::CurrentStackTrace()
{
    void* frames[48];
    // Records at most 48 frames, innermost first; the outer callers of a deeper stack are left
    // out.
    const int count = backtrace(frames, 48);
    if (count <= 1) {
        return std::string();
    }
    char** symbols = backtrace_symbols(frames, count);
    if (symbols == nullptr) {
        return std::string();
    }
    std::string trace;
    // Frame 0 is this function.
    for (int i = 1; i < count; ++i) {
        trace += symbols[i];
        trace += '\n';
    }
    // backtrace_symbols allocates the array and its strings as one block, so this single free
    // releases both and the strings must not be freed one by one.
    std::free(symbols);
    return trace;
}

} // namespace Quendle::Core::Storage
