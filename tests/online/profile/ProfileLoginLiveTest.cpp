/*
 * Plays the automatic sign-in against a running test server, from the first guest account through
 * restarts, expired sessions and an unreadable stored token to a score that overtakes a friend. A
 * test first writes whatever the store should already hold, then starts the server, the services
 * and the profile, and signals that the backend is ready. From there it pumps network traffic and
 * game frames together until a condition holds. Game time is virtual, while the server keeps real
 * time. Many checks count request lines in the server's log, which shows whether an account was
 * created or merely signed in to.
 */
#include "backend/login/DeviceService.h"
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "backend/services/RemoteConfigService.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/LoginTokenProtector.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/LiveBackend.h"
#include "tests/support/SocialSignIn.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Board = LeaderboardManager::ELeaderboard;

// Counts overlapping matches too, because each search resumes one character after the last hit:
// "aa" is found twice in "aaa", at 0 and at 1.
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ProfileLoginLiveTest : public testing::Test {
protected:
    // Called by each test rather than by SetUp, so that a test can fill the store or choose server
    // arguments first. Services are added before StartServices, and the profile is fetched last
    // because it looks for a stored user when it is created.
    void Start(std::vector<std::string> serverArguments = {})
    {
        m_live = std::make_unique<ZindleTesting::LiveBackend>(std::move(serverArguments));
        ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
        m_live->AddService(m_users);
        m_live->AddService(std::make_shared<Quendle::Corvane::DeviceService>());
        m_live->AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>());
        m_live->AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::MessagingService>());
        m_live->StartServices();
        m_profile = ProfileManager::Instance();
        ASSERT_NE(m_profile, nullptr);
        m_profile->RegisterSessionErrorHandlers(*m_live);
    }
    void SetUp() override
    {
        // The store is dropped before the folder changes, so the next access builds a new one
        // instead of reusing values from an earlier test.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Quendle::Online::BackendUser::Clear();
    }
    void TearDown() override
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
    }
    void Frame()
    {
        // Each frame moves virtual time by 0.05 s, so twenty frames make one game second however
        // long they really take.
        m_clock->Advance(0.05);
        m_runtime.Step();
    }
    // Runs a game frame along with the network work. Calling m_live->Pump with the condition alone
    // serves the network without stepping the game.
    bool Pump(const std::function<bool()>& done) { return m_live->Pump(done, [this] { Frame(); }); }
    bool LoggedInOnce()
    {
        // Being logged in is not enough: a repeat login may be running and follow-up requests may
        // still be open. Waiting for both to end keeps the log counts from changing under the
        // checks.
        return Pump([this] { return m_profile->m_loggedIn && !m_profile->LoginInProgress() && m_live->transport->NoOfActiveRequests() == 0; });
    }
    // The profile as the next start finds it: a new component over the same store.
    void Restart()
    {
        // The old component has to be gone at once, or Instance could hand it back. The new one
        // then needs the session error handlers registered again.
        Engine::DestroyImmediate(m_profile->gameObject());
        m_profile = ProfileManager::Instance();
        m_profile->RegisterSessionErrorHandlers(*m_live);
    }
    std::string Log() const
    {
        // The file is read anew on each call, so a result holds only what the server had written
        // by then.
        std::ifstream file(m_live->server.LogPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    Engine::Testing::TempFolder m_data;
    // Must stay above m_runtime, whose initialiser uses it; members are initialised in the order
    // they are declared.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<Quendle::Corvane::UserService> m_users = std::make_shared<Quendle::Corvane::UserService>();
    std::unique_ptr<ZindleTesting::LiveBackend> m_live;
    ProfileManager* m_profile = nullptr;
};

TEST_F(ProfileLoginLiveTest, ThePlayerIsSignedInWheneverTheBackendIsReadyAndKeepsTheAccountAcrossStarts)
{
    Start();
    std::vector<bool> changes;
    m_profile->EventLoginStateChanged.Add([&](bool in) { changes.push_back(in); });
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(LoggedInOnce());
    EXPECT_EQ(changes, std::vector<bool>{true});
    const std::int64_t id = m_profile->GetUserID();
    EXPECT_GT(id, 0);
    EXPECT_EQ(m_profile->m_storedUser->PrimaryType(), "guid");
    // The token is kept sealed, never as its text.
    std::string stored;
    ASSERT_TRUE(KeyValueStorage::TryGetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, stored));
    EXPECT_TRUE(Quendle::Online::LoginTokenProtector::IsProtected(stored));
    EXPECT_EQ(stored.find(m_users->CurrentUser()->PrimaryToken()), std::string::npos);
    // A fresh account has no alias, so the profile names it after its login.
    EXPECT_TRUE(Pump([&] { return m_users->CurrentUser()->Alias == "Player" + m_users->CurrentUser()->PrimaryID(); }));

    // The login state drops within this call, with no pumping in between.
    m_profile->OnReadyStateChanged(false);
    EXPECT_FALSE(m_profile->m_loggedIn);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    Restart();
    ASSERT_TRUE(m_profile->m_storedUser);
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(LoggedInOnce());
    EXPECT_EQ(m_profile->GetUserID(), id);
    // The log covers both starts, so a single creation means the second start signed in with the
    // stored token.
    EXPECT_EQ(Count(Log(), "POST /user/login/create"), 1u);
}

