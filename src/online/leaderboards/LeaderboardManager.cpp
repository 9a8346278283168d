/*
 * Queues score posts and leaderboard reads and runs them one at a time against the backend's
 * leaderboard service. Update starts the next command once the player is logged in and the
 * previous command has completed; the board of the command in flight is remembered, because the
 * answer is filed under it. Each read pushes the board's latest result into its previous one. For
 * the normal board the two are then compared to bring the high scores into line, find who passed
 * whom and message the players overtaken. Completion frees the queue before its event is raised.
 */
#include "online/leaderboards/LeaderboardManager.h"

#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Time.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "backend/services/MessagingService.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

#include <utility>

namespace {

using LeaderboardService = LeaderboardManager::LeaderboardService;

// Every value but Watch gives the normal board's name, so both commands check IsKnownBoard first.
std::string_view BoardName(LeaderboardManager::ELeaderboard leaderboard)
{
    return leaderboard == LeaderboardManager::ELeaderboard::Watch ? LeaderboardManager::m_LeaderboardNameWatch
                                                                  : LeaderboardManager::m_LeaderboardNameNormal;
}

} // namespace

bool LeaderboardManager::IsKnownBoard(ELeaderboard leaderboard)
{
    return leaderboard == ELeaderboard::Normal || leaderboard == ELeaderboard::Watch;
}

bool LeaderboardManager::LoggedIn() { return ProfileManager::Exists() && ProfileManager::Instance()->m_loggedIn; }

// Null when there is no connection, it is not ready or there is no service manager. The commands
// answer null by completing at once, so the queue does not stall.
std::shared_ptr<LeaderboardService> LeaderboardManager::ReadyService()
{
    const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
    const Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager();
    if (connection == nullptr || !connection->IsReady() || services == nullptr)
        return nullptr;
    return services->GetService<LeaderboardService>();
}

// Not tied to a login: the score waits in the queue until Update finds the player logged in.
// Stored values are flushed first.
void LeaderboardManager::PostHighScoreToLeaderboard(ELeaderboard leaderboard, std::int32_t newHighScore)
{
    Quendle::Core::Storage::KeyValueStorage::Flush();
    m_Commands.push_back({&LeaderboardManager::PostCommand, leaderboard, newHighScore});
}

// A read is dropped silently when the user did not sign in through the social network, the board
// is unknown or the last request was too recent.
void LeaderboardManager::RequestLeaderboard(ELeaderboard leaderboard)
{
    if (!Quendle::Online::BackendUser::IsFacebookAuthenticated() || !IsKnownBoard(leaderboard))
        return;
    // A reference, so that the assignment below restarts the interval of this board only. The
    // interval counts from queueing, not from the answer.
    double& last =
        leaderboard == ELeaderboard::Normal ? m_lastLeaderboardRequestTimeNormal : m_lastLeaderboardRequestTimeWatch;
    const double now = Engine::Time::realtimeSinceStartup();
    if (now < last + static_cast<double>(m_minimumTimeBetweenLeaderboardRequests))
        return;
    last = now;
    m_Commands.push_back({&LeaderboardManager::ReadCommand, leaderboard, 0});
}

void LeaderboardManager::Update()
{
    if (!LoggedIn() || !m_CommandComplete || m_Commands.empty())
        return;
    // Taken out of the queue before it runs, because a command that completes inside the call can
    // queue another one.
    CorvaneCall call = std::move(m_Commands.front());
    m_Commands.pop_front();
    // In flight before the command runs: a backend that answers at once completes it
    // inside the call, and a command that issues nothing frees the queue again below.
    m_CommandComplete = false;
    m_CommandIssued = false;
    call.function(*this, call.leaderboard, call.score);
    // A command that returned early or was declined has nothing to wait for; without this the
    // queue would stay blocked.
    if (!m_CommandIssued)
        m_CommandComplete = true;
}

