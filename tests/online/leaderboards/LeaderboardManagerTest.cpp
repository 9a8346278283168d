#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/leaderboards/MessagingService.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/game/settings/RemoteConfigTestSupport.h"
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
using Result = LeaderboardManager::LeaderboardReadResult;

constexpr std::int64_t c_me = 42;

// Records every call and completes it when the test says so.
class FakeLeaderboardService final : public Quendle::Corvane::V1::LeaderboardService {
public:
    struct Call {
        bool post = false;
        std::string board;
        std::int64_t score = 0;
        std::int32_t count = 0;
    };
    void PostScore(std::int64_t score, std::string_view board, PostCallback completion) override
    {
        calls.push_back({true, std::string(board), score, 0});
        pendingPost = std::move(completion);
    }
    void RequestUserAndFriends(std::string_view board, std::int32_t count, ReadCallback completion) override
    {
        calls.push_back({false, std::string(board), 0, count});
        pendingRead = std::move(completion);
    }
    void CompletePost() { std::exchange(pendingPost, nullptr)(true); }
    void CompleteRead(Result result) { std::exchange(pendingRead, nullptr)(std::move(result)); }

    std::vector<Call> calls;
    PostCallback pendingPost;
    ReadCallback pendingRead;
};

class FakeMessaging final : public Quendle::Corvane::V1::MessagingService {
public:
    void SendUserMessageWithPush(const PushMessage& message) override { sent.push_back(message); }
    std::vector<PushMessage> sent;
};

class LeaderboardManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Quendle::Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        m_remote.services.AddService(m_service);
        m_remote.services.AddService(m_messaging);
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
    void Frame(double seconds = 0.05)
    {
        m_clock->Advance(seconds);
        m_runtime.Step();
    }
    // Runs a Normal read to completion with these rows.
    void Read(std::vector<Score> rows)
    {
        m_clock->Advance(200.0);
        m_boards->RequestLeaderboard(Board::Normal);
        Frame();
        ASSERT_TRUE(m_service->pendingRead);
        m_service->CompleteRead(Result{"", std::move(rows)});
    }
    static Score Row(std::int64_t user, std::int64_t score) { return Score{user, score, 0, "player" + std::to_string(user)}; }
    static std::vector<std::int64_t> Users(const std::vector<Score>& rows)
    {
        std::vector<std::int64_t> users;
        for (const Score& row : rows)
            users.push_back(row.UserID);
        return users;
    }

    Engine::Testing::TempFolder m_data;
    ZindleTesting::RemoteConfigScope m_remote;
    std::shared_ptr<FakeLeaderboardService> m_service = std::make_shared<FakeLeaderboardService>();
    std::shared_ptr<FakeMessaging> m_messaging = std::make_shared<FakeMessaging>();
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    ProfileManager* m_profile = nullptr;
    OverallStatsTracker* m_stats = nullptr;
    LeaderboardManager* m_boards = nullptr;
    std::vector<Board> posted;
    std::vector<Board> returned;
};

TEST_F(LeaderboardManagerTest, QueueRunsOneCallAtATimeAndOnlyWhileLoggedIn)
{
    m_profile->m_loggedIn = false;
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 120);
    m_boards->PostHighScoreToLeaderboard(Board::Watch, 30);
    Frame();
    EXPECT_TRUE(m_service->calls.empty());
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);

    m_profile->m_loggedIn = true;
    Frame();
    Frame();
    ASSERT_EQ(m_service->calls.size(), 1u);
    EXPECT_TRUE(m_boards->IsRequestActive());
    EXPECT_EQ(m_service->calls[0].board, "QV_Normal");
    EXPECT_EQ(m_service->calls[0].score, 120);

    m_service->CompletePost();
    EXPECT_EQ(posted, std::vector<Board>{Board::Normal});
    EXPECT_FALSE(m_boards->IsRequestActive());
    Frame();
    ASSERT_EQ(m_service->calls.size(), 2u);
    EXPECT_EQ(m_service->calls[1].board, "QV_Watch");
    m_service->CompletePost();
    EXPECT_EQ(posted, (std::vector<Board>{Board::Normal, Board::Watch}));
}

TEST_F(LeaderboardManagerTest, ReadsAreThrottledPerBoardAndAPostLiftsTheLimitOnce)
{
    m_clock->Advance(500.0);
    m_boards->RequestLeaderboard(Board::Normal);
    m_boards->RequestLeaderboard(Board::Normal);
    m_boards->RequestLeaderboard(Board::Watch);
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);

    m_clock->Advance(119.0);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 2u);
    m_clock->Advance(1.0);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 3u);

    m_boards->PostHighScoreToLeaderboard(Board::Watch, 9);
    for (int i = 0; i < 4; ++i) {
        Frame();
        if (m_service->pendingRead)
            m_service->CompleteRead(Result{});
        if (m_service->pendingPost)
            m_service->CompletePost();
    }
    ASSERT_EQ(m_service->calls.size(), 4u);
    EXPECT_EQ(m_service->calls[0].count, 100);
    m_boards->RequestLeaderboard(Board::Watch);
    m_boards->RequestLeaderboard(Board::Watch);
    m_boards->RequestLeaderboard(Board::Normal);
    EXPECT_EQ(m_boards->QueuedCallCount(), 1u);
}

