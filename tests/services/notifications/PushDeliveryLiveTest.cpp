// Push delivery against the real development server: player B's game registers its device
// and collects its pushes through a connection of its own, while player A's game (the
// process-wide backend) plays and sends.

#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/profile/ProfileManager.h"
#include "services/notifications/PushDeviceToken.h"
#include "services/notifications/PushNotifications.h"
#include "services/notifications/PushNotificationsPlatform_Desktop.h"
#include "services/notifications/PushNotificationsPlatform_Stub.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/LiveBackend.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/SocialSignIn.h"
#include "ui/prompts/PushNotificationUpsellScreen.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Corvane::User;
using Quendle::Notifications::PushNotifications;
using Quendle::Notifications::PushNotificationsPlatform_Desktop;
using Quendle::Notifications::RecordingNotificationPresenter;
using Board = LeaderboardManager::ELeaderboard;
using Messaging = Quendle::Corvane::Services::Deprecated::V1::MessagingService;

// A file that cannot be opened reads as an empty string, so the log counts start at zero and Shown
// returns no messages while a device has not shown anything yet.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Gives 64 lowercase hex digits, high half of each byte first, so the byte 0x3f becomes "3f". The
// opt-in test searches the server's database for the token's digest in this form.
std::string Sha256Hex(std::string_view text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static constexpr char c_digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : digest) {
        hex.push_back(c_digits[byte >> 4]);
        hex.push_back(c_digits[byte & 0x0f]);
    }
    return hex;
}

