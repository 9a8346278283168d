#pragma once
// The manifest of a packaged set kept under "CoreLocalisation/"; it loads like the base set
// but is not a base set, so it is only ever loaded asynchronously. See
// PackagedLocalisationManifest.h. Main thread only.

#include "text/localisation/PackagedLocalisationManifest.h"

#include <memory>
#include <string_view>

namespace Quendle::Localisation {

class LocalisationCoreManifest : public PackagedLocalisationManifest {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.LocalisationCoreManifest";
    static constexpr std::string_view LOC_DATA_PATH = "CoreLocalisation/{0}";
    static constexpr std::string_view LOC_MANIFEST_NAME = "CoreLocalisationManifest";

    LocalisationCoreManifest() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    static std::shared_ptr<LocalisationCoreManifest> LoadResource()
    {
        return LoadManifestResource<LocalisationCoreManifest>(LOC_DATA_PATH, LOC_MANIFEST_NAME);
    }

protected:
    std::string_view DataPathFormat() const override { return LOC_DATA_PATH; }
};

} // namespace Quendle::Localisation
