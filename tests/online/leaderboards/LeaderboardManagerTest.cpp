/*
 * Drives the leaderboard manager through the real leaderboard and inbox services over a fake
 * connection. A test queues posts and reads, Frame moves the virtual clock and steps the runtime
 * so that the queue can send its next call, and the test then answers that call by hand. The
 * answer makes the manager raise its event, update the player's position, compare the last two
 * Normal reads and settle the lifetime high score. Time matters throughout: reads of a board are
 * limited by the clock, and an unanswered call holds up those behind it.
 */
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/engine/platform/TempFolder.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Board = LeaderboardManager::ELeaderboard;
using Score = LeaderboardManager::LeaderboardScore;

// The signed-in user, the backend user and the player's own rows must share this id, since it is
// how the manager finds the player in a read.
constexpr std::int64_t c_me = 42;

// The real leaderboard and inbox services over a scripted connection, seen as the calls
// they made and answered when the test says so.
class BoardBackend {
public:
    // One leaderboard request in flat form. A post fills score and a read fills count; the other
    // stays 0.
    struct Call {
        bool post = false;
        std::string board;
        std::int64_t score = 0;
        std::int64_t count = 0;
    };
    // One inbox message as sent, with destinationUserId taken from the request's "user_id", so it
    // names the receiver and not the player.
    struct PushMessage {
        std::int64_t destinationUserId = 0;
        std::int64_t messageType = 0;
        std::int64_t expiryDays = 0;
        std::string pushTitle;
        std::string pushMessage;
    };

    BoardBackend()
    {
        backend.AddService(users);
        backend.AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>());
        backend.AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::MessagingService>());
        // The services have to be registered before this call. The user set below needs a session,
        // because the leaderboard service sends nothing without one.
        backend.StartServices();
        auto me = std::make_shared<Quendle::Corvane::User>("facebook", "fb-me", "t");
        me->CorvaneID = c_me;
        me->SessionID = "S";
        users->SetCurrentUserReference(me);
    }

    // Built anew from the connection's log on each use, in sending order, and includes calls
    // already answered. Requests to other services, such as inbox messages, are left out.
    std::vector<Call> Calls() const
    {
        std::vector<Call> calls;
        for (const auto& sent : backend.sent) {
            if (!sent.url.starts_with("/leaderboards/"))
                continue;
            const auto* board = sent.arguments.Find("leaderboards")->AsObject();
            Call call;
            call.post = sent.url == "/leaderboards/post";
            call.board = *board->Find("name")->AsString();
            // The number types must match what the service put into the request: the score is
            // 64-bit, max_results 32-bit. std::get_if gives null for any other type.
            if (const auto* score = board->Find("score"))
                call.score = *std::get_if<std::int64_t>(&score->Data());
            if (const auto* count = board->Find("max_results"))
                call.count = *std::get_if<std::int32_t>(&count->Data());
            calls.push_back(call);
        }
        return calls;
    }
    // Picks the inbox messages out of the same log. The text shown to the receiver sits in the
    // nested push_notification object, the rest at the top level.
    std::vector<PushMessage> Sent() const
    {
        std::vector<PushMessage> messages;
        for (const auto& sent : backend.sent) {
            if (sent.url != "/inbox/user_send_user_message")
                continue;
            const auto& push = *sent.arguments.Find("push_notification")->AsObject();
            messages.push_back({*std::get_if<std::int64_t>(&sent.arguments.Find("user_id")->Data()),
                                *std::get_if<std::int32_t>(&sent.arguments.Find("type")->Data()),
                                *std::get_if<std::int32_t>(&sent.arguments.Find("expiry_days")->Data()),
                                *push.Find("title")->AsString(), *push.Find("message")->AsString()});
        }
        return messages;
    }
    bool PendingRead() const { return Open("/leaderboards/get") != nullptr; }
    bool PendingPost() const { return Open("/leaderboards/post") != nullptr; }
    // Needs an open post, so check PendingPost or the queue first. The answer is the same for any
    // board and names QV_Normal even for a Watch post; the manager's event still carries the board
    // that was queued.
    void CompletePost()
    {
        Open("/leaderboards/post")->request->Complete(
            std::nullopt, Answer(R"({"submissions": [{"name": "QV_Normal", "rank": 1, "highscore": true, "score": 1}]})"));
    }
    // Answers the oldest open read, whichever board it was for, with the rows in the order given;
    // no rows gives an empty list. Aliases go into the JSON unescaped, so they must not contain
    // quotes or backslashes.
    void CompleteRead(const std::vector<Score>& rows)
    {
        std::string json = R"({"leaderboard": [)";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            json += (i > 0 ? "," : "") + std::string(R"({"user_id": )") + std::to_string(rows[i].UserID) +
                    R"(, "score": )" + std::to_string(rows[i].Score) + R"(, "rank": )" + std::to_string(rows[i].Rank) +
                    R"(, "alias": ")" + rows[i].Alias + R"("})";
        }
        Open("/leaderboards/get")->request->Complete(std::nullopt, Answer(json + "]}"));
    }

    ZindleTesting::FakeBackend backend;
    std::shared_ptr<Quendle::Corvane::UserService> users = std::make_shared<Quendle::Corvane::UserService>();