std::vector<std::uint8_t> Secret()
{
    const std::string text = "zindle-dev-secret-01";
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A second game on the same server: its own web client and signed connection.
struct SecondClient {
    // The transport is built in the body because it needs the config and hasher made here, and it
    // is handed the address of errors and a reference to the web client, which must both exist
    // first.
    explicit SecondClient(const Zindle::Testing::DevServer& server)
    {
        const std::vector<std::uint8_t> secret = Secret();
        const Quendle::Corvane::RequestHasher::Mask mask{0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81,
                                                         0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
        auto config = std::make_shared<Quendle::Corvane::ConnectionConfig>("dev", server.BaseUrl(), "zindle-dev", secret);
        transport = std::make_unique<Quendle::Corvane::WWWRequestManager>(
            config, Quendle::Corvane::RequestHasher(secret, mask), &errors, *client);
    }
    // The transport goes before the web client it was given by reference. This is also the order
    // in which the members would be destroyed, so keep the declarations below in line with it.
    ~SecondClient()
    {
        transport.reset();
        client.reset();
    }
    // The second connection moves only when this is called, which Frame does once per frame. A
    // test that stops pumping also stops player B's requests.
    void Step()
    {
        transport->UpdateRequests();
        client->Poll();
    }

    // Keeps no handlers and reacts to no error, so nothing on this connection responds to a
    // refused request except the code that sent it.
    struct NoErrorHandling final : Quendle::Corvane::IRequestErrorHandler {
        void HandleErrors(Quendle::Corvane::Request&) override {}
        void AddErrorHandler(Quendle::Corvane::Error, Quendle::Corvane::HandleRequestError) override {}
        void AddErrorHandler(std::int64_t, Quendle::Corvane::HandleRequestError) override {}
        void RemoveErrorHandler(Quendle::Corvane::Error, const Quendle::Corvane::HandleRequestError&) override {}
        void RemoveErrorHandler(std::int64_t, const Quendle::Corvane::HandleRequestError&) override {}
    } errors;
    std::unique_ptr<Engine::Net::WebClient> client = std::make_unique<Engine::Net::WebClient>();
    std::unique_ptr<Quendle::Corvane::WWWRequestManager> transport;
};

class PushDeliveryLiveTest : public testing::Test {
protected:
    // The old storage instance is dropped before the data folder is moved to a temporary one, and
    // the stored backend user is cleared, so a test does not start with an earlier test's player.
    void SetUp() override
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_gameData.Path());
        Quendle::Online::BackendUser::Clear();
        m_live = std::make_unique<ZindleTesting::LiveBackend>();
        // Everything below needs the server: the services talk to it and the second client takes
        // its base URL, so a server that did not start ends the set-up here with its own error
        // text.
        ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
        // m_users stays a member of the fixture, so tests sign players in directly on the same
        // service that the live backend runs. All three services are added before StartServices.
        m_live->AddService(m_users);
        m_live->AddService(std::make_shared<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>());
        m_live->AddService(std::make_shared<Messaging>());
        m_live->StartServices();
        m_second = std::make_unique<SecondClient>(m_live->server);
    }
    void TearDown() override
    {
        // The game's facade outlives the test: it lets go of the device made here.
        if (m_usedGameFacade)
            PushNotifications::Instance().SetPlatform(std::make_unique<Quendle::Notifications::PushNotificationsPlatform_Stub>());
        // Comes after the platform swap above, because a device made by DeviceOf reaches its
        // connection through m_second each time it asks for one.
        m_second.reset();
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        Quendle::Online::BackendUser::Clear();
    }

    // One frame is 0.05 s of virtual time. The runtime steps first and then the second connection,
    // so a request the device makes in this frame is already seen by its transport in the same
    // frame.
    void Frame()
    {
        m_clock->Advance(0.05);
        m_runtime.Step();
        m_second->Step();
    }
    // Hands Frame to the live backend's pump, so waiting for a condition also moves the clock, the
    // game runtime and player B's connection.
    bool Pump(const std::function<bool()>& done) { return m_live->Pump(done, [this] { Frame(); }); }

    // A player with a social account on the server's stand-in social network.
    std::shared_ptr<User> MakeSocialUser(const std::string& account)
    {
        const std::string token = Zindle::Testing::SocialSignIn(m_live->server, account);
        EXPECT_FALSE(token.empty()) << account;
        // Kept by account name so that SignIn can log the same player in later, and so that the
        // leaderboard test can store it as Ann's saved login.
        m_socialTokens[account] = token;
        // Stays null when the service answers without a user. The callers assert on the returned
        // pointer instead of on a separate result.
        std::shared_ptr<User> made;
        bool done = false;
        m_users->CreateAuthenticatedUser(
            [&](bool, std::shared_ptr<User> user, const std::optional<Quendle::Corvane::RequestStatus>&) {
                made = std::move(user);
                done = true;
            },
            "facebook", token);
        EXPECT_TRUE(Pump([&] { return done; }));
        return made;
    }
    // The account must have been made by MakeSocialUser first, since its token is looked up here.
    // Signing in replaces the service's current user, so the last player signed in is the one
    // later calls act for.
    std::shared_ptr<User> SignIn(const std::string& account)
    {
        const std::string& token = m_socialTokens[account];
        bool done = false;
        // Only a successful login sets done. A refused one leaves the pump waiting and so shows up
        // as the failed expectation below.
        m_users->Login([&](bool ok, std::shared_ptr<User>, const std::optional<Quendle::Corvane::RequestStatus>&) { done = ok; },
                       "facebook", token);
        EXPECT_TRUE(Pump([&] { return done; }));
        return m_users->CurrentUser();
    }

    // Player B's device: the desktop push platform over the second connection, showing
    // into the recorder of B's own folder.
    std::unique_ptr<PushNotificationsPlatform_Desktop> DeviceOf(std::shared_ptr<const User> player,
                                                                const std::filesystem::path& folder)
    {
        // The connection is looked up on every request, while the player is captured by value.
        // Player B therefore stays signed in on this device whoever m_users or the profile manager
        // signs in on the process-wide backend.
        Quendle::Notifications::PushBackendAccess access;
        access.connection = [this]() -> Quendle::Corvane::IRequestManager* { return m_second->transport.get(); };
        access.signedInUser = [player] { return player; };
        return std::make_unique<PushNotificationsPlatform_Desktop>(
            std::string(Quendle::Notifications::PushNotificationsComponent::c_typeName), Engine::FileSystem(folder),
            std::make_unique<RecordingNotificationPresenter>(folder), std::move(access));
    }

    // The messages of the notifications the device showed, in order.
    static std::vector<std::string> Shown(const std::filesystem::path& folder)
    {
        std::vector<std::string> messages;
        // The recorder's file holds one JSON object per line, in the order the notifications were
        // shown.
        std::istringstream lines(ReadFile(folder / RecordingNotificationPresenter::c_fileName));
        for (std::string line; std::getline(lines, line);) {
            const Quendle::Core::JSONValue record = Quendle::Core::JSON::Deserialise(std::string_view(line));
            const Quendle::Core::JSONObject* object = record.AsObject();
            const Quendle::Core::JSONValue* title = object != nullptr ? object->Find("title") : nullptr;
            const Quendle::Core::JSONValue* message = object != nullptr ? object->Find("message") : nullptr;
            EXPECT_TRUE(title != nullptr && title->AsString() != nullptr && *title->AsString() == "Zindle") << line;
            // A record without a text message is kept as "?", so it still counts as a shown
            // notification and fails a comparison of texts.
            messages.push_back(message != nullptr && message->AsString() != nullptr ? *message->AsString() : "?");
        }
        return messages;
    }

    // Returns once the server has accepted the message. It does not wait for the device, which
    // learns of the push only by its own query.
    void SendPush(const std::shared_ptr<User>& from, const std::shared_ptr<User>& to, const std::string& text)
    {
        // Both players signed in through the same service and the last one is still current, so
        // the sender has to be put back or the message would go out in the wrong name.
        m_users->SetCurrentUserReference(from);
        // Empty means no answer yet, false means a refusal. The pump waits for either, and the
        // check after it tells them apart.
        std::optional<bool> sent;
        m_live->GetService<Messaging>()->SendUserMessageWithPush(to->CorvaneID, std::nullopt, 0, 2, "Zindle", text, "",
                                                                 [&](bool ok, std::int64_t) { sent = ok; });
        ASSERT_TRUE(Pump([&] { return sent.has_value(); }));
        ASSERT_TRUE(*sent);
    }

    // Counts over the whole log since the server started, so a test that wants only new requests
    // compares with a count taken earlier.
    std::size_t ServerLogCount(std::string_view what) const { return Count(ReadFile(m_live->server.LogPath()), what); }

    // Virtual time passes until the device has asked for its pushes `queries` times.
    bool QueriesMade(std::size_t queries)
    {
        // The argument is a running total, not a number of further queries: after QueriesMade(1),
        // QueriesMade(2) waits for one more. Each check that finds too few moves the clock another
        // second, so the poll interval passes in virtual time without a real wait.
        return Pump([&] {
            if (ServerLogCount("POST /push/pending 200") < queries) {
                m_clock->Advance(1.0);
                return false;
            }
            // The server can log the query before the device has read the answer. Waiting until
            // the connection is idle makes sure the pushes have arrived before a test looks at
            // what was shown.
            return m_second->transport->NoOfActiveRequests() == 0;
        });
    }

    Engine::Testing::TempFolder m_gameData;
    Engine::Testing::TempFolder m_deviceFolder;
    // Declared before the runtime, which is initialised from it.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<Quendle::Corvane::UserService> m_users = std::make_shared<Quendle::Corvane::UserService>();
    std::unique_ptr<ZindleTesting::LiveBackend> m_live;
    std::unique_ptr<SecondClient> m_second;
    // Set by a test that puts its device into the process-wide facade, and read by TearDown to
    // decide whether that platform must be replaced.
    bool m_usedGameFacade = false;
    // Social token by account name, filled by MakeSocialUser.
    std::map<std::string, std::string> m_socialTokens;
};