void LeaderboardManager::PostCommand(LeaderboardManager& self, ELeaderboard leaderboard, std::int32_t score)
{
    if (!LoggedIn() || !IsKnownBoard(leaderboard))
        return;
    self.m_CommandLeaderboard = leaderboard;
    // Lifted before the call so a read asked for from its completion passes at once.
    (leaderboard == ELeaderboard::Normal ? self.m_lastLeaderboardRequestTimeNormal
                                         : self.m_lastLeaderboardRequestTimeWatch) = c_never;
    // Set before the service is asked, so that Update leaves the completion flag to
    // OnPostComplete, even when that runs inside this call.
    self.m_CommandIssued = true;
    const std::shared_ptr<LeaderboardService> service = ReadyService();
    if (service == nullptr) {
        self.OnPostComplete();
        return;
    }
    // The handle does not assume the manager outlives the request: the answer is ignored when Get
    // finds it gone.
    Engine::Handle<LeaderboardManager> handle(self);
    const auto operation = service->PostScore(score, BoardName(leaderboard),
                                              [handle](const Quendle::Corvane::Services::Deprecated::V1::LeaderboardSubmitResult&) {
                                                  if (LeaderboardManager* manager = handle.Get())
                                                      manager->OnPostComplete();
                                              });
    // Declined without a call (no logged-in backend user): nothing will answer.
    if (!operation)
        self.m_CommandIssued = false;
}

// Login and sign-in are checked again, as they may have changed while the command waited. The
// score is unused; the parameter is there to match the signature shared with PostCommand.
void LeaderboardManager::ReadCommand(LeaderboardManager& self, ELeaderboard leaderboard, std::int32_t)
{
    if (!LoggedIn() || !Quendle::Online::BackendUser::IsFacebookAuthenticated() || !IsKnownBoard(leaderboard))
        return;
    self.m_CommandLeaderboard = leaderboard;
    self.m_CommandIssued = true;
    const std::shared_ptr<LeaderboardService> service = ReadyService();
    if (service == nullptr) {
        // The made-up failure takes the same path as a real answer, so it is stored as the latest
        // result and listeners are told.
        LeaderboardReadResult failed;
        failed.Error = Quendle::Corvane::RequestStatus(Quendle::Corvane::Error::ServiceUnavailable, "SERVER NOT READY!", -1);
        self.OnReadComplete(failed);
        return;
    }
    Engine::Handle<LeaderboardManager> handle(self);
    const auto operation = service->RequestLeaderboard(LeaderboardService::ScoreRequestType::UserAndFriends,
                                                       BoardName(leaderboard), m_LeaderboardEntryRequestCount,
                                                       [handle](const LeaderboardReadResult& result) {
                                                           if (LeaderboardManager* manager = handle.Get())
                                                               manager->OnReadComplete(result);
                                                       });
    if (!operation)
        self.m_CommandIssued = false;
}

void LeaderboardManager::OnPostComplete()
{
    m_CommandComplete = true;
    EventLeaderboardScorePosted.Raise(m_CommandLeaderboard);
}

// The board is copied first so that filing and event agree. If the latest result had been
// invalidated, an empty one moves into previous and the next comparison is skipped.
void LeaderboardManager::OnReadComplete(const LeaderboardReadResult& result)
{
    const ELeaderboard board = m_CommandLeaderboard;
    if (board == ELeaderboard::Normal) {
        m_previousReadNormal = std::move(m_latestReadNormal);
        m_latestReadNormal = result;
    } else if (board == ELeaderboard::Watch) {
        m_previousReadWatch = std::move(m_latestReadWatch);
        m_latestReadWatch = result;
    }
    m_CommandComplete = true;
    // Runs before the event, so listeners find the positions and overtaking lists up to date.
    if (board == ELeaderboard::Normal)
        ProcessNormalRead();
    EventLeaderboardResultsReturned.Raise(board);
}

