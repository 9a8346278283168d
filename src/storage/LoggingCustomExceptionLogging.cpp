/*
 * Turns each report into a single log line, the type's name, a colon and the info text, then
 * chooses warning or error from the type; the stack trace is ignored.
 */
#include "storage/LoggingCustomExceptionLogging.h"

#include "storage/JournalLog.h"

namespace Quendle::Core::Storage {

void LoggingCustomExceptionLogging::LogCustomException(CustomExceptionType exceptionType, const std::string& info,
                                                       const std::string&)
{
    const std::string line = std::string(TypeName(exceptionType)) + ": " + info;
    if (exceptionType == CustomExceptionType::RestoredFromPrevious ||
        exceptionType == CustomExceptionType::WentPastJournalFailurePoint) {
        JournalLog::Warning(line);
    } else {
        JournalLog::Error(line);
    }
}

} // namespace Quendle::Core::Storage