private:
    // Finds the oldest unanswered request for the address, or null if none is open. Completed
    // requests stay in the log, so they have to be skipped.
    const ZindleTesting::FakeBackend::Sent* Open(std::string_view url) const
    {
        for (const auto& sent : backend.sent) {
            if (sent.url == url && !sent.request->IsComplete())
                return &sent;
        }
        return nullptr;
    }
    static Quendle::Core::JSONObject Answer(std::string_view json)
    {
        return *Quendle::Core::JSON::Deserialise(json).AsObject();
    }
};

class LeaderboardManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The store is closed and the folder replaced before the shared instances are fetched, so
        // that they don't pick up data from an earlier test.
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Quendle::Online::BackendUser::Set({c_me, "me", true});
        m_profile = ProfileManager::Instance();
        m_profile->m_loggedIn = true;
        m_stats = OverallStatsTracker::Instance();
        m_boards = LeaderboardManager::Instance();
        m_boards->EventLeaderboardScorePosted.Add([this](Board board) { posted.push_back(board); });
        m_boards->EventLeaderboardResultsReturned.Add([this](Board board) { returned.push_back(board); });
        Frame();
    }
    void TearDown() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
    }
    // The clock moves before the step, so code run in the step sees the new time. The default step
    // is far too short to lift the limit on reads.
    void Frame(double seconds = 0.05)
    {
        m_clock->Advance(seconds);
        m_runtime.Step();
    }
    // Runs a Normal read to completion with these rows.
    void Read(std::vector<Score> rows)
    {
        // Reads of a board are accepted again after 120 seconds, so moving 200 ahead keeps this
        // request from being dropped.
        m_clock->Advance(200.0);
        m_boards->RequestLeaderboard(Board::Normal);
        Frame();
        // Stops only this helper, not the calling test. It fails if another call is still ahead in
        // the queue, so posts must be sent and answered before Read is used.
        ASSERT_TRUE(m_service->PendingRead());
        m_service->CompleteRead(rows);
    }
    // Rank is left unset, so the positions the tests expect don't depend on it; rows are listed
    // with the highest score first.
    static Score Row(std::int64_t user, std::int64_t score)
    {
        Score row;
        row.UserID = user;
        row.Score = score;
        row.Alias = "player" + std::to_string(user);
        return row;
    }
    static std::vector<std::int64_t> Users(const std::vector<Score>& rows)
    {
        std::vector<std::int64_t> users;
        for (const Score& row : rows)
            users.push_back(row.UserID);
        return users;
    }

    Engine::Testing::TempFolder m_data;
    std::unique_ptr<BoardBackend> m_service = std::make_unique<BoardBackend>();
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    // Built from m_clock, so it must be declared after it. Members are destroyed in reverse order,
    // so the runtime goes before the clock, the service and the folder.
    Engine::Runtime m_runtime{m_clock};
    ProfileManager* m_profile = nullptr;
    OverallStatsTracker* m_stats = nullptr;
    LeaderboardManager* m_boards = nullptr;
    // Filled by the handlers added in SetUp, in the order the events were raised.
    std::vector<Board> posted;
    std::vector<Board> returned;
};

