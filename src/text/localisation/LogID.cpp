/*
 * Creates the log category in a function-local static, so the first call registers it and later
 * calls reuse its number.
 */
#include "text/localisation/LogID.h"

#include "core/logging/Colour.h"
#include "core/logging/ConsoleLog.h"

namespace Quendle::Localisation {

int LogID::Localisation()
{
    static const int s_category = Core::Logging::ConsoleLog::CreateCategory(
        "Localisation", Core::Logging::Colour{176.0f / 255.0f, 218.0f / 255.0f, 1.0f, 1.0f});
    return s_category;
}

} // namespace Quendle::Localisation
