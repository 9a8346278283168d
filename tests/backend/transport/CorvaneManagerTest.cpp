/*
 * Drives CorvaneManager over real loopback HTTP against a signed peer while the clock is virtual
 * and moves with the frames. Connect sends a handshake, the address in its answer becomes the
 * server URL and opens the gate for other requests, and a failure or lost reachability keeps it
 * shut until a later attempt. The tests follow that path through retries, timeouts, error
 * dispatch, service start-up, a change of settings and the forced upgrade alert. Network answers
 * arrive in real time, so many waits use a step of 0.0, which lets an answer come in without
 * moving the virtual clock.
 */
#include "backend/login/UserService.h"
#include "backend/services/ForceUpgradeHandler.h"
#include "backend/services/OnlineService.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/services/ServiceFactory.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/CorvaneManager.h"
#include "backend/transport/Request.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneBatch.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/RecordingNativeBridge.h"
#include "engine/platform/UrlOpener.h"
#include "tests/backend/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

using Status = Core::NetworkState::Status;
using ZindleTesting::SeenRequest;
using ZindleTesting::SignedPeer;
using ZindleTesting::VirtualFrames;
using namespace std::chrono_literals;

// Records when it was started, and in which order among its kind.
class ProbeService final : public OnlineService {
public:
    // The list belongs to the test and is shared by its probes, so the position of a pointer in it
    // gives the start order across services and managers.
    explicit ProbeService(std::vector<const ProbeService*>* started) : m_started(started) {}
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override
    {
        OnlineService::Start(requestManager, serviceManager);
        m_started->push_back(this);
    }

private:
    std::vector<const ProbeService*>* m_started;
};

class CorvaneManagerTest : public ::testing::Test {
protected:
    CorvaneManagerTest()
    {
        // The batch holds back the component's start-up until the end of this constructor, so the
        // manager is fully set up before it initialises.
        Engine::SceneBatch batch;
        Engine::GameObject& node = Engine::GameObject::Create("Corvane");
        manager = &node.AddComponent<CorvaneManager>();
        // An empty service list keeps services from sending requests of their own, so the peer
        // sees what the test sends plus the handshakes.
        manager->m_servicesUsed = std::make_shared<ServiceVersionConfig>();
        // The source reads the fixture's field at the time of the call, so a test changes
        // reachability by assigning the field and running a frame.
        manager->SetReachabilitySource([this] { return reachability; });
        manager->SetWebClient(&client);
        manager->SetControlBytes(ZindleTesting::TestMask());
        manager->ReadyStateChanged.Add([this](CorvaneManager&, bool ready) { readyEvents.push_back(ready); });
    }

    // The handshake answers its own address (a session prefix), as the development server does.
    void AnswerHandshakes(const std::string& address)
    {
        peer.Reply("/handshake", R"({"address":")" + address + R"("})");
    }
    bool BecomeReady()
    {
        manager->Connect(settings);
        return frames.Until([this] { return manager->IsReady(); });
    }
    std::shared_ptr<Request> Send(const std::string& url)
    {
        // No user is signed in here, so the request must not ask for a session. It may already be
        // complete when it is returned, because the manager refuses requests at once while it is
        // not ready.
        auto request = std::make_shared<Request>(url);
        request->SetRequiresSession(false);
        manager->SendRequest(request);
        return request;
    }
    // Virtual seconds from now until the next handshake reaches the peer.
    double UntilNextHandshake(int seen, double limit = 40.0)
    {
        const double start = frames.Now();
        while (peer.Hits("/handshake") <= seen && frames.Now() - start < limit) {
            const std::size_t before = InFlight();
            frames.Frame(0.25);
            // A new send: wait (in real time) for it to arrive.
            if (InFlight() > before)
                frames.Until([&] { return peer.Hits("/handshake") > seen; }, 0.0);
        }
        return frames.Now() - start;
    }
    // Without a transport nothing can be in flight, so that counts as 0.
    std::size_t InFlight() const
    {
        return manager->Transport() != nullptr ? manager->Transport()->NoOfActiveRequests() : 0;
    }

