/*
 * Moves analytics values between the cache of the base class and the save store. LoadValue fetches
 * one key in the requested kind, and Flush walks the cache and writes it back. Doubles cross that
 * border as text in both directions, so the two methods have to keep the same format.
 */
#include "services/analytics/KVSAnalyticsStorage.h"

#include "services/analytics/RoundTripText.h"
#include "storage/KeyValueStorage.h"

namespace Quendle::Analytics {

using Core::Storage::KeyValueStorage;
using Core::Storage::TypeCode;
using Core::Storage::Value;

// The default must hold the alternative that the kind names, or std::get throws
// std::bad_variant_access; only Text accepts a default without a string.
AAnalyticsStorage::CachedValue KVSAnalyticsStorage::LoadValue(std::string_view key, Kind kind,
                                                               const CachedValue& defaultValue)
{
    switch (kind) {
    case Kind::Int32:
        return KeyValueStorage::GetValue(key, Value(std::get<std::int32_t>(defaultValue)));
    case Kind::Float:
        return KeyValueStorage::GetValue(key, Value(std::get<float>(defaultValue)));
    case Kind::Double: {
        // The default travels as text too, so one path parses both cases: 0.5 goes in as "0.5" and
        // comes back as 0.5.
        const Value stored =
            KeyValueStorage::GetValue(key, Value(RoundTripText::FromDouble(std::get<double>(defaultValue))));
        const std::optional<std::string> text = stored.ToString();
        return RoundTripText::ToDouble(text.value_or(std::string())).value_or(0.0);
    }
    case Kind::Text:
        if (const auto* text = std::get_if<std::string>(&defaultValue))
            return KeyValueStorage::GetValue(key, Value(*text));
        // Without a default text an empty Value is passed on, which keeps "no text" distinct from
        // "".
        return KeyValueStorage::GetValue(key, Value());
    }
    return defaultValue;
}

void KVSAnalyticsStorage::Flush()
{
    // The alternative held decides the format: plain ones are tested first, then the Value that
    // LoadValue returns for integers, floats and text.
    for (const auto& [key, value] : CachedValues()) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            KeyValueStorage::SetValue(key, Value(*number));
        } else if (const auto* single = std::get_if<float>(&value)) {
            KeyValueStorage::SetValue(key, Value(*single));
        } else if (const auto* real = std::get_if<double>(&value)) {
            KeyValueStorage::SetValue(key, Value(RoundTripText::FromDouble(*real)));
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            KeyValueStorage::SetValue(key, Value(*text));
        } else if (const auto* stored = std::get_if<Value>(&value)) {
            // A value read back from the store is rewritten by its own type code.
            switch (stored->GetTypeCode()) {
            case TypeCode::Int32:
                KeyValueStorage::SetValue(key, Value(static_cast<std::int32_t>(*stored)));
                break;
            case TypeCode::Single:
                KeyValueStorage::SetValue(key, Value(static_cast<float>(*stored)));
                break;
            case TypeCode::Double:
                KeyValueStorage::SetValue(key, Value(RoundTripText::FromDouble(static_cast<double>(*stored))));
                break;
            case TypeCode::String:
                KeyValueStorage::SetValue(key, Value(stored->ToString().value_or(std::string())));
                break;
            // Other type codes, such as that of an empty Value, are skipped, so reading a missing
            // text does not write one.
            default:
                break;
            }
        }
    }
    KeyValueStorage::Flush();
}

} // namespace Quendle::Analytics
