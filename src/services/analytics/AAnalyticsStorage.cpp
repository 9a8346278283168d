/*
 * Serves typed analytics reads and writes from one shared list of keys and variant values. Getters
 * go through Lookup, which fills a missing key from the back end, and then convert whatever type
 * is cached; setters replace the entry through Store without loading first. Increments chain a
 * getter and a setter. The requested kind and default matter only on a miss, because a hit returns
 * the entry as it stands.
 */
#include "services/analytics/AAnalyticsStorage.h"

#include "services/analytics/RoundTripText.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace Quendle::Analytics {

namespace {

// Gives a cached value as a double; a monostate counts as 0, whatever default the caller passed.
double NumberOf(const AAnalyticsStorage::CachedValue& value)
{
    struct Visitor {
        double operator()(std::monostate) const { return 0.0; }
        double operator()(std::int32_t number) const { return number; }
        double operator()(float number) const { return number; }
        double operator()(double number) const { return number; }
        double operator()(const std::string& text) const
        {
            if (const auto parsed = RoundTripText::ToDouble(text))
                return *parsed;
            throw std::invalid_argument("Input string was not in a correct format: \"" + text + "\"");
        }
        double operator()(const Core::Storage::Value& stored) const { return stored.ToDouble(nullptr); }
    };
    return std::visit(Visitor{}, value);
}

// Cached integers return directly and save-store values use their own conversion; the rest round
// through double. Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t ToInt32(const AAnalyticsStorage::CachedValue& value)
{
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return *number;
    if (const auto* stored = std::get_if<Core::Storage::Value>(&value))
        return stored->ToInt32(nullptr);
    const double rounded = std::nearbyint(NumberOf(value));
    // The test is negated so that NaN, which fails both comparisons, throws too instead of
    // reaching the cast.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        throw std::overflow_error("Value was either too large or too small for an Int32.");
    return static_cast<std::int32_t>(rounded);
}

} // namespace

AAnalyticsStorage::Cache& AAnalyticsStorage::CachedValues()
{
    static Cache cache;
    return cache;
}

// The returned reference points into the vector, so it holds only until the cache next grows or is
// cleared; the getters convert it at once.
const AAnalyticsStorage::CachedValue& AAnalyticsStorage::Lookup(std::string_view key, Kind kind, CachedValue defaultValue)
{
    Cache& cache = CachedValues();
    for (const auto& entry : cache) {
        if (entry.first == key)
            return entry.second;
    }
    // Loading comes before the insert, so a throwing back end leaves no entry. A default answered
    // here is cached too: if GetInt(key, 5) misses and gets 5, a later GetInt(key, 0) also returns
    // 5.
    CachedValue loaded = LoadValue(key, kind, defaultValue);
    cache.emplace_back(std::string(key), std::move(loaded));
    return cache.back().second;
}

void AAnalyticsStorage::Store(std::string_view key, CachedValue value)
{
    Cache& cache = CachedValues();
    for (auto& entry : cache) {
        if (entry.first == key) {
            // Replacing in place keeps the key's position, and the new value may have another
            // type.
            entry.second = std::move(value);
            return;
        }
    }
    cache.emplace_back(std::string(key), std::move(value));
}

std::int32_t AAnalyticsStorage::GetInt(std::string_view key, std::int32_t defaultValue)
{
    return ToInt32(Lookup(key, Kind::Int32, defaultValue));
}

float AAnalyticsStorage::GetFloat(std::string_view key, float defaultValue)
{
    const CachedValue& value = Lookup(key, Kind::Float, defaultValue);
    if (const auto* number = std::get_if<float>(&value))
        return *number;
    if (const auto* stored = std::get_if<Core::Storage::Value>(&value))
        return stored->ToSingle(nullptr);
    return static_cast<float>(NumberOf(value));
}

double AAnalyticsStorage::GetDouble(std::string_view key, double defaultValue)
{
    return NumberOf(Lookup(key, Kind::Double, defaultValue));
}

std::optional<std::string> AAnalyticsStorage::GetString(std::string_view key, std::optional<std::string> defaultValue)
{
    CachedValue fallback = defaultValue ? CachedValue(std::move(*defaultValue)) : CachedValue(std::monostate{});
    const CachedValue& value = Lookup(key, Kind::Text, std::move(fallback));
    struct Visitor {
        std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
        std::optional<std::string> operator()(std::int32_t number) const { return std::to_string(number); }
        std::optional<std::string> operator()(float number) const { return RoundTripText::FromFloat(number); }
        std::optional<std::string> operator()(double number) const { return RoundTripText::FromDouble(number); }
        std::optional<std::string> operator()(const std::string& text) const { return text; }
        std::optional<std::string> operator()(const Core::Storage::Value& stored) const { return stored.ToString(); }
    };
    return std::visit(Visitor{}, value);
}

void AAnalyticsStorage::SetInt(std::string_view key, std::int32_t value) { Store(key, value); }
void AAnalyticsStorage::SetFloat(std::string_view key, float value) { Store(key, value); }
void AAnalyticsStorage::SetDouble(std::string_view key, double value) { Store(key, value); }
void AAnalyticsStorage::SetString(std::string_view key, std::string value) { Store(key, std::move(value)); }

// The sum is stored as an int32: a cached double of 2.5 incremented by 1 reads as 2 and becomes 3.
// Text that is no number throws in the getter, before anything is stored.
void AAnalyticsStorage::IncrementInt(std::string_view key, std::int32_t amount)
{
    SetInt(key, GetInt(key, 0) + amount);
}

void AAnalyticsStorage::IncrementFloat(std::string_view key, float amount)
{
    SetFloat(key, GetFloat(key, 0.0f) + amount);
}

void AAnalyticsStorage::IncrementDouble(std::string_view key, double amount)
{
    SetDouble(key, GetDouble(key, 0.0) + amount);
}

} // namespace Quendle::Analytics