    SignedPeer peer;
    Engine::Net::WebClient client;
    VirtualFrames frames;
    CorvaneManager* manager = nullptr;
    Status reachability = Status::Online;
    std::vector<bool> readyEvents;
    std::shared_ptr<ConnectionConfig> settings = peer.Settings();
};

TEST_F(CorvaneManagerTest, TheHandshakeOpensTheGateAndLaterRequestsGoToTheAddressItNamed)
{
    AnswerHandshakes(peer.Server().Url("/session"));
    std::vector<std::string> sentFromHandler;
    // Sending from inside the event shows that the gate and the new address are in place before
    // listeners are told.
    manager->ReadyStateChanged.Add([this](CorvaneManager&, bool ready) {
        if (ready)
            Send("/user/login/create");
    });
    int dispatched = 0;
    manager->AddErrorHandler(Error::ServiceUnavailable, HandleRequestError([&dispatched](Request&) { ++dispatched; }));

    // Not ready: refused before the call returns, with no error dispatch.
    const auto early = Send("/time");
    ASSERT_TRUE(early->IsComplete());
    EXPECT_EQ(early->Status()->CorvaneError, Error::ServiceUnavailable);
    EXPECT_EQ(early->Status()->Description, "SERVER NOT READY!");
    // The status of -1 marks a request that got no HTTP answer.
    EXPECT_EQ(early->Status()->HttpStatusCode, -1);
    EXPECT_EQ(dispatched, 0);

    ASSERT_TRUE(BecomeReady());
    EXPECT_EQ(readyEvents, std::vector<bool>{true});
    EXPECT_EQ(manager->GetServerURL(), peer.Server().Url("/session"));
    const auto later = Send("/time");
    ASSERT_TRUE(frames.Until([&] { return later->IsComplete(); }));
    EXPECT_TRUE(later->IsSuccessful());

    const std::vector<SeenRequest> seen = peer.Seen();
    // The handshake, the login sent by the handler and the later "/time" make three; the refused
    // early request did not reach the peer.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/handshake");
    EXPECT_TRUE(seen[0].signatureValid);
    EXPECT_EQ(seen[0].message.Count(), 2u);
    EXPECT_TRUE(seen[0].message.Contains("app_version") && seen[0].message.Contains("nonce"));
    // The request sent while the ready event ran already went to the new address.
    EXPECT_EQ(seen[1].path, "/session/user/login/create");
    // The path of the address stays in front of the request's own: "/session" and "/time" give
    // "/session/time".
    EXPECT_EQ(seen[2].path, "/session/time");
}