// Positions are zero-based row indices, with -1 for a player who is not listed. The lists are
// created empty even when no comparison follows.
void LeaderboardManager::ProcessNormalRead()
{
    m_previousPlayerPosition = -1;
    m_currentPlayerPosition = -1;
    m_normalPlayersOvertakenByUser.emplace();
    m_normalPlayersWhoOvertookUser.emplace();
    m_normalPlayerInFrontOfUser.reset();
    const std::int64_t me = Quendle::Online::BackendUser::GetUserID();

    std::int32_t previousScore = -1;
    if (m_previousReadNormal) {
        const auto& rows = m_previousReadNormal->Scores();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].UserID == me) {
                m_previousPlayerPosition = static_cast<std::int32_t>(i);
                previousScore = static_cast<std::int32_t>(rows[i].Score);
                break;
            }
        }
    }

    std::int32_t latestScore = -1;
    const auto& latest = m_latestReadNormal->Scores();
    for (std::size_t i = 0; i < latest.size(); ++i) {
        // Each row before the player's replaces the last, leaving the one directly ahead. It stays
        // empty when the player is first.
        if (latest[i].UserID != me) {
            m_normalPlayerInFrontOfUser = latest[i];
            continue;
        }
        m_currentPlayerPosition = static_cast<std::int32_t>(i);
        latestScore = static_cast<std::int32_t>(latest[i].Score);
        OverallStatsTracker* stats = OverallStatsTracker::Instance();
        if (stats != nullptr) {
            // The higher score wins in both directions: with 900 here and 750 on the board, 900 is
            // posted; with 750 here and 900 there, the local score is raised. Equal scores do
            // nothing.
            const std::int32_t lifetime = stats->StatHighScore();
            if (lifetime < latestScore)
                stats->SetStatHighScore(latestScore);
            else if (lifetime > latestScore)
                PostHighScoreToLeaderboard(ELeaderboard::Normal, lifetime);
        }
        break;
    }

    // A comparison needs the player's own score from both reads.
    if (!m_previousReadNormal || previousScore == -1 || latestScore == -1)
        return;
    for (const LeaderboardScore& before : m_previousReadNormal->Scores()) {
        if (before.UserID == me)
            continue;
        const LeaderboardScore* now = nullptr;
        for (const LeaderboardScore& row : latest) {
            if (row.UserID == before.UserID) {
                now = &row;
                break;
            }
        }
        // Someone missing from the latest read cannot be compared and is left out.
        if (now == nullptr)
            continue;
        // With the player going from 500 to 700, a friend staying at 600 was overtaken, and one
        // going from 400 to 800 overtook. An earlier tie counts for either side, a tie now for
        // neither.
        if (before.Score >= previousScore && now->Score < latestScore)
            m_normalPlayersOvertakenByUser->push_back(*now);
        else if (before.Score <= previousScore && now->Score > latestScore)
            m_normalPlayersWhoOvertookUser->push_back(*now);
    }
    for (const LeaderboardScore& friendRow : *m_normalPlayersOvertakenByUser)
        SendOvertakeMessage(friendRow.UserID);
}

// Returns without sending when the connection or the messaging service is not ready.
void LeaderboardManager::SendOvertakeMessage(std::int64_t userId)
{
    const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
    const Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager();
    if (connection == nullptr || !connection->IsReady() || services == nullptr)
        return;
    const auto messaging = services->GetService<Quendle::Corvane::Services::Deprecated::V1::MessagingService>();
    if (messaging == nullptr)
        return;
    // Read after ProcessNormalRead has brought the high score into line with the board.
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    const std::int32_t highScore = stats != nullptr ? stats->StatHighScore() : 0;
    const Quendle::Core::FormatArg parameters[] = {Quendle::Core::FormatArg(std::string_view(Quendle::Online::BackendUser::GetUserName())),
                                                   Quendle::Core::FormatArg(highScore)};
    // Without a string table the text id itself is sent.
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    std::string text = table != nullptr ? table->TranslateWithParameter(c_overtakeTextId, parameters)
                                        : std::string(c_overtakeTextId);
    messaging->SendUserMessageWithPush(userId, std::nullopt, Quendle::Corvane::MessageTypes::MessageTypeBackground,
                                       c_overtakeMessageExpiryDays, c_pushTitle, text, "");
}

const std::optional<LeaderboardManager::LeaderboardReadResult>&
LeaderboardManager::GetLeaderboardResult(ELeaderboard leaderboard) const
{
    return leaderboard == ELeaderboard::Normal ? m_latestReadNormal : m_latestReadWatch;
}

// Gives 0 both for no result and for one without rows; IsLeaderboardAvailable tells them apart.
std::int32_t LeaderboardManager::GetLeaderboardEntryCount(ELeaderboard leaderboard) const
{
    const auto& result = GetLeaderboardResult(leaderboard);
    return result ? static_cast<std::int32_t>(result->Scores().size()) : 0;
}

bool LeaderboardManager::IsLeaderboardAvailable(ELeaderboard leaderboard) const
{
    return GetLeaderboardResult(leaderboard).has_value();
}

// Clears the latest result only; the previous one stays until the next read replaces it.
void LeaderboardManager::InvalidateLeaderboard(ELeaderboard leaderboard)
{
    (leaderboard == ELeaderboard::Normal ? m_latestReadNormal : m_latestReadWatch).reset();
}

// Concerns the normal board only, and stays false until two reads can be compared.
bool LeaderboardManager::LeaderboardPositionChanged() const
{
    if (!m_previousReadNormal || !m_normalPlayersOvertakenByUser || !m_normalPlayersWhoOvertookUser)
        return false;
    return !m_normalPlayersOvertakenByUser->empty() || !m_normalPlayersWhoOvertookUser->empty();
}
