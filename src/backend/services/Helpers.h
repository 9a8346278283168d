#pragma once
// Typed readers over decoded answers (the JSON document model), used by every record
// reader of the backend client, and two small formatting helpers.
//
// TryGetTypedValue<T>(tree, key, default, out) reads member `key` as T. For the numeric T
// (double, float, 64-, 32- and 16-bit integers, unsigned byte) it is TryGetNumericValue:
// any stored number converts (integers by value; floating point to integers rounding to
// the nearest, ties to even, so 7.0 reads as 7 and 2.5 as 2); text, bools, nulls and trees
// never count, even when the text holds digits; a number outside T's range, or not finite,
// is a failed read. For the other T the stored value must be of exactly that kind: text
// (std::string), bool, a tree (Core::JSONObject), a list (Core::JSONArray), any value
// (Core::JSONValue, null excluded), or std::optional<int64_t>, which takes only a stored
// integer written without a decimal point. Every failure returns false with the default in
// `out`. Stateless; any thread.

#include "core/json/JSONValue.h"

#include <chrono>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Quendle::Corvane {

class Helpers {
public:
    Helpers() = delete;

    template <typename T>
    static constexpr bool c_isNumericOutput = std::is_same_v<T, double> || std::is_same_v<T, float> ||
                                              std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::int32_t> ||
                                              std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint8_t>;

    // 1970-01-01 00:00:00 UTC.
    static constexpr std::chrono::sys_seconds EpochTimeStamp{};

    template <typename T>
    static bool TryGetTypedValue(const Core::JSONObject& tree, std::string_view key, T& value)
    {
        return TryGetTypedValue<T>(tree, key, T{}, value);
    }

    template <typename T>
    static bool TryGetTypedValue(const Core::JSONObject& tree, std::string_view key, const T& defaultValue, T& value)
    {
        if constexpr (c_isNumericOutput<T>) {
            return TryGetNumericValue<T>(tree, key, defaultValue, value);
        } else {
            value = defaultValue;
            const Core::JSONValue* stored = tree.Find(key);
            if (stored == nullptr)
                return false;
            return ReadExact(*stored, value);
        }
    }

    template <typename T>
        requires c_isNumericOutput<T>
    static bool TryGetNumericValue(const Core::JSONObject& tree, std::string_view key, const T& defaultValue, T& value)
    {
        value = defaultValue;
        const Core::JSONValue* stored = tree.Find(key);
        if (stored == nullptr)
            return false;
        return ConvertNumber(*stored, value);
    }

    // A stored number converted to T as TryGetNumericValue does; false leaves `out` alone.
    template <typename T>
        requires c_isNumericOutput<T>
    static bool ConvertNumber(const Core::JSONValue& stored, T& out)
    {
        return std::visit(
            [&out](const auto& held) -> bool {
                using H = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<H, bool> || std::is_same_v<H, char32_t> || !std::is_arithmetic_v<H>) {
                    return false;
                } else if constexpr (std::is_floating_point_v<H>) {
                    return FromFloating(static_cast<double>(held), out);
                } else {
                    if constexpr (std::is_floating_point_v<T>) {
                        out = static_cast<T>(held);
                        return true;
                    } else {
                        if (!std::in_range<T>(held))
                            return false;
                        out = static_cast<T>(held);
                        return true;
                    }
                }
            },
            stored.Data());
    }

    static std::chrono::sys_seconds EpochTimeToUTCTime(std::int64_t seconds)
    {
        return EpochTimeStamp + std::chrono::seconds(seconds);
    }

    // "[0: a, 1: b, ]"; "[]" for an empty list and "" for none.
    template <typename T>
    static std::string ListToString(const std::vector<T>* list)
    {
        if (list == nullptr)
            return {};
        std::string text = "[";
        for (std::size_t i = 0; i < list->size(); ++i)
            text += std::to_string(i) + ": " + ItemText((*list)[i]) + ", ";
        return text + "]";
    }

private:
    template <typename T>
    static bool FromFloating(double held, T& out)
    {
        if constexpr (std::is_floating_point_v<T>) {
            out = static_cast<T>(held);
            return true;
        } else {
            if (!std::isfinite(held))
                return false;
            // The default rounding mode rounds to nearest, ties to even.
            const double rounded = std::nearbyint(held);
            // 2^(bits-1) is exact in a double; the signed range is [-2^(n-1), 2^(n-1)).
            constexpr double upper = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
            constexpr double lower = static_cast<double>(std::numeric_limits<T>::min());
            if (!(rounded >= lower && rounded < upper))
                return false;
            out = static_cast<T>(rounded);
            return true;
        }
    }

    static bool ReadExact(const Core::JSONValue& stored, std::string& out) { return Take(stored.AsString(), out); }
    static bool ReadExact(const Core::JSONValue& stored, bool& out) { return Take(stored.AsBool(), out); }
    static bool ReadExact(const Core::JSONValue& stored, Core::JSONObject& out) { return Take(stored.AsObject(), out); }
    static bool ReadExact(const Core::JSONValue& stored, Core::JSONArray& out) { return Take(stored.AsArray(), out); }
    static bool ReadExact(const Core::JSONValue& stored, Core::JSONValue& out)
    {
        if (stored.IsNull())
            return false;
        out = stored;
        return true;
    }
    static bool ReadExact(const Core::JSONValue& stored, std::optional<std::int64_t>& out)
    {
        const std::int64_t* held = stored.AsInt64();
        if (held == nullptr)
            return false;
        out = *held;
        return true;
    }

    template <typename T>
    static bool Take(const T* held, T& out)
    {
        if (held == nullptr)
            return false;
        out = *held;
        return true;
    }

    template <typename T>
    static std::string ItemText(const T& item)
    {
        if constexpr (std::is_convertible_v<const T&, std::string>)
            return std::string(item);
        else if constexpr (std::is_arithmetic_v<T>)
            return std::to_string(item);
        else
            return item.ToString();
    }
};

} // namespace Quendle::Corvane