TEST_F(LeaderboardManagerTest, PlayersNotSignedInThroughTheSocialNetworkOnlyPost)
{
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
    Frame();
    EXPECT_EQ(m_service->calls.size(), 1u);
    EXPECT_FALSE(m_boards->IsRequestActive());
    EXPECT_EQ(m_boards->QueuedCallCount(), 0u);
}

TEST_F(LeaderboardManagerTest, CallsCompleteAtOnceWithoutSendingWhileTheBackendIsNotReady)
{
    m_remote.connection.ready = false;
    m_boards->PostHighScoreToLeaderboard(Board::Normal, 77);
    m_boards->RequestLeaderboard(Board::Normal);
    Frame();
    EXPECT_EQ(posted, std::vector<Board>{Board::Normal});
    EXPECT_FALSE(m_boards->IsRequestActive());
    Frame();
    EXPECT_TRUE(m_service->calls.empty());
    EXPECT_EQ(returned, std::vector<Board>{Board::Normal});
    EXPECT_TRUE(m_boards->IsLeaderboardAvailable(Board::Normal));
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Normal), 0);
    EXPECT_EQ(m_boards->m_currentPlayerPosition, -1);
    EXPECT_FALSE(m_boards->IsRequestActive());
}

TEST_F(LeaderboardManagerTest, OvertakesCompareTwoNormalReads)
{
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
        m_boards->m_previousReadNormal.reset();
        m_boards->m_latestReadNormal.reset();
        m_stats->SetStatHighScore(static_cast<std::int32_t>(c.latest.front().Score + 1000));
        Read(c.previous);
        EXPECT_FALSE(m_boards->LeaderboardPositionChanged());
        // The reconciliation post the first read queued is not part of this comparison.
        Frame();
        if (m_service->pendingPost)
            m_service->CompletePost();
        for (const Score& row : c.latest) {
            if (row.UserID == c_me)
                m_stats->SetStatHighScore(static_cast<std::int32_t>(row.Score));
        }
        Read(c.latest);
        EXPECT_EQ(Users(*m_boards->m_normalPlayersOvertakenByUser), c.overtaken);
        EXPECT_EQ(Users(*m_boards->m_normalPlayersWhoOvertookUser), c.overtook);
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
    m_stats->SetStatHighScore(30);
    Read({Row(1, 50), Row(2, 40), Row(3, 35), Row(c_me, 30), Row(4, 10)});
    EXPECT_TRUE(m_messaging->sent.empty());
    m_stats->SetStatHighScore(60);
    Read({Row(c_me, 60), Row(1, 55), Row(2, 45), Row(3, 40), Row(4, 10)});
    ASSERT_EQ(m_messaging->sent.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& message = m_messaging->sent[i];
        EXPECT_EQ(message.destinationUserId, static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(message.pushTitle, "Zindle");
        EXPECT_EQ(message.messageType, 0);
        EXPECT_DOUBLE_EQ(message.expirySeconds, 2 * 24 * 3600.0);
        EXPECT_EQ(message.pushMessage, "me passed you with 60");
    }
}

TEST_F(LeaderboardManagerTest, PlayerInFrontAndAbsentPlayer)
{
    m_stats->SetStatHighScore(30);
    Read({Row(1, 50), Row(2, 40), Row(c_me, 30)});
    ASSERT_TRUE(m_boards->m_normalPlayerInFrontOfUser);
    EXPECT_EQ(m_boards->m_normalPlayerInFrontOfUser->UserID, 2);

    Read({Row(c_me, 30), Row(1, 20)});
    EXPECT_FALSE(m_boards->m_normalPlayerInFrontOfUser);
    EXPECT_TRUE(m_boards->IsInFirstPlace());

    Read({Row(1, 50), Row(2, 40)});
    EXPECT_EQ(m_boards->m_currentPlayerPosition, -1);
    EXPECT_FALSE(m_boards->IsInFirstPlace());
    ASSERT_TRUE(m_boards->m_normalPlayerInFrontOfUser);
    EXPECT_EQ(m_boards->m_normalPlayerInFrontOfUser->UserID, 2);

    Read({});
    EXPECT_FALSE(m_boards->m_normalPlayerInFrontOfUser);
}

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
    EXPECT_TRUE(m_service->calls.back().post);
    EXPECT_EQ(m_service->calls.back().score, 400);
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
    m_service->CompleteRead(Result{"", {Row(c_me, 9)}});
    EXPECT_EQ(returned, (std::vector<Board>{Board::Normal, Board::Watch}));
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Watch), 1);
    EXPECT_EQ(m_boards->GetLeaderboardEntryCount(Board::Normal), 2);
    EXPECT_EQ(m_boards->m_currentPlayerPosition, 1);
    EXPECT_EQ(m_stats->StatHighScore(), 30);

    m_boards->InvalidateLeaderboard(Board::Normal);
    EXPECT_FALSE(m_boards->IsLeaderboardAvailable(Board::Normal));
    EXPECT_TRUE(m_boards->IsLeaderboardAvailable(Board::Watch));
}

} // namespace
