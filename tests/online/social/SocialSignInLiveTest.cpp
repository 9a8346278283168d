/*
 * Drives a whole social sign-in and what follows from it against a development server that each
 * test starts for itself. Start wires the profile, the login handlers and the social client to
 * that server, and the tests then pump frames until the asynchronous steps have answered. The
 * sign-in question goes to a scripted responder instead of a window. Results are checked in the
 * live objects, in the server's log and through its admin command. SetUp only resets process-wide
 * state, so Start must run before m_live, m_sdk, m_social or m_profile is used.
 */
#include "backend/login/AuthServiceManager.h"
#include "backend/login/DeviceService.h"
#include "backend/login/GUIDAuthHandler.h"
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DesktopAlertView.h"
#include "engine/platform/NativeBridge.h"
#include "engine/render/Renderer.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/LoginTokenProtector.h"
#include "online/profile/ProfileManager.h"
#include "online/social/DesktopFacebookSdk.h"
#include "online/social/FacebookAuthHandler.h"
#include "online/social/FacebookManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/LiveBackend.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/SocialSignIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Social::FacebookManager;
using Quendle::Social::FacebookRequest;
using Board = LeaderboardManager::ELeaderboard;
using LeaderboardService = Quendle::Corvane::Services::Deprecated::V1::LeaderboardService;
using MessagingService = Quendle::Corvane::Services::Deprecated::V1::MessagingService;

