/*
 * Feeds each settings entry to the log registry, where a non-placeholder entry takes over console
 * placeholders registered earlier under its name.
 */
#include "core/logging/AutoConsoleLogInitializer.h"

#include "core/logging/ConsoleLogger.h"
#include "core/logging/Log.h"

namespace Quendle::Core::Logging {

void AutoConsoleLogInitializer::Awake()
{
    if (!m_config) {
        return;
    }
    for (const ConsoleLogConfig& entry : m_config->AllConfigs()) {
        Log::CreateOrGetCategoryWithLogger<ConsoleLogger>(entry);
    }
}

} // namespace Quendle::Core::Logging
