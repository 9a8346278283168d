#pragma once
// Settings of the save store, authored as an entry of ConfigManagerData.
//
// m_sealKey is the key of the seal over each journal record, written as 22 hex digits
// (11 bytes). Its default is the ASCII text "QV-Journal1", and that default never changes:
// save files sealed with it must keep loading. The seal detects damage; it is not tamper
// protection. The key is never logged, not even when the authored value is rejected. A
// small value type once loaded; main thread, like the ConfigManager that holds it.

#include "engine/assets/DataAsset.h"
#include "storage/JournalSettings.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace Quendle::Core::Storage {

class StorageConfig : public Engine::DataAsset {
public:
    using Key = JournalSettings::SealKeyBytes;

    static constexpr std::string_view TYPE_NAME = "StorageConfig";
    static constexpr Key c_defaultSealKey = JournalSettings::c_defaultSealKey;

    std::string_view TypeName() const override { return TYPE_NAME; }

    const Key& SealKey() const { return m_sealKey; }

    // The key of the StorageConfig in ConfigManager::Instance(), or the default when it
    // lists none.
    static Key ConfiguredSealKey();
    // Hands ConfiguredSealKey() to the save store. Call once at start-up, before the store
    // is first used.
    static void ApplyToStore();

protected:
    void ReadFields(Engine::AssetFields& fields) override;

private:
    Key m_sealKey = c_defaultSealKey;
};

} // namespace Quendle::Core::Storage