// Reads in binary so that sealed bytes and PNG data arrive unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts occurrences, overlapping ones too, since the search resumes one character after each hit.
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The game's sign-in as it runs: the profile, the backend's login providers, the social
// client over the desktop SDK and its dialog, against the real development server.
class SocialSignInLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The storage is disposed before the data folder changes, here and in TearDown, so that an
        // instance opened over one folder is not carried over to another.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Quendle::Online::BackendUser::Clear();
        Quendle::Social::DesktopFacebookSdk::SetAccountOverride("Ann");
        Engine::NativeBridge::Current();
        // m_answer is read when a dialog appears, not when the responder is installed, so a test
        // can set it at any time before the sign-in. The message is kept so that tests can check
        // both the wording and the number of dialogs.
        Engine::DesktopAlertView::SetResponder([this](const Engine::DesktopAlertView::Content& content) {
            m_dialogs.push_back(content.message);
            return std::optional<int>(m_answer);
        });
    }
    void TearDown() override
    {
        // The responder captures the fixture, so it has to go before the fixture does.
        Engine::DesktopAlertView::SetResponder({});
        Quendle::Social::DesktopFacebookSdk::SetAccountOverride({});
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
    }

    void Start()
    {
        m_live = std::make_unique<ZindleTesting::LiveBackend>();
        ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
        // The fixture keeps its own reference to the user service because some tests log in other
        // players through it directly or swap the current user.
        m_live->AddService(m_users);
        m_live->AddService(std::make_shared<Quendle::Corvane::DeviceService>());
        m_live->AddService(std::make_shared<LeaderboardService>());
        m_live->AddService(std::make_shared<MessagingService>());
        m_live->StartServices();

        Engine::GameObject& backend = Engine::GameObject::Create("Corvane");
        auto& providers = backend.AddComponent<Quendle::Corvane::AuthServiceManager>();
        // One handler per login type: the guid handler serves anonymous accounts and the other
        // serves social ones. The upgrade test moves a player from the first to the second.
        providers.AddHandler(backend.AddComponent<Quendle::Corvane::GUIDAuthHandler>());
        providers.AddHandler(backend.AddComponent<Quendle::Social::FacebookAuthHandler>());
        Engine::GameObject& social = Engine::GameObject::Create(std::string(FacebookManager::c_objectName));
        // The object stays inactive until the SDK, the permissions and m_initOnStart are set, so
        // that activation finds the component fully configured. The restarted manager in the first
        // test is built in the same order.
        social.SetActive(false);
        m_social = &social.AddComponent<FacebookManager>();
        // The SDK keeps its session file in the test's own folder, which is how a second SDK over
        // the same folder can find the sign-in again.
        m_sdk = std::make_shared<Quendle::Social::DesktopFacebookSdk>(m_live->server.BaseUrl(), m_data.Path());
        m_social->SetSdk(m_sdk);
        m_social->m_requiredPermissions = "public_profile,user_friends";
        m_social->m_initOnStart = true;
        social.SetActive(true);

        m_profile = ProfileManager::Instance();
        ASSERT_NE(m_profile, nullptr);
        m_profile->RegisterSessionErrorHandlers(*m_live);
        // One frame lets the newly activated objects take their first step before a test acts on
        // them.
        Frame();
    }
    // Game time moves only here and where a test advances the clock itself: 0.05 seconds a frame,
    // so 20 frames make one second however long the real requests take.
    void Frame()
    {
        m_clock->Advance(0.05);
        m_runtime.Step();
    }
    bool Pump(const std::function<bool()>& done) { return m_live->Pump(done, [this] { Frame(); }); }
    bool Settled()
    {
        // All three must be quiet at the same moment: the profile's login, the backend's requests
        // and the SDK's own requests. A sign-in can report its outcome while follow-up requests
        // are still running.
        return Pump([this] {
            return !m_profile->LoginInProgress() && m_live->transport->NoOfActiveRequests() == 0 && m_sdk->PendingRequests() == 0;
        });
    }
    std::optional<bool> SignIn()
    {
        // Stays empty until the callback comes, so a comparison with true or false also fails when
        // no answer arrived at all.
        std::optional<bool> outcome;
        m_profile->SignInWithFacebook([&outcome](bool success) { outcome = success; });
        EXPECT_TRUE(Pump([&] { return outcome.has_value(); }));
        // Waits for the follow-up work too, so that the server's log and the stored user are
        // complete when the caller checks them.
        EXPECT_TRUE(Settled());
        return outcome;
    }
    std::string ServerLog() const { return ReadFile(m_live->server.LogPath()); }
    // Runs the server's admin command and returns its output. A non-zero exit code fails the test
    // but does not stop it.
    std::string Admin(const std::vector<std::string>& arguments) const
    {
        const auto result = m_live->server.RunAdmin(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the server
    // and the SDK that keep files in it.
    Engine::Testing::TempFolder m_data;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    // Built from m_clock, which must therefore be declared above it.
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<Quendle::Corvane::UserService> m_users = std::make_shared<Quendle::Corvane::UserService>();
    std::unique_ptr<ZindleTesting::LiveBackend> m_live;
    std::shared_ptr<Quendle::Social::DesktopFacebookSdk> m_sdk;
    // This pointer and m_profile do not own their objects; both are set in Start.
    FacebookManager* m_social = nullptr;
    ProfileManager* m_profile = nullptr;
    std::vector<std::string> m_dialogs;
    // The button the responder presses: 0 accepts the sign-in and 1 declines it.
    int m_answer = 0;
};

TEST_F(SocialSignInLiveTest, AFreshPlayerSignsInThroughTheDialogAndTheBackendKnowsThemByTheirSocialAccount)
{
    Start();
    EXPECT_EQ(SignIn(), true);
    // The whole list is compared, so a second dialog would fail the test as well as a wrong text.
    EXPECT_EQ(m_dialogs, std::vector<std::string>{"Sign in to the social network as Ann?"});
    EXPECT_TRUE(m_social->IsLoggedIn());
    EXPECT_EQ(m_social->UserName(), "Ann");
    EXPECT_TRUE(m_social->UserPicture().starts_with(m_live->server.BaseUrl() + "/social/v1/picture/"));
    ASSERT_TRUE(m_profile->m_storedUser);
    EXPECT_TRUE(m_profile->IsLoggedIn());
    EXPECT_TRUE(m_profile->IsFacebookAuthenticated());
    EXPECT_EQ(m_profile->m_storedUser->PrimaryType(), "facebook");
    // The backend account is tied to the network's user id, not to the name shown to the player.
    EXPECT_EQ(m_profile->m_storedUser->PrimaryID(), m_social->UserFBID());
    EXPECT_GT(m_profile->GetUserID(), 0);

    // The social token is a credential: sealed in the save and in the kept sign-in, never in
    // the server's log.
    const std::string token = m_sdk->CurrentAccessToken()->TokenString;
    std::string stored;
    ASSERT_TRUE(KeyValueStorage::TryGetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, stored));
    EXPECT_TRUE(Quendle::Online::LoginTokenProtector::IsProtected(stored));
    const std::string session = ReadFile(m_data.Path() / Quendle::Social::DesktopFacebookSdk::c_sessionFileName);
    EXPECT_TRUE(Quendle::Online::LoginTokenProtector::IsProtected(session));
    // Looks for the token's plain text in the raw file, a check that does not depend on how the
    // protector marks sealed data.
    EXPECT_EQ(session.find(token), std::string::npos);
    const std::string log = ServerLog();
    EXPECT_EQ(log.find(token), std::string::npos);
    // Exactly one successful creation: a player without an earlier account gets a new one, and no
    // repeated request makes another.
    EXPECT_EQ(Count(log, "POST /user/login/create 200"), 1u);
    EXPECT_EQ(Count(log, "POST /social/v1/oauth/sign-in 200"), 1u);

    // The next start finds the kept sign-in: no dialog, and the backend login still works.
    Engine::GameObject& again = Engine::GameObject::Create("Facebook Manager 2");
    again.SetActive(false);
    auto& restarted = again.AddComponent<FacebookManager>();
    // A new SDK object that shares nothing with m_sdk but the server and the folder, so it can
    // learn of the sign-in only from what was kept on disk.
    auto sdk = std::make_shared<Quendle::Social::DesktopFacebookSdk>(m_live->server.BaseUrl(), m_data.Path());
    restarted.SetSdk(sdk);
    restarted.m_initOnStart = true;
    again.SetActive(true);
    ASSERT_TRUE(Pump([&] { return restarted.IsLoggedIn(); }));
    EXPECT_EQ(restarted.UserFBID(), m_social->UserFBID());
    // The one dialog is the one from the first sign-in.
    EXPECT_EQ(m_dialogs.size(), 1u);
}

