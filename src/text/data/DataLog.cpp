/*
 * Creates the log category once and returns the same number afterwards.
 */
#include "text/data/DataLog.h"

#include "core/logging/ConsoleLog.h"

namespace Data {

int DataLog::Category()
{
    static const int s_category = Quendle::Core::Logging::ConsoleLog::CreateCategory("Data");
    return s_category;
}

} // namespace Data
