#include "backend/services/ServicesLog.h"

#include "core/logging/ConsoleLog.h"

namespace Quendle::Corvane {

int ServicesLog()
{
    static const int s_category = Core::Logging::ConsoleLog::CreateCategory("Corvane");
    return s_category;
}

} // namespace Quendle::Corvane