// Calls made while logged out wait in the queue instead of being lost. After login two frames pass
// but only one call goes out, because the first post is still unanswered. Its answer raises the
// event and frees the queue, and the next frame sends the Watch post.
TEST_F(LeaderboardManagerTest, QueueRunsOneCallAtATimeAndOnlyWhileLoggedIn)
{
    m_profile->m_loggedIn = false;
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 120);
    m_boards->PostHighScoreToLeaderboard(Board::Watch, 30);
    Frame();
    EXPECT_TRUE(m_service->Calls().empty());
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);

    m_profile->m_loggedIn = true;
    Frame();
    Frame();
    ASSERT_EQ(m_service->Calls().size(), 1u);
    EXPECT_TRUE(m_boards->IsRequestActive());
    EXPECT_EQ(m_service->Calls()[0].board, "QV_Normal");
    EXPECT_EQ(m_service->Calls()[0].score, 120);

    m_service->CompletePost();
    EXPECT_EQ(posted, std::vector<Board>{Board::Normal});
    EXPECT_FALSE(m_boards->IsRequestActive());
    Frame();
    ASSERT_EQ(m_service->Calls().size(), 2u);
    EXPECT_EQ(m_service->Calls()[1].board, "QV_Watch");
    m_service->CompletePost();
    EXPECT_EQ(posted, (std::vector<Board>{Board::Normal, Board::Watch}));
}

TEST_F(LeaderboardManagerTest, ReadsAreThrottledPerBoardAndAPostLiftsTheLimitOnce)
{
    m_clock->Advance(500.0);
    m_boards->RequestLeaderboard(Board::Normal);
    m_boards->RequestLeaderboard(Board::Normal);
    m_boards->RequestLeaderboard(Board::Watch);
    // The second Normal read was dropped as too soon, while Watch has a limit of its own. No frame
    // has run yet, so the limit counts from the request and not from the answer.
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);

    m_clock->Advance(119.0);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);
    // Brings the wait to exactly 120 seconds: at 119 the read was refused, at 120 it is accepted.
    m_clock->Advance(1.0);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 3u);

    m_boards->PostHighScoreToLeaderboard(Board::Watch, 9);
    // Four frames, one for each queued call: three reads and the Watch post, each answered in the
    // frame that sent it.
    for (int i = 0; i < 4; ++i) {
        Frame();
        if (m_service->PendingRead())
            m_service->CompleteRead({});
        if (m_service->PendingPost())
            m_service->CompletePost();
    }
    ASSERT_EQ(m_service->Calls().size(), 4u);
    EXPECT_EQ(m_service->Calls()[0].count, 100);
    // The post lets one early Watch read through; the second is limited again. Normal had no post,
    // so its read is refused too, which leaves a single call.
    m_boards->RequestLeaderboard(Board::Watch);
    m_boards->RequestLeaderboard(Board::Watch);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 1u);
}

