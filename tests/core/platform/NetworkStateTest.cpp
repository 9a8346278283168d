/*
 * Checks how the network state is first read from the native side and then moved by messages.
 * Creating the service asks the native receiver once whether there is a connection and gives it
 * the name of the object to send changes to. After that, each message queued for that object is
 * parsed on the next step, and subscribers hear of it only if the state differs. Most tests script
 * the receiver through a recording bridge; the last one uses the desktop receiver with a
 * controllable reachability probe.
 */
#include "core/platform/NetworkConnectivity_Android.h"
#include "core/platform/NetworkState.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/NativeMessages.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/RecordingNativeBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using Status = NetworkState::Status;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class NetworkStateTest : public ::testing::Test {
protected:
    NetworkStateTest() { Engine::NativeBridge::Install(m_bridge); }
    ~NetworkStateTest() override { Engine::NativeBridge::Install(nullptr); }

    // Call this before the first use of NetworkState in a test, because the connection is asked
    // for when the service is created and not on later reads.
    void Connected(bool connected)
    {
        m_bridge->Answer(Platform::NetworkConnectivity_Android::c_receiverClassName, "IsConnected",
                         Engine::NativeValue(connected));
    }

    // The way the native receiver's answer arrives: a message queued for the next frame.
    void Receive(const std::string& message)
    {
        // The target is the object name that the service registers with SetReceiverName; under
        // another name the message would not find it.
        Engine::NativeMessages::Post({"NetworkState", "OnNetworkConnectivityChanged", message});
        m_runtime.Step();
    }

    // Returns just the new state: "Core: Network State Changed - Online" gives "Online". The 3
    // skips the separator with both its spaces.
    std::vector<std::string> ChangeLines() const
    {
        std::vector<std::string> lines;
        for (const auto& line : m_console.Lines()) {
            if (line.text.find("Core: Network State Changed - ") != std::string::npos) {
                lines.push_back(line.text.substr(line.text.find(" - ") + 3));
            }
        }
        return lines;
    }

    std::shared_ptr<Engine::RecordingNativeBridge> m_bridge = std::make_shared<Engine::RecordingNativeBridge>();
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    Engine::ConsoleCapture m_console;
};

TEST_F(NetworkStateTest, FirstReadWithAConnectionIsOnlineAndLoggedOnce)
{
    Connected(true);
    EXPECT_FALSE(NetworkState::Exists());
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    // The second read must come from the stored state, so neither the log nor the list of native
    // calls below may grow.
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    EXPECT_THAT(ChangeLines(), ElementsAre("Online"));
    EXPECT_THAT(m_console.Texts().front(), HasSubstr("[NetworkState]"));
    EXPECT_THAT(m_bridge->Calls(),
                ElementsAre("FindClass com.quendle.NetworkStateReceiver",
                            "CallStatic com.quendle.NetworkStateReceiver.IsConnected()",
                            "CallStatic com.quendle.NetworkStateReceiver.SetReceiverName(\"NetworkState\")"));
    Engine::GameObject* object = Engine::GameObject::FindObjectByName("NetworkState");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsPersistent());
}

TEST_F(NetworkStateTest, WithoutAConnectionOrWithANativeErrorItStaysUnknown)
{
    Connected(false);
    // A negative first answer leaves Unknown rather than Offline, and no change is logged. The
    // receiver name is still registered, so a later message can settle the state.
    EXPECT_EQ(NetworkState::CurrentState(), Status::Unknown);
    EXPECT_TRUE(ChangeLines().empty());
    EXPECT_THAT(m_bridge->Calls().back(), HasSubstr("SetReceiverName(\"NetworkState\")"));
}

TEST_F(NetworkStateTest, MissingReceiverClassIsLoggedAndLeavesUnknown)
{
    m_bridge->MissingClass(Platform::NetworkConnectivity_Android::c_receiverClassName);
    EXPECT_EQ(NetworkState::CurrentState(), Status::Unknown);
    EXPECT_TRUE(ChangeLines().empty());
    // Both lines are errors from the one read: the missing class is reported and does not throw
    // into the caller.
    EXPECT_EQ(m_console.Lines().size(), 2u);
    for (const auto& line : m_console.Lines()) {
        EXPECT_EQ(line.severity, Engine::ConsoleSeverity::Error);
        EXPECT_THAT(line.text, HasSubstr("ClassNotFound"));
    }
    // Messages still move the state.
    Receive("true");
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
}

