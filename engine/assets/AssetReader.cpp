/*
 * Turns file content or a parsed JSON element into a filled data asset. FromText picks a
 * registered binary decoder by the leading bytes, or else parses JSON and passes the root to
 * FromElement. That checks the object's shape, creates the asset by type name and lets it pull its
 * fields through an AssetFields over a local Source. ReadFields must run before the unknown-field
 * check, which relies on the names it recorded. Lists of nested assets re-enter FromElement
 * through AssetFields::ReadAssetList.
 */
#include "engine/assets/AssetReader.h"

#include "engine/assets/DataAssetRegistry.h"
#include "engine/core/Console.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

namespace Engine {
namespace {

void Fault(std::string_view place, std::string_view reason)
{
    Console::Warning("Assets: '" + std::string(place) + "' " + std::string(reason) + "; not loaded");
}

// Duplicate keys would make the authored value ambiguous (readers differ on first or last).
bool HasDuplicateKeys(simdjson::dom::object object, std::string& duplicate)
{
    std::set<std::string_view> seen;
    for (auto field : object) {
        if (!seen.insert(field.key).second) {
            duplicate = std::string(field.key);
            return true;
        }
    }
    return false;
}

struct BinaryFormats {
    std::mutex mutex;
    std::vector<std::pair<std::string, AssetReader::BinaryDecoder>> formats;
};

BinaryFormats& Binary()
{
    static BinaryFormats formats;
    return formats;
}

// The first registered match wins, so when one magic is a prefix of another, registration order
// decides. The lock ends on return, so the decoder itself runs without it.
AssetReader::BinaryDecoder DecoderFor(std::string_view content)
{
    BinaryFormats& binary = Binary();
    std::lock_guard lock(binary.mutex);
    for (const auto& [magic, decoder] : binary.formats) {
        if (content.starts_with(magic)) {
            return decoder;
        }
    }
    return nullptr;
}

} // namespace

void AssetReader::RegisterBinaryFormat(std::string_view magic, BinaryDecoder decoder)
{
    BinaryFormats& binary = Binary();
    std::lock_guard lock(binary.mutex);
    for (auto& format : binary.formats) {
        if (format.first == magic) {
            format.second = decoder;
            return;
        }
    }
    binary.formats.emplace_back(std::string(magic), decoder);
}

std::shared_ptr<DataAsset> AssetReader::FromText(std::string_view json, std::string_view place)
{
    if (BinaryDecoder decoder = DecoderFor(json)) {
        // The decoder sees the caller's bytes without a copy, so it must not keep the span after
        // it returns.
        return decoder(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()),
                       place);
    }
    // Elements point into the parser's memory, so the parser has to stay alive until FromElement
    // is done.
    simdjson::dom::parser parser;
    simdjson::padded_string padded(json);
    simdjson::dom::element root;
    if (auto error = parser.parse(padded).get(root); error) {
        Fault(place, std::string("is not valid JSON (") + simdjson::error_message(error) + ")");
        return nullptr;
    }
    return FromElement(root, place);
}

std::shared_ptr<DataAsset> AssetReader::FromElement(simdjson::dom::element element, std::string_view place)
{
    simdjson::dom::object object;
    if (element.get_object().get(object)) {
        Fault(place, "is not a JSON object");
        return nullptr;
    }
    std::string duplicate;
    if (HasDuplicateKeys(object, duplicate)) {
        Fault(place, "holds the key '" + duplicate + "' twice");
        return nullptr;
    }
    std::string_view typeName;
    // A missing key and a value that is not a string both end up here, because simdjson carries
    // the lookup error through get_string.
    if (object.at_key("type").get_string().get(typeName)) {
        Fault(place, "names no type (a \"type\" string)");
        return nullptr;
    }
    AssetFields::Source source;
    source.place = std::string(place);
    simdjson::dom::element fieldsElement;
    // Without "fields" the Source holds no object, every read finds nothing and the asset keeps
    // its defaults. A "fields" of null is present but not an object, so it is a fault.
    if (!object.at_key("fields").get(fieldsElement)) {
        simdjson::dom::object fields;
        if (fieldsElement.get_object().get(fields)) {
            Fault(place, "has \"fields\" that are not an object");
            return nullptr;
        }
        if (HasDuplicateKeys(fields, duplicate)) {
            Fault(place, "holds the field '" + duplicate + "' twice");
            return nullptr;
        }
        source.object = fields;
    }
    for (auto field : object) {
        if (field.key != "type" && field.key != "fields") {
            Console::Warning("Assets: '" + source.place + "' has an unknown key '" + std::string(field.key) + "'");
        }
    }

    std::shared_ptr<DataAsset> asset = DataAssetRegistry::Create(typeName);
    if (!asset) {
        Fault(place, "is of the unknown type '" + std::string(typeName) + "'");
        return nullptr;
    }
    AssetFields fields(source);
    asset->ReadFields(fields);
    if (source.failed) {
        return nullptr;
    }
    // Unknown fields only warn: if a class reads "Speed" and the file says "Sped", the asset still
    // loads with its default speed. An asset that failed has already returned above, without these
    // warnings.
    if (source.object) {
        for (auto field : *source.object) {
            if (std::find(source.read.begin(), source.read.end(), field.key) == source.read.end()) {
                Console::Warning("Assets: '" + source.place + "' has an unknown field '" + std::string(field.key)
                    + "' for type '" + std::string(typeName) + "'");
            }
        }
    }
    return asset;
}

} // namespace Engine
