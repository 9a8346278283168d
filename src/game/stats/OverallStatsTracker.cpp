/*
 * Folding a finished game into the fields runs in order: the game count and points first, because
 * the average is divided from them, then the score window, then the day streak. Loading uses the
 * same defaults as a reset, so a profile with no stored keys starts out exactly like a cleared
 * one. The two curious counters are loaded and cleared with the other figures but stored by a
 * separate call, so whoever changes them must make that call as well.
 */
#include "game/stats/OverallStatsTracker.h"

#include "game/achievements/GamesService.h"
#include "game/stats/LocalCalendar.h"
#include "game/stats/StatsMath.h"
#include "game/stats/StatsScoreOutlet.h"
#include "game/stats/StatsStore.h"

#include <algorithm>

std::string OverallStatsTracker::RollingAverageScoreKey(int slot)
{
    // Slot 0 gives "st:rolling_average_score_0". Load and Save both build their keys here, which
    // keeps them in agreement.
    return std::string(ProfileKey_RollingAverageScore) + std::to_string(slot);
}

void OverallStatsTracker::Awake()
{
    Load();
}

void OverallStatsTracker::Reset()
{
    stat_high_score = 0;
    stat_game_count = 0;
    stat_play_time = 0.0f;
    stat_total_points = 0;
    stat_best_speed_bonus_combo = 0;
    stat_total_words_made_count = 0;
    stat_total_words_spelled_under_one_sec_count = 0;
    stat_average_score = 0.0f;
    // Zero would not do as the empty value: it is a possible score, and Mean would count it as a
    // played game and pull the average down.
    stat_rolling_average_scores.fill(c_emptySlot);
    stat_days_in_a_row_best = 0;
    stat_days_in_a_row_current = 0;
    stat_last_measured_year = 0;
    stat_last_measured_day = 0;
    curious_en_sp_Achievement_current = 0;
    curious_sp_en_Achievement_current = 0;
}

void OverallStatsTracker::Load()
{
    // Each field is read again below; a field that is added to Reset but not to the reads still
    // starts from its default and not from its value before the load.
    Reset();
    stat_high_score = StatsStore::ReadInt(ProfileKey_HighScore, 0);
    stat_game_count = StatsStore::ReadInt(ProfileKey_GameCount, 0);
    stat_play_time = StatsStore::ReadFloat(ProfileKey_PlayTime, 0.0f);
    stat_total_points = StatsStore::ReadInt(ProfileKey_TotalPoints, 0);
    stat_best_speed_bonus_combo = StatsStore::ReadInt(ProfileKey_BestSpeedBonusCombo, 0);
    stat_total_words_made_count = StatsStore::ReadInt(ProfileKey_TotalWordsMadeCount, 0);
    stat_total_words_spelled_under_one_sec_count = StatsStore::ReadInt(ProfileKey_TotalWordsSpelledUnderOneSecCount, 0);
    stat_average_score = StatsStore::ReadFloat(ProfileKey_AverageScore, 0.0f);
    for (int slot = 0; slot < NumRollingAverageGames; ++slot)
        stat_rolling_average_scores[static_cast<std::size_t>(slot)] =
            StatsStore::ReadInt(RollingAverageScoreKey(slot), c_emptySlot);
    stat_days_in_a_row_best = StatsStore::ReadInt(ProfileKey_DaysInARowBest, 0);
    stat_days_in_a_row_current = StatsStore::ReadInt(ProfileKey_DaysInARowCurrent, 0);
    stat_last_measured_year = StatsStore::ReadInt(ProfileKey_LastMeasuredYear, 0);
    stat_last_measured_day = StatsStore::ReadInt(ProfileKey_LastMeasuredDay, 0);
    curious_en_sp_Achievement_current = StatsStore::ReadInt(ProfileKey_CuriousEnSp, 0);
    curious_sp_en_Achievement_current = StatsStore::ReadInt(ProfileKey_CuriousSpEn, 0);
}

void OverallStatsTracker::Save() const
{
    StatsStore::WriteInt(ProfileKey_HighScore, stat_high_score);
    StatsStore::WriteInt(ProfileKey_GameCount, stat_game_count);
    StatsStore::WriteFloat(ProfileKey_PlayTime, stat_play_time);
    StatsStore::WriteInt(ProfileKey_TotalPoints, stat_total_points);
    StatsStore::WriteInt(ProfileKey_BestSpeedBonusCombo, stat_best_speed_bonus_combo);
    StatsStore::WriteInt(ProfileKey_TotalWordsMadeCount, stat_total_words_made_count);
    StatsStore::WriteInt(ProfileKey_TotalWordsSpelledUnderOneSecCount, stat_total_words_spelled_under_one_sec_count);
    StatsStore::WriteFloat(ProfileKey_AverageScore, stat_average_score);
    // Empty slots are written too, as the marker value, so they come back empty and not as scores.
    for (int slot = 0; slot < NumRollingAverageGames; ++slot)
        StatsStore::WriteInt(RollingAverageScoreKey(slot), stat_rolling_average_scores[static_cast<std::size_t>(slot)]);
    StatsStore::WriteInt(ProfileKey_DaysInARowBest, stat_days_in_a_row_best);
    StatsStore::WriteInt(ProfileKey_DaysInARowCurrent, stat_days_in_a_row_current);
    StatsStore::WriteInt(ProfileKey_LastMeasuredYear, stat_last_measured_year);
    StatsStore::WriteInt(ProfileKey_LastMeasuredDay, stat_last_measured_day);
}

