#pragma once
// The common part of the manifests whose strings are packaged with the app (base and core
// kinds): their string sets are resources at DataPathFormat() filled with "strings_" plus
// the language, below the library's resource folder.
//
// Load reads the set at once, LoadAsync one frame later; both leave it in LoadedData (none
// when the resource is missing or is not a string set, logged by the asset loader). Unload
// drops LoadedData and releases the cached asset, so the next load reads the file again.
// Main thread only.

#include "text/localisation/LocalisationManifest.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Localisation {

class PackagedLocalisationManifest : public LocalisationManifest {
public:
    std::shared_ptr<Definitions::StringTableData> Load(std::string_view language);
    Engine::Task LoadAsync(std::string language) override;
    void Unload() override;

    // The resource name of a language's string set.
    std::string StringSetResource(std::string_view language) const;

protected:
    PackagedLocalisationManifest() = default;

    // "BaseLocalisation/{0}" and the like.
    virtual std::string_view DataPathFormat() const = 0;

    // The manifest resource of a kind, named `manifestName` under `dataPathFormat`.
    template <class T>
    static std::shared_ptr<T> LoadManifestResource(std::string_view dataPathFormat, std::string_view manifestName);

private:
    static std::shared_ptr<Engine::DataAsset> LoadManifestAsset(std::string_view dataPathFormat,
                                                                std::string_view manifestName);

    std::string m_loadedResource;
};

template <class T>
std::shared_ptr<T> PackagedLocalisationManifest::LoadManifestResource(std::string_view dataPathFormat,
                                                                      std::string_view manifestName)
{
    std::shared_ptr<T> manifest = std::dynamic_pointer_cast<T>(LoadManifestAsset(dataPathFormat, manifestName));
    if (manifest && manifest->Name().empty())
        manifest->SetName(std::string(manifestName));
    return manifest;
}

} // namespace Quendle::Localisation
