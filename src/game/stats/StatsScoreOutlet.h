#pragma once
// Where the statistics hand scores to leaderboards outside the game: the platform games
// service's leaderboard (each fair game's score while the games service, GamesService,
// reports its local user signed in) and the backend's watch leaderboard (each rise of the
// watch high score).
//
// One outlet is installed process-wide; both calls are fire and forget. The desktop outlet,
// installed until something else is, writes each games-service score as an information
// line (desktop builds have no platform leaderboard) and hands each watch post to the
// leaderboard manager (LeaderboardManager::PostHighScoreToLeaderboard on the Watch board,
// which flushes the save store and queues the backend post). Tests install a recording
// outlet and remove it again. Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

class StatsScoreOutlet {
public:
    // The game's leaderboard on the platform games service.
    static constexpr std::string_view GPGLeaderboardID = "zindle_high_score";

    virtual ~StatsScoreOutlet() = default;

    virtual void ReportGamesServiceScore(std::int64_t score, std::string_view leaderboard_id) = 0;
    virtual void PostWatchHighScore(std::int32_t score) = 0;

    static StatsScoreOutlet& Current();
    // Replaces the outlet; null restores the desktop outlet.
    static void Install(std::shared_ptr<StatsScoreOutlet> outlet);
};
