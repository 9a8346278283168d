#pragma once
// The named console colours, an index into ConsoleLogConfig::s_colourMap.

#include <cstdint>

namespace Quendle::Core::Logging {

enum class ColourEnum : std::int32_t {
    Black = 0,
    Blue = 1,
    Cyan = 2,
    Green = 3,
    Grey = 4,
    Magenta = 5,
    Red = 6,
    White = 7,
    Yellow = 8,
};

} // namespace Quendle::Core::Logging
