/*
 * Follows a web view from its construction through native calls to the messages that come back,
 * and checks that opened links reach a receiver. Outgoing calls are read from a recording bridge.
 * Incoming ones are posted to a listener object by name and delivered when the runtime steps a
 * frame, so a test must step before it looks at events or state. One test swaps the recording
 * bridge for the real desktop view to cover the whole round trip.
 */
#include "core/platform/DeepLinkReceiver.h"
#include "core/platform/WebView.h"
#include "core/platform/WebViewEventsComponent.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/NativeMessages.h"
#include "engine/platform/RecordingNativeBridge.h"
#include "engine/render/Screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class WebViewTest : public ::testing::Test {
protected:
    // The bridge has to be installed before a test builds a WebView, because the constructor
    // already creates and initialises the native object through it. The portrait resolution gives
    // the tests a known screen shape.
    WebViewTest()
    {
        Engine::NativeBridge::Install(m_bridge);
        Engine::Screen::SetResolution(1080, 1920, false);
    }
    // Takes the recording bridge out of global use so that later tests do not call into it.
    ~WebViewTest() override { Engine::NativeBridge::Install(nullptr); }

    // A native message as it arrives: queued, delivered on the next frame.
    void Receive(const std::string& listener, const std::string& method, std::optional<std::string> argument = {})
    {
        Engine::NativeMessages::Post({listener, method, std::move(argument)});
        m_runtime.Step();
    }

    // Keeps only the Initialise calls, so tests of its arguments do not depend on what else the
    // view calls.
    std::vector<std::string> InitialiseCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_bridge->Calls()) {
            if (call.find(".Initialise(") != std::string::npos)
                calls.push_back(call);
        }
        return calls;
    }

    std::shared_ptr<Engine::RecordingNativeBridge> m_bridge = std::make_shared<Engine::RecordingNativeBridge>();
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    Engine::ConsoleCapture m_console;
};

// The counter is shared by the whole process and other tests raise it, so names are compared
// relative to its value at the start.
TEST_F(WebViewTest, ListenersAreNumberedAndKeptAcrossSceneLoads)
{
    const std::int32_t before = WebView::WebViewCount();
    WebView first("CrossClose");
    WebView second("CrossClose");
    ASSERT_NE(first.ListenerObject(), nullptr);
    EXPECT_EQ(first.ListenerObject()->name(), "WebViewListener_" + std::to_string(before + 1));
    EXPECT_EQ(second.ListenerObject()->name(), "WebViewListener_" + std::to_string(before + 2));
    EXPECT_TRUE(first.ListenerObject()->IsPersistent());
}

TEST_F(WebViewTest, TheTouchAreaFollowsTheScreensShapeAtConstruction)
{
    // Wide screens get 0.25 and 0.5, tall ones 1 and a third. A square counts as tall. The third
    // is written as 0.33333334 because it is printed from a float.
    const struct {
        int width;
        int height;
        const char* proportion;
    } cases[] = {{1920, 1080, "0.25, 0.5"}, {1080, 1920, "1, 0.33333334"}, {1000, 1000, "1, 0.33333334"}};
    for (const auto& c : cases) {
        // Clears the log on each round so that ElementsAre sees one Initialise call, the one from
        // this view.
        m_bridge->ClearCalls();
        Engine::Screen::SetResolution(c.width, c.height, false);
        WebView view("CrossClose");
        const std::string listener = view.ListenerObject()->name();
        EXPECT_THAT(InitialiseCalls(),
                    ElementsAre("Call com.quendle.web.WebView.Initialise(\"" + listener +
                                "\", \"OnWebViewClosed\", \"OnWebViewLoaded\", \"OnWebViewError\", false, " +
                                c.proportion + ", \"\")"))
            << c.width << "x" << c.height;
    }
    // Given proportions replace the defaults.
    m_bridge->ClearCalls();
    Engine::Screen::SetResolution(1920, 1080, false);
    // The screen is landscape here, and the first pair is the one passed on: 0.5 and 0.75 in place
    // of 0.25 and 0.5.
    WebView given("CrossClose", "Close", true, std::pair{0.5f, 0.75f}, std::pair{0.9f, 0.1f});
    EXPECT_THAT(InitialiseCalls().front(), HasSubstr("true, 0.5, 0.75, \"Close\")"));
}

// Two requests leave no trace in the expected log: ScrollEnabled(false), and the Show() after
// Dispose(). JavaScript is switched on before the page loads, and the native view is removed
// before its handle is released.
TEST_F(WebViewTest, CallsTheNativeViewInTheOrderItExpects)
{
    WebView view("CrossClose");
    view.Load("https://games.example.com/moregames/play?games=QV");
    view.Show();
    view.ScrollEnabled(false);
    view.Hide();
    view.Dispose();
    view.Show();
    EXPECT_THAT(m_bridge->Calls(),
                ElementsAre("NewObject com.quendle.web.WebView()", HasSubstr("com.quendle.web.WebView.Initialise("),
                            "Call com.quendle.web.WebView.SetJavaScriptEnabled(true)",
                            "Call com.quendle.web.WebView.LoadWebsite(\"https://games.example.com/moregames/play?games=QV\")",
                            "Call com.quendle.web.WebView.SetVisible(true)", "Call com.quendle.web.WebView.SetVisible(false)",
                            "Call com.quendle.web.WebView.remove()", "Release com.quendle.web.WebView"));
    EXPECT_EQ(m_bridge->HeldReferences(), 0u);
}

