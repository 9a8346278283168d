/*
 * One shared pointer holds the outlet in use; it starts as the desktop outlet and is never left
 * null, so Current can dereference it without a check.
 */
#include "game/stats/StatsScoreOutlet.h"

#include "engine/core/Console.h"
#include "online/leaderboards/LeaderboardManager.h"

#include <string>
#include <utility>

namespace {

class DesktopScoreOutlet final : public StatsScoreOutlet {
public:
    void ReportGamesServiceScore(std::int64_t score, std::string_view leaderboard_id) override
    {
        Engine::Console::Info("Games service (desktop): score " + std::to_string(score) + " on leaderboard " +
                              std::string(leaderboard_id));
    }
    void PostWatchHighScore(std::int32_t score) override
    {
        LeaderboardManager* leaderboards = LeaderboardManager::Instance();
        if (leaderboards == nullptr) {
            // Only while the application quits, when no component can be made any more.
            Engine::Console::Warning("Statistics: watch high score " + std::to_string(score) +
                                     " not posted; the leaderboards are gone");
            // The caller has already raised its own high score, so only the post is lost.
            return;
        }
        leaderboards->PostHighScoreToLeaderboard(LeaderboardManager::ELeaderboard::Watch, score);
    }
};

std::shared_ptr<StatsScoreOutlet>& Installed()
{
    static std::shared_ptr<StatsScoreOutlet> s_outlet = std::make_shared<DesktopScoreOutlet>();
    return s_outlet;
}

} // namespace

StatsScoreOutlet& StatsScoreOutlet::Current()
{
    return *Installed();
}

void StatsScoreOutlet::Install(std::shared_ptr<StatsScoreOutlet> outlet)
{
    // The previous outlet is destroyed here unless someone else still owns it, so a reference
    // obtained from Current must not be kept across an Install.
    Installed() = outlet ? std::move(outlet) : std::make_shared<DesktopScoreOutlet>();
}
