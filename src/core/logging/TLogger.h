#pragma once
// Base of loggers whose configuration type is T (an ILogConfig type). Keeps a copy of the
// configuration it was bound to and decides CanLog from its enabled levels. Binding to a
// configuration of another type is a programming error and throws std::bad_cast.

#include <span>
#include <string_view>
#include <type_traits>

#include "core/logging/ILogger.h"

namespace Quendle::Core::Logging {

template <class T>
class TLogger : public ILogger {
    static_assert(std::is_base_of_v<ILogConfig, T>, "a logger's configuration type implements ILogConfig");

public:
    void Initialize(const ILogConfig& config) override { m_config = dynamic_cast<const T&>(config); }

    bool CanLog(LogLevel level) const final
    {
        return static_cast<std::int32_t>(level & m_config.EnabledLogLevels()) > 0;
    }

    const T& Config() const { return m_config; }

    using ILogger::Log;
    // The same message with any number of arguments.
    virtual void Log(LogLevel level, std::string_view message, std::span<const FormatArg> args) = 0;

protected:
    T m_config;
};

} // namespace Quendle::Core::Logging
