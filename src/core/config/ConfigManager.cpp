/*
 * Keeps one shared settings instance and replaces its entries by type. Instance registers the
 * asset types, then loads; SetConfig first purges the list, then appends, so the newest entry is
 * last.
 */
#include "core/config/ConfigManager.h"

#include "core/config/ConfigTypes.h"
#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssets.h"
#include "engine/core/Console.h"

#include <typeindex>
#include <typeinfo>

namespace Quendle::Core {

std::shared_ptr<ConfigManager> ConfigManager::s_instance;

std::shared_ptr<ConfigManager> ConfigManager::Instance()
{
    if (Engine::DataAsset::IsAlive(s_instance.get())) {
        return s_instance;
    }
    ConfigTypes::Register();
    std::shared_ptr<ConfigManager> loaded = Engine::LoadDataAsset<ConfigManager>(ASSET_NAME);
    // The empty fallback is kept as well, so a failed load is not retried while that instance
    // stays alive.
    s_instance = loaded ? std::move(loaded) : std::make_shared<ConfigManager>();
    return s_instance;
}

void ConfigManager::SetConfig(std::shared_ptr<Engine::DataAsset> newConfig)
{
    if (!newConfig) {
        Engine::Console::Warning("ConfigManager: SetConfig was given no settings asset; nothing changed");
        return;
    }
    const Engine::DataAsset& added = *newConfig;
    const std::type_index type(typeid(added));
    std::erase_if(AllConfigs, [&](const std::shared_ptr<Engine::DataAsset>& config) {
        // This test must come first: the typeid below dereferences the entry to get its dynamic
        // type.
        if (!Engine::DataAsset::IsAlive(config.get())) {
            return true;
        }
        const Engine::DataAsset& entry = *config;
        return std::type_index(typeid(entry)) == type;
    });
    AllConfigs.push_back(std::move(newConfig));
}

void ConfigManager::ReadFields(Engine::AssetFields& fields)
{
    fields.ReadAssetList("AllConfigs", AllConfigs);
}

} // namespace Quendle::Core
