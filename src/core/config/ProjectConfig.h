#pragma once
// The application's identity as authored with the project: names, version, build data,
// store identifiers, and a list of further settings assets.
//
// Instance() answers the packaged "ProjectConfig" asset, loading it on first use and again
// after the engine unloaded it; without such a resource (or when it is not a ProjectConfig)
// it answers an empty instance made in memory, so every string is empty and every
// GetConfig answers none. The asset cache owns loaded assets; Instance keeps its own
// reference, so callers may keep what it answered. Main thread only.

#include "engine/assets/DataAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Quendle::Core {

class ProjectConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "ProjectConfig";
    static constexpr std::string_view ASSET_NAME = "ProjectConfig";
    // Where the asset is authored in the source tree; not read at run time.
    static constexpr std::string_view ASSET_NAME_WITH_PATH = "assets/ProjectConfig.json";

    std::string_view TypeName() const override { return TYPE_NAME; }

    static std::shared_ptr<ProjectConfig> Instance();

    const std::string& AppName() const { return m_appName; }
    const std::string& AppShortName() const { return m_appShortName; }
    const std::string& BuildNumber() const { return m_buildNumber; }
    const std::string& BuildTime() const { return m_buildTime; }
    const std::string& BuildBundleIdentifier() const { return m_buildBundleIdentifier; }
    const std::string& BuildVersion() const { return m_buildVersion; }
    const std::string& iTunesApplicationIdentifier() const { return m_iTunesApplicationIdentifier; }
    const std::string& GooglePlayProjectIdentifier() const { return m_googlePlayProjectIdentifier; }

    // The first live entry of Configs whose concrete type is exactly `type`.
    std::shared_ptr<Engine::DataAsset> GetConfig(std::type_index type) const;

    // The first live entry of Configs that is a T (a subtype counts).
    template <class T>
    std::shared_ptr<T> GetConfig() const
    {
        for (const auto& config : Configs) {
            if (Engine::DataAsset::IsAlive(config.get())) {
                if (auto typed = std::dynamic_pointer_cast<T>(config)) {
                    return typed;
                }
            }
        }
        return nullptr;
    }

    // Further settings assets in authored order; empty slots read as null.
    std::vector<std::shared_ptr<Engine::DataAsset>> Configs;

protected:
    void ReadFields(Engine::AssetFields& fields) override;

private:
    std::string m_appName;
    std::string m_appShortName;
    std::string m_buildNumber;
    std::string m_buildTime;
    std::string m_buildBundleIdentifier;
    std::string m_buildVersion;
    std::string m_iTunesApplicationIdentifier;
    std::string m_googlePlayProjectIdentifier;

    static std::shared_ptr<ProjectConfig> s_instance;
};

} // namespace Quendle::Core