// Declining must end the attempt on the device, with an outcome of false rather than no outcome.
TEST_F(SocialSignInLiveTest, ADeclinedDialogSignsNobodyIn)
{
    m_answer = 1;
    Start();
    EXPECT_EQ(SignIn(), false);
    EXPECT_EQ(m_dialogs.size(), 1u);
    EXPECT_FALSE(m_social->IsLoggedIn());
    EXPECT_FALSE(m_profile->IsFacebookAuthenticated());
    // The searched text carries no status code, so even a refused request would be counted. Zero
    // means that nothing was sent to either address.
    EXPECT_EQ(Count(ServerLog(), "/social/v1/oauth/sign-in"), 0u);
    EXPECT_EQ(Count(ServerLog(), "/user/login/create"), 0u);
}

TEST_F(SocialSignInLiveTest, AnAnonymousPlayerIsUpgradedAndKeepsTheirAccount)
{
    Start();
    // Being ready starts the automatic login, which makes an anonymous guid account because
    // nothing is stored yet.
    m_profile->OnReadyStateChanged(true);
    ASSERT_TRUE(Pump([this] { return m_profile->IsLoggedIn(); }));
    ASSERT_TRUE(Settled());
    const std::int64_t anonymous = m_profile->GetUserID();
    ASSERT_EQ(m_profile->m_storedUser->PrimaryType(), "guid");

    EXPECT_EQ(SignIn(), true);
    // The id is the proof of an upgrade: a separate social account would have brought another id
    // and left the anonymous progress behind.
    EXPECT_EQ(m_profile->GetUserID(), anonymous);
    EXPECT_EQ(m_profile->m_storedUser->PrimaryType(), "facebook");
    EXPECT_TRUE(m_profile->IsFacebookAuthenticated());
    EXPECT_EQ(Count(ServerLog(), "POST /user/login/upgrade 200"), 1u);
    EXPECT_EQ(Count(ServerLog(), "POST /user/login/create 200"), 1u) << "only the anonymous account was made";
}

TEST_F(SocialSignInLiveTest, AnExpiredTokenIsFoundByTheTokenCheckAndSignsThePlayerOut)
{
    Start();
    ASSERT_EQ(SignIn(), true);
    ASSERT_TRUE(m_users->CurrentUser());
    // Only the server knows of the expiry. The SDK still believes in its token, so the sign-out
    // below has to come from a refused request.
    Admin({"social", "expire", "Ann"});

    // Empty means that the callback never came, which differs from a friends request that
    // succeeded.
    std::optional<bool> friendsErrored;
    ASSERT_TRUE(m_social->RequestFriends([&](FacebookRequest* request) { friendsErrored = request->IsErrored(); }));
    // Waits for the state rather than the callback, because the token check and the sign-out take
    // further frames after the request has failed.
    ASSERT_TRUE(Pump([this] { return m_social->CurrentStateName() == "InitialisedNotLoggedIn"; }));
    EXPECT_EQ(friendsErrored, true);
    EXPECT_FALSE(m_sdk->IsLoggedIn());
    EXPECT_FALSE(m_users->CurrentUser()) << "the backend user of a social login is logged out";

    // The login kept in the save no longer opens the account: an authentication failure.
    bool failed = false;
    m_profile->EventLoginFailed.Add([&failed] { failed = true; });
    // Tries again with the login from the save, whose token is the one that was expired.
    m_profile->DoAutoLogin();
    ASSERT_TRUE(Pump([&] { return failed; }));
    EXPECT_TRUE(m_profile->AuthFailed);
    EXPECT_FALSE(m_profile->IsLoggedIn());
}

