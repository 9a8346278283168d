/*
 * Plays the platform service from memory: reports are appended to one list, and the loaded
 * achievement list is worked out from it on request, so clearing the reports also empties what
 * loads next.
 */
#include "game/achievements/GamesService_Desktop.h"

#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"

#include <algorithm>
#include <utility>

void GamesService_Desktop::Authenticate(AuthenticateCallback callback)
{
    // Set before the callback runs, so IsSignedIn already agrees inside it; a failed attempt also
    // signs out a signed-in user.
    m_signedIn = m_signInSucceeds;
    if (callback) {
        callback(m_signedIn);
    }
}

void GamesService_Desktop::LoadAchievements(LoadAchievementsCallback callback)
{
    std::vector<ServiceAchievement> achievements;
    // Later reports overwrite in place: a at 10, b at 20, a at 50 load as a 50, b 20.
    for (const Report& report : m_reports) {
        const auto known = std::find_if(achievements.begin(), achievements.end(),
                                        [&](const ServiceAchievement& a) { return a.id == report.achievement_id; });
        if (known != achievements.end()) {
            known->progress = report.progress;
        } else {
            achievements.push_back({report.achievement_id, report.progress});
        }
    }
    if (callback) {
        callback(std::move(achievements));
    }
}

void GamesService_Desktop::ReportProgress(std::string_view achievement_id, double progress)
{
    m_reports.push_back({std::string(achievement_id), progress});
    Engine::Console::Info(Quendle::Core::StringUtils::Format("Games service (desktop): achievement {0} at {1}%",
                                                             achievement_id, progress));
}
