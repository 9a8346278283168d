#pragma once
// How components declare their log category: each call registers a console placeholder
// configuration (timestamps on) and returns the category id. A configured entry of the
// same name, registered before or after, decides what is actually in force.

#include <string_view>

#include "core/logging/Colour.h"
#include "core/logging/ColourEnum.h"
#include "core/logging/LogLevel.h"

namespace Quendle::Core::Logging {

class ConsoleLog {
public:
    ConsoleLog() = delete;

    static int CreateCategory(std::string_view name);
    static int CreateCategory(std::string_view name, LogLevel logLevel);
    static int CreateCategory(std::string_view name, Colour colour);
    static int CreateCategory(std::string_view name, Colour colour, LogLevel logLevel);
    static int CreateCategory(std::string_view name, ColourEnum colour, LogLevel logLevel);
};

} // namespace Quendle::Core::Logging