void OverallStatsTracker::SaveCurious() const
{
    StatsStore::WriteInt(ProfileKey_CuriousEnSp, curious_en_sp_Achievement_current);
    StatsStore::WriteInt(ProfileKey_CuriousSpEn, curious_sp_en_Achievement_current);
}

// Changes the fields only, so the caller has to call Save to keep the game. With 2 games and 300
// points so far, a score of 150 gives 3 games, 450 points and an average of 150.
void OverallStatsTracker::FinaliseGame(int score, float game_time, int word_count, int quick_spell_word_count,
                                       int best_speed_combo, bool foul_play_suspected)
{
    stat_game_count = StatsMath::SaturatingAdd(stat_game_count, 1);
    if (score > stat_high_score)
        stat_high_score = score;

    // Each fair game is reported, not just a new high score. Suspected foul play holds back the
    // report alone; the game still counts in all the figures here, the high score included.
    if (!foul_play_suspected && GamesService::Current().IsSignedIn())
        StatsScoreOutlet::Current().ReportGamesServiceScore(score, StatsScoreOutlet::GPGLeaderboardID);

    stat_total_points = StatsMath::SaturatingAdd(stat_total_points, score);
    stat_play_time += game_time;
    stat_total_words_made_count = StatsMath::SaturatingAdd(stat_total_words_made_count, word_count);
    stat_total_words_spelled_under_one_sec_count =
        StatsMath::SaturatingAdd(stat_total_words_spelled_under_one_sec_count, quick_spell_word_count);
    stat_best_speed_bonus_combo = std::max(stat_best_speed_bonus_combo, best_speed_combo);

    // Has to follow both additions above, or the average would mix the new game's points with the
    // old count.
    stat_average_score = StatsMath::Average(stat_total_points, stat_game_count);
    StatsMath::Push(stat_rolling_average_scores, score);
    MeasureDayStreak();
}

// Compares today with the last measured day. After day 365 of 2023 with a streak of 4, a game on
// day 1 of 2024 makes it 5, while one on day 2 starts again at 1.
void OverallStatsTracker::MeasureDayStreak()
{
    const LocalDate today = LocalCalendar::Today();
    const LocalDate last{stat_last_measured_year, stat_last_measured_day};
    // Year 0 means that no game has been measured, so there is no earlier day to compare with and
    // the streak starts at 1.
    if (stat_last_measured_year == 0) {
        stat_days_in_a_row_current = 1;
    } else if (today > last) {
        stat_days_in_a_row_current = today == LocalCalendar::NextDay(last)
                                         ? StatsMath::SaturatingAdd(stat_days_in_a_row_current, 1)
                                         : 1;
    }
    // A second game on the same day, or a clock set back, leaves the streak as it was.
    stat_last_measured_year = today.year;
    stat_last_measured_day = today.day_of_year;
    // Taken after the current streak is settled, so a streak that grows today raises the best in
    // the same call.
    stat_days_in_a_row_best = std::max(stat_days_in_a_row_best, stat_days_in_a_row_current);
}

float OverallStatsTracker::GetRollingAverageScore() const
{
    return StatsMath::Mean(stat_rolling_average_scores);
}

void OverallStatsTracker::DebugOverrideRollingAverageScore(int new_rolling_average)
{
    // Equal slots make the mean the given value itself; passing -1 empties the window instead, and
    // the mean is then 0.
    stat_rolling_average_scores.fill(new_rolling_average);
}

void OverallStatsTracker::DebugOverrideDaysInARow(int new_days_in_a_row)
{
    stat_days_in_a_row_best = new_days_in_a_row;
    stat_days_in_a_row_current = new_days_in_a_row;
    // With today as the measured day, another game today keeps the overridden streak and one
    // tomorrow adds 1 to it.
    const LocalDate today = LocalCalendar::Today();
    stat_last_measured_year = today.year;
    stat_last_measured_day = today.day_of_year;
}

// Load and Save index the window up to this count without a bounds check, so a shorter window
// would be overrun and a longer one only partly stored.
static_assert(std::tuple_size_v<StatsMath::Window> == OverallStatsTracker::NumRollingAverageGames);
