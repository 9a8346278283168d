#pragma once
// Puts the whole game in one language at once, for the desktop's --language switch: the
// game string table (its override language) and the localisation library (its current
// language) both change, and the fonts follow the localisation library's language.
//
// A name is a language of either text system: the game string table's 22 names
// ("japanese", "mexican_spanish" ...) or the localisation library's keys ("arabic",
// "spanish_mexican" ...); the two Mexican Spanish names stand for each other. A system
// that lacks the language keeps its own choice (an Arabic game still has English game
// strings). Main thread only; needs a running scene (the localisation manager is created
// when absent and changes language on its own frame loop, within a few frames).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Localisation {

class LanguageSwitch {
public:
    // Every name Apply accepts, sorted.
    static std::vector<std::string> Names();
    // The game string table's name and the localisation key a name stands for (none when
    // that system lacks it).
    static std::optional<std::string> TableLanguage(std::string_view name);
    static std::optional<std::string> LocalisationLanguage(std::string_view name);
    // The BCP 47 tag of a localisation key ("ja" for "japanese"), from its Accept-Language
    // value; empty for a key without a record.
    static std::string TagOf(std::string_view localisationKey);

    // Shows the game in `name` from now on; false (nothing changed) for an unknown name.
    static bool Apply(std::string_view name);
    // Makes the fonts ask the localisation manager for the language, from now on.
    static void FontsFollowLocalisation();
};

} // namespace Quendle::Localisation