TEST_F(PushDeliveryLiveTest, TheOptInRegistersTheDeviceAndEachPushIsShownOnceAsPlainText)
{
    ASSERT_TRUE(MakeSocialUser("Ann") && MakeSocialUser("Bea"));
    const auto ann = SignIn("Ann");
    const auto bea = SignIn("Bea");
    // Two logins through one service must give two separate user objects, otherwise Bea's device
    // and Ann's messages would share one session.
    ASSERT_TRUE(ann && bea && ann != bea);
    m_live->Befriend(ann->CorvaneID, bea->CorvaneID);

    // Bea opts in on the prompt; her game's facade runs over her device.
    PushNotifications& push = PushNotifications::Instance();
    // Set before the platform is installed, so TearDown takes the device out again even when an
    // assertion ends the test early.
    m_usedGameFacade = true;
    push.SetPlatform(DeviceOf(bea, m_deviceFolder.Path()));
    std::vector<std::string> registered;
    push.DeviceRegistered.Add([&](const std::string& token) { registered.push_back(token); });
    Engine::ConsoleCapture capture;
    Engine::GameObject& prompt = Engine::GameObject::Create("PushNotificationUpsell");
    auto& screen = prompt.AddComponent<PushNotificationUpsellScreen>();
    // The handler is looked up by name among the type's bound methods and called through the
    // binding. A renamed or unbound method stops the test on the null check.
    const Engine::MethodBinding* enable = screen.GetType().FindMethod("OnEnablePushNotifications");
    ASSERT_NE(enable, nullptr);
    enable->call(screen, {});
    ASSERT_TRUE(Pump([&] { return !registered.empty(); }));
    ASSERT_TRUE(push.PushToken());
    const std::string token = *push.PushToken();
    EXPECT_TRUE(Quendle::Notifications::PushDeviceToken::IsWellFormed(token));
    EXPECT_GE(ServerLogCount("POST /push/register 200"), 1u);

    // The server keeps the token's digest, and neither the server nor the game logs it.
    const std::string stored = ReadFile(m_live->server.DataDir() + "/backend.sqlite")
        + ReadFile(m_live->server.DataDir() + "/backend.sqlite-wal");
    EXPECT_NE(stored.find(Sha256Hex(token)), std::string::npos);
    EXPECT_EQ(stored.find(token), std::string::npos);
    EXPECT_EQ(ReadFile(m_live->server.LogPath()).find(token), std::string::npos);

    SendPush(ann, bea, "Ann passed you with 42");
    // Carries markup, a line break and a control byte. The expected text below keeps the tags as
    // plain characters, turns the line break into a space and drops the byte 0x01.
    SendPush(ann, bea, "<b>Ann</b>\npassed you\x01 again");
    EXPECT_TRUE(Shown(m_deviceFolder.Path()).empty()) << "nothing is asked before the poll interval";
    ASSERT_TRUE(QueriesMade(1));
    EXPECT_EQ(Shown(m_deviceFolder.Path()),
              (std::vector<std::string>{"Ann passed you with 42", "<b>Ann</b> passed you again"}));
    // The second query brings nothing new to show, so the count stays at the two messages from the
    // first.
    ASSERT_TRUE(QueriesMade(2));
    EXPECT_EQ(Shown(m_deviceFolder.Path()).size(), 2u);

    // A new round registers again, with the same token.
    for (const std::string& answer : registered)
        EXPECT_EQ(answer, token);
    // Neither the device token nor Bea's session may appear in any console text captured since
    // before the prompt was opened.
    for (const std::string& line : capture.Texts()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(bea->SessionID), std::string::npos) << line;
    }
    Engine::DestroyImmediate(prompt);
}