TEST_F(LeaderboardManagerTest, PlayersNotSignedInThroughTheSocialNetworkOnlyPost)
{
    // With the last field false the user counts as not signed in through the social network: reads
    // are refused on request, but posts are still queued.
    Quendle::Online::BackendUser::Set({c_me, "me", false});
    m_clock->Advance(500.0);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 0u);
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 5);
    EXPECT_EQ(m_boards->QueuedCallCount(), 1u);

    // A read queued before signing out issues nothing when it runs, and the queue goes on.
    Quendle::Online::BackendUser::Set({c_me, "me", true});
    m_boards->RequestLeaderboard(Board::Watch);
    Quendle::Online::BackendUser::Set({c_me, "me", false});
    Frame();
    m_service->CompletePost();
    // The Watch read now reaches the front of the queue and is dropped without a request, so the
    // post remains the only call sent.
    Frame();
    EXPECT_EQ(m_service->Calls().size(), 1u);
    EXPECT_FALSE(m_boards->IsRequestActive());
    EXPECT_EQ(m_boards->QueuedCallCount(), 0u);
}

// A backend that isn't ready must not block the queue: both calls raise their events as if
// answered, one per frame. The read leaves the board available but empty, with -1 for a player who
// has no row.
TEST_F(LeaderboardManagerTest, CallsCompleteAtOnceWithoutSendingWhileTheBackendIsNotReady)
{
    m_service->backend.ready = false;
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 77);
    m_boards->RequestLeaderboard(Board::Normal);
    Frame();
    EXPECT_EQ(posted, std::vector<Board>{Board::Normal});
    EXPECT_FALSE(m_boards->IsRequestActive());
    Frame();
    EXPECT_TRUE(m_service->Calls().empty());
    EXPECT_EQ(returned, std::vector<Board>{Board::Normal});
    EXPECT_TRUE(m_boards->IsLeaderboardAvailable(Board::Normal));
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Normal), 0);
    EXPECT_EQ(m_boards->m_currentPlayerPosition, -1);
    EXPECT_FALSE(m_boards->IsRequestActive());
}

