#pragma once
// A downloadable content bundle: named data assets that arrive after the app was built.
// LoadAsset answers the asset named `name`, or none when the bundle does not hold it.
// The holder keeps the bundle alive while manifests load from it. Main thread only.

#include "engine/assets/DataAsset.h"

#include <memory>
#include <string_view>

namespace Quendle::Localisation {

class IContentBundle {
public:
    virtual ~IContentBundle() = default;

    virtual std::shared_ptr<Engine::DataAsset> LoadAsset(std::string_view name) = 0;
};

} // namespace Quendle::Localisation
