#pragma once
// Lifetime figures of the games played on a companion watch, kept apart from the phone's:
// high score, games, play time, points, best combo, words made, the average score and a
// rolling window of the last five scores, under save-store keys beginning "w:".
//
// A single-instance scene component (found or created on first use, kept across scene
// loads) whose creation loads the figures (absent or unreadable keys give their defaults).
// Folding in a watch game raises the figures, adds the words' spell counts to the
// dictionary, reports "Watch Game End" to analytics (when the hub exists) and posts a risen
// high score to the watch leaderboard through StatsScoreOutlet. This platform's watch
// bridge reports no games, so the figures change only through stored values, Reset and the
// debug steps. The debug record is an XML file "WatchGames/watch_game_{0}.xml" in the data
// folder (the folder is created), at the first free index. Main thread only; not copyable
// (a component).

#include "core/singletons/Singleton.h"
#include "game/stats/StatsMath.h"
#include "game/stats/WatchGameRecord.h"
#include "services/analytics/AnalyticEvent.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class WatchStatsTracker : public Quendle::Core::Singleton<WatchStatsTracker> {
    ENGINE_COMPONENT(WatchStatsTracker, "WatchStatsTracker")

public:
    static constexpr int NumRollingAverageGames = 5;
    static constexpr std::int32_t c_emptySlot = StatsMath::c_emptySlot;

    static constexpr std::string_view ProfileKey_WatchHighScore = "w:high_score";
    static constexpr std::string_view ProfileKey_WatchGameCount = "w:game_count";
    static constexpr std::string_view ProfileKey_WatchPlayTime = "w:play_time";
    static constexpr std::string_view ProfileKey_WatchTotalPoints = "w:total_points";
    static constexpr std::string_view ProfileKey_WatchBestSpeedBonusCombo = "w:best_speed_bonus_combo";
    static constexpr std::string_view ProfileKey_WatchTotalWordsMadeCount = "w:total_words_made_count";
    static constexpr std::string_view ProfileKey_WatchAverageScore = "w:average_score";
    // Followed by the slot index 0 to 4.
    static constexpr std::string_view ProfileKey_WatchRollingAverageScore = "w:rolling_average_score_";

    static constexpr const char* c_watchGameEndEventName = "Watch Game End";
    static constexpr std::string_view c_debugRecordFolder = "WatchGames";
    // Debug games have fewer words than this.
    static constexpr int c_debugMaxWords = 50;

    static std::string RollingAverageScoreKey(int slot);
    // "WatchGames/watch_game_{index}.xml".
    static std::filesystem::path DebugRecordPath(int index);

    void Load();
    void Save() const;
    void Reset();

    float GetRollingAverageScore() const;
    // At least one watch game was recorded.
    bool ShouldShowWatchStats() const { return stat_game_count > 0; }

    // Asks the watch bridge how many games wait and logs the number.
    void ProcessWatchGameRecords();
    void ApplyWatchGameRecord(const WatchGameRecord& record);
    void PostWatchGameAnalytics(const WatchGameRecord& record) const;
    static Quendle::Analytics::AnalyticEvent BuildWatchGameEndEvent(
        const WatchGameRecord& record, const std::optional<std::string>& remote_config_version);

    // Writes a random watch game as XML; the path written (inside the data folder), or none
    // when the file could not be written (logged).
    std::optional<std::filesystem::path> DebugCreateDebugWatchGameRecord();
    // The record as indented XML: a root WatchGameRecord with one element per field in field
    // order, and one WatchGameRecordEntry (word, spell_time) per entry.
    static std::string SerialiseRecord(const WatchGameRecord& record);

    std::int32_t StatHighScore() const { return stat_high_score; }
    // Stores the value; a rise above the previous value is posted to the watch leaderboard.
    void SetStatHighScore(std::int32_t value);
    std::int32_t StatGameCount() const { return stat_game_count; }
    void SetStatGameCount(std::int32_t value) { stat_game_count = value; }
    float StatPlayTime() const { return stat_play_time; }
    void SetStatPlayTime(float value) { stat_play_time = value; }
    std::int32_t StatTotalWordsMadeCount() const { return stat_total_words_made_count; }
    void SetStatTotalWordsMadeCount(std::int32_t value) { stat_total_words_made_count = value; }
    std::int32_t StatBestSpeedBonusCombo() const { return stat_best_speed_bonus_combo; }
    void SetStatBestSpeedBonusCombo(std::int32_t value) { stat_best_speed_bonus_combo = value; }
    float StatAverageScore() const { return stat_average_score; }
    void SetStatAverageScore(float value) { stat_average_score = value; }

    std::int32_t stat_high_score = 0;
    std::int32_t stat_game_count = 0;
    float stat_play_time = 0.0f;
    std::int32_t stat_total_points = 0;
    std::int32_t stat_best_speed_bonus_combo = 0;
    std::int32_t stat_total_words_made_count = 0;
    float stat_average_score = 0.0f;
    StatsMath::Window stat_rolling_average_scores{c_emptySlot, c_emptySlot, c_emptySlot, c_emptySlot, c_emptySlot};

protected:
    void Awake() override;
};
