#pragma once
// Analytics storage kept in the engine's stored preferences (the app's own store unless
// another is given). Integers, floats and text are stored as such, doubles as their
// round-trip text (a text that is not a number reads as 0). Flush writes every cached key
// into the preferences; saving the preferences file is left to the engine. Main thread only.

#include "services/analytics/AAnalyticsStorage.h"

namespace Engine {
class Preferences;
}

namespace Quendle::Analytics {

class PreferencesAnalyticsStorage final : public AAnalyticsStorage {
    ENGINE_COMPONENT(PreferencesAnalyticsStorage, "Quendle.Analytics.PreferencesAnalyticsStorage")

public:
    // Null: Engine::Preferences::App().
    void SetPreferences(Engine::Preferences* preferences) { m_preferences = preferences; }
    void Flush() override;

protected:
    CachedValue LoadValue(std::string_view key, Kind kind, const CachedValue& defaultValue) override;

private:
    Engine::Preferences& Store() const;

    Engine::Preferences* m_preferences = nullptr;
};

} // namespace Quendle::Analytics
