/*
 * Reads the backend settings from an asset's fields and checks their form before storing them.
 * ReadFields sends all but the app key through two helpers, one for hex bytes and one for
 * addresses. Both skip an absent field and write their output only after the text has passed, so a
 * rejected value leaves the member as it was. IsComplete then judges what arrived.
 */
#include "core/config/CorvaneConfig.h"

#include "core/config/ConfigManager.h"
#include "core/config/LinkConfig.h"
#include "engine/assets/AssetFields.h"

#include <algorithm>
#include <charconv>

namespace Quendle::Core {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The bytes of an even run of hex digits, or false (the text is never echoed).
bool ReadHex(Engine::AssetFields& fields, std::string_view field, std::size_t minBytes, std::size_t maxBytes,
             std::vector<std::uint8_t>& out)
{
    if (!fields.Has(field))
        return false;
    std::string hex;
    fields.ReadString(field, hex);
    if (fields.Failed())
        return false;
    // Limits are in bytes, two digits each: a range of 1 to 64 bytes admits 2 to 128 digits, and
    // an odd count fails.
    const bool shaped = hex.size() % 2 == 0 && hex.size() / 2 >= minBytes && hex.size() / 2 <= maxBytes &&
                        std::all_of(hex.begin(), hex.end(), IsHexDigit);
    if (!shaped) {
        fields.Reject(field, "must be " + std::to_string(minBytes * 2) + " to " + std::to_string(maxBytes * 2) +
                                 " hex digits");
        return false;
    }
    out.assign(hex.size() / 2, 0);
    // Byte i comes from digits 2i and 2i+1, so "0aff" gives 10, then 255.
    for (std::size_t i = 0; i < out.size(); ++i)
        std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, out[i], 16);
    return true;
}

void ReadAddress(Engine::AssetFields& fields, std::string_view field, std::string& out)
{
    if (!fields.Has(field))
        return;
    std::string address;
    fields.ReadString(field, address);
    if (fields.Failed())
        return;
    if (!LinkConfig::IsBareHttpsAddress(address)) {
        fields.Reject(field, "must be a bare https address (\"https://host\")");
        return;
    }
    out = std::move(address);
}

} // namespace

// The QA, web site and store link addresses do not count here, so callers must expect them to be
// empty.
bool CorvaneConfig::IsComplete() const
{
    return !m_appKey.empty() && !m_appSecret.empty() && m_hasControlBytes && !m_productionServerURL.empty();
}

std::shared_ptr<CorvaneConfig> CorvaneConfig::Configured()
{
    return ConfigManager::Instance()->GetConfig<CorvaneConfig>();
}

void CorvaneConfig::ReadFields(Engine::AssetFields& fields)
{
    if (fields.Has("m_appKey"))
        fields.ReadString("m_appKey", m_appKey);
    ReadHex(fields, "m_appSecret", 1, c_maxSecretBytes, m_appSecret);
    std::vector<std::uint8_t> mask;
    // Minimum and maximum are both the array's size, so the copy fills it exactly. The flag is
    // needed because a fixed array cannot show that it was never set.
    if (ReadHex(fields, "m_controlBytes", m_controlBytes.size(), m_controlBytes.size(), mask)) {
        std::copy(mask.begin(), mask.end(), m_controlBytes.begin());
        m_hasControlBytes = true;
    }
    ReadAddress(fields, "m_productionServerURL", m_productionServerURL);
    ReadAddress(fields, "m_qaServerURL", m_qaServerURL);
    ReadAddress(fields, "m_makerWebSiteURL", m_makerWebSiteURL);
    ReadAddress(fields, "m_storeLinkHost", m_storeLinkHost);
}

} // namespace Quendle::Core
