/*
 * Funnels the shorter overloads into the one taking a Colour and a level, with white and NoVerbose
 * filling in what the caller leaves out.
 */
#include "core/logging/ConsoleLog.h"

#include <string>

#include "core/logging/ConsoleLogConfig.h"
#include "core/logging/ConsoleLogger.h"
#include "core/logging/Log.h"

namespace Quendle::Core::Logging {

int ConsoleLog::CreateCategory(std::string_view name)
{
    return CreateCategory(name, ConsoleLogConfig::White, LogLevel::NoVerbose);
}

int ConsoleLog::CreateCategory(std::string_view name, LogLevel logLevel)
{
    return CreateCategory(name, ConsoleLogConfig::White, logLevel);
}

int ConsoleLog::CreateCategory(std::string_view name, Colour colour)
{
    return CreateCategory(name, colour, LogLevel::NoVerbose);
}

int ConsoleLog::CreateCategory(std::string_view name, Colour colour, LogLevel logLevel)
{
    // The final true marks a placeholder, so a repeated call for a name that already has a
    // ConsoleLogger changes nothing and returns the existing id.
    const ConsoleLogConfig config(std::string(name), true, logLevel, colour, true);
    return Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(config);
}

int ConsoleLog::CreateCategory(std::string_view name, ColourEnum colour, LogLevel logLevel)
{
    return CreateCategory(name, ConsoleLogConfig::ColourOf(colour), logLevel);
}

} // namespace Quendle::Core::Logging
