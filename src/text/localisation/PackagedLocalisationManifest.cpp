/*
 * Builds resource names for packaged string sets and manifests and loads them through the engine's
 * data assets. Load does the work for both load forms and records the resource name, which Unload
 * needs to release the cached asset.
 */
#include "text/localisation/PackagedLocalisationManifest.h"

#include "core/pools/StringUtils.h"
#include "engine/assets/DataAssets.h"
#include "text/localisation/LogID.h"

#include "core/logging/Log.h"

namespace Quendle::Localisation {

// Filled from the inside out: "en" gives "strings_en", which a path format of
// "BaseLocalisation/{0}" turns into "BaseLocalisation/strings_en", and the resource folder goes in
// front.
std::string PackagedLocalisationManifest::StringSetResource(std::string_view language) const
{
    return std::string(c_resourceFolder)
        + Core::StringUtils::Format(DataPathFormat(), Core::StringUtils::Format(ASSET_NAME_FORMAT, language));
}

std::shared_ptr<Definitions::StringTableData> PackagedLocalisationManifest::Load(std::string_view language)
{
    RegisterAssetTypes();
    // Only the latest name is remembered, so this is the one asset that Unload releases.
    m_loadedResource = StringSetResource(language);
    LoadedData = Engine::DataAssets::Load<Definitions::StringTableData>(m_loadedResource);
    return LoadedData;
}

Engine::Task PackagedLocalisationManifest::LoadAsync(std::string language)
{
    // Packaged resources are read in one go; the frame's wait keeps the routine's shape the
    // same as for sets that stream their strings in.
    co_await Engine::NextFrame();
    // The returned pointer can be dropped because Load also stores it in LoadedData, where the
    // waiting caller reads it.
    Load(language);
}

void PackagedLocalisationManifest::Unload()
{
    LoadedData.reset();
    // Clearing the name makes a repeated Unload, or one before any load, do nothing.
    if (!m_loadedResource.empty()) {
        Engine::DataAssets::Unload(m_loadedResource);
        m_loadedResource.clear();
    }
}

std::shared_ptr<Engine::DataAsset> PackagedLocalisationManifest::LoadManifestAsset(std::string_view dataPathFormat,
                                                                                   std::string_view manifestName)
{
    RegisterAssetTypes();
    const std::string name = std::string(c_resourceFolder) + Core::StringUtils::Format(dataPathFormat, manifestName);
    std::shared_ptr<Engine::DataAsset> asset = Engine::DataAssets::LoadAny(name);
    if (!asset)
        Core::Logging::Log::Error(LogID::Localisation(), "Unable to load localisation manifest : {0}", name);
    return asset;
}

} // namespace Quendle::Localisation