TEST_F(CorvaneManagerTest, AFailedHandshakeIsTriedAgainTenSecondsLater)
{
    std::string refused;
    {
        // The server lives just long enough to give an address; once the scope ends nothing
        // listens there.
        ZindleTesting::LoopbackServer stopped;
        refused = stopped.Base();
    }
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    // Each answer has one flaw. The HTTP 500 case carries an address as well, to show that the
    // status decides, and the last case names the loopback host but is refused for its user part.
    const std::vector<Case> cases = {
        {"no address", [this] { peer.Reply("/handshake", R"({"ok":true})"); }},
        {"error object", [this] { peer.Reply("/handshake", R"({"error":{"code":1001,"message":"x"}})"); }},
        {"HTTP 500", [this] { peer.Reply("/handshake", R"({"address":"http://127.0.0.1:1"})", 500); }},
        {"address not text", [this] { peer.Reply("/handshake", R"({"address":5})"); }},
        {"https host not allowed", [this] { peer.Reply("/handshake", R"({"address":"https://elsewhere.example"})"); }},
        {"http to another machine", [this] { peer.Reply("/handshake", R"({"address":"http://10.1.2.3:8080"})"); }},
        {"address with a user part", [this] { peer.Reply("/handshake", R"({"address":"http://x@127.0.0.1:1"})"); }},
    };
    int seen = 0;
    // Connect is called once for the whole table; the handshakes after the first are the manager's
    // own retries.
    manager->Connect(settings);
    for (const Case& c : cases) {
        // The answer is set before the wait, so the retry that ends the previous case's pause
        // already meets this one. The first case has no failure before it and so no pause to
        // measure.
        c.script();
        if (seen > 0) {
            const double waited = UntilNextHandshake(seen);
            // The bounds leave room for the 0.25 s frames around the 10 s pause.
            EXPECT_GE(waited, 9.9) << c.name;
            EXPECT_LE(waited, 10.6) << c.name;
        }
        // Virtual time stands still here and in the wait below, so neither eats into the pause
        // measured for the next case.
        ASSERT_TRUE(frames.Until([&] { return peer.Hits("/handshake") > seen; }, 0.0)) << c.name;
        seen = peer.Hits("/handshake");
        // The answer is in and refused: still not ready.
        ASSERT_TRUE(frames.Until([&] { return InFlight() == 0; }, 0.0)) << c.name;
        EXPECT_FALSE(manager->IsReady()) << c.name;
    }
    EXPECT_TRUE(readyEvents.empty());

    // A server nobody answers at fails at once too.
    manager->Connect(std::make_shared<ConnectionConfig>("Refused", refused, "testkey", ZindleTesting::TestSecret()));
    // The clock does not move during this wait, so the failure can't come from the handshake's
    // timeout.
    ASSERT_TRUE(frames.Until([&] { return InFlight() == 0; }, 0.0));
    EXPECT_FALSE(manager->IsReady());
}

TEST_F(CorvaneManagerTest, ASilentHandshakeFailsAtItsTimeOutWithoutAResend)
{
    peer.On("/handshake", [this](const SeenRequest&, httplib::Response& response, int) {
        // Held back for longer than the 15 s the manager waits, so the timeout ends the handshake
        // and not this answer.
        peer.Server().Stall(20000ms);
        response.set_content("{}", "application/json");
    });
    const double start = frames.Now();
    manager->Connect(settings);
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/handshake") == 1; }, 0.0));
    // The limit is raised from the default 40 s to leave ample room beyond the expected 25 s.
    UntilNextHandshake(1, 60.0);
    // Exactly two: the first handshake and the retry after the pause. A resend by the transport at
    // the timeout would end the wait about 10 s early.
    EXPECT_EQ(peer.Hits("/handshake"), 2);
    // 15 s to fail, 10 s to wait.
    EXPECT_NEAR(frames.Now() - start, 25.25, 0.6);
}

TEST_F(CorvaneManagerTest, ReachabilityDecidesWhenToConnect)
{
    AnswerHandshakes(peer.Server().Base());
    ASSERT_TRUE(BecomeReady());
    // Going offline while ready: one event; nothing is tried while offline.
    frames.Frame();
    reachability = Status::Offline;
    frames.Frame();
    // A second offline frame must not raise the event again.
    frames.Frame();
    EXPECT_EQ(readyEvents, (std::vector<bool>{true, false}));
    const int handshakes = peer.Hits("/handshake");
    // Thirty seconds would hold several 10 s retries if the manager still tried while offline.
    frames.Run(30.0);
    EXPECT_EQ(peer.Hits("/handshake"), handshakes);

    // Unknown counts as reachable: the next frame connects, with no 10 s wait.
    reachability = Status::Unknown;
    frames.Frame();
    // Steps of a millisecond keep the virtual time spent here small, so a connection that waited
    // out the pause would stand out.
    ASSERT_TRUE(frames.Until([this] { return manager->IsReady(); }, 0.001));
    EXPECT_EQ(peer.Hits("/handshake"), handshakes + 1);
    EXPECT_EQ(readyEvents, (std::vector<bool>{true, false, true}));
}

TEST_F(CorvaneManagerTest, ErrorsAreDispatchedByCodeThenByHttpStatus)
{
    AnswerHandshakes(peer.Server().Base());
    peer.Reply("/missing", "", 404);
    peer.Reply("/session", R"({"error":{"code":1100,"message":"gone"}})");
    ASSERT_TRUE(BecomeReady());
    std::vector<std::string> order;
    const HandleRequestError unknown([&order](Request&) { order.push_back("Unknown"); });
    const HandleRequestError notFound([&order](Request&) { order.push_back("404"); });
    const HandleRequestError session([&order](Request&) { order.push_back("1100"); });
    // The std::int64_t picks the overload for HTTP statuses. This handler is added first and still
    // runs last, so the order comes from the kind of key and not from registration.
    manager->AddErrorHandler(std::int64_t{404}, notFound);
    manager->AddErrorHandler(Error::Unknown, unknown);
    manager->AddErrorHandler(Error::InvalidSession, session);
    // Adding the same handler twice is kept as two entries, hence two "1100" in the last check.
    manager->AddErrorHandler(Error::InvalidSession, session);
    // One that goes away again, and one made apart that only looks the same.
    const HandleRequestError removed([&order](Request&) { order.push_back("removed"); });
    manager->AddErrorHandler(Error::Unknown, removed);
    manager->RemoveErrorHandler(Error::Unknown, removed);
    // Removal goes by the handler object. This one was not added, so nothing is removed and
    // "Unknown" still shows up below.
    manager->RemoveErrorHandler(Error::Unknown, HandleRequestError([](Request&) {}));

    std::vector<std::string> callbacks;
    auto missing = std::make_shared<Request>("/missing", [&](Request&) { order.push_back("callback"); });
    missing->SetRequiresSession(false);
    manager->SendRequest(missing);
    ASSERT_TRUE(frames.Until([&] { return missing->IsComplete(); }));
    // The 404 has an empty body and so no error code: it counts as Unknown, then its HTTP status
    // is looked up. The request's own callback comes before both.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "Unknown", "404"}));

    order.clear();
    const auto expired = Send("/session");
    ASSERT_TRUE(frames.Until([&] { return expired->IsComplete(); }));
    // An error object with a known code goes to that code's handlers; the Unknown and 404 handlers
    // stay silent.
    EXPECT_EQ(order, (std::vector<std::string>{"1100", "1100"}));
}

TEST_F(CorvaneManagerTest, ServicesAreBuiltThenInitialisedThenStartedInListOrder)
{
    std::vector<const ProbeService*> started;
    ServiceFactory::Instance().RegisterServiceConstructor(
        {"Probe", "1.0"}, [&started] { return std::make_shared<ProbeService>(&started); });
    ServiceFactory::Instance().RegisterServiceConstructor(
        {"Probe", "2.0"}, [&started] { return std::make_shared<ProbeService>(&started); });
    CorvaneManager* probed = nullptr;
    CorvaneManager* builtIn = nullptr;
    // Starts at 99 because 0 is the expected result: a handler that did not run would otherwise
    // pass.
    std::size_t startedAtInitialised = 99;
    std::size_t builtAtInitialised = 0;
    {
        Engine::SceneBatch batch;
        Engine::GameObject& node = Engine::GameObject::Create("Probed");
        probed = &node.AddComponent<CorvaneManager>();
        probed->m_servicesUsed = std::make_shared<ServiceVersionConfig>();
        // The pair in the middle has no constructor. It is left out without a gap or a null entry,
        // so three listed services give two built ones, in the same order.
        probed->m_servicesUsed->SelectedServices = {{"Probe", "1.0"}, {"Nothing", "9.9"}, {"Probe", "2.0"}};
        // The batch is still open, so the listener is in place before the manager initialises.
        probed->Initialised.Add([&](CorvaneManager& m) {
            startedAtInitialised = started.size();
            builtAtInitialised = m.Services().size();
        });
        Engine::GameObject& other = Engine::GameObject::Create("BuiltIn");
        builtIn = &other.AddComponent<CorvaneManager>();
        // Without a configuration the manager falls back to the default list.
        builtIn->m_servicesUsed = nullptr;
    }
    EXPECT_EQ(startedAtInitialised, 0u);
    EXPECT_EQ(builtAtInitialised, 2u);
    ASSERT_EQ(probed->Services().size(), 2u);
    EXPECT_EQ(started, (std::vector<const ProbeService*>{static_cast<const ProbeService*>(probed->Services()[0].get()),
                                                         static_cast<const ProbeService*>(probed->Services()[1].get())}));
    // Two services of this type exist; the first in the list is returned, and a type that is not
    // there gives null.
    EXPECT_EQ(probed->GetService<ProbeService>().get(), probed->Services()[0].get());
    EXPECT_EQ(probed->GetService<UserService>(), nullptr);

    // Added later to a list that holds services: started at once. To an empty one: not yet.
    auto late = std::make_shared<ProbeService>(&started);
    probed->AddService(late);
    EXPECT_EQ(started.back(), late.get());
    auto first = std::make_shared<ProbeService>(&started);
    // The fixture's manager has an empty service list, so this probe is stored but not started,
    // and the last entry in the log remains the one added before.
    manager->AddService(first);
    EXPECT_NE(started.back(), first.get());

    // The default list: whatever this build can make, in list order, nothing for unknown pairs.
    EXPECT_NE(builtIn->GetService<UserService>(), nullptr);
    EXPECT_NE(builtIn->GetService<RemoteConfigService>(), nullptr);
    EXPECT_TRUE(std::none_of(builtIn->Services().begin(), builtIn->Services().end(), [](const auto& s) { return !s; }));
    // A service that is not in the list gets the list's size as its position, so the comparison
    // below relies on the null checks above.
    const auto position = [&](const std::shared_ptr<OnlineService>& service) {
        return std::find(builtIn->Services().begin(), builtIn->Services().end(), service) - builtIn->Services().begin();
    };
    EXPECT_LT(position(builtIn->GetService<UserService>()), position(builtIn->GetService<RemoteConfigService>()));
    const auto game = ServiceVersionConfig::GameConfig()->SelectedServices;
    for (const ServiceVersionConfig::ServiceVersion& needed :
         {ServiceVersionConfig::ServiceVersion{"User", "1.0"}, {"RemoteConfig", "1.0"}, {"Leaderboard", "1.0"}, {"Messaging", "1.0"}})
        EXPECT_NE(std::find(game.begin(), game.end(), needed), game.end()) << needed.Service << " " << needed.Version;
    EXPECT_EQ(ServiceVersionConfig::DefaultConfig()->SelectedServices.size(), 17u);
    EXPECT_EQ(ServiceFactory::Instance().ConstructService("ScoreSubmission", "1.0"), nullptr);
}

TEST_F(CorvaneManagerTest, OtherSettingsReplaceTheTransportAndWhatItHeldFails)
{
    AnswerHandshakes(peer.Server().Base());
    // The stalled answer keeps the request in flight until the transport is replaced.
    peer.On("/slow", [this](const SeenRequest&, httplib::Response& response, int) {
        peer.Server().Stall(20000ms);
        response.set_content("{}", "application/json");
    });
    ASSERT_TRUE(BecomeReady());
    WWWRequestManager* first = manager->Transport();
    manager->Connect(settings);
    // Connecting with the settings already in use keeps the transport object.
    EXPECT_EQ(manager->Transport(), first);

    const auto inFlight = Send("/slow");
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/slow") == 1; }, 0.0));
    // Going offline and back with other settings: a new transport; the old one's request fails.
    reachability = Status::Offline;
    // The frame lets the manager notice it is offline and stop being ready before other settings
    // are given.
    frames.Frame();
    reachability = Status::Online;
    manager->Connect(peer.Settings("Other"));
    EXPECT_NE(manager->Transport(), first);
    // No frame runs after Connect, so the request of the old transport has failed by the time
    // Connect returns. It got no HTTP answer, hence -1.
    ASSERT_TRUE(inFlight->IsComplete());
    EXPECT_EQ(inFlight->Status()->CorvaneError, Error::Unknown);
    EXPECT_EQ(inFlight->Status()->HttpStatusCode, -1);
    ASSERT_TRUE(frames.Until([this] { return manager->IsReady(); }));
    EXPECT_EQ(manager->CurrentConnectionConfig()->Name, "Other");

    // The automatic reconnect keeps the settings the manager was given.
    reachability = Status::Offline;
    // Connect is not called from here on: the frames alone bring the manager back.
    frames.Frame();
    reachability = Status::Online;
    ASSERT_TRUE(frames.Until([this] { return manager->IsReady(); }));
    EXPECT_EQ(manager->CurrentConnectionConfig()->Name, "Other");
}

TEST_F(CorvaneManagerTest, OldAppVersionShowsOneUpgradeAlertWithTheBuiltInTexts)
{
    auto bridge = std::make_shared<Engine::RecordingNativeBridge>();
    Engine::NativeBridge::Install(bridge);
    // The dialog's answers to IsVisible, in order: gone, showing, showing, gone.
    for (const bool visible : {false, true, true, false})
        bridge->Answer("com.quendle.AlertView", "IsVisible", Engine::NativeValue(visible));
    AnswerHandshakes(peer.Server().Base());
    peer.Reply("/old", R"({"error":{"code":1150,"message":"update"}})");
    ASSERT_TRUE(BecomeReady());
    // The bridge's call log keeps growing, so the counts are totals: 1 after the first request,
    // still 1 after the third, 2 after the fourth.
    const auto shows = [&bridge] {
        return std::count_if(bridge->Calls().begin(), bridge->Calls().end(),
                             [](const std::string& call) { return call.find("AlertView.Show(") != std::string::npos; });
    };
    // The test adds no handler for code 1150; the manager's object carries a ForceUpgradeHandler
    // that reacts to it.
    const auto first = Send("/old");
    ASSERT_TRUE(frames.Until([&] { return first->IsComplete(); }));
    EXPECT_EQ(shows(), 1);
    EXPECT_NE(std::find(bridge->Calls().begin(), bridge->Calls().end(),
                        R"(Call com.quendle.AlertView.Show("APP MUST SET", "APP MUST SET", "APP MUST SET", null, null, true))"),
              bridge->Calls().end());
    // While it shows, more answers show nothing; once gone, the next one shows it again.
    const auto second = Send("/old");
    const auto third = Send("/old");
    ASSERT_TRUE(frames.Until([&] { return second->IsComplete() && third->IsComplete(); }));
    EXPECT_EQ(shows(), 1);
    const auto fourth = Send("/old");
    ASSERT_TRUE(frames.Until([&] { return fourth->IsComplete(); }));
    EXPECT_EQ(shows(), 2);

    // Its button opens the link (recorded, headless).
    Engine::UrlOpener::SetHeadless(true);
    // Empties what was recorded before, so the check below sees just the link opened by the
    // button.
    Engine::UrlOpener::TakeRecorded();
    auto* handler = manager->gameObject().GetComponent<AppIntegration::ForceUpgradeHandler>();
    ASSERT_NE(handler, nullptr);
    handler->SetURL("https://www.quendle.example");
    handler->OnButtonPressed(0);
    EXPECT_EQ(Engine::UrlOpener::TakeRecorded(), std::vector<std::string>{"https://www.quendle.example"});
    // The installed bridge is shared by the process, so it is taken out again for the tests that
    // follow.
    Engine::NativeBridge::Install(nullptr);
}

} // namespace
} // namespace Quendle::Corvane
