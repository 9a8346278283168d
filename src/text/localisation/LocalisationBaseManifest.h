#pragma once
// The manifest of the base string set, packaged with the app under "BaseLocalisation/".
// The manager loads it at creation and reads its strings synchronously, so the first frame
// already has its texts. See PackagedLocalisationManifest.h. Main thread only.

#include "text/localisation/PackagedLocalisationManifest.h"

#include <memory>
#include <string_view>

namespace Quendle::Localisation {

class LocalisationBaseManifest : public PackagedLocalisationManifest {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.LocalisationBaseManifest";
    static constexpr std::string_view LOC_DATA_PATH = "BaseLocalisation/{0}";
    static constexpr std::string_view LOC_MANIFEST_NAME = "BaseLocalisationManifest";

    LocalisationBaseManifest() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    // The packaged manifest asset, or none (logged) when it is missing or of another kind.
    static std::shared_ptr<LocalisationBaseManifest> LoadResource()
    {
        return LoadManifestResource<LocalisationBaseManifest>(LOC_DATA_PATH, LOC_MANIFEST_NAME);
    }

protected:
    std::string_view DataPathFormat() const override { return LOC_DATA_PATH; }
};

} // namespace Quendle::Localisation
