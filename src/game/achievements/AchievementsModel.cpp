/*
 * Converts between achievement types and their names by position in one table, so the table and
 * the enumerators must be changed together.
 */
#include "game/achievements/AchievementsModel.h"

#include <array>

namespace {

// In enumerator order; the source file is UTF-8, so "ÑExpert" is written as it is authored.
constexpr std::array<std::string_view, AchievementsModel::c_achievementTypeCount> c_typeNames = {
    "MakeWordsInGame",
    "MakeWordsInGameSp",
    "LastSeconds",
    "LastSecondsEnSp",
    "DictionaryCompletion",
    "DictionaryCompletionSp",
    "MaxSpeedBonus",
    "SpellSpeed",
    "TotalWords",
    "AverageScore",
    "ConsecutiveDays",
    "InitialLetter",
    "AccentsVocals",
    "ÑExpert",
    "WordCompletion",
    "WordCompletionBilingual",
    "SecretCollection",
    "CuriousEnSp",
    "CuriousSpEn",
};

} // namespace

std::string_view AchievementsModel::AchievementTypeName(AchievementType type)
{
    // A negative value becomes a huge index in the unsigned cast, so this one test covers both
    // ends; out of range gives an empty name.
    const auto index = static_cast<std::size_t>(type);
    return index < c_typeNames.size() ? c_typeNames[index] : std::string_view();
}

std::optional<AchievementsModel::AchievementType> AchievementsModel::AchievementTypeFromName(std::string_view name)
{
    for (std::size_t i = 0; i < c_typeNames.size(); ++i) {
        // The match is exact, byte for byte, so case counts. "AverageScore" is found at index 9
        // and becomes the enumerator with value 9.
        if (c_typeNames[i] == name) {
            return static_cast<AchievementType>(i);
        }
    }
    return std::nullopt;
}
