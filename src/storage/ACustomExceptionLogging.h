#pragma once
// The pluggable receiver of save-file load and compaction reports.
//
// DebugJournal turns each event that may cost the player progress (a damaged or cut-off save
// file, a failed compaction, a restore from the previous copy) into one report and hands it to
// the installed receiver. Implementations are owned by whoever installs them (shared with
// DebugJournal) and are called on the main thread.

#include <cstdint>
#include <string>

namespace Quendle::Core::Storage {

class ACustomExceptionLogging {
public:
    enum class CustomExceptionType : std::int32_t {
        LoadCompactedFailed = 0,
        WentPastJournalFailurePoint = 1,
        CompactionMovedBackupFailed = 2,
        CompactionFailed = 3,
        ReadCommandsFinishedEarly = 4,
        RestoredFromPrevious = 5,
        ReadCommandsEndStateFailure = 6,
    };

    // The enumerator's name, e.g. "CompactionFailed".
    static const char* TypeName(CustomExceptionType exceptionType);

    ACustomExceptionLogging() = default;
    virtual ~ACustomExceptionLogging() = default;
    ACustomExceptionLogging(const ACustomExceptionLogging&) = delete;
    ACustomExceptionLogging& operator=(const ACustomExceptionLogging&) = delete;

    virtual void LogCustomException(CustomExceptionType exceptionType, const std::string& info,
                                    const std::string& stackTrace) = 0;
};

} // namespace Quendle::Core::Storage