TEST_F(WebViewTest, LoadedErrorAndClosedMessagesReachTheView)
{
    WebView view("CrossClose");
    const std::string listener = view.ListenerObject()->name();
    std::vector<bool> loads;
    int closes = 0;
    view.WebViewLoaded.Add([&](bool success) { loads.push_back(success); });
    view.WebViewClosed.Add([&] { ++closes; });

    // An error message raises the loaded event with false, so listeners hear about both outcomes
    // through one event.
    Receive(listener, "OnWebViewError", std::string("no connection"));
    EXPECT_FALSE(view.Loaded());
    Receive(listener, "OnWebViewLoaded");
    EXPECT_TRUE(view.Loaded());
    EXPECT_THAT(loads, ElementsAre(false, true));

    view.Show();
    Receive(listener, "OnWebViewClosed");
    EXPECT_TRUE(view.Closed());
    EXPECT_EQ(closes, 1);
    // Showing the view again clears the closed state, so the same view can be reopened.
    view.Show();
    EXPECT_FALSE(view.Closed());

    std::vector<std::string> logged;
    // Cuts each line after "> " to compare the message without the logger's prefix, and skips
    // lines of other categories.
    for (const std::string& line : m_console.Texts()) {
        if (line.find("[WebView]") != std::string::npos)
            logged.push_back(line.substr(line.find("> ") + 2));
    }
    EXPECT_THAT(logged, ElementsAre("OnWebViewError:no connection", "OnWebViewLoaded", "OnWebViewClosed"));

    // Disposed: the listener is gone, so a late message finds nothing.
    view.Dispose();
    // A frame is run first so that the destruction of the listener has taken effect before it is
    // looked up by name.
    m_runtime.Step();
    EXPECT_EQ(Engine::GameObject::FindObjectByName(listener), nullptr);
    Receive(listener, "OnWebViewLoaded");
    Receive(listener, "OnWebViewClosed");
    EXPECT_THAT(loads, ElementsAre(false, true));
    EXPECT_EQ(closes, 1);
}

// The whole way on this machine: the desktop view refuses a page that is not https, and
// the failure comes back as the view's loaded event with false on the next frame.
TEST_F(WebViewTest, TheDesktopViewRefusesAnAddressThatIsNotHttps)
{
    // Removes the recording bridge before the view is built, so that the desktop implementation
    // answers instead.
    Engine::NativeBridge::Install(nullptr);
    Engine::DesktopWebView::SetMode(Engine::DesktopWebView::Mode::Headless);
    WebView view("CrossClose");
    std::vector<bool> loads;
    view.WebViewLoaded.Add([&](bool success) { loads.push_back(success); });
    view.Load("http://games.example.com/moregames");
    view.Show();
    // The refusal must not raise the event from inside Load or Show; it arrives with the next
    // frame, like any other native message.
    EXPECT_THAT(loads, IsEmpty());
    m_runtime.Step();
    EXPECT_THAT(loads, ElementsAre(false));
    // Stops the test here if nothing was recorded, because back() on an empty list is undefined.
    // The refused address is recorded all the same.
    ASSERT_FALSE(Engine::DesktopWebView::Records().empty());
    EXPECT_EQ(Engine::DesktopWebView::Records().back().url, "http://games.example.com/moregames");
    // The player closes it.
    int closes = 0;
    view.WebViewClosed.Add([&] { ++closes; });
    // Closing also goes through the message queue, so the event is counted only after another
    // frame.
    EXPECT_TRUE(Engine::DesktopWebView::Close());
    m_runtime.Step();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(view.Closed());
    view.Dispose();
}

// Stores each link that the base class hands to ProcessURL, so a test can see exactly what got
// through. It binds no members of its own and passes the base class's bindings on.
class LinkCatcher final : public DeepLinkReceiver {
    ENGINE_COMPONENT(LinkCatcher, "Quendle.Tests.LinkCatcher")

public:
    static void BindMembers(Engine::TypeBinder<LinkCatcher>& binder) { DeepLinkReceiver::BindMembers(binder); }

    std::vector<std::string> links;

protected:
    void ProcessURL(const std::string& url) override { links.push_back(url); }
};

TEST_F(WebViewTest, AnOpenedLinkReachesTheReceiverUnlessItIsEmpty)
{
    // The object's name is the address that messages are posted to, so it must match the "Links"
    // used below.
    auto& catcher = Engine::GameObject::Create("Links").AddComponent<LinkCatcher>();
    Receive("Links", "OnOpenURL", std::string(""));
    Receive("Links", "OnOpenURL", std::string("zindle://dictionary"));
    EXPECT_THAT(catcher.links, ElementsAre("zindle://dictionary"));
    std::size_t logged = 0;
    for (const std::string& line : m_console.Texts())
        logged += line.find("Attempted to open URL: '") != std::string::npos ? 1 : 0;
    // Both attempts are logged, the empty one included; it is dropped after the log line and
    // before ProcessURL.
    EXPECT_EQ(logged, 2u);
}

} // namespace
} // namespace Quendle::Core
