/*
 * Builds console configurations by delegating to the constructor that takes a Colour; enum colours
 * pass through ColourOf first.
 */
#include "core/logging/ConsoleLogConfig.h"

#include <utility>

namespace Quendle::Core::Logging {

Colour ConsoleLogConfig::ColourOf(ColourEnum colour)
{
    const auto index = static_cast<std::int32_t>(colour);
    // Index 8, yellow, is the last one accepted; 9 equals the map's size and gives white.
    if (index < 0 || static_cast<std::size_t>(index) >= s_colourMap.size()) {
        return White;
    }
    return s_colourMap[static_cast<std::size_t>(index)];
}

ConsoleLogConfig::ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel,
                                   bool placeHolder)
    : ConsoleLogConfig(std::move(categoryName), includeTimestamp, logLevel, White, placeHolder)
{
}

ConsoleLogConfig::ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel,
                                   Colour colour, bool placeHolder)
    : m_categoryName(std::move(categoryName))
    , m_includeTimestamp(includeTimestamp)
    , m_enabledLogLevels(logLevel)
    , m_color(colour)
    , m_placeHolder(placeHolder)
{
}

ConsoleLogConfig::ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel,
                                   ColourEnum colour, bool placeHolder)
    : ConsoleLogConfig(std::move(categoryName), includeTimestamp, logLevel, ColourOf(colour), placeHolder)
{
}

// Takes everything from other and then overrides the flag alone, so other's own placeholder state
// has no effect on the result.
ConsoleLogConfig::ConsoleLogConfig(const ConsoleLogConfig& other, bool placeHolder) : ConsoleLogConfig(other)
{
    m_placeHolder = placeHolder;
}

// The copy is independent of this object and keeps its placeholder flag.
std::unique_ptr<ILogConfig> ConsoleLogConfig::Clone() const
{
    return std::make_unique<ConsoleLogConfig>(*this);
}

} // namespace Quendle::Core::Logging
