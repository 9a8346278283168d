/*
 * Checks and converts parsed JSON for loaders that want a fault to end the load at once. Parse
 * yields the root, AsObject and AsArray open containers, and the other As helpers convert single
 * values. Faults all go through Fail, which throws, so a helper that returns has a valid value.
 * Callers build the path with Member and Index as they descend, and it is used only for the
 * message.
 */
#include "engine/assets/AuthoredJson.h"

#include <cmath>
#include <limits>

namespace Engine::Authored {

void Fail(std::string path, std::string what)
{
    throw AuthoredError{std::move(path), std::move(what)};
}

// An empty path adds no leading dot: "" with "name" gives "name", while "root" with "name" gives
// "root.name".
std::string Member(const std::string& path, std::string_view key)
{
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

// The element points into memory owned by `parser`, so it is valid only until the parser is
// destroyed or parses again. The padded copy of the text may go at once, since the DOM does not
// refer to it.
simdjson::dom::element Parse(simdjson::dom::parser& parser, std::string_view text)
{
    simdjson::dom::element root;
    const simdjson::error_code error = parser.parse(simdjson::padded_string(text)).get(root);
    if (error != simdjson::SUCCESS)
        Fail("$", std::string("not valid JSON (") + simdjson::error_message(error) + ")");
    return root;
}

simdjson::dom::object AsObject(simdjson::dom::element value, const std::string& path)
{
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        Fail(path, "must be an object");
    return object;
}

simdjson::dom::array AsArray(simdjson::dom::element value, const std::string& path)
{
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        Fail(path, "must be a list");
    return array;
}

// The view belongs to the parser's memory; copy it if it must outlive the parsed document.
std::string_view AsString(simdjson::dom::element value, const std::string& path)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        Fail(path, "must be a string");
    return text;
}

bool AsBool(simdjson::dom::element value, const std::string& path)
{
    bool flag = false;
    if (value.get_bool().get(flag) != simdjson::SUCCESS)
        Fail(path, "must be true or false");
    return flag;
}

float AsFloat(simdjson::dom::element value, const std::string& path)
{
    double number = 0.0;
    // The range is tested as a double because narrowing a value beyond float is undefined: 1e39 is
    // refused, as float ends near 3.4e38. Whole numbers pass, since get_double converts them.
    if (value.get_double().get(number) != simdjson::SUCCESS || !std::isfinite(number) ||
        std::abs(number) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(path, "must be a number");
    return static_cast<float>(number);
}

int AsInt(simdjson::dom::element value, const std::string& path)
{
    std::int64_t number = 0;
    // Refuses 3.0 as well as 3.5, since simdjson stores both as doubles.
    if (!value.is_int64() || value.get_int64().get(number) != simdjson::SUCCESS ||
        number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        Fail(path, "must be a whole number in the 32-bit range");
    return static_cast<int>(number);
}

// `count` must be at most 4, the size of the result. With a count of 3, the last entry stays 0.
std::array<float, 4> AsFloats(simdjson::dom::element value, const std::string& path, std::size_t count)
{
    const simdjson::dom::array array = AsArray(value, path);
    if (array.size() != count)
        Fail(path, "must be a list of " + std::to_string(count) + " numbers");
    std::array<float, 4> numbers{};
    std::size_t i = 0;
    for (simdjson::dom::element element : array) {
        numbers[i] = AsFloat(element, Index(path, i));
        ++i;
    }
    return numbers;
}

// Absence is not a fault here, so optional keys can be told from wrong ones. A key authored as
// null is present and yields an element.
std::optional<simdjson::dom::element> Find(simdjson::dom::object object, std::string_view key)
{
    simdjson::dom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS)
        return std::nullopt;
    return value;
}

// Throws at the first unknown key; an empty `allowed` accepts only an empty object.
void OnlyKeys(simdjson::dom::object object, const std::string& path, std::initializer_list<std::string_view> allowed)
{
    for (const auto field : object) {
        bool known = false;
        for (std::string_view key : allowed)
            known = known || key == field.key;
        if (!known)
            Fail(Member(path, field.key), "unknown key '" + std::string(field.key) + "'");
    }
}

} // namespace Engine::Authored
