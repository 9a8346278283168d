#pragma once
// Short builders for expected documents and a printer so that failures show the document.

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace Quendle::Core {

// The kind's number comes first, since values of different kinds can print the same text and still
// differ.
inline void PrintTo(const JSONValue& value, std::ostream* out)
{
    const std::optional<std::string> text = JSON::Serialise(value, false, true);
    *out << static_cast<int>(value.Kind()) << ":" << (text ? *text : std::string("<unwritable>"));
}

namespace JSONTest {

inline JSONValue I(int64_t value)
{
    return JSONValue(value);
}

inline JSONValue D(double value)
{
    return JSONValue(value);
}

inline JSONValue S(std::string text)
{
    return JSONValue(std::move(text));
}

inline JSONValue A(std::initializer_list<JSONValue> items)
{
    return JSONValue(JSONArray(items));
}

// Members go in through Set in the order given, and order counts in comparisons.
inline JSONValue O(std::initializer_list<std::pair<const char*, JSONValue>> entries)
{
    JSONObject object;
    for (const auto& [key, value] : entries) {
        object.Set(key, value);
    }
    return JSONValue(std::move(object));
}

inline std::string Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<failed>");
}

} // namespace JSONTest
} // namespace Quendle::Core