TEST_F(NetworkStateTest, MessagesParseAsBooleansAndAnythingElseIsOffline)
{
    Connected(false);
    // Called for its side effect: it creates the service, so the messages below have an object to
    // reach.
    NetworkState::CurrentState();
    // Letter case and surrounding whitespace are ignored, but "1", "truer" and "t rue" are not
    // true. Unreadable text counts as Offline, not as Unknown.
    const struct {
        const char* message;
        Status expected;
    } cases[] = {
        {"true", Status::Online}, {"True", Status::Online}, {" TRUE ", Status::Online}, {"\ttrue\n", Status::Online},
        {"false", Status::Offline}, {"0", Status::Offline}, {"yes", Status::Offline}, {"", Status::Offline},
        {"1", Status::Offline}, {"truer", Status::Offline}, {"t rue", Status::Offline},
    };
    for (const auto& entry : cases) {
        // Start from the other state so each message has to move it.
        Receive(entry.expected == Status::Online ? "false" : "true");
        Receive(entry.message);
        EXPECT_EQ(NetworkState::CurrentState(), entry.expected) << '"' << entry.message << '"';
    }
}

TEST_F(NetworkStateTest, RepeatedMessagesRaiseOnce)
{
    Connected(false);
    std::vector<Status> seen;
    NetworkState::AddNetworkStateChanged([&](Status status) { seen.push_back(status); });
    Receive("true");
    Receive("true");
    Receive("false");
    Receive(" false ");
    Receive("nonsense");
    // Five messages give two events. " false " and "nonsense" both parse as Offline, which is
    // already the state, so they raise nothing.
    EXPECT_THAT(seen, ElementsAre(Status::Online, Status::Offline));
    EXPECT_THAT(ChangeLines(), ElementsAre("Online", "Offline"));
}

TEST_F(NetworkStateTest, TheSubscriptionThatCreatesTheServiceMissesTheInitialOnline)
{
    Connected(true);
    std::vector<Status> seen;
    // The service is created inside this call and goes Online before the callback is attached. A
    // subscriber that needs the starting state has to read CurrentState as well.
    const Engine::EventToken token = NetworkState::AddNetworkStateChanged([&](Status status) { seen.push_back(status); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    Receive("false");
    EXPECT_THAT(seen, ElementsAre(Status::Offline));

    NetworkState::RemoveNetworkStateChanged(token);
    // The state moves back to Online here, but the removed callback must not hear of it.
    Receive("true");
    EXPECT_THAT(seen, ElementsAre(Status::Offline));
}

TEST_F(NetworkStateTest, AThrowingSubscriberStopsLaterOnesAfterTheStateIsStored)
{
    Connected(false);
    std::vector<std::string> calls;
    NetworkState::AddNetworkStateChanged([&](Status) {
        calls.push_back("first");
        throw std::runtime_error("subscriber failed");
    });
    NetworkState::AddNetworkStateChanged([&](Status) { calls.push_back("second"); });
    Receive("true");
    EXPECT_THAT(calls, ElementsAre("first"));
    // The new state is stored before subscribers are called, so a throwing one cannot leave the
    // old value behind.
    EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
    EXPECT_THAT(m_console.Texts().back(), HasSubstr("subscriber failed"));
}

TEST(NetworkStateDesktopTest, FollowsTheMachinesReachabilityThroughTheDesktopReceiver)
{
    Engine::NativeBridge::Install(nullptr);
    bool up = true;
    Engine::Reachability::Instance().SetProbe([&] { return up; });
    // Takes the first reading from the new probe before the service exists, so that its initial
    // question is answered with a connection.
    Engine::Reachability::Instance().Poll();
    {
        // The inner scope ends the runtime and the platform before the probe is taken away.
        Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
        Engine::DesktopPlatform platform(runtime);
        Engine::ConsoleCapture console;
        std::vector<Status> seen;
        NetworkState::AddNetworkStateChanged([&](Status status) { seen.push_back(status); });
        EXPECT_EQ(NetworkState::CurrentState(), Status::Online);
        // One step is enough for a change in the probe to be noticed and delivered to subscribers.
        up = false;
        runtime.Step();
        up = true;
        runtime.Step();
        // The initial Online is absent because this subscription created the service.
        EXPECT_THAT(seen, ElementsAre(Status::Offline, Status::Online));
    }
    // The probe refers to the local variable up, so it must be dropped before the test returns.
    Engine::Reachability::Instance().SetProbe({});
}

} // namespace
} // namespace Quendle::Core
