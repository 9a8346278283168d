/*
 * Loads the share settings asset anew on each ShareURL call and lets its link through only after
 * two checks, so a caller gets either an accepted https link or an empty string.
 */
#include "online/share/ShareSettings.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/core/Console.h"
#include "engine/platform/UrlOpener.h"

void ShareSettings::RegisterAssetTypes() { Engine::DataAssetRegistry::Register<ShareSettings>(); }

void ShareSettings::ReadFields(Engine::AssetFields& fields) { fields.ReadString("m_shareURL", m_shareURL); }

std::string ShareSettings::ShareURL()
{
    RegisterAssetTypes();
    const auto settings = Engine::DataAssets::Load<ShareSettings>(c_assetName);
    if (!settings || settings->m_shareURL.empty())
        return {};
    if (!settings->m_shareURL.starts_with("https://") || !Engine::UrlOpener::IsAllowed(settings->m_shareURL)) {
        Engine::Console::Warning("ShareSettings: the share link is not an https link; shares go without it");
        return {};
    }
    return settings->m_shareURL;
}
