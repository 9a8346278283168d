#pragma once
// The player's friends leaderboards: posts new high scores, reads the board view of the
// player and friends, keeps the latest and previous read of each board, and works out on
// the main board which friends the player passed or was passed by between two reads;
// every friend passed gets an inbox message with a push notification.
//
// Every backend call goes through one queue, advanced each frame, that runs one call at a
// time and only while the player is logged in to the backend. Reads are only for players
// signed in through the social network and at most one per board per 120 s of real time
// (a post lifts the limit once); a request inside the limit is dropped. A call is marked
// in flight before it runs; a call that cannot reach the backend (no connection, not
// ready, no leaderboard service) completes at once as a failure and sends nothing, so the
// queue never stalls. A failed read becomes an empty latest read. Reads and overtakes live
// in memory only. A single-instance scene component. Main thread only.

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "game/round/GameDefines.h"
#include "backend/services/LeaderboardService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

class LeaderboardManager : public Quendle::Core::Singleton<LeaderboardManager> {
    ENGINE_COMPONENT(LeaderboardManager, "LeaderboardManager")

public:
    // The game's two boards; any other value is refused by the commands.
    using ELeaderboard = GameDefines::ELeaderboard;

    using LeaderboardService = Quendle::Corvane::Services::Deprecated::V1::LeaderboardService;
    using LeaderboardScore = Quendle::Corvane::Services::Deprecated::V1::LeaderboardScore;
    using LeaderboardReadResult = Quendle::Corvane::Services::Deprecated::V1::LeaderboardReadResult;
    using QueuedCommand = std::function<void(LeaderboardManager&, ELeaderboard, std::int32_t)>;

    struct CorvaneCall {
        QueuedCommand function;
        ELeaderboard leaderboard = ELeaderboard::Normal;
        std::int32_t score = 0;
    };

    static constexpr std::string_view m_LeaderboardNameNormal = "QV_Normal";
    static constexpr std::string_view m_LeaderboardNameWatch = "QV_Watch";
    static constexpr float m_minimumTimeBetweenLeaderboardRequests = 120.0f;
    static constexpr std::int32_t m_LeaderboardEntryRequestCount = 100;
    static constexpr float c_never = std::numeric_limits<float>::lowest();
    static constexpr std::string_view c_overtakeTextId = "ID_LEADERBOARD_NOTIFICATION_TEXT";
    static constexpr std::string_view c_pushTitle = "Zindle";
    static constexpr std::int32_t c_overtakeMessageExpiryDays = 2;

    // Flushes the save store, then queues the post (also while signed out).
    void PostHighScoreToLeaderboard(ELeaderboard leaderboard, std::int32_t newHighScore);
    void RequestLeaderboard(ELeaderboard leaderboard);

    const std::optional<LeaderboardReadResult>& GetLeaderboardResult(ELeaderboard leaderboard) const;
    std::int32_t GetLeaderboardEntryCount(ELeaderboard leaderboard) const;
    bool IsLeaderboardAvailable(ELeaderboard leaderboard) const;
    void InvalidateLeaderboard(ELeaderboard leaderboard);

    bool IsRequestActive() const noexcept { return !m_CommandComplete; }
    bool LeaderboardPositionChanged() const;
    bool IsInFirstPlace() const noexcept { return m_currentPlayerPosition == 0; }
    std::size_t QueuedCallCount() const noexcept { return m_Commands.size(); }

    std::optional<LeaderboardReadResult> m_previousReadNormal, m_previousReadWatch;
    std::optional<LeaderboardReadResult> m_latestReadNormal, m_latestReadWatch;
    std::optional<std::vector<LeaderboardScore>> m_normalPlayersOvertakenByUser;
    std::optional<std::vector<LeaderboardScore>> m_normalPlayersWhoOvertookUser;
    std::int32_t m_previousPlayerPosition = -1;
    std::int32_t m_currentPlayerPosition = -1;
    std::optional<LeaderboardScore> m_normalPlayerInFrontOfUser;
    double m_lastLeaderboardRequestTimeNormal = c_never;
    double m_lastLeaderboardRequestTimeWatch = c_never;

    Engine::Event<ELeaderboard> EventLeaderboardScorePosted;
    Engine::Event<ELeaderboard> EventLeaderboardResultsReturned;

protected:
    void Update() override;

private:
    static void PostCommand(LeaderboardManager& self, ELeaderboard leaderboard, std::int32_t score);
    static void ReadCommand(LeaderboardManager& self, ELeaderboard leaderboard, std::int32_t score);
    void OnPostComplete();
    void OnReadComplete(const LeaderboardReadResult& result);
    void ProcessNormalRead();
    // Tells a friend the player passed them; sent at once, outside the queue, unfollowed.
    static void SendOvertakeMessage(std::int64_t userId);
    static bool IsKnownBoard(ELeaderboard leaderboard);
    static std::shared_ptr<LeaderboardService> ReadyService();
    static bool LoggedIn();

    std::deque<CorvaneCall> m_Commands;
    bool m_CommandComplete = true;
    ELeaderboard m_CommandLeaderboard = ELeaderboard::Normal;
    // Set by a command that made its call (or completed it at once); a command that leaves
    // it clear made none, and the queue goes on.
    bool m_CommandIssued = false;
};
