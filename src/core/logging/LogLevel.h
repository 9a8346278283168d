#pragma once
// Log level flags. A message carries exactly one single level; the composite values
// (NoVerbose, All) only describe the set of levels a category's configuration enables.

#include <cstdint>

namespace Quendle::Core::Logging {

enum class LogLevel : std::int32_t {
    None = 0,
    Verbose = 1,
    Info = 2,
    Warning = 4,
    Error = 8,
    Exception = 16,
    NoVerbose = 30,
    All = 31,
};

constexpr LogLevel operator|(LogLevel a, LogLevel b)
{
    return static_cast<LogLevel>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr LogLevel operator&(LogLevel a, LogLevel b)
{
    return static_cast<LogLevel>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

} // namespace Quendle::Core::Logging
