/*
 * Runs the client's login, leaderboard, messaging, configuration and time services over the real
 * transport against the development server. A test registers its services with LiveBackend, starts
 * them, sends a request whose callback sets a local flag, and pumps until the flag shows. Waits on
 * task machines or downloads also step the engine runtime on a virtual clock. Tests that need
 * special server options replace the backend before they add services, because services are
 * started with one backend's transport. Some effects are read from the server's log.
 */
#include "backend/login/DeviceService.h"
#include "backend/login/ServerTaskMachine.h"
#include "backend/login/ServerTaskMachineRunner.h"
#include "backend/login/UserLoginTaskMachineFactory.h"
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/services/TimeService.h"
#include "backend/services/WWWDownloader.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/support/SocialSignIn.h"
#include "tests/backend/services/LiveBackend.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace Quendle::Corvane {
namespace {

using Services::Deprecated::V1::LeaderboardReadResult;
using Services::Deprecated::V1::LeaderboardService;
using Services::Deprecated::V1::LeaderboardSubmitResult;
using MessagingV1 = Services::Deprecated::V1::MessagingService;
using Result = ServerTaskMachine::Result;

// A file that cannot be opened gives an empty text, so a poll of a log not yet written just finds
// nothing.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Owns one server, one data folder and one engine runtime per test. Members are destroyed in
// reverse order, so the backend goes before the runtime, the clock and the folder.
class LiveBackendTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
        Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
    }
    void TearDown() override
    {
        Core::Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }
    // Moves game time by a fixed 0.02 seconds whatever the real time spent, then steps the
    // runtime. Pump sleeps about 2 milliseconds a round, so waits in game time can pass faster
    // than in real time.
    void Frame()
    {
        m_clock->Advance(0.02);
        m_runtime.Step();
    }
    // Runs a machine as the game does until it ends.
    Result Run(const std::shared_ptr<ServerTaskMachine>& machine, std::optional<ServerTaskMachine::MetaData> board)
    {
        bool finished = false;
        machine->Begin([&finished](ServerTaskMachine&) { finished = true; }, std::move(board), true);
        // Pump gives up after its default 10 seconds. The expectation then fails and the result is
        // returned as it stands, so callers compare it themselves.
        EXPECT_TRUE(m_live->Pump([&] { return finished; }, [this] { Frame(); }));
        return machine->TaskResult;
    }
    // A logged-in account of `type` (a new anonymous one for "guid").
    std::shared_ptr<User> LogIn(UserService& users, std::string_view type = "guid", std::string_view token = "")
    {
        // Works in two steps, creating the account and then logging in, with the one flag cleared
        // between them. For "guid" the login uses the token that creation returned; for other
        // types the caller's token serves for both. There the outcome of creating is not looked
        // at, so the login alone decides. Null means that no user came back.
        std::shared_ptr<User> result;
        bool done = false;
        auto finish = [&](bool, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
            result = std::move(user);
            done = true;
        };
        if (type == "guid") {
            std::shared_ptr<User> created;
            users.CreateAnonymousUser([&](bool, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
                created = std::move(user);
                done = true;
            });
            EXPECT_TRUE(m_live->Pump([&] { return done; }));
            done = false;
            users.Login(finish, "guid", created->PrimaryToken());
        } else {
            users.CreateAuthenticatedUser([&](bool, std::shared_ptr<User>, const std::optional<RequestStatus>&) { done = true; },
                                          type, token);
            EXPECT_TRUE(m_live->Pump([&] { return done; }));
            done = false;
            users.Login(finish, type, token);
        }
        EXPECT_TRUE(m_live->Pump([&] { return done; }));
        return result;
    }

    Engine::Testing::TempFolder m_data;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::unique_ptr<ZindleTesting::LiveBackend> m_live = std::make_unique<ZindleTesting::LiveBackend>();
};