TEST_F(LeaderboardManagerTest, OvertakesCompareTwoNormalReads)
{
    // Two reads in a row and what the manager must conclude from them. Positions count from 0.
    struct Case {
        std::string name;
        std::vector<Score> previous;
        std::vector<Score> latest;
        std::vector<std::int64_t> overtaken;
        std::vector<std::int64_t> overtook;
        int previousPosition;
        int currentPosition;
    };
    const Case cases[] = {
        {"passed two, one left behind", {Row(1, 50), Row(2, 40), Row(c_me, 30), Row(3, 10)},
         {Row(c_me, 60), Row(1, 55), Row(2, 40), Row(3, 10)}, {1, 2}, {}, 2, 0},
        {"passed by one", {Row(c_me, 30), Row(1, 20)}, {Row(1, 35), Row(c_me, 30)}, {}, {1}, 0, 1},
        {"tie then the friend ahead", {Row(1, 30), Row(c_me, 30)}, {Row(1, 31), Row(c_me, 30)}, {}, {1}, 1, 1},
        {"tie then the player ahead", {Row(1, 30), Row(c_me, 30)}, {Row(c_me, 31), Row(1, 30)}, {1}, {}, 1, 0},
        {"tie at the end", {Row(1, 20), Row(c_me, 30)}, {Row(1, 40), Row(c_me, 40)}, {}, {}, 1, 1},
        {"friend only in one read", {Row(c_me, 30)}, {Row(5, 35), Row(c_me, 30)}, {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the reads of the case before, so the first read here has nothing to be compared
        // with.
        m_boards->m_previousReadNormal.reset();
        m_boards->m_latestReadNormal.reset();
        // Puts the lifetime score above the player's row, so the first read queues a post and
        // leaves the score alone. In the first case that is 60 + 1000 = 1060 against a row of 30.
        m_stats->SetStatHighScore(static_cast<std::int32_t>(c.latest.front().Score + 1000));
        Read(c.previous);
        EXPECT_FALSE(m_boards->LeaderboardPositionChanged());
        // The reconciliation post the first read queued is not part of this comparison.
        Frame();
        // The queue runs one call at a time, so this post must be answered or the second read
        // would never be sent.
        if (m_service->PendingPost())
            m_service->CompletePost();
        // Matches the lifetime score to the player's new row, so the second read has nothing to
        // reconcile and leaves no post behind for the next case.
        for (const Score& row : c.latest) {
            if (row.UserID == c_me)
                m_stats->SetStatHighScore(static_cast<std::int32_t>(row.Score));
        }
        Read(c.latest);
        // Only friends found in both reads count. In the first case the player goes from 30 to 60
        // and passes 1 and 2, while 3 was behind all along. Leaving a tie counts as passing;
        // ending in one does not.
        EXPECT_EQ(Users(*m_boards->m_normalPlayersOvertakenByUser), c.overtaken);
        EXPECT_EQ(Users(*m_boards->m_normalPlayersWhoOvertookUser), c.overtook);
        // A change means someone was passed, not that the index moved: in the last case the player
        // goes from 0 to 1 because of a new friend, yet no change is reported.
        EXPECT_EQ(m_boards->LeaderboardPositionChanged(), !c.overtaken.empty() || !c.overtook.empty());
        EXPECT_EQ(m_boards->m_previousPlayerPosition, c.previousPosition);
        EXPECT_EQ(m_boards->m_currentPlayerPosition, c.currentPosition);
        EXPECT_EQ(m_boards->IsInFirstPlace(), c.currentPosition == 0);
    }
}

TEST_F(LeaderboardManagerTest, EveryFriendPassedGetsAPushMessage)
{
    Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    ASSERT_NE(table, nullptr);
    table->AddToCurrentStringTable("strings\nID_LEADERBOARD_NOTIFICATION_TEXT\t{0} passed you with {1}\tleaderboard\n");
    // Kept equal to the player's row before each read, so no reconciling post gets into the queue.
    m_stats->SetStatHighScore(30);
    Read({Row(1, 50), Row(2, 40), Row(3, 35), Row(c_me, 30), Row(4, 10)});
    // One read alone gives no comparison, so nobody is told anything yet.
    EXPECT_TRUE(m_service->Sent().empty());
    m_stats->SetStatHighScore(60);
    Read({Row(c_me, 60), Row(1, 55), Row(2, 45), Row(3, 40), Row(4, 10)});
    // Friends 1, 2 and 3 were ahead of 30 and are now behind 60. Friend 4 was behind in both reads
    // and gets no message.
    ASSERT_EQ(m_service->Sent().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto message = m_service->Sent()[i];
        EXPECT_EQ(message.destinationUserId, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(message.pushTitle, "Zindle");
        EXPECT_EQ(message.messageType, 0);
        EXPECT_EQ(message.expiryDays, 2);
        // The name comes from the backend user, "me", and not from the alias in the row, which is
        // "player42". The number is the player's new score.
        EXPECT_EQ(message.pushMessage, "me passed you with 60");
    }
}

TEST_F(LeaderboardManagerTest, PlayerInFrontAndAbsentPlayer)
{
    m_stats->SetStatHighScore(30);
    Read({Row(1, 50), Row(2, 40), Row(c_me, 30)});
    ASSERT_TRUE(m_boards->m_normalPlayerInFrontOfUser);
    // The player in front is the one directly above, here 2 with 40, not the leader. In first
    // place there is none.
    EXPECT_EQ(m_boards->m_normalPlayerInFrontOfUser->UserID, 2);

    Read({Row(c_me, 30), Row(1, 20)});
    EXPECT_FALSE(m_boards->m_normalPlayerInFrontOfUser);
    EXPECT_TRUE(m_boards->IsInFirstPlace());

    Read({Row(1, 50), Row(2, 40)});
    // Without a row of their own the player has position -1 and doesn't count as first. The last
    // row then serves as the player in front; an empty board, as read below, has none.
    EXPECT_EQ(m_boards->m_currentPlayerPosition, -1);
    EXPECT_FALSE(m_boards->IsInFirstPlace());
    ASSERT_TRUE(m_boards->m_normalPlayerInFrontOfUser);
    EXPECT_EQ(m_boards->m_normalPlayerInFrontOfUser->UserID, 2);

    Read({});
    EXPECT_FALSE(m_boards->m_normalPlayerInFrontOfUser);
}

// The higher score wins on either side. A server score of 150 raises the local 100 and needs no
// post; a local 400 stays as it is and is posted to replace the server's 150.
TEST_F(LeaderboardManagerTest, ServerScoreReconcilesTheLifetimeHighScore)
{
    m_stats->SetStatHighScore(100);
    Read({Row(1, 500), Row(c_me, 150)});
    EXPECT_EQ(m_stats->StatHighScore(), 150);
    EXPECT_EQ(m_boards->QueuedCallCount(), 0u);

    m_stats->SetStatHighScore(400);
    Read({Row(1, 500), Row(c_me, 150)});
    EXPECT_EQ(m_stats->StatHighScore(), 400);
    ASSERT_EQ(m_boards->QueuedCallCount(), 1u);
    Frame();
    EXPECT_TRUE(m_service->Calls().back().post);
    EXPECT_EQ(m_service->Calls().back().score, 400);
    // The post lifted the limit: a read right after it is queued.
    m_service->CompletePost();
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 1u);
}

TEST_F(LeaderboardManagerTest, WatchReadLeavesTheNormalBoardAlone)
{
    m_stats->SetStatHighScore(30);
    Read({Row(1, 50), Row(c_me, 30)});
    m_clock->Advance(200.0);
    m_boards->RequestLeaderboard(Board::Watch);
    Frame();
    // The player leads this board with 9, but position and lifetime score belong to Normal, so
    // they stay at 1 and 30.
    m_service->CompleteRead({Row(c_me, 9)});
    EXPECT_EQ(returned, (std::vector<Board>{Board::Normal, Board::Watch}));
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Watch), 1);
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Normal), 2);
    EXPECT_EQ(m_boards->m_currentPlayerPosition, 1);
    EXPECT_EQ(m_stats->StatHighScore(), 30);

    // Makes one board unavailable and leaves the other's rows in place.
    m_boards->InvalidateLeaderboard(Board::Normal);
    EXPECT_FALSE(m_boards->IsLeaderboardAvailable(Board::Normal));
    EXPECT_TRUE(m_boards->IsLeaderboardAvailable(Board::Watch));
}

