#pragma once
// Loading data assets by resource name, with a cache.
//
// An asset file is JSON: {"type": "<registered type name>", "fields": {...}} (see
// AssetFields for the fields). Load<T>(name) answers the cached asset when one is loaded
// and not destroyed, else reads the resource, builds the registered type and caches it. A
// missing resource, malformed JSON, an unknown type, faulty fields or an asset that is not
// a T all answer none with a warning on the console; nothing throws. The cache holds the
// loaded assets until they are unloaded; unloading or destroying marks the asset dead (see
// DataAsset) so holders notice and the next Load reads the file again. Changing the
// resources root does not unload anything. Any thread; loads may run at the same time.

#include "engine/assets/DataAsset.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

class DataAssets {
public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name)
    {
        static_assert(std::is_base_of_v<DataAsset, T>, "data assets derive from Engine::DataAsset");
        std::shared_ptr<DataAsset> asset = LoadAny(name);
        if (!asset) {
            return nullptr;
        }
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) {
            if constexpr (requires { T::TYPE_NAME; }) {
                ReportWrongType(name, asset->TypeName(), T::TYPE_NAME);
            } else {
                ReportWrongType(name, asset->TypeName(), "the requested type");
            }
        }
        return typed;
    }

    // The asset named `name`, of whatever registered type it is.
    static std::shared_ptr<DataAsset> LoadAny(std::string_view name);
    // Builds an asset from JSON text without touching the cache; `place` names it in logs.
    static std::shared_ptr<DataAsset> Parse(std::string_view json, std::string_view place);

    // Drops the cached asset named `name` and marks it destroyed.
    static void Unload(std::string_view name);
    static void UnloadAll();
    // Marks `asset` destroyed and drops it from the cache wherever it is held there.
    static void Destroy(const std::shared_ptr<DataAsset>& asset);

private:
    static void ReportWrongType(std::string_view name, std::string_view actual, std::string_view wanted);
};

template <class T>
std::shared_ptr<T> LoadDataAsset(std::string_view name)
{
    return DataAssets::Load<T>(name);
}

} // namespace Engine
