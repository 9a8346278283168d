/*
 * Moves analytics values between the cache of the base class and the engine's preferences.
 * LoadValue reads one key in the requested kind, Flush writes the cached ones back, and both get
 * their target from Store. Doubles are turned into text on the way out and parsed on the way in,
 * so both sides must agree on that format.
 */
#include "services/analytics/PreferencesAnalyticsStorage.h"

#include "engine/platform/Preferences.h"
#include "services/analytics/RoundTripText.h"

namespace Quendle::Analytics {

using Core::Storage::TypeCode;
using Core::Storage::Value;

// Chosen anew on each call, so a change through SetPreferences affects the next load or flush,
// while values already cached stay and are flushed into the new target. The pointer is not owned
// and must stay valid while set.
Engine::Preferences& PreferencesAnalyticsStorage::Store() const
{
    return m_preferences != nullptr ? *m_preferences : Engine::Preferences::App();
}

AAnalyticsStorage::CachedValue PreferencesAnalyticsStorage::LoadValue(std::string_view key, Kind kind,
                                                                       const CachedValue& defaultValue)
{
    Engine::Preferences& preferences = Store();
    switch (kind) {
    case Kind::Int32:
        return static_cast<std::int32_t>(preferences.GetInt(key, std::get<std::int32_t>(defaultValue)));
    case Kind::Float:
        return preferences.GetFloat(key, std::get<float>(defaultValue));
    case Kind::Double: {
        const std::string text = preferences.GetString(key, RoundTripText::FromDouble(std::get<double>(defaultValue)));
        // Text that doesn't parse gives 0.0, not the caller's default; if that result is cached,
        // the next Flush replaces the text with "0".
        return RoundTripText::ToDouble(text).value_or(0.0);
    }
    case Kind::Text:
        // FindString reports a missing key separately from an empty text, so a stored "" is
        // returned as it is and only a missing key yields the default.
        if (std::optional<std::string> text = preferences.FindString(key))
            return std::move(*text);
        return defaultValue;
    }
    return defaultValue;
}

void PreferencesAnalyticsStorage::Flush()
{
    Engine::Preferences& preferences = Store();
    for (const auto& [key, value] : CachedValues()) {
        if (const auto* number = std::get_if<std::int32_t>(&value)) {
            preferences.SetInt(key, *number);
        } else if (const auto* single = std::get_if<float>(&value)) {
            preferences.SetFloat(key, *single);
        } else if (const auto* real = std::get_if<double>(&value)) {
            preferences.SetString(key, RoundTripText::FromDouble(*real));
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            preferences.SetString(key, *text);
        } else if (const auto* stored = std::get_if<Value>(&value)) {
            switch (stored->GetTypeCode()) {
            case TypeCode::Int32:
                preferences.SetInt(key, static_cast<std::int32_t>(*stored));
                break;
            case TypeCode::Single:
                preferences.SetFloat(key, static_cast<float>(*stored));
                break;
            case TypeCode::String:
                preferences.SetString(key, stored->ToString().value_or(std::string()));
                break;
            // Values with other type codes are passed over, leaving what the preferences hold for
            // that key.
            default:
                break;
            }
        }
    }
}

} // namespace Quendle::Analytics
