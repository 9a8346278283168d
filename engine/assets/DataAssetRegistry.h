#pragma once
// Type name → factory for data assets, the way authored files name what they hold.
//
// Register<T>() binds T::TYPE_NAME to "make an empty T". Registering the same name twice
// with another class is a programming error (std::logic_error); registering the same class
// again is harmless. Modules register their asset types before they load any (usually from
// the first Instance of the asset that lists them). Any thread.

#include "engine/assets/DataAsset.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

namespace Engine {

class DataAssetRegistry {
public:
    using Factory = std::function<std::shared_ptr<DataAsset>()>;

    template <class T>
    static void Register()
    {
        static_assert(std::is_base_of_v<DataAsset, T>, "data assets derive from Engine::DataAsset");
        Register(std::string(T::TYPE_NAME), std::type_index(typeid(T)), [] { return std::make_shared<T>(); });
    }

    static void Register(std::string typeName, std::type_index type, Factory factory);
    static bool IsRegistered(std::string_view typeName);
    // A new, empty asset of the registered type, or null for an unknown name.
    static std::shared_ptr<DataAsset> Create(std::string_view typeName);
};

} // namespace Engine