// Two players share one process, so the order matters: the user service has one current user, and
// requests go out in that user's name. Bob logs in and posts 50, Ann signs in and posts 10 and
// then 60, and the current user is switched back to Bob for the last checks.
TEST_F(SocialSignInLiveTest, FriendsOnTheNetworkSeeEachOthersScoresAndTheOvertakenOneGetsAMessage)
{
    Start();
    // Bob plays on another machine: his social login, straight to the backend.
    const std::string bobToken = Zindle::Testing::SocialSignIn(m_live->server, "Bob");
    ASSERT_FALSE(bobToken.empty());
    // Ann has not signed in yet, so her network account must be made first, or there would be
    // nobody to befriend. Bob's exists since his sign-in above.
    Admin({"social", "add", "Ann"});
    Admin({"social", "befriend", "Ann", "Bob"});
    std::shared_ptr<Quendle::Corvane::User> bob;
    // Creation and login are two steps, and the login waits for the account to exist.
    m_users->CreateAuthenticatedUser(
        [&](bool, std::shared_ptr<Quendle::Corvane::User> user, const auto&) { bob = std::move(user); }, "facebook", bobToken);
    ASSERT_TRUE(Pump([&] { return bob != nullptr; }));
    bool bobIn = false;
    m_users->Login([&](bool ok, std::shared_ptr<Quendle::Corvane::User>, const auto&) { bobIn = ok; }, "facebook", bobToken);
    ASSERT_TRUE(Pump([&] { return bobIn; }));
    auto boards = m_live->GetService<LeaderboardService>();
    bool posted = false;
    // Posted while Bob is still the current user, before Ann's sign-in takes his place.
    boards->PostScore(50, "QV_Normal", [&](const auto&) { posted = true; });
    ASSERT_TRUE(Pump([&] { return posted; }));
    // Kept because Ann's sign-in replaces the current user; it is needed to act as Bob again
    // later.
    const std::shared_ptr<Quendle::Corvane::User> bobSession = m_users->CurrentUser();

    // Ann signs in here; the network's friendship makes them friends on the backend.
    ASSERT_EQ(SignIn(), true);
    LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    std::vector<Board> returned;
    leaderboards->EventLeaderboardResultsReturned.Add([&](Board board) { returned.push_back(board); });
    stats->SetStatHighScore(10);
    leaderboards->PostHighScoreToLeaderboard(Board::Normal, 10);
    // Both conditions are needed: a call may still wait in the queue while no request is active.
    // The read must come after the post has reached the server.
    ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
    m_clock->Advance(200.0);
    leaderboards->RequestLeaderboard(Board::Normal);
    ASSERT_TRUE(Pump([&] { return returned.size() == 1; }));
    ASSERT_EQ(leaderboards->GetLeaderboardEntryCount(Board::Normal), 2) << "Ann sees Bob's score";
    // Positions count from 0: Bob's 50 is at 0 and Ann's 10 at 1.
    EXPECT_EQ(leaderboards->m_currentPlayerPosition, 1);

    // 60 beats Bob's 50, so this post moves Ann from position 1 to the top and makes Bob the one
    // player overtaken.
    stats->SetStatHighScore(60);
    leaderboards->PostHighScoreToLeaderboard(Board::Normal, 60);
    ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
    leaderboards->RequestLeaderboard(Board::Normal);
    ASSERT_TRUE(Pump([&] { return returned.size() == 2; }));
    ASSERT_TRUE(leaderboards->m_normalPlayersOvertakenByUser);
    ASSERT_EQ(leaderboards->m_normalPlayersOvertakenByUser->size(), 1u);
    EXPECT_EQ(leaderboards->m_normalPlayersOvertakenByUser->front().UserID, bob->CorvaneID);
    // Whatever is still being sent for Ann, her message to Bob included, must finish before the
    // current user changes.
    ASSERT_TRUE(Settled());

    // Bob sees Ann's score above his, and her message in his inbox.
    const std::int64_t ann = m_profile->GetUserID();
    // From here on the services act for Bob, without a new login.
    m_users->SetCurrentUserReference(bobSession);
    std::optional<Quendle::Corvane::Services::Deprecated::V1::LeaderboardReadResult> bobsRead;
    boards->RequestLeaderboard(LeaderboardService::ScoreRequestType::UserAndFriends, "QV_Normal", 100,
                               [&](const auto& result) { bobsRead = result; });
    ASSERT_TRUE(Pump([&] { return bobsRead.has_value(); }));
    ASSERT_EQ(bobsRead->Scores().size(), 2u);
    // Highest score first: Ann's 60, then Bob's 50.
    EXPECT_EQ(bobsRead->Scores()[0].UserID, ann);
    EXPECT_EQ(bobsRead->Scores()[0].Score, 60);
    auto inbox = m_live->GetService<MessagingService>();
    // Tells a fetch that has not returned from one that returned a failure.
    std::optional<bool> fetched;
    inbox->RefreshMessages([&](bool ok) { fetched = ok; });
    ASSERT_TRUE(Pump([&] { return fetched.has_value(); }));
    ASSERT_TRUE(*fetched);
    ASSERT_EQ(inbox->Messages().size(), 1u);
    EXPECT_TRUE(inbox->Messages()[0]->IsUserMessage());
}

