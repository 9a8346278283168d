#pragma once
// The base of every typed data asset: an object filled from an authored JSON file (or
// created empty in memory) and shared by the code that reads it.
//
// Each concrete class names its type (`TYPE_NAME`, the tag authored files use) and fills
// its fields in ReadFields. Assets are owned through std::shared_ptr; the asset cache holds
// the loaded ones. Destroying an asset (DataAssets::Destroy or an unload) marks it dead
// rather than freeing it, so holders can see that it is gone and load it again. "Is a T" is
// a dynamic_cast; "exactly a T" compares typeid. Not copyable. The destroyed flag may be read from
// any thread.

#include <atomic>
#include <string_view>

namespace Engine {

class AssetFields;

class DataAsset {
public:
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = delete;
    DataAsset& operator=(const DataAsset&) = delete;

    virtual std::string_view TypeName() const = 0;

    bool IsDestroyed() const { return m_destroyed; }
    // Held and not destroyed.
    static bool IsAlive(const DataAsset* asset) { return asset != nullptr && !asset->m_destroyed; }

protected:
    DataAsset() = default;

    // Reads this class's authored fields; a subclass reads its base's first. Absent fields
    // keep their defaults.
    virtual void ReadFields(AssetFields&) {}

private:
    friend class AssetReader;
    friend class DataAssets;
    std::atomic<bool> m_destroyed = false;
};

} // namespace Engine
