/*
 * Turns a bound configuration and a message into one console line. Initialize prepares the colour
 * tag and the editor flag once; after that each Log overload passes Write a small callback that
 * appends its message between the prefix and the closing tag, and Output picks the console call.
 * The clock source is shared by all console loggers, while the configuration and tag belong to
 * each one.
 */
#include "core/logging/ConsoleLogger.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <utility>

#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

namespace Quendle::Core::Logging {
namespace {

// The static is constructed at first use, so a source can be installed before any logger exists.
// While it is empty, AppendPrefix falls back to SystemLocalTime.
ConsoleLogger::LocalTimeSource& TimeSource()
{
    static ConsoleLogger::LocalTimeSource source;
    return source;
}

ConsoleLogger::LocalTime SystemLocalTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Both parts come from the same now, so the milliseconds belong to the second shown; a count
    // ending in 4075 gives 75.
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(sinceEpoch.count() % 1000)};
}

// A component in 0..1 as a byte, truncated; out-of-range and NaN values are clamped.
std::uint8_t ColourByte(float component)
{
    const float scaled = component * 255.0f;
    // The negated test also catches NaN, which fails every ordered comparison and must not reach
    // the integer cast below.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    if (scaled >= 255.0f) {
        return 255;
    }
    return static_cast<std::uint8_t>(scaled);
}

// Writes exactly width digits, at most 4, from right to left: 7 at width 3 becomes "007". The
// value must not be negative, and digits beyond the width are dropped.
void AppendPadded(std::string& out, int value, int width)
{
    std::array<char, 4> digits{};
    for (int i = width - 1; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits.data(), static_cast<std::size_t>(width));
}

} // namespace

void ConsoleLogger::SetLocalTimeSource(LocalTimeSource source)
{
    TimeSource() = std::move(source);
}

void ConsoleLogger::Initialize(const ILogConfig& config)
{
    // Must run first, because the colour below is read from the m_config that this call binds.
    TLogger<ConsoleLogConfig>::Initialize(config);
    const Colour colour = m_config.RenderColor();
    const std::array<FormatArg, 4> bytes{ColourByte(colour.r), ColourByte(colour.g), ColourByte(colour.b),
                                         ColourByte(colour.a)};
    // Red gives "<color=#FF0000FF>", and grey's 0.5 becomes 127.5, cut to 7F. The tag is rebuilt
    // on every re-bind, so a placeholder's colour does not linger.
    m_colorString = StringUtils::Format("<color=#{0:X2}{1:X2}{2:X2}{3:X2}>", bytes);
    m_shouldColourize = Engine::Runtime::IsEditor();
}

bool ConsoleLogger::IsPlaceHolder() const
{
    return m_config.PlaceHolder();
}

void ConsoleLogger::AppendPrefix(std::string& line) const
{
    if (m_shouldColourize) {
        line += m_colorString;
    }
    // The array holds only pointers, so the argument needs a named local that lives until
    // AppendFormat returns.
    const FormatArg name(m_config.CategoryName());
    const std::array<const FormatArg*, 1> nameArg{&name};
    StringUtils::AppendFormat(line, PREFIX_FORMAT, nameArg);
    if (m_config.IncludeTimestamp()) {
        const LocalTimeSource& source = TimeSource();
        const LocalTime time = source ? source() : SystemLocalTime();
        std::string stamp;
        stamp.reserve(12);
        AppendPadded(stamp, time.hour, 2);
        stamp += ':';
        AppendPadded(stamp, time.minute, 2);
        stamp += ':';
        AppendPadded(stamp, time.second, 2);
        stamp += '.';
        AppendPadded(stamp, time.millisecond, 3);
        const FormatArg stampArg(stamp);
        const std::array<const FormatArg*, 1> timeArg{&stampArg};
        StringUtils::AppendFormat(line, TIMESTAMP_FORMAT, timeArg);
    }
    line += ' ';
}

void ConsoleLogger::Output(LogLevel level, const std::string& line)
{
    switch (level) {
    case LogLevel::Verbose:
    case LogLevel::Info:
        Engine::Console::Info(line);
        return;
    case LogLevel::Warning:
        Engine::Console::Warning(line);
        return;
    case LogLevel::Error:
    case LogLevel::Exception:
        Engine::Console::Error(line);
        return;
    default:
        return;
    }
}

template <class AppendBody>
void ConsoleLogger::Write(LogLevel level, const AppendBody& appendBody) const
{
    // The line belongs to the scope's builder, so Output has to run before the scope ends.
    SharedStringBuilderScope scope;
    std::string& line = scope.Builder();
    AppendPrefix(line);
    appendBody(line);
    // Tests the same flag as AppendPrefix, which keeps opening and closing tags paired.
    if (m_shouldColourize) {
        line += "</color>";
    }
    Output(level, line);
}

void ConsoleLogger::Log(LogLevel level, std::string_view message)
{
    // Appends the text without parsing it, so braces in a message without arguments come out as
    // written.
    Write(level, [message](std::string& line) { line += message; });
}

void ConsoleLogger::Log(LogLevel level, std::string_view message, const FormatArg& arg0)
{
    // Pointers spare a copy of the argument; they stay valid because Write runs the callback
    // before it returns.
    const std::array<const FormatArg*, 1> args{&arg0};
    Write(level, [&](std::string& line) { StringUtils::AppendFormat(line, message, args); });
}

void ConsoleLogger::Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1)
{
    const std::array<const FormatArg*, 2> args{&arg0, &arg1};
    Write(level, [&](std::string& line) { StringUtils::AppendFormat(line, message, args); });
}

void ConsoleLogger::Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
                        const FormatArg& arg2)
{
    const std::array<const FormatArg*, 3> args{&arg0, &arg1, &arg2};
    Write(level, [&](std::string& line) { StringUtils::AppendFormat(line, message, args); });
}

void ConsoleLogger::Log(LogLevel level, std::string_view message, const FormatArg& arg0, const FormatArg& arg1,
                        const FormatArg& arg2, const FormatArg& arg3)
{
    const std::array<const FormatArg*, 4> args{&arg0, &arg1, &arg2, &arg3};
    Write(level, [&](std::string& line) { StringUtils::AppendFormat(line, message, args); });
}

void ConsoleLogger::Log(LogLevel level, std::string_view message, std::span<const FormatArg> args)
{
    // An empty span means plain text, so the message must not be parsed as a format; a lone "{" is
    // then printed as it stands.
    if (args.empty()) {
        Log(level, message);
        return;
    }
    Write(level, [&](std::string& line) { StringUtils::AppendFormat(line, message, args); });
}

} // namespace Quendle::Core::Logging
