/*
 * Text lookups walk a list of string sets in order, while language changes run as routines across
 * frames that load the listed sets first and switch the current language afterwards.
 * RegisterInstance has to run before InitialiseAsync, because it creates the base set that
 * InitialiseAsync puts back into the cleared list. ChangeLanguage and InitialiseAsync both go
 * through LoadRoutine, which refuses the language already current and, on success, drops the
 * cached record and culture before telling the listeners. The routines keep a handle to the
 * manager and test it before touching the manager again after a wait, since the component may be
 * destroyed meanwhile.
 */
#include "text/localisation/LocalisationManager.h"


#include "core/async/AsyncEnumerator.h"
#include "core/logging/Log.h"
#include "core/platform/Parameters.h"
#include "core/platform/SystemLanguage.h"
#include "engine/core/Console.h"
#include "engine/platform/Preferences.h"
#include "text/localisation/LocalisationBaseManifest.h"
#include "text/localisation/LogID.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

namespace Quendle::Localisation {

using Core::Logging::Log;

namespace {

// Returned by reference so that SetOverride writes the same storage that Current reads.
std::optional<LocalisationManager::DeviceLanguage>& DeviceOverride()
{
    static std::optional<LocalisationManager::DeviceLanguage> s_override;
    return s_override;
}

Engine::Preferences*& PreferencesOverride()
{
    static Engine::Preferences* s_preferences = nullptr;
    return s_preferences;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for bytes above 127.
char FoldCase(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldCase(x) == FoldCase(y);
           });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Devices report the locale as a bare region ("MX") or with its language ("es_MX", "es-MX").
std::string_view RegionOf(std::string_view locale)
{
    const std::size_t separator = locale.find_last_of("_-");
    // The last separator counts, so "zh_Hant_TW" gives "TW", and a locale without a separator is
    // taken whole as the region.
    return separator == std::string_view::npos ? locale : locale.substr(separator + 1);
}

// The language keys of system-language values 0 to 41 that have strings of their own.
std::string_view KeyOfSystemLanguage(int value)
{
    switch (value) {
    case 1: return "arabic";
    // Values 6 and 40 share this key; only 41 selects the traditional one.
    case 6: return "chinese_simplified";
    case 8: return "danish";
    case 9: return "dutch";
    case 10: return "english";
    case 13: return "finnish";
    case 14: return "french";
    case 15: return "german";
    case 16: return "greek";
    case 20: return "indonesian";
    case 21: return "italian";
    case 22: return "japanese";
    case 23: return "korean";
    case 26: return "norwegian";
    case 27: return "polish";
    case 28: return "portuguese";
    case 30: return "russian";
    case 34: return "spanish";
    case 35: return "swedish";
    case 36: return "thonburi";
    case 37: return "turkish";
    case 38: return "ukrainian";
    case 39: return "vietnamese";
    case 40: return "chinese_simplified";
    case 41: return "chinese_traditional";
    // Values without a case, such as 0 or the unknown value 42, end here, so the result is never
    // empty.
    default: return LocalisationManager::c_fallbackLanguage;
    }
}

} // namespace

LocalisationManager::DeviceLanguage LocalisationManager::DeviceLanguage::Current()
{
    // An override replaces all three answers together; its fields are not mixed with those of the
    // device.
    if (DeviceOverride())
        return *DeviceOverride();
    const std::string& language = Core::Parameters::Language();
    const std::string& locale = Core::Parameters::Locale();
    return DeviceLanguage{language, locale, SystemLanguageFromCode(language, locale)};
}

void LocalisationManager::DeviceLanguage::SetOverride(std::optional<DeviceLanguage> device)
{
    DeviceOverride() = std::move(device);
}

int LocalisationManager::SystemLanguageFromCode(std::string_view language, std::string_view locale)
{
    return Core::SystemLanguage::FromLanguageCode(language, locale);
}

// The text checks come before the numeric value because they separate cases the value does not,
// such as Mexican from other Spanish. Language "es" with locale "es_MX" gives "spanish_mexican",
// while "es" with "es_AR" passes every check and value 34 then gives "spanish".
std::string LocalisationManager::LanguageKeyForDevice(const DeviceLanguage& device)
{
    const std::string_view language = device.Language;
    const std::string_view region = RegionOf(device.Locale);
    // A prefix match, so a code with a region attached, such as "ms-MY", is accepted too.
    if (StartsWithIgnoreCase(language, "ms"))
        return "malay";
    if (EqualsIgnoreCase(language, "es") && (EqualsIgnoreCase(region, "MX") || EqualsIgnoreCase(region, "US")))
        return "spanish_mexican";
    if (EqualsIgnoreCase(language, "zh")
        && (EqualsIgnoreCase(region, "TW") || EqualsIgnoreCase(region, "HK") || EqualsIgnoreCase(region, "MO")))
        return "chinese_traditional";
    if (EqualsIgnoreCase(language, "fil"))
        return "filipino";
    // "in" is the older ISO 639 code for Indonesian, which some platforms still report in place of
    // "id".
    if (StartsWithIgnoreCase(language, "id") || StartsWithIgnoreCase(language, "in"))
        return "indonesian";
    return std::string(KeyOfSystemLanguage(device.SystemLanguage));
}

std::string LocalisationManager::GetSystemLocale() const
{
    return LanguageKeyForDevice(DeviceLanguage::Current());
}

void LocalisationManager::SetPreferencesOverride(Engine::Preferences* preferences)
{
    // Only the pointer is kept, so the caller's object must stay alive until the override is
    // cleared with null.
    PreferencesOverride() = preferences;
}

Engine::Preferences& LocalisationManager::StoredPreferences()
{
    Engine::Preferences* preferences = PreferencesOverride();
    return preferences != nullptr ? *preferences : Engine::Preferences::App();
}

Engine::Event<>& LocalisationManager::OnLanguageChangedEvent()
{
    // One event serves the whole process and belongs to no instance, so subscriptions outlast a
    // manager that is destroyed.
    static Engine::Event<> s_event;
    return s_event;
}

LocalisationManager::LanguageDetails LocalisationManager::GetLanguageDetails(std::string_view language)
{
    for (const auto& [key, details] : ValidLanguageDetails()) {
        if (key == language)
            return details;
    }
    Engine::Console::Error("Can't find language detail: " + std::string(language));
    LanguageDetails titleOnly;
    titleOnly.Title = std::string(language);
    return titleOnly;
}

// A stored language wins over the device. It is returned as stored, without being compared with
// the known keys here.
std::string LocalisationManager::ChooseLanguage() const
{
    if (std::optional<std::string> stored = StoredPreferences().FindString(LANGUAGE_KEY))
        return *std::move(stored);
    return GetSystemLocale();
}

// Loads the base set synchronously, so texts can be looked up as soon as this returns. No change
// event is raised here.
void LocalisationManager::RegisterInstance()
{
    Core::Singleton<LocalisationManager>::RegisterInstance();
    m_baseLocSet = std::make_shared<LocalisationSet>(LocalisationBaseManifest::LoadResource());
    const std::string language = ChooseLanguage();
    m_currentLanguage = language;
    // When the chosen language does not load, the current language becomes the fallback before its
    // load is tried, and it stays so whatever that second load answers.
    if (!m_baseLocSet->Load(language)) {
        m_currentLanguage = std::string(c_fallbackLanguage);
        m_baseLocSet->Load(c_fallbackLanguage);
    }
    // The base set joins the list even when neither load succeeded, so later language loads still
    // reach it.
    m_localizationSets.push_back(m_baseLocSet);
}

const std::string& LocalisationManager::CurrentLanguage() const
{
    // The function returns a reference, so the case of no current language needs an empty string
    // that outlives the call.
    static const std::string s_none;
    return m_currentLanguage ? *m_currentLanguage : s_none;
}

void LocalisationManager::SetCurrentLanguage(std::string language)
{
    m_currentLanguage = std::move(language);
}

std::string LocalisationManager::Translate(std::string_view id) const
{
    // An empty id means no text at all, so it gives an empty string and not a lone "#".
    if (id.empty())
        return {};
    for (const std::shared_ptr<LocalisationSet>& set : m_localizationSets) {
        if (const std::string* value = set->Find(id))
            return *value;
    }
    return "#" + std::string(id);
}

std::string LocalisationManager::TranslateWithParameter(std::string_view id, ParameterSpan parameters) const
{
    if (id.empty())
        return {};
    std::string result;
    // Shares the search of the Try variant and adds only the marker, so an unknown "menu_play"
    // comes back as "#menu_play".
    if (TryTranslateWithParameter(id, result, parameters))
        return result;
    return "#" + std::string(id);
}

bool LocalisationManager::TryTranslate(std::string_view id, std::string& result) const
{
    // Cleared first so that a failed lookup cannot leave the text of an earlier call in the
    // caller's string.
    result.clear();
    if (id.empty())
        return false;
    for (const std::shared_ptr<LocalisationSet>& set : m_localizationSets) {
        if (set->TryTranslate(id, result))
            return true;
    }
    return false;
}

bool LocalisationManager::TryTranslateWithParameter(std::string_view id, std::string& result,
                                                    ParameterSpan parameters) const
{
    result.clear();
    if (id.empty())
        return false;
    // The first set that accepts the id ends the search; sets further down the list are not asked.
    for (const std::shared_ptr<LocalisationSet>& set : m_localizationSets) {
        if (set->TryTranslateWithParameter(id, result, parameters))
            return true;
    }
    return false;
}

std::shared_ptr<Core::Async::AsyncOperation<bool>> LocalisationManager::LoadAsync(std::string language)
{
    auto operation = std::make_shared<Core::Async::AsyncEnumerator<bool>>();
    // The routine refers to the operation without owning it, so callers in this class hold the
    // returned pointer across their wait.
    operation->SetEnumerator(LoadRoutine(Engine::Handle<LocalisationManager>(this), *operation, std::move(language)));
    return operation;
}

// Static, and given a handle, so that it can tell when the manager is gone and still complete the
// operation. Each way out completes it exactly once, which is what lets a waiting caller continue.
Engine::Task LocalisationManager::LoadRoutine(Engine::Handle<LocalisationManager> self,
                                              Core::Async::AsyncOperation<bool>& operation, std::string language)
{
    LocalisationManager* manager = self.Get();
    // Loading the current language again counts as nothing done and answers false, so
    // InitialiseAsync has to clear the current language before it loads.
    if (manager == nullptr || (manager->m_currentLanguage && *manager->m_currentLanguage == language)) {
        operation.CompleteWithData(false);
        co_return;
    }
    // The sets of this moment: a set added or removed meanwhile does not change this load.
    const std::vector<std::shared_ptr<LocalisationSet>> sets = manager->m_localizationSets;
    int successCount = 0;
    for (const std::shared_ptr<LocalisationSet>& set : sets) {
        const std::shared_ptr<Core::Async::AsyncOperation<bool>> load = set->LoadAsync(language);
        // The sets load one after another; the next one starts only when this one has finished.
        co_await *load;
        if (load->Data())
            ++successCount;
    }
    // Fetched again because the waits above may have spanned many frames, and the earlier pointer
    // could be dangling by now.
    manager = self.Get();
    if (manager == nullptr) {
        operation.CompleteWithData(false);
        co_return;
    }
    // One success is enough: with three sets of which only one has the language, the change still
    // goes through. With none, the current language stays as it was.
    if (successCount < 1) {
        Log::Warning(LogID::Localisation(), "successCount < 1, no successes: {0}", sets.size());
        operation.CompleteWithData(false);
        co_return;
    }
    // The new key is stored and both caches are dropped before the event, so a listener that asks
    // for the language, its record or its culture gets the new one. The operation completes after
    // the listeners have run.
    manager->m_currentLanguage = language;
    manager->m_currentLanguageDetails.reset();
    manager->m_cultureInfo.reset();
    manager->RaiseLanguageChanged();
    operation.CompleteWithData(true);
}

void LocalisationManager::RaiseLanguageChanged()
{
    // A failing listener must not leave the routine that announced the change unfinished.
    try {
        OnLanguageChangedEvent().Raise();
    } catch (const std::exception& error) {
        Log::Error(LogID::Localisation(), "Language change listener failed: {0}", error.what());
    }
}

Engine::Task LocalisationManager::ChangeLanguage(std::string language)
{
    const Engine::Handle<LocalisationManager> self(this);
    // A copy, since CurrentLanguage returns a reference into the manager, which the load may
    // change or the manager's end may invalidate.
    const std::string previous = CurrentLanguage();
    const std::shared_ptr<Core::Async::AsyncOperation<bool>> load = LoadAsync(std::move(language));
    co_await *load;
    // A destroyed manager ends the routine here, before self is dereferenced.
    if (load->Data() || !self)
        co_return;
    const std::shared_ptr<Core::Async::AsyncOperation<bool>> restore = self->LoadAsync(previous);
    co_await *restore;
}

Engine::Task LocalisationManager::InitialiseAsync()
{
    const Engine::Handle<LocalisationManager> self(this);
    m_localizationSets.clear();
    m_localizationSets.push_back(m_baseLocSet);
    std::string language = ChooseLanguage();
    // Without this reset LoadRoutine would refuse the chosen language whenever it equals the
    // current one, and the base set would not be loaded again.
    m_currentLanguage.reset();
    const std::shared_ptr<Core::Async::AsyncOperation<bool>> load = LoadAsync(std::move(language));
    co_await *load;
    if (load->Data() || !self)
        co_return;
    // The failed load left no language current, so the fallback is not refused as already current.
    // If it fails as well, CurrentLanguage stays empty.
    const std::shared_ptr<Core::Async::AsyncOperation<bool>> fallback = self->LoadAsync(std::string(c_fallbackLanguage));
    co_await *fallback;
}

Engine::Task LocalisationManager::AddLocalizationSet(std::shared_ptr<LocalisationDynamicManifest> manifest)
{
    if (!manifest) {
        Log::Warning(LogID::Localisation(), "Unable to add a localization set without a manifest");
        co_return;
    }
    // Manifests are compared by identity, so two separate manifest objects with the same contents
    // count as different.
    const bool duplicate = std::any_of(m_localizationSets.begin(), m_localizationSets.end(),
                                       [&](const std::shared_ptr<LocalisationSet>& set) {
                                           return set->Manifest() == manifest;
                                       });
    if (duplicate) {
        Log::Error(LogID::Localisation(), "Unable to add '{0}' localization set. Duplication found!", manifest->Name());
        co_return;
    }
    const Engine::Handle<LocalisationManager> self(this);
    auto set = std::make_shared<LocalisationSet>(manifest);
    // Listed before its load starts, so a second call with the same manifest during the wait is
    // recognised as a duplicate.
    m_localizationSets.push_back(set);
    const std::shared_ptr<Core::Async::AsyncOperation<bool>> load = set->LoadAsync(CurrentLanguage());
    // The outcome is not examined: a set without the current language stays in the list and is
    // tried again at the next language change.
    co_await *load;
    if (!self)
        co_return;
    // Stable, so sets of equal order keep the order in which they were added.
    std::stable_sort(m_localizationSets.begin(), m_localizationSets.end(),
                     [](const std::shared_ptr<LocalisationSet>& a, const std::shared_ptr<LocalisationSet>& b) {
                         return a->SortingOrder() > b->SortingOrder();
                     });
    // The language is the same, but the added set can change what a key translates to, so
    // listeners need to refresh.
    RaiseLanguageChanged();
}

Engine::Task LocalisationManager::AddLocalizationSetAsync(std::shared_ptr<LocalisationDynamicManifest> manifest)
{
    return AddLocalizationSet(std::move(manifest));
}

void LocalisationManager::RemoveLocalizationSet(const std::shared_ptr<LocalisationDynamicManifest>& manifest)
{
    if (!manifest)
        return;
    const auto found = std::find_if(m_localizationSets.begin(), m_localizationSets.end(),
                                    [&](const std::shared_ptr<LocalisationSet>& set) {
                                        return set->Manifest() == manifest;
                                    });
    // A load in progress works on its own copy of the list, so the removed set stays alive until
    // that load is done with it.
    if (found != m_localizationSets.end())
        m_localizationSets.erase(found);
}

// Stores the key that ChooseLanguage prefers over the device from then on.
void LocalisationManager::SaveLanguageSetting()
{
    Engine::Preferences& preferences = StoredPreferences();
    preferences.SetString(LANGUAGE_KEY, CurrentLanguage());
    preferences.Save();
}

void LocalisationManager::ResetLanguageSetting()
{
    Engine::Preferences& preferences = StoredPreferences();
    preferences.DeleteKey(LANGUAGE_KEY);
    preferences.Save();
    // The stored key has to be deleted before this starts, because InitialiseAsync reads it again
    // through ChooseLanguage.
    StartCoroutine(InitialiseAsync());
}

bool LocalisationManager::IsSystemDefault() const
{
    return StoredPreferences().HasKey(LANGUAGE_KEY);
}

const std::vector<std::string>& LocalisationManager::SupportedLanguages()
{
    if (m_supportedLanguages)
        return *m_supportedLanguages;
    std::vector<std::string> languages;
    for (const std::shared_ptr<LocalisationSet>& set : m_localizationSets)
        set->GetSupportedLanguages(languages);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale gives one language-neutral order, so the list does not change with the
    // device's own language.
    const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status) && collator) {
        std::sort(languages.begin(), languages.end(), [&](const std::string& a, const std::string& b) {
            // Each comparison gets a fresh status because ICU functions return early when they are
            // handed one that already holds a failure.
            UErrorCode compareStatus = U_ZERO_ERROR;
            return collator->compareUTF8(a, b, compareStatus) == UCOL_LESS;
        });
    } else {
        // Without a collator the names are sorted by byte value, so the list still has a fixed
        // order.
        std::sort(languages.begin(), languages.end());
    }
    m_supportedLanguages = std::move(languages);
    return *m_supportedLanguages;
}

const Core::CultureInfo& LocalisationManager::CultureInfo()
{
    // Worked out on first use after a language load has cleared it. The record's culture code is
    // tried first, then the fallback culture, then the invariant one, so the value returned below
    // is always present.
    if (!m_cultureInfo) {
        m_cultureInfo = Core::CultureInfo::FromName(CurrentLanguageDetails().CultureCode);
        if (!m_cultureInfo)
            m_cultureInfo = Core::CultureInfo::FromName(c_fallbackCulture);
        if (!m_cultureInfo)
            m_cultureInfo = Core::CultureInfo::Invariant();
    }
    return *m_cultureInfo;
}

const LocalisationManager::LanguageDetails& LocalisationManager::CurrentLanguageDetails()
{
    // The reference returned here refers to the cache, so it should not be kept across a language
    // load, which empties it.
    if (!m_currentLanguageDetails)
        m_currentLanguageDetails = GetLanguageDetails(CurrentLanguage());
    return *m_currentLanguageDetails;
}

} // namespace Quendle::Localisation
