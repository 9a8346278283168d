/*
 * Checks the route of a native message through a running engine: Post queues it, the next
 * Runtime::Step looks up the named object and calls the bound method on its component. The
 * listeners write what they receive into one shared list, which the tests compare in order. The
 * last test adds DesktopPlatform, whose presence makes each step poll reachability and act on quit
 * requests.
 */
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopNetworkStateReceiver.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/NativeMessages.h"
#include "engine/platform/Reachability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shared by the listeners of all tests in this file, since components are created by the engine
// and cannot easily be handed a local list. The static is built on first use.
std::vector<std::string>& Received()
{
    static std::vector<std::string> received;
    return received;
}

class MessageListener final : public Component {
    ENGINE_COMPONENT(MessageListener, "Engine.Tests.MessageListener")

public:
    // Messages find their handler by these strings, so a method left out here could not be reached
    // by name. OnWebViewLoaded takes no parameter and pairs with a message whose argument is
    // nullopt.
    static void BindMembers(TypeBinder<MessageListener>& binder)
    {
        binder.Method("OnNetworkConnectivityChanged", &MessageListener::OnNetworkConnectivityChanged);
        binder.Method("OnWebViewLoaded", &MessageListener::OnWebViewLoaded);
        binder.Method("Explode", &MessageListener::Explode);
    }

    void OnNetworkConnectivityChanged(std::string message) { Received().push_back(gameObject().name() + ":" + message); }
    void OnWebViewLoaded() { Received().push_back(gameObject().name() + ":loaded"); }
    void Explode(std::string message) { throw std::runtime_error("listener failed on " + message); }

protected:
    // The lifecycle entries leave out the object name, so two listeners in one test would produce
    // entries that can't be told apart.
    void OnApplicationPause(bool paused) override { Received().push_back(paused ? "pause(true)" : "pause(false)"); }
    void OnApplicationFocus(bool focused) override { Received().push_back(focused ? "focus(true)" : "focus(false)"); }
    void OnApplicationQuit() override { Received().push_back("quit"); }
};

class NativeMessagesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with an empty list.
    NativeMessagesTest() { Received().clear(); }

    // Must stay above m_runtime, whose initialiser uses it; members are initialised in declaration
    // order.
    std::shared_ptr<VirtualClock> m_clock = std::make_shared<VirtualClock>();
    Runtime m_runtime{m_clock};
};

TEST_F(NativeMessagesTest, DeliversAtTheNextFrameToTheNamedObject)
{
    // Has the same handlers as the target, so a delivery that ignored the object name would show
    // up as an "Other:" entry.
    GameObject::Create("Other").AddComponent<MessageListener>();
    GameObject::Create("NetworkState").AddComponent<MessageListener>();
    NativeMessages::Post({"NetworkState", "OnNetworkConnectivityChanged", "true"});
    NativeMessages::Post({"NetworkState", "OnWebViewLoaded", std::nullopt});
    EXPECT_TRUE(Received().empty());
    m_runtime.Step();
    EXPECT_THAT(Received(), ElementsAre("NetworkState:true", "NetworkState:loaded"));
}

TEST_F(NativeMessagesTest, DropsMessagesToMissingObjectsAndLogsHandlerErrors)
{
    GameObject& listener = GameObject::Create("Receiver");
    listener.AddComponent<MessageListener>();
    ConsoleCapture console;
    NativeMessages::Post({"Nobody", "OnNetworkConnectivityChanged", "true"});
    NativeMessages::Post({"Receiver", "Explode", "purpose"});
    NativeMessages::Post({"Receiver", "OnNetworkConnectivityChanged", "after"});
    // One step handles all three: the message to Nobody vanishes without a log line, the throwing
    // handler gives the single error, and the message after it still arrives.
    m_runtime.Step();
    EXPECT_THAT(Received(), ElementsAre("Receiver:after"));
    ASSERT_EQ(console.Lines().size(), 1u);
    EXPECT_EQ(console.Lines()[0].severity, ConsoleSeverity::Error);
    EXPECT_THAT(console.Lines()[0].text, HasSubstr("Receiver.Explode failed: listener failed on purpose"));

    // A message queued before its object was destroyed finds no listener.
    NativeMessages::Post({"Receiver", "OnNetworkConnectivityChanged", "late"});
    DestroyImmediate(listener);
    m_runtime.Step();
    EXPECT_THAT(Received(), ElementsAre("Receiver:after"));
}

TEST_F(NativeMessagesTest, DesktopPlatformPollsReachabilityAndTurnsQuitRequestsIntoTheCloseSequence)
{
    bool up = true;
    Reachability::Instance().SetProbe([&] { return up; });
    // Settles the known state as connected before the platform exists, so that the later drop to
    // false counts as a change.
    Reachability::Instance().Poll();
    GameObject::Create("NetworkState").AddComponent<MessageListener>();
    {
        DesktopPlatform platform(m_runtime);
        const NativeClass receiver(DesktopNetworkStateReceiver::c_className);
        ASSERT_TRUE(receiver.CallStatic("SetReceiverName", {std::string("NetworkState")}));
        EXPECT_EQ(receiver.CallStatic("IsConnected").As<bool>(), true);

        up = false;
        // A single step is enough both to notice the change and to deliver its message.
        m_runtime.Step();
        EXPECT_THAT(Received(), ElementsAre("NetworkState:false"));

        Received().clear();
        platform.Lifecycle().OnWindowEvent(WindowEvent::FocusGained);
        DesktopLifecycle::RequestQuit();
        m_runtime.Step();
        EXPECT_THAT(Received(), ElementsAre("focus(true)", "pause(true)", "focus(false)", "quit"));
    }
    // Gone with the platform: no more polling.
    up = true;
    Received().clear();
    // The listener is still there and up has changed, so any remaining poll would add
    // "NetworkState:true" to the list.
    m_runtime.Step();
    EXPECT_TRUE(Received().empty());
    // The instance is shared and outlives this test, while its probe refers to the local up, so
    // the probe must be removed before returning.
    Reachability::Instance().SetProbe({});
}

} // namespace
} // namespace Engine