// Takes two different failures through the same path: the server refuses the session, or the
// device has no token to register with. Both must end in one error event and no token.
TEST_F(PushDeliveryLiveTest, ARefusedRegistrationReachesTheFacadeAsAnError)
{
    ASSERT_TRUE(MakeSocialUser("Bea"));
    const auto bea = SignIn("Bea");
    ASSERT_TRUE(bea);
    // A copy of the user, so only this player's session is false and Bea's own stays valid for the
    // second case.
    auto stale = std::make_shared<User>(*bea);
    stale->SessionID = "no-such-session-0000";
    Engine::Testing::TempFolder unwritable;
    // A plain file stands where a folder is needed, so "file/below" cannot be created and the
    // token has nowhere to be kept.
    std::ofstream(unwritable.Path() / "file") << "x";
    struct Case {
        std::shared_ptr<User> player;
        std::filesystem::path folder;
        const char* reason;
    } cases[] = {
        {stale, m_deviceFolder.Path(), "error 1100"},
        {bea, unwritable.Path() / "file" / "below", "no push token"},
    };
    for (const Case& c : cases) {
        // Each case has a facade of its own, so the process-wide one is left alone and
        // m_usedGameFacade stays false.
        PushNotifications facade(DeviceOf(c.player, c.folder),
                                 Quendle::Notifications::PushNotificationsComponent::Instance());
        std::vector<std::string> errors;
        facade.DeviceRegistrationError.Add([&](const std::string& error) { errors.push_back(error); });
        facade.RegisterDevice();
        ASSERT_TRUE(Pump([&] { return !errors.empty(); })) << c.reason;
        EXPECT_EQ(errors.size(), 1u);
        // A search limited to position 0 is a starts-with check; the server's own wording may
        // follow the code.
        EXPECT_EQ(errors[0].rfind(c.reason, 0), 0u) << errors[0];
        EXPECT_FALSE(facade.PushToken());
        // Nothing more is sent until the next registration.
        const std::size_t before = ServerLogCount("POST /push/");
        // 120 s is well beyond the poll interval, so a device that still counted itself as
        // registered would be due to ask.
        m_clock->Advance(120.0);
        Frame();
        EXPECT_EQ(ServerLogCount("POST /push/"), before);
    }
}