TEST_F(LiveBackendTest, TheAutomaticLoginMakesAnAccountOnceAndLogsInWithTheStoredLoginAfterwards)
{
    auto users = std::make_shared<UserService>();
    auto device = std::make_shared<DeviceService>();
    m_live->AddService(users);
    m_live->AddService(device);
    m_live->StartServices();

    const auto first = UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    // No metadata is passed, so the machine finds no stored user and has to create an account.
    ASSERT_EQ(Run(first, std::nullopt), Result::Success);
    const auto* user = first->Meta<std::shared_ptr<User>>("user");
    ASSERT_TRUE(user && *user);
    const std::shared_ptr<User> account = *user;
    EXPECT_TRUE(account->IsAuthenticated());
    EXPECT_TRUE(account->IsAnonymous());
    EXPECT_GT(account->CorvaneID, 0);
    ASSERT_FALSE(account->PrimaryToken().empty());

    // What the profile keeps, rebuilt as at the next start: the same account, a new session.
    ServerTaskMachine::MetaData stored;
    // Only type, id and token are carried over. The session is not, so an equal CorvaneID with a
    // different SessionID shows a fresh login to the same account.
    stored["user"] = std::make_shared<User>(account->PrimaryType(), account->PrimaryID(), account->PrimaryToken());
    const auto second = UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    ASSERT_EQ(Run(second, stored), Result::Success);
    const auto* again = second->Meta<std::shared_ptr<User>>("user");
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->CorvaneID, account->CorvaneID);
    EXPECT_NE((*again)->SessionID, account->SessionID);

    // A stored login the server does not know fails with the server's status.
    ServerTaskMachine::MetaData forged;
    // Only the token differs from the login that worked, so it alone causes the refusal.
    forged["user"] = std::make_shared<User>("guid", account->PrimaryID(), "not-the-token");
    const auto third = UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    EXPECT_EQ(Run(third, forged), Result::Failure);
    ASSERT_TRUE(third->RelevantRequestStatus);
    EXPECT_NE(third->RelevantRequestStatus->CorvaneError, Error::None);

    // Each login with a session registered the device.
    EXPECT_TRUE(m_live->Pump([&] {
        const std::string log = ReadText(m_live->server.LogPath());
        std::size_t count = 0;
        for (std::size_t at = log.find("POST /device/set 200"); at != std::string::npos;
             at = log.find("POST /device/set 200", at + 1))
            ++count;
        return count == 2;
    }));
}

TEST_F(LiveBackendTest, AnExpiredSessionIsReportedAsSuch)
{
    // The fixture's backend is destroyed first. Both register themselves as the process-wide
    // connection and service manager, and a plain assignment would build the new one while the old
    // one still held those places.
    m_live.reset();
    m_live = std::make_unique<ZindleTesting::LiveBackend>(std::vector<std::string>{"--session-ttl", "1"});
    auto users = std::make_shared<UserService>();
    auto boards = std::make_shared<LeaderboardService>();
    m_live->AddService(users);
    m_live->AddService(boards);
    m_live->StartServices();
    ASSERT_TRUE(LogIn(*users));
    // The login's own traffic has to be finished before the handler is added, so that the count
    // covers the score post alone.
    ASSERT_TRUE(m_live->Pump([&] { return m_live->transport->NoOfActiveRequests() == 0; }));
    int expired = 0;
    m_live->AddErrorHandler(Error::ExpiredSession, [&expired](Request&) { ++expired; });
    // Outlasts the session's lifetime of one second by a tenth.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    std::optional<LeaderboardSubmitResult> posted;
    boards->PostScore(5, "QV_Normal", [&](const LeaderboardSubmitResult& result) { posted = result; });
    ASSERT_TRUE(m_live->Pump([&] { return posted.has_value(); }));
    ASSERT_TRUE(posted->Error);
    EXPECT_EQ(posted->Error->CorvaneError, Error::ExpiredSession);
    EXPECT_EQ(expired, 1) << "the error dispatch sees the failed request once";
}

