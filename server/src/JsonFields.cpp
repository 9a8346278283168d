/*
 * Reads typed members from parsed simdjson objects and writes text and masked copies through a
 * rapidjson writer. The keyed readers all go through Member and give an empty optional both when
 * the key is absent and when the value has the wrong type, so callers cannot tell the two apart.
 * Integer alone converts between number forms. WriteMasked walks a whole element recursively and
 * asks MaskedMember about each key it meets.
 */
#include "server/src/JsonFields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace Zindle::Server {

std::optional<simdjson::dom::element> JsonFields::Member(simdjson::dom::object object, std::string_view key)
{
    simdjson::dom::element value;
    // An explicit null counts as present and comes back as a null element. With duplicate keys the
    // first one wins.
    if (object.at_key(key).get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string_view> JsonFields::Text(simdjson::dom::object object, std::string_view key)
{
    auto value = Member(object, key);
    std::string_view text;
    // The view points into the parser's memory, so it must be copied if it has to outlive the
    // parsed document.
    if (!value || value->get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::int64_t> JsonFields::Integer(simdjson::dom::element element)
{
    // The type is tested before each value_unsafe call, which does no check of its own. Strings
    // are not converted, so "5" in quotes gives no value.
    switch (element.type()) {
    case simdjson::dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64: {
        const std::uint64_t value = element.get_uint64().value_unsafe();
        // An unsigned value above 2^63-1 has no signed counterpart and is refused instead of
        // wrapping to a negative number.
        if (value > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    // Whole numbers in floating form are accepted: 5.0 gives 5 and 1e3 gives 1000, while 5.5 gives
    // no value.
    case simdjson::dom::element_type::DOUBLE: {
        const double value = element.get_double().value_unsafe();
        // 2^63 is the first value past the range; every double below it in magnitude converts.
        if (!std::isfinite(value) || std::trunc(value) != value || value >= 9223372036854775808.0
            || value < -9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> JsonFields::Integer(simdjson::dom::object object, std::string_view key)
{
    auto value = Member(object, key);
    if (!value) {
        return std::nullopt;
    }
    return Integer(*value);
}

std::optional<bool> JsonFields::Bool(simdjson::dom::object object, std::string_view key)
{
    auto value = Member(object, key);
    bool flag = false;
    // Only true and false are accepted; the numbers 0 and 1 are not.
    if (!value || value->get_bool().get(flag) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return flag;
}

std::optional<simdjson::dom::object> JsonFields::Object(simdjson::dom::object object, std::string_view key)
{
    auto value = Member(object, key);
    simdjson::dom::object inner;
    if (!value || value->get_object().get(inner) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return inner;
}

std::optional<simdjson::dom::array> JsonFields::Array(simdjson::dom::object object, std::string_view key)
{
    auto value = Member(object, key);
    simdjson::dom::array inner;
    if (!value || value->get_array().get(inner) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return inner;
}

void JsonFields::WriteText(JsonWriter& writer, std::string_view text)
{
    // The explicit length matters because a string_view need not end in a zero byte and may
    // contain one.
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Returns the text as a complete JSON string, quotes included: a"b becomes "a\"b".
std::string JsonFields::Quoted(std::string_view text)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteText(writer, text);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool JsonFields::MaskedMember(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> c_names = {
        "session_id", "token", "aws_creds", "salt", "signature", "secret", "password", "hash"};
    std::string lower(name);
    // The name is compared whole and without regard to case, so "Session_ID" matches. The unsigned
    // char parameter is needed because tolower is undefined for negative values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(c_names.begin(), c_names.end(), lower) != c_names.end();
}

void JsonFields::WriteMasked(JsonWriter& writer, simdjson::dom::element element)
{
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        writer.StartObject();
        for (auto field : object) {
            WriteText(writer, field.key);
            // The key is written either way. A masked value becomes "***" whatever its type, so an
            // object or array under such a key is replaced as a whole and not walked.
            if (MaskedMember(field.key)) {
                writer.String("***");
            } else {
                WriteMasked(writer, field.value);
            }
        }
        writer.EndObject();
        break;
    }
    case simdjson::dom::element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        writer.StartArray();
        // Array items have no key of their own, so only members of objects inside them can be
        // masked.
        for (auto item : array) {
            WriteMasked(writer, item);
        }
        writer.EndArray();
        break;
    }
    case simdjson::dom::element_type::STRING:
        WriteText(writer, element.get_string().value_unsafe());
        break;
    case simdjson::dom::element_type::INT64:
        writer.Int64(element.get_int64().value_unsafe());
        break;
    // Unsigned values have their own case so that numbers above 2^63-1 are written unchanged.
    case simdjson::dom::element_type::UINT64:
        writer.Uint64(element.get_uint64().value_unsafe());
        break;
    case simdjson::dom::element_type::DOUBLE:
        writer.Double(element.get_double().value_unsafe());
        break;
    case simdjson::dom::element_type::BOOL:
        writer.Bool(element.get_bool().value_unsafe());
        break;
    case simdjson::dom::element_type::NULL_VALUE:
        writer.Null();
        break;
    }
}

} // namespace Zindle::Server
