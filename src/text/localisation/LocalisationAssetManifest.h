#pragma once
// The manifest of an optional localisation package that this build does not include. It is
// kept so that authored data naming it still loads: loading or unloading it only reports
// that the package is missing, and LoadedData stays none. Main thread only.

#include "text/localisation/LocalisationManifest.h"

#include <string>
#include <string_view>

namespace Quendle::Localisation {

class LocalisationAssetManifest : public LocalisationManifest {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.LocalisationAssetManifest";

    LocalisationAssetManifest() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    Engine::Task LoadAsync(std::string language) override;
    void Unload() override;
};

} // namespace Quendle::Localisation
