/*
 * Switches the language in the string tables and the localisation manager, which keep separate
 * language lists and spell Mexican Spanish differently. Apply translates one name into each side's
 * spelling, changes the sides that know it, then ties the fonts to the manager's current language.
 */
#include "text/LanguageSwitch.h"

#include "engine/render/FontLibrary.h"
#include "text/data/StringTableData.h"
#include "text/localisation/LocalisationManager.h"

#include <algorithm>

namespace Quendle::Localisation {

namespace {

constexpr std::string_view c_tableMexican = "mexican_spanish";
constexpr std::string_view c_localisationMexican = "spanish_mexican";

bool IsLocalisationKey(std::string_view key)
{
    const auto& details = LocalisationManager::ValidLanguageDetails();
    return std::any_of(details.begin(), details.end(), [key](const auto& row) { return row.first == key; });
}

} // namespace

std::vector<std::string> LanguageSwitch::Names()
{
    std::vector<std::string> names;
    for (const auto& row : Data::StringTableData::language_data())
        names.push_back(row.language_name);
    for (const auto& row : LocalisationManager::ValidLanguageDetails())
        names.push_back(row.first);
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<std::string> LanguageSwitch::TableLanguage(std::string_view name)
{
    if (name == c_localisationMexican)
        name = c_tableMexican;
    if (Data::StringTableData::IsSupportedLanguage(name))
        return std::string(name);
    return std::nullopt;
}

std::optional<std::string> LanguageSwitch::LocalisationLanguage(std::string_view name)
{
    if (name == c_tableMexican)
        name = c_localisationMexican;
    if (IsLocalisationKey(name))
        return std::string(name);
    return std::nullopt;
}

// Keeps the header up to its first comma, so "es-MX,es" would give "es-MX"; without a comma the
// whole header is returned. An unknown key gives "".
std::string LanguageSwitch::TagOf(std::string_view localisationKey)
{
    for (const auto& [key, details] : LocalisationManager::ValidLanguageDetails()) {
        if (key == localisationKey) {
            const std::string& header = details.AcceptHeader;
            return header.substr(0, header.find(','));
        }
    }
    return {};
}

bool LanguageSwitch::Apply(std::string_view name)
{
    const std::optional<std::string> table = TableLanguage(name);
    const std::optional<std::string> localisation = LocalisationLanguage(name);
    // A name neither side knows is refused before anything changes; one known to a single side
    // still counts as success.
    if (!table && !localisation)
        return false;
    if (table)
        Data::StringTableData::SetOverrideLanguage(*table);
    if (localisation) {
        LocalisationManager* manager = LocalisationManager::Instance();
        // Without a manager the localisation change is skipped, yet Apply still returns true.
        if (manager != nullptr)
            manager->StartCoroutine(manager->ChangeLanguage(*localisation));
    }
    FontsFollowLocalisation();
    return true;
}

void LanguageSwitch::FontsFollowLocalisation()
{
    // The callback looks up the language each time it is called, so later changes are picked up.
    // It tests Exists first because it may run with no manager, and then gives "".
    Engine::FontLibrary::SetLanguageSource([] {
        if (!LocalisationManager::Exists())
            return std::string();
        return TagOf(LocalisationManager::Instance()->CurrentLanguage());
    });
}

} // namespace Quendle::Localisation
