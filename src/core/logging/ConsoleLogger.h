#pragma once
// The console sink: renders each message it takes as one line and writes it to the engine
// console at the message's severity (Verbose and Info as information, Warning as a
// warning, Error and Exception as errors; any other level value outputs nothing).
//
// A line reads "[Category]", then "<HH:mm:ss.fff>" in local time when the configuration
// includes timestamps, one blank and the message. A message with arguments is a composite
// format (StringUtils); a malformed one raises FormatError and outputs nothing. The line is
// built in a builder borrowed from the shared queue and given back on every path.
//
// The local time comes from the system clock unless a test installs its own source.
// Lines carry colour markup ("<color=#RRGGBBAA>" ... "</color>") only when running inside
// an authoring editor, so on a device or desktop they never do.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/logging/ConsoleLogConfig.h"
#include "core/logging/TLogger.h"

namespace Quendle::Core::Logging {

class ConsoleLogger final : public TLogger<ConsoleLogConfig> {
public:
    static constexpr std::string_view PREFIX_FORMAT = "[{0}]";
    static constexpr std::string_view TIMESTAMP_FORMAT = "<{0}>";

    struct LocalTime {
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
    };
    using LocalTimeSource = std::function<LocalTime()>;
    // Replaces the clock lines are stamped with; an empty source restores the system clock.
    static void SetLocalTimeSource(LocalTimeSource source);

    ConsoleLogger() = default;

    void Initialize(const ILogConfig& config) override;
    bool IsPlaceHolder() const override;
    void Log(LogLevel level, std::string_view message) override;
    void Log(LogLevel level, std::string_view message, const FormatArg& arg0) override;
    void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1) override;
    void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
             const FormatArg& arg2) override;
    void Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
             const FormatArg& arg2, const FormatArg& arg3) override;
    void Log(LogLevel level, std::string_view message, std::span<const FormatArg> args) override;

    // "<color=#RRGGBBAA>" for the configured colour, each component times 255 truncated.
    const std::string& ColorString() const { return m_colorString; }

private:
    // Builds the prefix, lets `appendBody` add the message and outputs the line.
    template <class AppendBody>
    void Write(LogLevel level, const AppendBody& appendBody) const;
    void AppendPrefix(std::string& line) const;
    static void Output(LogLevel level, const std::string& line);

    std::string m_colorString;
    bool m_shouldColourize = false;
};

} // namespace Quendle::Core::Logging
