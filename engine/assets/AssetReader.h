#pragma once
// Builds data assets from authored JSON (simdjson DOM). Internal to the asset loader:
// DataAssets reads whole files through it and AssetFields reads nested list elements.
// Every fault is logged with the asset's place and answers null; nothing throws.

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAsset.h"

#include <simdjson.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AssetFields::Source {
    std::optional<simdjson::dom::object> object;
    std::string place;
    bool failed = false;
    std::vector<std::string> read;
};

class AssetReader {
public:
    static std::shared_ptr<DataAsset> FromText(std::string_view json, std::string_view place);
    // One `{"type": ..., "fields": ...}` object.
    static std::shared_ptr<DataAsset> FromElement(simdjson::dom::element element, std::string_view place);
};

} // namespace Engine
