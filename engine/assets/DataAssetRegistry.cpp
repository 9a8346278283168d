/*
 * Keeps one process-wide map from type name to factory. Register proves a factory by making one
 * asset before it stores it, and Create looks the factory up and runs it. One mutex guards the map
 * but is never held while a factory runs.
 */
#include "engine/assets/DataAssetRegistry.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace Engine {
namespace {

struct Entry {
    std::type_index type;
    DataAssetRegistry::Factory factory;
};

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// std::less<> lets lookups take a string_view without building a string.
std::map<std::string, Entry, std::less<>>& Entries()
{
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

// typeid on a reference to a polymorphic class gives the object's real class, not DataAsset.
std::type_index ExactType(const DataAsset& asset)
{
    return typeid(asset);
}

} // namespace

void DataAssetRegistry::Register(std::string typeName, std::type_index type, Factory factory)
{
    std::shared_ptr<DataAsset> probe = factory ? factory() : nullptr;
    // Catches, for instance, a subclass with its own TYPE_NAME that still inherits its base's
    // TypeName().
    if (!probe || probe->TypeName() != typeName || ExactType(*probe) != type) {
        throw std::logic_error("data asset type '" + typeName + "' has a factory that does not make it");
    }
    std::lock_guard lock(RegistryMutex());
    auto found = Entries().find(typeName);
    if (found != Entries().end()) {
        if (found->second.type != type) {
            throw std::logic_error("data asset type name '" + typeName + "' is registered for another class");
        }
        return;
    }
    Entries().emplace(std::move(typeName), Entry{type, std::move(factory)});
}

bool DataAssetRegistry::IsRegistered(std::string_view typeName)
{
    std::lock_guard lock(RegistryMutex());
    return Entries().find(typeName) != Entries().end();
}

std::shared_ptr<DataAsset> DataAssetRegistry::Create(std::string_view typeName)
{
    Factory factory;
    {
        std::lock_guard lock(RegistryMutex());
        auto found = Entries().find(typeName);
        if (found == Entries().end()) {
            return nullptr;
        }
        // Copied so that it can run after the lock is gone; a factory that uses the registry would
        // otherwise lock the same mutex twice.
        factory = found->second.factory;
    }
    return factory();
}

} // namespace Engine