TEST_F(PushDeliveryLiveTest, AFriendPassedOnTheLeaderboardSeesTheOvertakeOnTheRunningGame)
{
    const auto bob = MakeSocialUser("Bob");
    const auto ann = MakeSocialUser("Ann");
    ASSERT_TRUE(bob && ann);
    m_live->Befriend(ann->CorvaneID, bob->CorvaneID);
    const auto bobSession = SignIn("Bob");
    ASSERT_TRUE(bobSession);
    bool bobPosted = false;
    // Bob was the last to sign in, so the 50 is posted as his. It is the score Ann has to pass.
    m_live->GetService<Quendle::Corvane::Services::Deprecated::V1::LeaderboardService>()->PostScore(
        50, "QV_Normal", [&](const auto&) { bobPosted = true; });
    ASSERT_TRUE(Pump([&] { return bobPosted; }));

    // Bob's game runs with push on.
    PushNotifications bobsGame(DeviceOf(bobSession, m_deviceFolder.Path()),
                               Quendle::Notifications::PushNotificationsComponent::Instance());
    // Bob's device is registered before Ann plays, so the push has a device to go to.
    bobsGame.RegisterDevice();
    ASSERT_TRUE(Pump([&] { return bobsGame.PushToken().has_value(); }));

    // Ann's game signs in with her stored social login and beats Bob's score.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserType, Value(std::string("facebook")));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserToken, Value(m_socialTokens["Ann"]));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_CorvaneUserAuthID, Value(ann->PrimaryID()));
    ProfileManager* profile = ProfileManager::Instance();
    ASSERT_NE(profile, nullptr);
    profile->RegisterSessionErrorHandlers(*m_live);
    // Readiness starts the login from the three stored values, which is why they are written
    // before it.
    profile->OnReadyStateChanged(true);
    ASSERT_TRUE(Pump([&] { return profile->m_loggedIn && !profile->LoginInProgress(); }));
    ASSERT_EQ(profile->GetUserID(), ann->CorvaneID);

    LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    std::size_t reads = 0;
    leaderboards->EventLeaderboardResultsReturned.Add([&](Board) { ++reads; });
    // Plays one round: records and posts the score, waits until no post is active or queued, then
    // reads the board again.
    auto playTo = [&](int score) {
        stats->SetStatHighScore(score);
        leaderboards->PostHighScoreToLeaderboard(Board::Normal, score);
        ASSERT_TRUE(Pump([&] { return !leaderboards->IsRequestActive() && leaderboards->QueuedCallCount() == 0; }));
        m_clock->Advance(200.0);
        // The count is taken just before the request, so only results returned after it end the
        // wait and an earlier read cannot satisfy it.
        const std::size_t before = reads;
        leaderboards->RequestLeaderboard(Board::Normal);
        ASSERT_TRUE(Pump([&] { return reads > before && m_live->transport->NoOfActiveRequests() == 0; }));
    };
    // With 10 Ann is still behind Bob's 50, with 60 she passes him. The single message in the
    // server log therefore shows that the first round sent nothing and the second sent one.
    playTo(10);
    playTo(60);
    ASSERT_TRUE(leaderboards->IsInFirstPlace());
    EXPECT_EQ(ServerLogCount("POST /inbox/user_send_user_message 200"), 1u);

    // Within a poll interval the message shows on Bob's desktop, once.
    const std::size_t queries = ServerLogCount("POST /push/pending 200");
    ASSERT_TRUE(QueriesMade(queries + 1));
    const std::vector<std::string> shown = Shown(m_deviceFolder.Path());
    ASSERT_EQ(shown.size(), 1u);
    // Accepts a text with the new score in it or the bare text key.
    EXPECT_TRUE(shown[0].find("60") != std::string::npos || shown[0] == "ID_LEADERBOARD_NOTIFICATION_TEXT") << shown[0];
    // One more answered query shows that the message is not delivered a second time.
    ASSERT_TRUE(QueriesMade(queries + 2));
    EXPECT_EQ(Shown(m_deviceFolder.Path()).size(), 1u);
}

} // namespace
