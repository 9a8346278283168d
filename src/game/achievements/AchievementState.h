#pragma once
// The progress of one achievement: its shared definition, its unlock state (kept in the
// save store under "a:" + id + "_u" as a 32-bit integer), the progress its rule last
// computed, and the dictionary objects the rule of its type watches.
//
// Only the unlock state is stored; the progress values start empty and are recomputed by
// the checks after every load. The rules read the game's single-instance components (the
// dictionary, the round's and the lifetime statistics, the profile's languages) and answer
// false, changing nothing they cannot measure, when one is not there. A rule that finds its
// target met marks the state newly complete, which sends the "Achievement" analytics event,
// and answers true. Dictionary objects are shared with the dictionary lists (an earlier
// build's stay alive while a state holds them).
//
// Two mended behaviours: a prerequisite that names no achievement is never complete, and a
// collection with nothing to count (a missing word or letter set, an empty category) never
// completes and reports no progress. A small value type (the results and share screens
// keep copies); main thread only.

#include "game/achievements/AchievementsModel.h"
#include "game/dictionary/DictionaryData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AchievementState {
public:
    using AchievementData = AchievementsModel::AchievementData;
    using AchievementType = AchievementsModel::AchievementType;
    using DictionaryEntry = DictionaryModel::DictionaryEntry;
    using SingleWord = DictionaryModel::SingleWord;

    enum class UnlockState : std::int32_t {
        Locked = 0,
        NewlyUnlocked = 1,
        Unlocked = 2,
        NewlyComplete = 3,
        NewlyCompleteNotified = 4,
        Complete = 5,
    };

    static constexpr std::string_view ProfileKey_AchievementUnlockState = "a:{0}_u";
    // The two kinds of translation look the curious achievements count.
    static constexpr std::string_view c_translationEnSp = "EnSp";
    static constexpr std::string_view c_translationSpEn = "SpEn";
    // Targets of the letter and word set rules, whatever the definition says.
    static constexpr int c_initialLetterTarget = 26;
    static constexpr int c_accentedVowelTarget = 5;
    static constexpr int c_nExpertTarget = 5;

    explicit AchievementState(std::shared_ptr<const AchievementData> data);

    // The save-store key of this state.
    std::string ProfileKey() const;

    // Looks up the dictionary objects its type watches (types 14, 15 and 16).
    void Init();
    // The stored unlock state (Locked when absent; a damaged value is logged and read as
    // Locked).
    void Load();
    void Save() const;
    // Reports progress to the games service while its user is signed in: 100 once
    // complete, else the completion fraction as a percentage.
    void PushToSocial() const;
    // Locked becomes NewlyUnlocked when there is no prerequisite or it is complete; true
    // when it changed.
    bool UpdateUnlockState();

    // ---- Completion rules (true when the state became complete) ----

    // The rule of the state's type; `after_match` asks for the incremental form after a game.
    bool UpdateCompletion(bool after_match);
    bool UpdateCompletionSimple(std::int32_t new_value);
    bool UpdateCompletionInitialLetter(bool after_match);
    bool UpdateContaintsAccentedVocals(bool after_match);
    bool UpdateNExpert(bool after_match);
    bool UpdateCompletionWordCompletion();
    // The argument has no effect: a collection is always counted in full.
    bool UpdateCompletionSecretCollection(bool after_match);
    // `type` is "EnSp" or "SpEn"; any other text answers false.
    bool UpdateCompletionTranslationCheck(std::string_view type);

    // ---- State queries and changes ----

    bool IsUnlocked() const
    {
        return unlock_state == UnlockState::NewlyUnlocked || unlock_state == UnlockState::Unlocked;
    }
    bool IsComplete() const
    {
        return unlock_state == UnlockState::NewlyComplete || unlock_state == UnlockState::NewlyCompleteNotified ||
               unlock_state == UnlockState::Complete;
    }
    bool IsNewlyUnlocked() const { return unlock_state == UnlockState::NewlyUnlocked; }
    bool IsNewlyComplete() const
    {
        return unlock_state == UnlockState::NewlyComplete || unlock_state == UnlockState::NewlyCompleteNotified;
    }
    bool ShouldShowNewlyCompleteNotification() const { return unlock_state == UnlockState::NewlyComplete; }
    void Unlock() { unlock_state = UnlockState::NewlyUnlocked; }
    void ClearNewlyUnlocked() { unlock_state = UnlockState::Unlocked; }
    // Also sends the "Achievement" analytics event.
    void SetNewlyComplete();
    void SetNewlyCompleteNotified() { unlock_state = UnlockState::NewlyCompleteNotified; }
    void ClearNewlyComplete() { unlock_state = UnlockState::Complete; }
    void Reset() { unlock_state = UnlockState::Locked; }
    std::int32_t CompletionCount() const { return completion_int; }
    float CompletionFraction() const { return completion_fraction; }
    const std::string& CompletionString() const { return completion_string; }

    std::shared_ptr<const AchievementData> achievement_data;
    UnlockState unlock_state = UnlockState::Locked;
    float completion_fraction = 0.0f;
    std::int32_t completion_int = 0;
    std::string completion_string;
    std::shared_ptr<DictionaryEntry> dictionary_entry;
    std::shared_ptr<DictionaryEntry> English_Entry;
    std::shared_ptr<DictionaryEntry> Spanish_Entry;
    std::vector<std::shared_ptr<SingleWord>> dictionary_words;

private:
    bool UpdateCompletionFraction(float completion);
    bool UpdateLetterSet(bool after_match, bool accented_vowels);
    // Counts the words of the collection: Normal ones, and Hidden ones too when
    // `count_hidden`.
    bool UpdateCollection(const std::vector<std::shared_ptr<SingleWord>>& words, bool count_hidden);
    bool Completed();
};
