#pragma once
// Typed reads of the members of a decoded backend answer, shared by every record reader.
//
// Each read answers the member's value when it is present and of the asked kind, and
// nothing otherwise (a missing member, a null, another kind). Integers accept any JSON
// number: integers by value, reals rounded to the nearest integer with ties to even; a
// value outside the asked type's range, or a real that is not finite, is no value, so an
// id or a count from the server never wraps. Text is never read as a number. Pure
// functions of their arguments; any thread.

#include "core/json/JSONValue.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace Quendle::Corvane::AnswerReader {

// The number as T, when it fits.
// A value of any integer kind (the reader makes 64-bit ones; trees built in code hold the
// narrower kinds too) as T, when it fits.
template <std::integral T>
std::optional<T> ToInteger(const Core::JSONValue& value)
{
    const std::optional<T> whole = std::visit(
        [](const auto& held) -> std::optional<T> {
            using H = std::decay_t<decltype(held)>;
            if constexpr (std::is_integral_v<H> && !std::is_same_v<H, bool> && !std::is_same_v<H, char32_t>) {
                if (std::in_range<T>(held))
                    return static_cast<T>(held);
            }
            return std::nullopt;
        },
        value.Data());
    if (whole)
        return whole;
    const double* real = value.AsDouble();
    const float* single = real == nullptr ? std::get_if<float>(&value.Data()) : nullptr;
    if (real != nullptr || single != nullptr) {
        const double number = real != nullptr ? *real : static_cast<double>(*single);
        if (!std::isfinite(number))
            return std::nullopt;
        const double rounded = std::nearbyint(number);
        // The bounds are exact powers of two as doubles, so the comparisons are exact.
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (rounded < low || rounded >= high)
            return std::nullopt;
        return static_cast<T>(rounded);
    }
    return std::nullopt;
}

inline const Core::JSONValue* Member(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    return value != nullptr && !value->IsNull() ? value : nullptr;
}

template <std::integral T>
std::optional<T> Integer(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    return value != nullptr ? ToInteger<T>(*value) : std::nullopt;
}

inline std::optional<double> Real(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    if (value == nullptr)
        return std::nullopt;
    if (const double* real = value->AsDouble())
        return *real;
    if (const std::int64_t* whole = value->AsInt64())
        return static_cast<double>(*whole);
    return std::nullopt;
}

inline std::optional<std::string> Text(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    const std::string* text = value != nullptr ? value->AsString() : nullptr;
    return text != nullptr ? std::optional<std::string>(*text) : std::nullopt;
}

inline std::optional<bool> Bool(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    const bool* flag = value != nullptr ? value->AsBool() : nullptr;
    return flag != nullptr ? std::optional<bool>(*flag) : std::nullopt;
}

inline const Core::JSONObject* Object(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    return value != nullptr ? value->AsObject() : nullptr;
}

inline const Core::JSONArray* Array(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = Member(tree, key);
    return value != nullptr ? value->AsArray() : nullptr;
}

} // namespace Quendle::Corvane::AnswerReader