TEST_F(LiveBackendTest, FriendsSeeEachOtherOnTheBoardAndAMessageReachesTheFriendsInbox)
{
    // Two players, each with a client of its own.
    auto annUsers = std::make_shared<UserService>();
    auto annBoards = std::make_shared<LeaderboardService>();
    auto annInbox = std::make_shared<MessagingV1>();
    ZindleTesting::LiveBackend& live = *m_live;
    live.AddService(annUsers);
    live.AddService(annBoards);
    live.AddService(annInbox);
    live.StartServices();
    // Bob logs in through a user service that is not registered with the backend, so Ann's stays
    // the one that others find there. The service ends with the lambda; the User it returned is
    // kept.
    const std::shared_ptr<User> bob = [&] {
        auto bobUsers = std::make_shared<UserService>();
        bobUsers->Start(live.transport.get(), &live);
        return LogIn(*bobUsers, "facebook", Zindle::Testing::SocialSignIn(live.server, "Bob"));
    }();
    ASSERT_TRUE(bob);
    const std::shared_ptr<User> ann = LogIn(*annUsers, "facebook", Zindle::Testing::SocialSignIn(live.server, "Ann"));
    ASSERT_TRUE(ann);
    live.Befriend(ann->CorvaneID, bob->CorvaneID);

    // Bob's score goes in under Bob's session.
    auto bobUsers = std::make_shared<UserService>();
    // Takes over Bob's existing session instead of logging in again.
    bobUsers->SetCurrentUserReference(bob);
    auto bobBoards = std::make_shared<LeaderboardService>();
    auto bobInbox = std::make_shared<MessagingV1>();
    {
        // Bob's services are started with a registry that lists only them. With the shared backend
        // as registry they would meet Ann's user service instead of his.
        struct Registry final : IOnlineServiceManager {
            std::vector<std::shared_ptr<OnlineService>> list;
            const std::vector<std::shared_ptr<OnlineService>>& Services() const override { return list; }
            void AddService(std::shared_ptr<OnlineService> service) override { list.push_back(std::move(service)); }
        } registry;
        registry.list = {bobUsers, bobBoards, bobInbox};
        bobBoards->Start(live.transport.get(), &registry);
        bobInbox->Start(live.transport.get(), &registry);
    }
    // Both posts are in flight at once and may answer in either order, so the loop checks only
    // what holds for both.
    std::vector<LeaderboardSubmitResult> posts;
    bobBoards->PostScore(20, "QV_Normal", [&](const LeaderboardSubmitResult& result) { posts.push_back(result); });
    annBoards->PostScore(10, "QV_Normal", [&](const LeaderboardSubmitResult& result) { posts.push_back(result); });
    ASSERT_TRUE(live.Pump([&] { return posts.size() == 2; }));
    for (const auto& post : posts) {
        EXPECT_FALSE(post.Error) << post.Error->Description;
        ASSERT_EQ(post.Submissions().size(), 1u);
        EXPECT_EQ(post.Submissions()[0].Name, "QV_Normal");
    }

    std::optional<LeaderboardReadResult> read;
    annBoards->RequestLeaderboard(LeaderboardService::ScoreRequestType::UserAndFriends, "QV_Normal", 100,
                                  [&](const LeaderboardReadResult& result) { read = result; });
    ASSERT_TRUE(live.Pump([&] { return read.has_value(); }));
    ASSERT_EQ(read->Scores().size(), 2u);
    EXPECT_EQ(read->Scores()[0].UserID, bob->CorvaneID);
    EXPECT_EQ(read->Scores()[0].Score, 20);
    EXPECT_EQ(read->Scores()[1].UserID, ann->CorvaneID);
    EXPECT_EQ(read->Scores()[1].Alias, ann->Alias);

    std::optional<bool> sent;
    annInbox->SendUserMessageWithPush(bob->CorvaneID, std::nullopt, MessageTypes::MessageTypeBackground, 2, "Zindle",
                                      "Ann passed you", "", [&](bool ok, std::int64_t) { sent = ok; });
    ASSERT_TRUE(live.Pump([&] { return sent.has_value(); }));
    EXPECT_TRUE(*sent);
    std::optional<bool> fetched;
    bobInbox->RefreshMessages([&](bool ok) { fetched = ok; });
    ASSERT_TRUE(live.Pump([&] { return fetched.has_value(); }));
    ASSERT_TRUE(*fetched);
    ASSERT_EQ(bobInbox->Messages().size(), 1u);
    EXPECT_TRUE(bobInbox->Messages()[0]->IsUserMessage());
    EXPECT_EQ(bobInbox->Messages()[0]->Type, MessageTypes::MessageTypeBackground);
}

