/*
 * Loads two link addresses from an authored asset and checks their form. Each value passes through
 * ReadAddress, which stores it only if IsBareHttpsAddress accepts it and otherwise rejects the
 * field. Configured fetches the loaded entry from the ConfigManager.
 */
#include "core/config/LinkConfig.h"

#include "core/config/ConfigManager.h"
#include "engine/assets/AssetFields.h"

#include <algorithm>

namespace Quendle::Core {
namespace {

// Leaving out '/', '?', '#' and '@' is what keeps paths, queries, fragments and user names out of
// an address.
bool IsHostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == ':';
}

void ReadAddress(Engine::AssetFields& fields, std::string_view field, std::string& out)
{
    if (!fields.Has(field))
        return;
    // Read into a local, so a failed or rejected value leaves out as it was.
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

std::shared_ptr<LinkConfig> LinkConfig::Configured()
{
    return ConfigManager::Instance()->GetConfig<LinkConfig>();
}

bool LinkConfig::IsBareHttpsAddress(std::string_view address)
{
    constexpr std::string_view scheme = "https://";
    if (!address.starts_with(scheme))
        return false;
    const std::string_view host = address.substr(scheme.size());
    // The empty test must come first, since front() on an empty view is undefined.
    return !host.empty() && host.front() != '.' && host.front() != ':' && std::all_of(host.begin(), host.end(), IsHostCharacter);
}

void LinkConfig::ReadFields(Engine::AssetFields& fields)
{
    ReadAddress(fields, "m_serverURL", m_serverURL);
    ReadAddress(fields, "m_supportURL", m_supportURL);
}

} // namespace Quendle::Core
