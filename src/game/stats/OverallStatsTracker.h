#pragma once
// The player's lifetime figures: high score, games, play time, points, best combo, words
// made and spelled quickly, the average score, a rolling window of the last five scores,
// the day streak on the local calendar, and the two counters of translation checks that
// the curious achievements keep.
//
// A single-instance scene component. Its creation step loads the figures from the save
// store ("st:..."; absent or unreadable keys give their defaults) in place of the usual
// registration: it is registered on its first lookup and is not kept across scene loads, so
// a new one loads the stored figures again after a scene change. FinaliseGame folds in one
// finished game (and reports its score to the platform games service unless the game is
// suspicious); the figures reach the store only through Save (everything but the curious
// counters) and SaveCurious (those two). Today's date comes from LocalCalendar. Main thread
// only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "game/stats/StatsMath.h"

#include <cstdint>
#include <string>
#include <string_view>

class OverallStatsTracker : public Quendle::Core::Singleton<OverallStatsTracker> {
    ENGINE_COMPONENT(OverallStatsTracker, "OverallStatsTracker")

public:
    static constexpr int NumRollingAverageGames = 5;
    // The value of an empty rolling-window slot.
    static constexpr std::int32_t c_emptySlot = StatsMath::c_emptySlot;

    static constexpr std::string_view ProfileKey_HighScore = "st:high_score";
    static constexpr std::string_view ProfileKey_GameCount = "st:game_count";
    static constexpr std::string_view ProfileKey_PlayTime = "st:play_time";
    static constexpr std::string_view ProfileKey_TotalPoints = "st:total_points";
    static constexpr std::string_view ProfileKey_BestSpeedBonusCombo = "st:best_speed_bonus_combo";
    static constexpr std::string_view ProfileKey_TotalWordsMadeCount = "st:total_words_made_count";
    static constexpr std::string_view ProfileKey_TotalWordsSpelledUnderOneSecCount = "st:total_words_quick_spell";
    static constexpr std::string_view ProfileKey_AverageScore = "st:average_score";
    // Followed by the slot index 0 to 4.
    static constexpr std::string_view ProfileKey_RollingAverageScore = "st:rolling_average_score_";
    static constexpr std::string_view ProfileKey_DaysInARowCurrent = "st:days_in_a_row_current";
    static constexpr std::string_view ProfileKey_DaysInARowBest = "st:days_in_a_row_best";
    static constexpr std::string_view ProfileKey_LastMeasuredYear = "st:last_measured_year";
    static constexpr std::string_view ProfileKey_LastMeasuredDay = "st:last_measured_day";
    static constexpr std::string_view ProfileKey_CuriousEnSp = "st:curious_en_sp";
    static constexpr std::string_view ProfileKey_CuriousSpEn = "st:curious_sp_en";

    static std::string RollingAverageScoreKey(int slot);

    void Load();
    void Save() const;
    void SaveCurious() const;
    void Reset();
    void FinaliseGame(int score, float game_time, int word_count, int quick_spell_word_count, int best_speed_combo,
                      bool foul_play_suspected);
    // Mean of the filled slots; 0 when every slot is empty.
    float GetRollingAverageScore() const;
    void DebugOverrideRollingAverageScore(int new_rolling_average);
    // Best and current streak become the value and today becomes the last measured day.
    void DebugOverrideDaysInARow(int new_days_in_a_row);

    std::int32_t StatHighScore() const { return stat_high_score; }
    void SetStatHighScore(std::int32_t value) { stat_high_score = value; }
    std::int32_t StatGameCount() const { return stat_game_count; }
    void SetStatGameCount(std::int32_t value) { stat_game_count = value; }
    float StatPlayTime() const { return stat_play_time; }
    void SetStatPlayTime(float value) { stat_play_time = value; }
    std::int32_t StatTotalWordsMadeCount() const { return stat_total_words_made_count; }
    void SetStatTotalWordsMadeCount(std::int32_t value) { stat_total_words_made_count = value; }
    std::int32_t StatTotalWordsSpelledUnderOneSecCount() const { return stat_total_words_spelled_under_one_sec_count; }
    void SetStatTotalWordsSpelledUnderOneSecCount(std::int32_t value)
    {
        stat_total_words_spelled_under_one_sec_count = value;
    }
    std::int32_t StatBestSpeedBonusCombo() const { return stat_best_speed_bonus_combo; }
    void SetStatBestSpeedBonusCombo(std::int32_t value) { stat_best_speed_bonus_combo = value; }
    float StatAverageScore() const { return stat_average_score; }
    void SetStatAverageScore(float value) { stat_average_score = value; }
    std::int32_t StatDaysInARowBest() const { return stat_days_in_a_row_best; }
    void SetStatDaysInARowBest(std::int32_t value) { stat_days_in_a_row_best = value; }
    std::int32_t StatDaysInARowCurrent() const { return stat_days_in_a_row_current; }
    void SetStatDaysInARowCurrent(std::int32_t value) { stat_days_in_a_row_current = value; }
    std::int32_t CuriousEnSpAchievementCurrent() const { return curious_en_sp_Achievement_current; }
    void SetCuriousEnSpAchievementCurrent(std::int32_t value) { curious_en_sp_Achievement_current = value; }
    std::int32_t CuriousSpEnAchievementCurrent() const { return curious_sp_en_Achievement_current; }
    void SetCuriousSpEnAchievementCurrent(std::int32_t value) { curious_sp_en_Achievement_current = value; }

    std::int32_t stat_high_score = 0;
    std::int32_t stat_game_count = 0;
    float stat_play_time = 0.0f;
    std::int32_t stat_total_points = 0;
    std::int32_t stat_best_speed_bonus_combo = 0;
    std::int32_t stat_total_words_made_count = 0;
    std::int32_t stat_total_words_spelled_under_one_sec_count = 0;
    float stat_average_score = 0.0f;
    StatsMath::Window stat_rolling_average_scores{
        c_emptySlot, c_emptySlot, c_emptySlot, c_emptySlot, c_emptySlot};
    std::int32_t stat_days_in_a_row_best = 0;
    std::int32_t stat_days_in_a_row_current = 0;
    // 0 until the first game is measured.
    std::int32_t stat_last_measured_year = 0;
    // Day of the year, 1 to 366.
    std::int32_t stat_last_measured_day = 0;
    std::int32_t curious_en_sp_Achievement_current = 0;
    std::int32_t curious_sp_en_Achievement_current = 0;

protected:
    // Loads the figures; deliberately without the base registration step.
    void Awake() override;

private:
    void MeasureDayStreak();
};
