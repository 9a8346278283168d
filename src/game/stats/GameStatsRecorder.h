#pragma once
// The last-game and best-game records the statistics screen shows.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). Its creation loads both records from the save store ("lg:..." and "bg:..."; an
// absent or unreadable key gives the field's default). FinaliseGame, called by the round
// after the per-game statistics are final, rewrites the last-game record from the round's
// figures and the tracker, and copies it over the best-game record when its score is
// strictly higher. Save and Reset are the profile's (Reset is always followed by Save).
// Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GameStatsTracker;

class GameStatsRecorder : public Quendle::Core::Singleton<GameStatsRecorder> {
    ENGINE_COMPONENT(GameStatsRecorder, "GameStatsRecorder")

public:
    // Key patterns; {0} is the record's prefix.
    static constexpr std::string_view ProfileKey_TotalScore = "{0}:total_score";
    static constexpr std::string_view ProfileKey_WordsMadeCount = "{0}:words_made_count";
    static constexpr std::string_view ProfileKey_BonusPoints = "{0}:bonus_points";
    static constexpr std::string_view ProfileKey_HighestBonus = "{0}:highest_speed_bonus";
    static constexpr std::string_view ProfileKey_PlayTime = "{0}:play_time";
    static constexpr std::string_view ProfileKey_AverageSolveTime = "{0}:average_solve_time";
    static constexpr std::string_view ProfileKey_FastestSolveTime = "{0}:fastest_solve_time";
    static constexpr std::string_view ProfileKey_FastestSolveWord = "{0}:fastest_solve_word";
    static constexpr std::string_view ProfileKey_SlowestSolveTime = "{0}:slowest_solve_time";
    static constexpr std::string_view ProfileKey_SlowestSolveWord = "{0}:slowest_solve_word";
    static constexpr std::string_view ProfileKey_WordsMadeList = "{0}:words_made_list";
    static constexpr std::string_view ProfileKey_NewWordsMadeList = "{0}:new_words_made_list";
    static constexpr std::string_view ProfilePrefix_LastGame = "lg";
    static constexpr std::string_view ProfilePrefix_BestGame = "bg";

    struct GameStatRecord {
        std::int32_t stat_total_score = 0;
        std::int32_t stat_words_made_count = 0;
        std::int32_t stat_bonus_points = 0;
        std::int32_t stat_highest_bonus = 0;
        float stat_play_time = 0.0f;
        float stat_average_solve_time = -1.0f;
        float stat_fastest_solve_time = -1.0f;
        std::string stat_fastest_solve_word;
        float stat_slowest_solve_time = -1.0f;
        std::string stat_slowest_solve_word;
        std::vector<std::string> stat_words_made_list;
        std::vector<std::string> stat_new_words_made_list;

        friend bool operator==(const GameStatRecord&, const GameStatRecord&) = default;
    };

    // What the round knows of a finished game and the tracker does not.
    struct RoundResult {
        std::int32_t score = 0;
        // Correct words of the round, the tutorial word excluded.
        std::int32_t words_spelled = 0;
        std::int32_t max_bonus_combo = 0;
    };

    // The key of `pattern` for the record under `prefix` ("lg:total_score").
    static std::string Key(std::string_view pattern, std::string_view prefix);

    void Load();
    void Save() const;
    void Reset();
    // Rewrites the last-game record from `round` and the tracker, then replaces the best-game
    // record when the last one scored strictly higher.
    void FinaliseGame(const RoundResult& round, const GameStatsTracker& tracker);
    // The same with the tracker's instance.
    void FinaliseGame(const RoundResult& round);

    const GameStatRecord& GetLastGameStats() const { return record_last_game; }
    const GameStatRecord& GetBestGameStats() const { return record_best_game; }

    GameStatRecord record_last_game;
    GameStatRecord record_best_game;

protected:
    void Awake() override;

private:
    static GameStatRecord LoadRecord(std::string_view prefix);
    static void SaveRecord(const GameStatRecord& record, std::string_view prefix);
};