TEST_F(LeaderboardManagerTest, TheGameSendsExactlyItsTwoCallsAndGoesOnWhenTheServiceDeclines)
{
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 42);
    Frame();
    m_service->CompletePost();
    m_clock->Advance(200.0);
    m_boards->RequestLeaderboard(Board::Normal);
    Frame();
    // Counts requests to all services, so it also shows that nothing else was sent along with the
    // post and the read.
    ASSERT_EQ(m_service->backend.sent.size(), 2u);
    // Compared as text, so the names, their order and the number format are all fixed here; a
    // change to the service's request shows up at once.
    EXPECT_EQ(m_service->backend.Arguments(0), R"({"leaderboards":{"name":"QV_Normal","score":42}})");
    EXPECT_EQ(m_service->backend.Arguments(1), R"({"leaderboards":{"name":"QV_Normal","type":"user_and_friends",)"
                                               R"("max_results":100,"with_states":false,"force_get_partition":false,)"
                                               R"("score_metadata":false}})");
    EXPECT_EQ(m_service->backend.sent[1].session, "S");
    m_service->CompleteRead({});

    // Without a session the service sends nothing and never answers; the queue must not stall.
    m_service->users->SetCurrentUserReference(nullptr);
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 50);
    m_boards->PostHighScoreToLeaderboard(Board::Watch, 5);
    // Each frame takes one declined post off the queue, so two frames empty it while the number of
    // sent requests stays at 2.
    Frame();
    Frame();
    EXPECT_EQ(m_service->backend.sent.size(), 2u);
    EXPECT_FALSE(m_boards->IsRequestActive());
    EXPECT_EQ(m_boards->QueuedCallCount(), 0u);
}

} // namespace
