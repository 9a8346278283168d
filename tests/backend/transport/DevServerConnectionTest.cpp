/*
 * Connects the manager to a running development server and checks a good and a refused handshake
 * end to end. The fixture owns the server, the web client and a runtime on virtual time, and
 * creates the manager as a component inside that runtime. A test connects first, then pumps frames
 * until a condition holds, because answers are taken in as frames run. Send starts a request and
 * returns at once, so Finish must succeed before the status or the response is read.
 */
#include "backend/login/User.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/CorvaneManager.h"
#include "backend/transport/Request.h"
#include "core/config/ConfigManager.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneBatch.h"
#include "tests/backend/transport/TransportTestSupport.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane {
namespace {

// The game's own packaged settings against the real development server.
class DevServerConnectionTest : public ::testing::Test {
protected:
    DevServerConnectionTest()
    {
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        // Tests run before this one in the same process may have left settings of their
        // own (or none, read under another root): read the packaged ones again.
        Engine::DataAssets::Destroy(Core::ConfigManager::Instance());
        // Lives to the end of the constructor, so the object is created and the manager fully set
        // up inside the batch.
        Engine::SceneBatch batch;
        manager = &Engine::GameObject::Create("Corvane").AddComponent<CorvaneManager>();
        manager->m_servicesUsed = std::make_shared<ServiceVersionConfig>();
        // A fixed Online keeps the result independent of the network state of the machine that
        // runs the tests.
        manager->SetReachabilitySource([] { return Core::NetworkState::Status::Online; });
        manager->SetWebClient(&client);
    }

    std::shared_ptr<Request> Send(const std::string& url, Core::JSONObject arguments = {})
    {
        auto request = std::make_shared<Request>(url);
        // No user is attached to these requests, so they must not ask for a session.
        request->SetRequiresSession(false);
        for (const auto& [key, value] : arguments)
            request->SetArgument(key, value);
        manager->SendRequest(request);
        return request;
    }
    bool Finish(const std::shared_ptr<Request>& request)
    {
        // Until sleeps at least 1 ms of real time per frame and gives up after 8000 ms. Steps of
        // 0.001 s therefore add up to about 8 virtual seconds at most, which keeps virtual time
        // from racing ahead of a real server.
        return frames.Until([&] { return request->IsComplete(); }, 0.001);
    }

    Zindle::Testing::DevServer server;
    Engine::Net::WebClient client;
    // Declared after the server and the client, so the runtime is destroyed before them.
    ZindleTesting::VirtualFrames frames;
    CorvaneManager* manager = nullptr;
};

TEST_F(DevServerConnectionTest, TheGameHandshakesAndSignsWithItsConfiguredSettings)
{
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    ConnectionConfig::SetServerOverride(server.BaseUrl());
    const std::shared_ptr<ConnectionConfig> settings = ConnectionConfig::Production();
    // Cleared before the first assertion on the settings: a failing ASSERT leaves the test at once
    // and would otherwise carry the override into later tests.
    ConnectionConfig::SetServerOverride("");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ServerURL, server.BaseUrl());

    manager->Connect(settings);
    ASSERT_TRUE(frames.Until([this] { return manager->IsReady(); }, 0.001));
    EXPECT_EQ(manager->GetServerURL(), server.BaseUrl());

    const auto time = Send("/time");
    ASSERT_TRUE(Finish(time));
    ASSERT_TRUE(time->IsSuccessful()) << time->Status()->ToString();
    ASSERT_NE(time->ResponseData()->Find("utc"), nullptr);
    EXPECT_NE(time->ResponseData()->Find("utc")->AsInt64(), nullptr);

    // Builds {"login":{"type":"guid"}} as the arguments.
    Core::JSONObject login;
    login.Set("type", "guid");
    Core::JSONObject arguments;
    arguments.Set("login", login);
    const auto created = Send("/user/login/create", arguments);
    ASSERT_TRUE(Finish(created));
    ASSERT_TRUE(created->IsSuccessful()) << created->Status()->ToString();
    EXPECT_NE(created->ResponseData()->Find("user"), nullptr);

    // A session call without a session: the server's own error comes back as its code.
    auto friends = std::make_shared<Request>("/user/login/friendslist");
    // Built by hand instead of through Send, because this request has to keep its need for a
    // session and carry a user.
    auto nobody = std::make_shared<User>();
    nobody->SessionID = "no-such-session";
    friends->SetUser(nobody);
    manager->SendRequest(friends);
    ASSERT_TRUE(Finish(friends));
    EXPECT_EQ(friends->Status()->CorvaneError, Error::InvalidSession);
    // The refusal travels in the body of an ordinary answer, so the HTTP code stays 200.
    EXPECT_EQ(friends->Status()->HttpStatusCode, 200);
}

TEST_F(DevServerConnectionTest, AnotherSecretIsRefusedAndTheManagerStaysOffline)
{
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    manager->Connect(std::make_shared<ConnectionConfig>("Wrong", server.BaseUrl(), "zindle-dev",
                                                        std::vector<std::uint8_t>{'w', 'r', 'o', 'n', 'g'}));
    // Waits for the transport to run empty, since readiness is exactly what must not come.
    ASSERT_TRUE(frames.Until([this] { return manager->Transport()->NoOfActiveRequests() == 0; }, 0.001));
    EXPECT_FALSE(manager->IsReady());
}

} // namespace
} // namespace Quendle::Corvane
