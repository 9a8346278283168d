#pragma once
// The achievement definitions' data model: the nineteen achievement types and one authored
// definition. AchievementsManager derives from AchievementsModel, so the types read as
// AchievementsManager::AchievementType and AchievementsManager::AchievementData.
//
// Definitions are read once per load from the packaged "achievements" XML and then shared,
// read-only, by the manager and every state made for them. Plain values; main thread only
// once shared.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct AchievementsModel {
    enum class AchievementType : std::int32_t {
        MakeWordsInGame = 0,
        MakeWordsInGameSp = 1,
        LastSeconds = 2,
        LastSecondsEnSp = 3,
        DictionaryCompletion = 4,
        DictionaryCompletionSp = 5,
        MaxSpeedBonus = 6,
        SpellSpeed = 7,
        TotalWords = 8,
        AverageScore = 9,
        ConsecutiveDays = 10,
        InitialLetter = 11,
        AccentsVocals = 12,
        // Authored as "ÑExpert"; identifiers stay ASCII.
        NExpert = 13,
        WordCompletion = 14,
        WordCompletionBilingual = 15,
        SecretCollection = 16,
        CuriousEnSp = 17,
        CuriousSpEn = 18,
    };
    static constexpr int c_achievementTypeCount = 19;

    // The authored name of a type ("ÑExpert" for NExpert).
    static std::string_view AchievementTypeName(AchievementType type);
    // The type an authored name stands for (exact comparison), or none.
    static std::optional<AchievementType> AchievementTypeFromName(std::string_view name);

    struct AchievementData {
        // Unique; the key of the stored state and the target of other definitions'
        // prerequisite.
        std::string id;
        AchievementType type = AchievementType::MakeWordsInGame;
        // The id that must be complete before this one unlocks; empty for none.
        std::string prerequisite;
        bool secret = false;
        // The rule's target.
        std::int32_t integer_data = 0;
        // A word (WordCompletion), a letter set (WordCompletionBilingual) or a category
        // (SecretCollection).
        std::string string_data;
        // Carried with the definition; nothing reads it.
        std::int32_t points_reward = 0;
        std::int32_t tier = 0;
        std::int32_t max_tier = 0;
        std::string name_string_id;
        std::string incomplete_string_id;
        std::string complete_string_id;
        // The achievement's identifier on the platform games service.
        std::string gpg_id;
    };
};
