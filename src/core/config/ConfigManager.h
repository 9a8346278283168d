#pragma once
// The list of typed settings assets that code asks for by type (backend connection,
// cross-promotion, save-store settings, ...).
//
// Instance() answers the packaged "ConfigManagerData" asset, loading it on first use and
// again after the engine unloaded it; without such a resource (or when it is not a
// ConfigManager) it answers an empty instance made in memory. SetConfig keeps at most one
// entry per concrete type. Ownership as for ProjectConfig. Main thread only.

#include "engine/assets/DataAsset.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Quendle::Core {

class ConfigManager : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "ConfigManager";
    static constexpr std::string_view ASSET_NAME = "ConfigManagerData";
    // Where the asset is authored in the source tree; not read at run time.
    static constexpr std::string_view ASSET_NAME_WITH_PATH = "assets/ConfigManagerData.json";

    std::string_view TypeName() const override { return TYPE_NAME; }

    static std::shared_ptr<ConfigManager> Instance();

    // The first live entry of AllConfigs that is a T (a subtype counts).
    template <class T>
    std::shared_ptr<T> GetConfig() const
    {
        for (const auto& config : AllConfigs) {
            if (Engine::DataAsset::IsAlive(config.get())) {
                if (auto typed = std::dynamic_pointer_cast<T>(config)) {
                    return typed;
                }
            }
        }
        return nullptr;
    }

    // Drops every empty or destroyed slot and every entry of exactly newConfig's type, then
    // appends newConfig. A null newConfig is refused with a warning and changes nothing.
    void SetConfig(std::shared_ptr<Engine::DataAsset> newConfig);
    void Clear() { AllConfigs.clear(); }

    std::vector<std::shared_ptr<Engine::DataAsset>> AllConfigs;

protected:
    void ReadFields(Engine::AssetFields& fields) override;

private:
    static std::shared_ptr<ConfigManager> s_instance;
};

} // namespace Quendle::Core
