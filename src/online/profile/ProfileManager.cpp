#include "online/profile/ProfileManager.h"

#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "text/localisation/LocalisationManager.h"

#include <exception>
#include <string>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// A stored value read as T by the store's conversion rules; `fallback` when it is absent or
// does not convert.
template <typename T>
T StoredAs(std::string_view key, T fallback)
{
    try {
        return static_cast<T>(KeyValueStorage::GetValue(key, Value(fallback)));
    } catch (const std::exception&) {
        return fallback;
    }
}

// The stored language: its text form read as a language number or name; 0 when absent or
// not one.
std::int32_t StoredLanguage(std::string_view key)
{
    const std::string text = StoredAs<std::string>(key, std::string("0"));
    if (const std::optional<std::int32_t> number = RemoteConfigSettings::ParseInt(text)) {
        return *number;
    }
    if (text == "English") {
        return 1;
    }
    if (text == "Spanish") {
        return 2;
    }
    return 0;
}

bool DeviceIsSpanish()
{
    return Quendle::Localisation::LocalisationManager::DeviceLanguage::Current().SystemLanguage ==
           ProfileManager::c_systemLanguageSpanish;
}

} // namespace

ProfileManager::PuzzleLanguages ProfileManager::GetPuzzleLanguage() const
{
    const std::int32_t stored = StoredLanguage(ProfileKeyID_PuzzleLanguage);
    if (stored == 2 || (stored == 0 && DeviceIsSpanish())) {
        return PuzzleLanguages::Spanish;
    }
    if (stored == 3) {
        return PuzzleLanguages::Both;
    }
    return PuzzleLanguages::English;
}

void ProfileManager::SetPuzzleLanguage(PuzzleLanguages language)
{
    KeyValueStorage::SetValue(ProfileKeyID_PuzzleLanguage, Value(static_cast<std::int32_t>(language)));
    KeyValueStorage::Flush();
}

ProfileManager::PuzzleLanguages ProfileManager::GetDefinitionLanguage() const
{
    const std::int32_t stored = StoredLanguage(ProfileKeyID_DefinitionLanguage);
    if (stored == 0) {
        return DeviceIsSpanish() ? PuzzleLanguages::Spanish : PuzzleLanguages::English;
    }
    return stored == 2 ? PuzzleLanguages::Spanish : PuzzleLanguages::English;
}

void ProfileManager::SetDefinitionLanguage(PuzzleLanguages language)
{
    KeyValueStorage::SetValue(ProfileKeyID_DefinitionLanguage, Value(static_cast<std::int32_t>(language)));
    KeyValueStorage::Flush();
}

bool ProfileManager::IsPuzzleLanguage(PuzzleLanguages language) const
{
    return (static_cast<std::int32_t>(language) & static_cast<std::int32_t>(GetPuzzleLanguage())) > 0;
}

bool ProfileManager::IsDefinitionLanguage(PuzzleLanguages language) const
{
    return (static_cast<std::int32_t>(language) & static_cast<std::int32_t>(GetDefinitionLanguage())) > 0;
}

bool ProfileManager::GetNUFComplete() const { return StoredAs<bool>(ProfileKeyID_NUFComplete, false); }

void ProfileManager::SetNUFComplete()
{
    KeyValueStorage::SetValue(ProfileKeyID_NUFComplete, Value(true));
    KeyValueStorage::Flush();
}

bool ProfileManager::GetAdvertsDisabled() const
{
    return StoredAs<std::int32_t>(ProfileKeyID_AdvertsDisabled, 0) == 1;
}

void ProfileManager::SaveProfile()
{
    if (DictionaryManager* dictionary = DictionaryManager::Instance()) {
        dictionary->Save();
    }
    KeyValueStorage::Flush();
}
