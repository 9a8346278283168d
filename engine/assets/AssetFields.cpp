/*
 * Converts one asset's authored JSON values to C++ types. The Read methods look a field up through
 * Find and write `out` only once the value has passed its check, so the target keeps what it held
 * otherwise. A wrong kind goes to Reject, which sets a flag in the shared Source;
 * AssetReader::FromElement tests that flag after ReadFields returns. Nested lists call back into
 * FromElement, one call per element that is not null.
 */
#include "engine/assets/AssetFields.h"

#include "engine/assets/AssetReader.h"
#include "engine/core/Console.h"

#include <limits>

namespace Engine {
namespace {

// The authored value of `field`, or none when it is absent; records that it was read.
std::optional<simdjson::dom::element> Find(AssetFields::Source& source, std::string_view field)
{
    // Recorded before the lookup, so a field that turns out absent still counts as asked for when
    // FromElement looks for unknown ones.
    source.read.emplace_back(field);
    if (!source.object) {
        return std::nullopt;
    }
    simdjson::dom::element value;
    if (source.object->at_key(field).get(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Does not stop the read: ReadFields runs on, so one load can log several faults.
void AssetFields::Reject(std::string_view field, std::string_view reason)
{
    Console::Warning("Assets: '" + m_source.place + "' field '" + std::string(field) + "' " + std::string(reason)
        + "; not loaded");
    m_source.failed = true;
}

bool AssetFields::Failed() const
{
    return m_source.failed;
}

const std::string& AssetFields::Place() const
{
    return m_source.place;
}

// Bypasses Find and records nothing, so a field that is tested here but never read is still logged
// as unknown.
bool AssetFields::Has(std::string_view field) const
{
    simdjson::dom::element value;
    return m_source.object && !m_source.object->at_key(field).get(value);
}

void AssetFields::ReadString(std::string_view field, std::string& out)
{
    std::optional<simdjson::dom::element> value = Find(m_source, field);
    if (!value) {
        return;
    }
    std::string_view text;
    if (value->get_string().get(text)) {
        Reject(field, "is not a string");
        return;
    }
    // The view points into the parser's memory, so the text must be copied to outlive the parse.
    out.assign(text);
}

void AssetFields::ReadBool(std::string_view field, bool& out)
{
    std::optional<simdjson::dom::element> value = Find(m_source, field);
    if (!value) {
        return;
    }
    bool flag = false;
    if (value->get_bool().get(flag)) {
        Reject(field, "is not true or false");
        return;
    }
    out = flag;
}

void AssetFields::ReadInt(std::string_view field, std::int32_t& out)
{
    std::optional<simdjson::dom::element> value = Find(m_source, field);
    if (!value) {
        return;
    }
    std::int64_t number = 0;
    // 2147483648 fits int64 but is rejected here instead of wrapping in the cast below; 3.0 is
    // rejected too, because simdjson keeps it as a double.
    if (!value->is_int64() || value->get_int64().get(number) || number < std::numeric_limits<std::int32_t>::min()
        || number > std::numeric_limits<std::int32_t>::max()) {
        Reject(field, "is not a whole number in the 32-bit range");
        return;
    }
    out = static_cast<std::int32_t>(number);
}

void AssetFields::ReadDouble(std::string_view field, double& out)
{
    std::optional<simdjson::dom::element> value = Find(m_source, field);
    if (!value) {
        return;
    }
    double number = 0.0;
    if (value->get_double().get(number)) {
        Reject(field, "is not a number");
        return;
    }
    out = number;
}

void AssetFields::ReadAssetList(std::string_view field, std::vector<std::shared_ptr<DataAsset>>& out)
{
    std::optional<simdjson::dom::element> value = Find(m_source, field);
    if (!value) {
        return;
    }
    simdjson::dom::array elements;
    if (value->get_array().get(elements)) {
        Reject(field, "is not a list");
        return;
    }
    // Built aside and moved over `out` as a whole, so an authored `[]` clears the default entries
    // while an absent field keeps them.
    std::vector<std::shared_ptr<DataAsset>> list;
    std::size_t index = 0;
    for (simdjson::dom::element element : elements) {
        const std::string place = m_source.place + "." + std::string(field) + "[" + std::to_string(index) + "]";
        if (element.is_null()) {
            list.push_back(nullptr);
        } else {
            // The nested element gets a Source of its own, so its failure does not set this
            // asset's flag.
            std::shared_ptr<DataAsset> nested = AssetReader::FromElement(element, place);
            if (!nested) {
                Console::Warning("Assets: '" + place + "' is left empty");
            }
            list.push_back(std::move(nested));
        }
        ++index;
    }
    out = std::move(list);
}

} // namespace Engine
