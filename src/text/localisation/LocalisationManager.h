#pragma once
// The localisation manager: translates text keys through an ordered list of string sets.
//
// A single-instance scene component (found in the scene or created on first use, kept
// across scene loads). At creation it loads the base manifest, chooses the language (the
// stored preference LANGUAGE_KEY, else one derived from the device), loads the base set at
// once, falling back to "english", and puts the base set first in the list. A lookup asks
// the sets in list order and the first that knows the key wins; a key no set knows comes
// back as "#" + key so missing strings stand out. Parameterised lookups format with the
// composite formatter and show the raw text (logged) when the text does not format.
//
// Language changes, added sets and re-initialisation are frame-stepped routines (Engine::Task)
// or operations the caller awaits on the frame loop; every operation completes with true or
// false on every path, also when the manager is destroyed while it runs. Each change is
// announced through OnLanguageChangedEvent, raised synchronously in subscription order.
// Stored language names are checked against the manifests' supported lists before any
// resource name is built from them.
//
// The language records of ValidLanguageDetails and the device mapping are fixed tables.
// Main thread only; not copyable (a component).

#include "core/async/AsyncOperation.h"
#include "core/pools/FormatArg.h"
#include "core/singletons/Singleton.h"
#include "core/util/CultureInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "text/localisation/LanguageDetails.h"
#include "text/localisation/LocalisationDynamicManifest.h"
#include "text/localisation/LocalisationSet.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class Preferences;
}

namespace Quendle::Localisation {

class LocalisationManager : public Core::Singleton<LocalisationManager> {
    ENGINE_COMPONENT(LocalisationManager, "Quendle.Localisation.LocalisationManager")

public:
    using TimeSpanFormat = Localisation::TimeSpanFormat;
    using DateTimeFormat = Localisation::DateTimeFormat;
    using LanguageDetails = Localisation::LanguageDetails;

    static constexpr std::string_view LANGUAGE_KEY = "Quendle.Localisation.CurrentLanguage";
    static constexpr std::string_view c_fallbackLanguage = "english";
    static constexpr std::string_view c_fallbackCulture = "en-US";

    // What the device reports about its language: the language and locale texts of the
    // device parameters and the platform's system-language value (0 Afrikaans ... 34
    // Spanish ... 42 Unknown).
    struct DeviceLanguage {
        std::string Language;
        std::string Locale;
        int SystemLanguage = 42;

        // The device's answers, or the override while one is set.
        static DeviceLanguage Current();
        // Replaces the device's answers (tests); none returns to the device.
        static void SetOverride(std::optional<DeviceLanguage> device);
    };

    // The platform's system-language value for a language code such as "es" or "zh-TW"
    // (the region of `locale` tells the two Chinese scripts apart); 42 when unknown.
    static int SystemLanguageFromCode(std::string_view language, std::string_view locale);
    // The language key the device asks for (see GetSystemLocale).
    static std::string LanguageKeyForDevice(const DeviceLanguage& device);

    // The stored preferences the language setting lives in: the app's own store unless a
    // test hands in another (null returns to the app's store).
    static void SetPreferencesOverride(Engine::Preferences* preferences);

    // The 26 known language keys with their records, in their fixed order.
    static const std::vector<std::pair<std::string, LanguageDetails>>& ValidLanguageDetails();
    // The row of `language`; a key without a row is reported and answers a record holding
    // only its Title (the key).
    static LanguageDetails GetLanguageDetails(std::string_view language);

    static Engine::Event<>& OnLanguageChangedEvent();

    // Empty when no language is current (after a failed re-initialisation).
    const std::string& CurrentLanguage() const;
    // Stores the key without loading anything.
    void SetCurrentLanguage(std::string language);

    std::string Translate(std::string_view id) const;
    std::string TranslateWithParameter(std::string_view id, ParameterSpan parameters) const;
    // False (and `result` cleared) for an empty id or a key no set holds.
    bool TryTranslate(std::string_view id, std::string& result) const;
    bool TryTranslateWithParameter(std::string_view id, std::string& result, ParameterSpan parameters) const;

    // Loads `language` into every set; true when at least one set loaded it. The current
    // language answers false at once. The operation may be awaited once.
    std::shared_ptr<Core::Async::AsyncOperation<bool>> LoadAsync(std::string language);
    // Loads `language`, and goes back to the previous language when that fails.
    Engine::Task ChangeLanguage(std::string language);
    // Starts over with the base set alone and the stored or device language ("english"
    // when that fails).
    Engine::Task InitialiseAsync();
    // Appends a set over `manifest`, loads the current language into it, orders the sets by
    // sorting order (highest first) and announces the change. A manifest already in the
    // list is refused (logged).
    Engine::Task AddLocalizationSet(std::shared_ptr<LocalisationDynamicManifest> manifest);
    Engine::Task AddLocalizationSetAsync(std::shared_ptr<LocalisationDynamicManifest> manifest);
    // Removes the first set over `manifest`; no announcement, nothing is reloaded.
    void RemoveLocalizationSet(const std::shared_ptr<LocalisationDynamicManifest>& manifest);

    void SaveLanguageSetting();
    // Forgets the stored language and re-initialises on the manager's own frame loop.
    void ResetLanguageSetting();
    // True once a language has been stored (the device no longer decides).
    bool IsSystemDefault() const;

    // The union of the sets' languages, collated, as it was at first use.
    const std::vector<std::string>& SupportedLanguages();
    // The culture of the current language's record, "en-US" when it names none.
    const Core::CultureInfo& CultureInfo();
    const LanguageDetails& CurrentLanguageDetails();

    const std::vector<std::shared_ptr<LocalisationSet>>& LocalizationSets() const noexcept
    {
        return m_localizationSets;
    }

    // The language key of the device: a few language and region pairs first, then the
    // system-language value; "english" for every language without its own strings.
    virtual std::string GetSystemLocale() const;

protected:
    void RegisterInstance() override;

private:
    static Engine::Task LoadRoutine(Engine::Handle<LocalisationManager> self,
                                    Core::Async::AsyncOperation<bool>& operation, std::string language);
    static Engine::Preferences& StoredPreferences();
    std::string ChooseLanguage() const;
    void RaiseLanguageChanged();

    std::optional<std::string> m_currentLanguage;
    std::vector<std::shared_ptr<LocalisationSet>> m_localizationSets;
    std::shared_ptr<LocalisationSet> m_baseLocSet;
    std::optional<std::vector<std::string>> m_supportedLanguages;
    std::optional<Core::CultureInfo> m_cultureInfo;
    std::optional<LanguageDetails> m_currentLanguageDetails;
};

} // namespace Quendle::Localisation
