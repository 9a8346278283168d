/*
 * Reads the journal seal key from hex text and passes it to the journal settings. ReadFields
 * replaces the default only once the whole text has been decoded. ApplyToStore takes the key from
 * the configured entry, or the default without one.
 */
#include "core/config/StorageConfig.h"

#include "core/config/ConfigManager.h"
#include "engine/assets/AssetFields.h"
#include "storage/JournalSettings.h"

#include <charconv>
#include <string>

namespace Quendle::Core::Storage {
namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

StorageConfig::Key StorageConfig::ConfiguredSealKey()
{
    std::shared_ptr<StorageConfig> config = ConfigManager::Instance()->GetConfig<StorageConfig>();
    return config ? config->SealKey() : c_defaultSealKey;
}

void StorageConfig::ApplyToStore()
{
    const Key key = ConfiguredSealKey();
    JournalSettings::SetSealKey(key);
}

void StorageConfig::ReadFields(Engine::AssetFields& fields)
{
    if (!fields.Has("m_sealKey")) {
        return;
    }
    std::string hex;
    fields.ReadString("m_sealKey", hex);
    if (fields.Failed()) {
        return;
    }
    if (hex.size() != 2 * m_sealKey.size()) {
        fields.Reject("m_sealKey", "must be 22 hex digits");
        return;
    }
    // Decoded into a local, so a bad digit halfway through cannot leave m_sealKey partly
    // overwritten.
    Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char* pair = hex.data() + 2 * i;
        // from_chars stops at the first character it cannot use, so "4g" would pass as 4 without
        // this test. With both digits checked, "4a" gives 4 * 16 + 10 = 74.
        if (!IsHexDigit(pair[0]) || !IsHexDigit(pair[1])) {
            fields.Reject("m_sealKey", "must be 22 hex digits");
            return;
        }
        std::from_chars(pair, pair + 2, key[i], 16);
    }
    m_sealKey = key;
}

} // namespace Quendle::Core::Storage