TEST_F(ProfileLoginLiveTest, OneLoginRunsAtATimeAndABurstOfRequestsGivesOneMore)
{
    Start();
    m_profile->DoAutoLogin();
    m_profile->DoAutoLogin();
    m_profile->DoAutoLogin();
    ASSERT_TRUE(LoggedInOnce());
    const std::string log = Log();
    EXPECT_EQ(Count(log, "POST /user/login/create"), 1u);
    // Three calls give two logins: the first runs, and the two that arrive meanwhile fold into one
    // repeat. That repeat uses the account the first one created, hence the single creation above.
    EXPECT_EQ(Count(log, "POST /user/login/login"), 2u);
}

TEST_F(ProfileLoginLiveTest, AnExpiredSessionSignsThePlayerInAgain)
{
    // Makes the server end a session after one second.
    Start({"--session-ttl", "1"});
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(LoggedInOnce());
    const std::string firstSession = m_users->CurrentUser()->SessionID;
    // A real sleep is needed because the server does not follow m_clock; 1100 ms is just past the
    // one-second limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // This request carries the expired session. Its refusal reaches the handlers registered in
    // Start, and they begin the new login.
    m_users->UpdateCurrentFriends();
    ASSERT_TRUE(Pump([&] { return m_users->CurrentUser()->SessionID != firstSession; }));
    EXPECT_TRUE(LoggedInOnce());
    EXPECT_EQ(Count(Log(), "POST /user/login/create"), 1u);
}

TEST_F(ProfileLoginLiveTest, AStoredTokenThatDoesNotOpenMeansNoStoredUser)
{
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserType, Value(std::string("guid")));
    // The prefix marks the value as sealed, so it has to open to be of use and is not taken as
    // plain text.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, Value(std::string("enc1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserAuthID, Value(std::string("someone")));
    Start();
    // The type and the auth id are present, but without a token they do not make a user.
    EXPECT_FALSE(m_profile->m_storedUser);
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(LoggedInOnce());
    EXPECT_EQ(Count(Log(), "POST /user/login/create"), 1u);
}

