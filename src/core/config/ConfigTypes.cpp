/*
 * Registers five asset types under a once flag: concurrent callers wait for the first to finish,
 * and later calls return at once. If a registration throws, the flag stays unset and the next call
 * tries again.
 */
#include "core/config/ConfigTypes.h"

#include "core/config/ConfigManager.h"
#include "core/config/CorvaneConfig.h"
#include "core/config/LinkConfig.h"
#include "core/config/ProjectConfig.h"
#include "core/config/StorageConfig.h"
#include "engine/assets/DataAssetRegistry.h"

#include <mutex>

namespace Quendle::Core {

void ConfigTypes::Register()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Engine::DataAssetRegistry::Register<ProjectConfig>();
        Engine::DataAssetRegistry::Register<ConfigManager>();
        Engine::DataAssetRegistry::Register<Storage::StorageConfig>();
        Engine::DataAssetRegistry::Register<LinkConfig>();
        Engine::DataAssetRegistry::Register<CorvaneConfig>();
    });
}

} // namespace Quendle::Core
