#pragma once
// A log sink attached to one category. The registry asks CanLog before every message and
// hands the message over only when it is taken; the logger formats and outputs it. A
// logger may raise FormatError from Log for a malformed format text; nothing else.
// Loggers are owned by their category's list in the registry and used on the main thread.

#include <string_view>

#include "core/logging/ILogConfig.h"
#include "core/logging/LogLevel.h"
#include "core/pools/FormatArg.h"

namespace Quendle::Core::Logging {

class ILogger {
public:
    virtual ~ILogger() = default;
    ILogger(const ILogger&) = delete;
    ILogger& operator=(const ILogger&) = delete;

    // Binds, or re-binds, the logger to a configuration (the logger keeps a copy).
    virtual void Initialize(const ILogConfig& properties) = 0;
    virtual bool CanLog(LogLevel level) const = 0;
    virtual bool IsPlaceHolder() const = 0;
    // Without arguments the message is plain text; with arguments it is a composite format.
    virtual void Log(LogLevel level, std::string_view message) = 0;
    virtual void Log(LogLevel level, std::string_view message, const FormatArg& arg0) = 0;
    virtual void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1) = 0;
    virtual void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
                     const FormatArg& arg2) = 0;
    virtual void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
                     const FormatArg& arg2, const FormatArg& arg3) = 0;

protected:
    ILogger() = default;
};

} // namespace Quendle::Core::Logging
