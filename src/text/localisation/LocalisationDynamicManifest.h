#pragma once
// The manifest of a string set that arrives in a content bundle after start-up. Initialise
// hands it the bundle (it keeps it); LoadAsync reads "strings_" plus the language from the
// bundle one frame later, leaving none in LoadedData when the bundle lacks it, holds
// something else, or was never given (logged). Unload drops the loaded set. Main thread only.

#include "text/localisation/IContentBundle.h"
#include "text/localisation/LocalisationManifest.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Localisation {

class LocalisationDynamicManifest : public LocalisationManifest {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.LocalisationDynamicManifest";

    LocalisationDynamicManifest() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    void Initialise(std::shared_ptr<IContentBundle> bundle) { m_bundle = std::move(bundle); }

    Engine::Task LoadAsync(std::string language) override;
    void Unload() override { LoadedData.reset(); }

private:
    std::shared_ptr<IContentBundle> m_bundle;
};

} // namespace Quendle::Localisation
