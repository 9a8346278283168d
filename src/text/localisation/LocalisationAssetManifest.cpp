/*
 * Fulfils the manifest interface by logging an error in place of any work.
 */
#include "text/localisation/LocalisationAssetManifest.h"

#include "core/logging/Log.h"
#include "text/localisation/LogID.h"

namespace Quendle::Localisation {

Engine::Task LocalisationAssetManifest::LoadAsync(std::string)
{
    Core::Logging::Log::Error(LogID::Localisation(),
                              "Load called on a LocalisationAssetManifest, but required package is not found");
    // Makes this a coroutine, so the caller gets a task that ends normally and learns of the
    // failure only from the log.
    co_return;
}

void LocalisationAssetManifest::Unload()
{
    Core::Logging::Log::Error(LogID::Localisation(),
                              "Unload called on a LocalisationAssetManifest, but required package is not found");
}

} // namespace Quendle::Localisation