TEST_F(SocialSignInLiveTest, InvitesFeedPostsAndPhotosReachTheNetwork)
{
    Start();
    Admin({"social", "add", "Ann"});
    Admin({"social", "add", "Bob"});
    Admin({"social", "befriend", "Ann", "Bob"});
    ASSERT_EQ(SignIn(), true);

    std::vector<std::string> outcomes;
    // Makes a callback that records its label with " ok" or " failed". The label is copied because
    // the callback runs after this call has returned; a null request counts as failed.
    const auto note = [&outcomes](std::string what) {
        return [&outcomes, what](FacebookRequest* request) {
            outcomes.push_back(what + (request != nullptr && !request->IsErrored() ? " ok" : " failed"));
        };
    };
    ASSERT_TRUE(m_social->AppRequest(
        Quendle::Social::FacebookAppRequestConfig("COME PLAY!", {}, {}, {}, std::nullopt, "", "COME PLAY!"), note("invite")));
    Quendle::Social::FacebookFeedConfig feed;
    feed.Link = "zindle.example/play";
    feed.LinkName = "Zindle";
    feed.LinkCaption = "I scored 42";
    ASSERT_TRUE(m_social->Feed(feed, note("feed")));
    std::string error;
    // The screenshot needs a renderer to capture from. It is held in a local so that it stays
    // alive while the frames below are pumped.
    const std::unique_ptr<Engine::Renderer> renderer = Engine::Renderer::CreateOffscreen(120, 200, error);
    ASSERT_TRUE(renderer) << error;
    bool taken = false;
    ASSERT_TRUE(m_social->TakeScreenShotAndSendToFacebook("Zindle.png", "My best round", std::nullopt,
                                                          [&taken] { taken = true; }, note("photo")));
    // All three requests run at once, and each adds one outcome whether it succeeds or fails, so a
    // failure shows in the comparison below instead of as a timeout.
    ASSERT_TRUE(Pump([&] { return outcomes.size() == 3; }));
    EXPECT_TRUE(taken);
    // The three answers come back in whatever order the network finishes them.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"feed ok", "invite ok", "photo ok"}));

    const std::string posts = Admin({"social", "posts", "Ann"});
    EXPECT_NE(posts.find("apprequest"), std::string::npos) << posts;
    EXPECT_NE(posts.find("COME PLAY!"), std::string::npos) << posts;
    EXPECT_NE(posts.find("https://zindle.example/play"), std::string::npos) << posts;
    EXPECT_NE(posts.find("My best round"), std::string::npos) << posts;
    EXPECT_NE(posts.find("Zindle.png"), std::string::npos) << posts;
    // The photo's number is its place among the posts, which depends on that order too.
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(m_live->server.DataDir() + "/social/photos"))
        photos.push_back(entry.path());
    ASSERT_EQ(photos.size(), 1u);
    const std::string photo = ReadFile(photos.front());
    // A PNG file starts with byte 0x89 and the letters PNG. The hex escape ends before "P" because
    // that is not a hex digit.
    EXPECT_TRUE(photo.starts_with("\x89PNG")) << "the captured frame, as a PNG";
}

} // namespace