TEST_F(LiveBackendTest, TheRemoteConfigurationMergesKeepsAnOfflineCopyAndChecksItsPayloads)
{
    // The repository's configuration plus one resource with a payload.
    const std::filesystem::path config = m_data.Path() / "server-config";
    // Worked on as a copy in the temporary folder, so the additions below do not touch the source
    // tree.
    std::filesystem::copy(std::filesystem::path(ZINDLE_SOURCE_DIR) / "server" / "config", config,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(config / "payloads");
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // the server starts.
    std::ofstream(config / "payloads" / "campaign.bin") << "campaign bytes";
    std::ofstream(config / "resources" / "Campaign.json")
        << R"({"version": "7", "key_values": {"Word": "ZINDLE"}, "payload": {"file": "campaign.bin", "alias": "campaign"}})";
    m_live.reset();
    m_live = std::make_unique<ZindleTesting::LiveBackend>(std::vector<std::string>{"--config-dir", config.string()});
    ASSERT_TRUE(m_live->server.IsRunning()) << m_live->server.Error();
    // The downloader is a component of a game object, so the waits below also pass Frame, which
    // steps the runtime. It shares the backend's web client, which Pump polls.
    auto& downloader = Engine::GameObject::Create("Corvane").AddComponent<WWWDownloader>();
    auto remote = std::make_shared<RemoteConfigService>();
    downloader.SetWebClient(*m_live->client);
    remote->SetDownloader(&downloader);
    m_live->AddService(remote);
    m_live->StartServices();
    EXPECT_TRUE(remote->Resources().empty());

    std::optional<bool> loaded;
    remote->RequestLatestConfig(false, [&](bool ok) { loaded = ok; });
    EXPECT_FALSE(remote->ConfigLoadedFromServer());
    ASSERT_TRUE(m_live->Pump([&] { return loaded.has_value(); }, [this] { Frame(); }));
    EXPECT_TRUE(*loaded);
    EXPECT_TRUE(remote->ConfigLoadedFromServer());
    const auto settings = remote->GetResource("Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->GetResourceValue("BeforeShowBannersTime", ""), "480");
    const auto campaign = remote->GetResource("Campaign");
    ASSERT_TRUE(campaign);
    ASSERT_EQ(campaign->PayloadLoadedState(), RemoteConfigResource::PayloadState::Downloaded);
    const std::string bytes(campaign->Payload()->Bytes().begin(), campaign->Payload()->Bytes().end());
    EXPECT_EQ(bytes, "campaign bytes");

    // Asked again with the versions held: the answer leaves the values out and they stay;
    // the payload with the same hash and CRC is not fetched again.
    loaded.reset();
    remote->RequestLatestConfig(false, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(m_live->Pump([&] { return loaded.has_value(); }, [this] { Frame(); }));
    EXPECT_EQ(settings->GetResourceValue("BeforeShowBannersTime", ""), "480");
    EXPECT_EQ(campaign->GetResourceValue("Word", ""), "ZINDLE");
    const std::string log = ReadText(m_live->server.LogPath());
    // Equal first and last positions mean that the request occurs once. That it occurs at all is
    // known from the Downloaded state above.
    EXPECT_EQ(log.find("GET /payloads/campaign.bin"), log.rfind("GET /payloads/campaign.bin"));

    // The offline copy holds both for the next start without network.
    RemoteConfigService restarted;
    // With neither transport nor registry there is no server to ask, so the resources can come
    // only from the stored copy.
    restarted.Start(nullptr, nullptr);
    ASSERT_TRUE(restarted.GetResource("Campaign"));
    EXPECT_EQ(restarted.GetResource("Campaign")->State(), RemoteConfigResource::ResourceState::LoadedOffline);

    // A description whose hash does not match what the server sends: the payload fails.
    Core::JSONObject answer;
    Core::JSONArray resources;
    // Takes the held description and changes just the payload's hash. The payload object is copied
    // out of the tree, altered and put back in place of the old one.
    Core::JSONObject tree = campaign->ToDataTree();
    Core::JSONObject payload = *tree.Find("payload")->AsObject();
    payload.Set("hash", Core::JSONValue(std::string(64, '0')));
    tree.Set("payload", Core::JSONValue(std::move(payload)));
    resources.emplace_back(std::move(tree));
    answer.Set("resources", Core::JSONValue(std::move(resources)));
    ASSERT_TRUE(remote->ApplyAnswer(answer));
    std::optional<bool> checked;
    remote->DownloadConfigPayloads([&](bool ok) { checked = ok; });
    ASSERT_TRUE(m_live->Pump([&] { return checked.has_value(); }, [this] { Frame(); }));
    EXPECT_FALSE(*checked);
    // Looked up anew, so the check holds even if applying the answer put another object in place
    // of campaign. The payload ends up empty: neither the mismatched bytes nor the ones downloaded
    // earlier are handed out.
    EXPECT_EQ(remote->GetResource("Campaign")->PayloadLoadedState(), RemoteConfigResource::PayloadState::Error);
    EXPECT_TRUE(remote->GetResource("Campaign")->Payload()->Bytes().empty());
}

TEST_F(LiveBackendTest, ServerTimeGivesATruncatedOffsetFromAnInjectedDeviceClock)
{
    auto time = std::make_shared<TimeService>();
    m_live->AddService(time);
    m_live->StartServices();
    const double now = static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    // The clock is frozen at a captured value, so time spent waiting adds to the offset. An answer
    // within the same second gives 100.4, cut to 100; one a second later gives 101. The bounds 99
    // and 102 leave room for that.
    time->SetDeviceClock([now] { return now - 100.4; });
    std::optional<bool> synced;
    time->Synchronised.Add([&](bool ok, std::int64_t) { synced = ok; });
    time->Synchronise(false);
    ASSERT_TRUE(m_live->Pump([&] { return synced.has_value(); }));
    EXPECT_TRUE(*synced);
    EXPECT_EQ(time->ServerTimeReliability, TimeService::Reliability::TimeReliable);
    EXPECT_GE(time->LocalToServerOffsetRaw, 99);
    EXPECT_LE(time->LocalToServerOffsetRaw, 102);
    synced.reset();
    time->Synchronise(false);
    EXPECT_EQ(m_live->transport->NoOfActiveRequests(), 0u) << "a reliable clock sends nothing unforced";
    // The state follows the latest event: a pause marks the time as unreliable, and going offline
    // afterwards replaces that reason with its own.
    time->OnApplicationPaused(true);
    EXPECT_EQ(time->ServerTimeReliability, TimeService::Reliability::TimeUnreliableLostFocus);
    time->OnNetworkStateChanged(Core::NetworkState::Status::Offline);
    EXPECT_EQ(time->ServerTimeReliability, TimeService::Reliability::TimeUnreliableDisconnected);
}

} // namespace
} // namespace Quendle::Corvane
