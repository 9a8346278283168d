/*
 * Creates the console log category on the first call and returns the same id after that.
 */
#include "backend/transport/LogID.h"

#include "core/logging/ConsoleLog.h"

namespace Quendle::Corvane {

int LogID::CORVANE()
{
    static const int s_category =
        Core::Logging::ConsoleLog::CreateCategory("Corvane", Core::Logging::Colour{0.0f, 1.0f, 0.5f, 1.0f});
    return s_category;
}

} // namespace Quendle::Corvane
