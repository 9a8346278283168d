#pragma once
// Builds data assets from authored JSON (simdjson DOM), or from a registered binary form.
// Internal to the asset loader: DataAssets reads whole files through it and AssetFields reads
// nested list elements. A file that begins with a registered binary magic is handed to that
// format's decoder instead of the JSON reader (JSON text never starts with such bytes).
// Every fault is logged with the asset's place and answers null; nothing throws. Any thread.

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAsset.h"

#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
    // Builds an asset from binary bytes; logs its own faults (naming `place`) and answers null.
    using BinaryDecoder = std::shared_ptr<DataAsset> (*)(std::span<const std::uint8_t> bytes, std::string_view place);

    // Files beginning with `magic` (at least 4 bytes; not valid JSON text) are decoded by
    // `decoder`. Registering the same magic again replaces its decoder.
    static void RegisterBinaryFormat(std::string_view magic, BinaryDecoder decoder);

    // The whole file's content: a registered binary form, else JSON.
    static std::shared_ptr<DataAsset> FromText(std::string_view content, std::string_view place);
    // One `{"type": ..., "fields": ...}` object.
    static std::shared_ptr<DataAsset> FromElement(simdjson::dom::element element, std::string_view place);
};

} // namespace Engine
