/*
 * Logs both list sizes when Restore() turns down unequal lists, keeping the logging includes out
 * of the template header.
 */
#include "core/collections/SerializableDictionary.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"

namespace Quendle::Core::Collections::detail {

void ReportUnequalLists(std::size_t keys, std::size_t values)
{
    Logging::Log::Error(LogID::CORE(), "Refusing a damaged dictionary state: {0} keys but {1} values", keys, values);
}

} // namespace Quendle::Core::Collections::detail
