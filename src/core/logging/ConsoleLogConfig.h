#pragma once
// The console logger's configuration of one category: its name, whether lines carry a
// timestamp, the enabled levels, the render colour and whether it is a placeholder
// declared in code. A plain value; lists of it are authored in the console-log settings.

#include <array>
#include <memory>
#include <string>

#include "core/logging/Colour.h"
#include "core/logging/ColourEnum.h"
#include "core/logging/ILogConfig.h"
#include "core/logging/LogLevel.h"

namespace Quendle::Core::Logging {

class ConsoleLogConfig : public ILogConfig {
public:
    static constexpr Colour Black{0.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Colour Blue{0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Colour Cyan{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Colour Green{0.0f, 1.0f, 0.0f, 1.0f};
    static constexpr Colour Grey{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr Colour Magenta{1.0f, 0.0f, 1.0f, 1.0f};
    static constexpr Colour Red{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr Colour White{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Colour Yellow{1.0f, 0.9215686f, 0.01568628f, 1.0f};
    // Indexed by ColourEnum.
    static constexpr std::array<Colour, 9> s_colourMap{Black, Blue, Cyan, Green, Grey, Magenta, Red, White, Yellow};

    // The map's colour, or white for a value outside the enumeration (authored data).
    static Colour ColourOf(ColourEnum colour);

    ConsoleLogConfig() = default;
    ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel, bool placeHolder);
    ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel, Colour colour,
                     bool placeHolder);
    ConsoleLogConfig(std::string categoryName, bool includeTimestamp, LogLevel logLevel, ColourEnum colour,
                     bool placeHolder);
    ConsoleLogConfig(const ConsoleLogConfig& other) = default;
    ConsoleLogConfig& operator=(const ConsoleLogConfig& other) = default;
    ConsoleLogConfig(const ConsoleLogConfig& other, bool placeHolder);

    const std::string& CategoryName() const override { return m_categoryName; }
    bool IncludeTimestamp() const { return m_includeTimestamp; }
    LogLevel EnabledLogLevels() const override { return m_enabledLogLevels; }
    Colour RenderColor() const { return m_color; }
    bool PlaceHolder() const override { return m_placeHolder; }
    std::unique_ptr<ILogConfig> Clone() const override;

private:
    std::string m_categoryName;
    bool m_includeTimestamp = true;
    LogLevel m_enabledLogLevels = LogLevel::NoVerbose;
    Colour m_color = White;
    bool m_placeHolder = false;
};

} // namespace Quendle::Core::Logging
