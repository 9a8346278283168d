/*
 * Keeps one shared settings asset, loaded on demand, and searches its list of further assets by
 * type. Instance reloads when the kept object is no longer alive and falls back to an empty one.
 * Loading fills the strings and the list through ReadFields.
 */
#include "core/config/ProjectConfig.h"

#include "core/config/ConfigTypes.h"
#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssets.h"

#include <typeinfo>

namespace Quendle::Core {

std::shared_ptr<ProjectConfig> ProjectConfig::s_instance;

std::shared_ptr<ProjectConfig> ProjectConfig::Instance()
{
    // Liveness is tested, not just null, because the kept reference can outlast the engine's
    // unloading of the asset.
    if (Engine::DataAsset::IsAlive(s_instance.get())) {
        return s_instance;
    }
    ConfigTypes::Register();
    std::shared_ptr<ProjectConfig> loaded = Engine::LoadDataAsset<ProjectConfig>(ASSET_NAME);
    s_instance = loaded ? std::move(loaded) : std::make_shared<ProjectConfig>();
    return s_instance;
}

std::shared_ptr<Engine::DataAsset> ProjectConfig::GetConfig(std::type_index type) const
{
    for (const auto& config : Configs) {
        if (!Engine::DataAsset::IsAlive(config.get())) {
            continue;
        }
        // typeid needs the dereferenced object to give the concrete type. An entry derived from
        // the requested type does not match here, though the template overload would find it.
        const Engine::DataAsset& entry = *config;
        if (std::type_index(typeid(entry)) == type) {
            return config;
        }
    }
    return nullptr;
}

void ProjectConfig::ReadFields(Engine::AssetFields& fields)
{
    fields.ReadString("m_appName", m_appName);
    fields.ReadString("m_appShortName", m_appShortName);
    fields.ReadString("m_buildNumber", m_buildNumber);
    fields.ReadString("m_buildTime", m_buildTime);
    fields.ReadString("m_buildBundleIdentifier", m_buildBundleIdentifier);
    fields.ReadString("m_buildVersion", m_buildVersion);
    fields.ReadString("m_iTunesApplicationIdentifier", m_iTunesApplicationIdentifier);
    fields.ReadString("m_googlePlayProjectIdentifier", m_googlePlayProjectIdentifier);
    fields.ReadAssetList("Configs", Configs);
}

} // namespace Quendle::Core
