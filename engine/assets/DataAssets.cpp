/*
 * Loads assets by name and shares them through a process-wide cache behind one mutex. LoadAny
 * tries the cache, then has Resources read the text and AssetReader build the asset, and stores
 * only a success, so the cache never holds null and a failed name is tried again next time.
 * Removal sets the asset's destroyed flag under the same lock, and holders keep their pointer.
 */
#include "engine/assets/DataAssets.h"

#include "engine/assets/AssetReader.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"

#include <map>
#include <mutex>

namespace Engine {
namespace {

std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Keyed by the name as the caller spelled it: "Foo" and "Foo.json" may find the same file yet are
// cached as two separate assets.
std::map<std::string, std::shared_ptr<DataAsset>, std::less<>>& Cache()
{
    static std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> cache;
    return cache;
}

} // namespace

std::shared_ptr<DataAsset> DataAssets::LoadAny(std::string_view name)
{
    {
        std::lock_guard lock(CacheMutex());
        auto found = Cache().find(name);
        if (found != Cache().end() && DataAsset::IsAlive(found->second.get())) {
            return found->second;
        }
    }
    // Reading and building happen without the lock, so a slow load does not block others. Two
    // threads may therefore build the same asset, which the second lookup below settles.
    std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        return nullptr;
    }
    std::shared_ptr<DataAsset> asset = AssetReader::FromText(*text, name);
    if (!asset) {
        return nullptr;
    }
    std::lock_guard lock(CacheMutex());
    auto [slot, inserted] = Cache().try_emplace(std::string(name), asset);
    if (!inserted) {
        // Another thread loaded it meanwhile; everyone shares the first live copy.
        if (DataAsset::IsAlive(slot->second.get())) {
            return slot->second;
        }
        // The slot holds a destroyed asset, so the fresh one takes its place.
        slot->second = asset;
    }
    return asset;
}

std::shared_ptr<DataAsset> DataAssets::Parse(std::string_view json, std::string_view place)
{
    return AssetReader::FromText(json, place);
}

void DataAssets::Unload(std::string_view name)
{
    std::lock_guard lock(CacheMutex());
    auto found = Cache().find(name);
    if (found != Cache().end()) {
        found->second->m_destroyed = true;
        Cache().erase(found);
    }
}

void DataAssets::UnloadAll()
{
    std::lock_guard lock(CacheMutex());
    for (auto& [name, asset] : Cache()) {
        asset->m_destroyed = true;
    }
    Cache().clear();
}

void DataAssets::Destroy(const std::shared_ptr<DataAsset>& asset)
{
    if (!asset) {
        return;
    }
    std::lock_guard lock(CacheMutex());
    asset->m_destroyed = true;
    // Compares pointers, not names, so every entry that shares this asset goes. An asset that was
    // never cached is only marked.
    std::erase_if(Cache(), [&](const auto& entry) { return entry.second == asset; });
}

void DataAssets::ReportWrongType(std::string_view name, std::string_view actual, std::string_view wanted)
{
    Console::Warning("Assets: '" + std::string(name) + "' is a " + std::string(actual) + ", not a "
        + std::string(wanted) + "; not loaded");
}

} // namespace Engine
