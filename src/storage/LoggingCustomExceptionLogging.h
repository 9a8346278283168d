#pragma once
// The receiver of load and compaction reports that the store installs, so that damage in the
// save file is never silent: every report becomes a log line on the "Journal" category
// (restores and window crossings as warnings, everything else as errors). The stack is not
// logged; the report's text says what happened. Main thread.

#include "storage/ACustomExceptionLogging.h"

namespace Quendle::Core::Storage {

class LoggingCustomExceptionLogging final : public ACustomExceptionLogging {
public:
    void LogCustomException(CustomExceptionType exceptionType, const std::string& info,
                            const std::string& stackTrace) override;
};

} // namespace Quendle::Core::Storage