TEST_F(ProfileLoginLiveTest, AHighScorePassesAFriendWhoGetsAMessage)
{
    Start();
    // Two social accounts, made friends by the server's admin.
    auto make = [this](std::string_view token) {
        // Turns the callback into a return value by pumping until it has run. The callback writes
        // to these locals by reference, so the wait has to come before the return.
        std::shared_ptr<Quendle::Corvane::User> made;
        bool done = false;
        m_users->CreateAuthenticatedUser(
            [&](bool, std::shared_ptr<Quendle::Corvane::User> user, const std::optional<Quendle::Corvane::RequestStatus>&) {
                made = std::move(user);
                done = true;
            },
            "facebook", token);
        EXPECT_TRUE(m_live->Pump([&] { return done; }));
        return made;
    };
    const std::string bobToken = Zindle::Testing::SocialSignIn(m_live->server, "Bob");
    const std::string annToken = Zindle::Testing::SocialSignIn(m_live->server, "Ann");
    const auto bob = make(bobToken);
    const auto ann = make(annToken);
    ASSERT_TRUE(bob && ann);
    m_live->Befriend(ann->CorvaneID, bob->CorvaneID);
    bool bobIn = false;
    m_users->Login([&](bool ok, std::shared_ptr<Quendle::Corvane::User>, const std::optional<Quendle::Corvane::RequestStatus>&) { bobIn = ok; },
                   "facebook", bobToken);
    // The flag holds the login's result, so a refused login leaves it false and fails the wait.
    ASSERT_TRUE(m_live->Pump([&] { return bobIn; }));
    auto boards = m_live->GetService<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>();
    bool bobPosted = false;
    // Bob's 50 is the mark that Ann stays under with 10 and passes with 60.
    boards->PostScore(50, "QV_Normal", [&](const auto&) { bobPosted = true; });
    ASSERT_TRUE(m_live->Pump([&] { return bobPosted; }));
    // Ann's login replaces the current user, so Bob's is kept here to read his inbox later without
    // another login.
    const std::shared_ptr<Quendle::Corvane::User> bobSession = m_users->CurrentUser();

    // Ann's client: her social login stored, signed in automatically.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserType, Value(std::string("facebook")));
    // Stored as plain text, which the token protector accepts as it is.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, Value(annToken));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserAuthID, Value(ann->PrimaryID()));
    // Start already created the profile while the store was empty, so only a new one picks up
    // Ann's login.
    Restart();
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(LoggedInOnce());
    ASSERT_TRUE(m_profile->IsFacebookAuthenticated());
    EXPECT_EQ(m_profile->GetUserID(), ann->CorvaneID);

    LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    std::vector<Board> returned;
    leaderboards->EventLeaderboardResultsReturned.Add([&](Board board) { returned.push_back(board); });
    // With 10 against Bob's 50, Ann comes second of two, so the position of 1 checked below counts
    // from zero.
    stats->SetStatHighScore(10);
    leaderboards->PostHighScoreToLeaderboard(Board::Normal, 10);
    // A call can wait in the queue while no request is active, so both have to be clear.
    ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
    m_clock->Advance(200.0);
    leaderboards->RequestLeaderboard(Board::Normal);
    ASSERT_TRUE(Pump([&] { return returned.size() == 1; }));
    ASSERT_EQ(leaderboards->GetLeaderboardEntryCount(Board::Normal), 2);
    EXPECT_EQ(leaderboards->m_currentPlayerPosition, 1);

    // Going from 10 to 60 takes Ann past Bob's 50, so the next fetch puts her first and lists Bob
    // alone as overtaken.
    stats->SetStatHighScore(60);
    leaderboards->PostHighScoreToLeaderboard(Board::Normal, 60);
    ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
    leaderboards->RequestLeaderboard(Board::Normal);
    ASSERT_TRUE(Pump([&] { return returned.size() == 2; }));
    EXPECT_TRUE(leaderboards->IsInFirstPlace());
    ASSERT_TRUE(leaderboards->m_normalPlayersOvertakenByUser);
    ASSERT_EQ(leaderboards->m_normalPlayersOvertakenByUser->size(), 1u);
    EXPECT_EQ(leaderboards->m_normalPlayersOvertakenByUser->front().UserID, bob->CorvaneID);
    // The message to Bob is a separate request that the results event does not wait for, so the
    // transport must be idle before the log is read.
    ASSERT_TRUE(Pump([&] { return m_live->transport->NoOfActiveRequests() == 0; }));
    // The status is part of the searched text, so only a message the server accepted is counted.
    EXPECT_EQ(Count(Log(), "POST /inbox/user_send_user_message 200"), 1u);

    // Bob finds it in his inbox.
    m_users->SetCurrentUserReference(bobSession);
    auto inbox = m_live->GetService<Quendle::Corvane::Services::Deprecated::V1::MessagingService>();
    // Empty until the callback runs, which keeps a failed refresh apart from one that has not
    // answered yet.
    std::optional<bool> fetched;
    inbox->RefreshMessages([&](bool ok) { fetched = ok; });
    ASSERT_TRUE(m_live->Pump([&] { return fetched.has_value(); }));
    ASSERT_TRUE(*fetched);
    ASSERT_EQ(inbox->Messages().size(), 1u);
    EXPECT_TRUE(inbox->Messages()[0]->IsUserMessage());
}

} // namespace
