/*
 * Fetches one language's string table from the bundle the manifest holds, putting it in place of
 * the table loaded before.
 */
#include "text/localisation/LocalisationDynamicManifest.h"

#include "core/logging/Log.h"
#include "core/pools/StringUtils.h"
#include "text/localisation/LogID.h"

namespace Quendle::Localisation {

Engine::Task LocalisationDynamicManifest::LoadAsync(std::string language)
{
    co_await Engine::NextFrame();
    // Dropped before the bundle check, so a failed load never leaves the earlier language's table
    // behind.
    LoadedData.reset();
    if (!m_bundle) {
        Core::Logging::Log::Warning(LogID::Localisation(), "No content bundle given to manifest : {0}", Name());
        co_return;
    }
    LoadedData = std::dynamic_pointer_cast<Definitions::StringTableData>(
        m_bundle->LoadAsset(Core::StringUtils::Format(ASSET_NAME_FORMAT, language)));
}

} // namespace Quendle::Localisation
