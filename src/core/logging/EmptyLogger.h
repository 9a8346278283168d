#pragma once
// The logger of every category that has none of its own: it refuses every level and
// ignores everything it is given.

#include "core/logging/ILogger.h"

namespace Quendle::Core::Logging {

class EmptyLogger final : public ILogger {
public:
    EmptyLogger() = default;

    void Initialize(const ILogConfig&) override {}
    bool CanLog(LogLevel) const override { return false; }
    bool IsPlaceHolder() const override { return false; }
    void Log(LogLevel, std::string_view) override {}
    void Log(LogLevel, std::string_view, const FormatArg&) override {}
    void Log(LogLevel, std::string_view, const FormatArg&, const FormatArg&) override {}
    void Log(LogLevel, std::string_view, const FormatArg&, const FormatArg&, const FormatArg&) override {}
    void Log(LogLevel, std::string_view, const FormatArg&, const FormatArg&, const FormatArg&,
             const FormatArg&) override {}
};

} // namespace Quendle::Core::Logging
