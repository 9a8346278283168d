/*
 * Runs the desktop web view against a loopback HTTP server, first headless with pages fetched by
 * the web client, then in a real window. Native calls start a load or change visibility, and load
 * results arrive once frames are pumped, both as messages to the listener and as records. Refused
 * addresses and closing are reported at once, with no pumping. Mode and records are static, so the
 * fixtures reset them around each test.
 */
#include "engine/net/WebClient.h"
#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/NativeObject.h"
#include "engine/platform/UrlOpener.h"
#include "tests/engine/net/LoopbackServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class DesktopWebViewTest : public ::testing::Test {
protected:
    DesktopWebViewTest()
    {
        // Set before anything is created, because the mode is static and a window test may have
        // run earlier in the process.
        DesktopWebView::SetMode(DesktopWebView::Mode::Headless);
        DesktopWebView::Register(*m_bridge, [this](NativeMessage message) { m_posted.push_back(message); });
        DesktopWebView::ClearRecords();
        m_server.Http().Get("/moregames", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>More games</body></html>", "text/html");
        });
        // A server that answers with an error status is a different failure from one that cannot
        // be reached; this route provides the first kind.
        m_server.Http().Get("/gone", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    }
    ~DesktopWebViewTest() override { DesktopWebView::ClearRecords(); }

    // Names the listener and its callbacks in the order closed, loaded, error. The expected
    // messages in the tests repeat these strings, so change them together.
    NativeObject View()
    {
        NativeObject view = NativeObject::Create(DesktopWebView::c_className, {}, m_bridge);
        EXPECT_TRUE(view.Call("Initialise", {std::string("WebViewListener_1"), std::string("OnWebViewClosed"),
                                             std::string("OnWebViewLoaded"), std::string("OnWebViewError"), false,
                                             0.25f, 0.5f, std::string()})
                        .IsOk());
        EXPECT_TRUE(view.Call("SetJavaScriptEnabled", {true}).IsOk());
        return view;
    }

    // Frames until something is posted (the fetch runs on the loopback peer's thread).
    void PumpUntilPosted()
    {
        // Returns silently after ten seconds, so callers must check the messages themselves. It
        // also returns at once if a message is already there, which is why tests clear the list
        // before a second load.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_posted.empty() && std::chrono::steady_clock::now() < deadline) {
            Net::WebClient::Instance().Poll();
            DesktopWebView::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::shared_ptr<DesktopNativeBridge> m_bridge = std::make_shared<DesktopNativeBridge>();
    std::vector<NativeMessage> m_posted;
    // Declared last, so it is destroyed first, while the other members that a request handler
    // could reach through the fixture still exist.
    ZindleTesting::LoopbackServer m_server;
};

TEST_F(DesktopWebViewTest, OnlyHttpsAndThisMachinesHttpAreLoaded)
{
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://games.example.com/moregames/play?games=QV", true},
        {"HTTPS://games.example.com", true},
        {"http://localhost:8080/page", true},
        {"http://127.0.0.1/page", true},
        {"http://[::1]:9000/", true},
        {"http://games.example.com/moregames", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"https://user@games.example.com/", false},
        {"http://localhost@evil.example.com/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://games.example.com/", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopWebView::IsAllowed(c.url), c.allowed) << c.url;
}

TEST_F(DesktopWebViewTest, APageThatAnswersIsReportedLoadedAndRecorded)
{
    NativeObject view = View();
    ASSERT_TRUE(view.Call("LoadWebsite", {m_server.Url("/moregames")}).IsOk());
    ASSERT_TRUE(view.Call("SetVisible", {true}).IsOk());
    // The view counts as visible as soon as it is told to be, before its page has loaded.
    EXPECT_EQ(DesktopWebView::VisibleCount(), 1);
    PumpUntilPosted();
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"WebViewListener_1", "OnWebViewLoaded", std::nullopt}));
    // One load makes one record, which holds the address, the visibility and the outcome together.
    ASSERT_EQ(DesktopWebView::Records().size(), 1u);
    EXPECT_EQ(DesktopWebView::Records()[0].url, m_server.Url("/moregames"));
    EXPECT_TRUE(DesktopWebView::Records()[0].visible);
    EXPECT_EQ(DesktopWebView::Records()[0].outcome, "loaded");

    // The player closes it: hidden, and the listener hears of it.
    m_posted.clear();
    // Close acts on a visible view and returns whether it found one. The message is posted inside
    // the call, so no frames are pumped here.
    EXPECT_TRUE(DesktopWebView::Close());
    EXPECT_EQ(DesktopWebView::VisibleCount(), 0);
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"WebViewListener_1", "OnWebViewClosed", std::nullopt}));
    EXPECT_FALSE(DesktopWebView::Close()) << "nothing visible is left";
}

TEST_F(DesktopWebViewTest, AFailedPageIsReportedWithWhatWentWrong)
{
    NativeObject view = View();
    ASSERT_TRUE(view.Call("LoadWebsite", {m_server.Url("/gone")}).IsOk());
    PumpUntilPosted();
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].method, "OnWebViewError");
    // The argument is optional; value_or turns a missing text into a plain mismatch where reading
    // an empty optional would be undefined.
    EXPECT_THAT(m_posted[0].argument.value_or(""), HasSubstr("404"));

    // Nobody listens any more: a peer that is gone.
    m_posted.clear();
    // Built while the server still runs, so the address is one that worked until Stop.
    const std::string unreachable = m_server.Url("/moregames");
    m_server.Stop();
    ASSERT_TRUE(view.Call("LoadWebsite", {unreachable}).IsOk());
    PumpUntilPosted();
    ASSERT_EQ(m_posted.size(), 1u);
    EXPECT_EQ(m_posted[0].method, "OnWebViewError");
    // The newest record is the one to check, since the 404 load before it left its own.
    EXPECT_THAT(DesktopWebView::Records().back().outcome, HasSubstr("failed"));
}

TEST_F(DesktopWebViewTest, AnAddressThatIsNotHttpsIsRefusedWithoutBeingFetched)
{
    NativeObject view = View();
    const int before = m_server.hits;
    m_server.Http().Get("/counted", [this](const httplib::Request&, httplib::Response& response) {
        ++m_server.hits;
        response.set_content("x", "text/plain");
    });
    // The call itself succeeds even for a refused address; the refusal reaches the listener
    // through the error callback.
    ASSERT_TRUE(view.Call("LoadWebsite", {std::string("http://games.example.com/moregames")}).IsOk());
    ASSERT_TRUE(view.Call("LoadWebsite", {std::string("javascript:alert(1)")}).IsOk());
    // Nothing has been pumped, so both refusals were posted from inside LoadWebsite, one for each
    // call and in call order.
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"WebViewListener_1", "OnWebViewError",
                                                    std::string("refused: not an https address")},
                                      NativeMessage{"WebViewListener_1", "OnWebViewError",
                                                    std::string("refused: not an https address")}));
    EXPECT_EQ(DesktopWebView::Records().back().outcome, "refused: not an https address");
    EXPECT_EQ(m_server.hits, before);
}

TEST_F(DesktopWebViewTest, ARemovedViewReportsNothingMore)
{
    NativeObject view = View();
    ASSERT_TRUE(view.Call("LoadWebsite", {m_server.Url("/moregames")}).IsOk());
    ASSERT_TRUE(view.Call("SetVisible", {true}).IsOk());
    ASSERT_TRUE(view.Call("remove").IsOk());
    // A fixed number of frames is used because success here means silence, and PumpUntilPosted
    // would then wait out its full ten seconds.
    for (int frame = 0; frame < 50; ++frame) {
        Net::WebClient::Instance().Poll();
        DesktopWebView::Pump();
    }
    EXPECT_THAT(m_posted, IsEmpty());
    EXPECT_EQ(DesktopWebView::VisibleCount(), 0);
    EXPECT_FALSE(view.Call("Initialise", {std::string("only one")}).IsOk());
    EXPECT_FALSE(view.Call("Explode").IsOk());
}

} // namespace
} // namespace Engine

namespace Engine {
namespace {

// The real web view: WebKitGTK in a window of its own, driven frame by frame. It needs a
// display (the "webview_window" test gives it a virtual one); without one it is skipped.
class DesktopWebViewWindowTest : public DesktopWebViewTest {
protected:
    // Runs after the base constructor has chosen headless mode and overrides it. Skipping returns
    // before the switch, and gtest then leaves out the test body.
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display";
        DesktopWebView::SetMode(DesktopWebView::Mode::Window);
        UrlOpener::SetHeadless(true);
        // Drops what earlier tests recorded, so the later check for an empty list speaks of this
        // test alone.
        UrlOpener::TakeRecorded();
    }
    // The mode outlives the fixture, so it goes back to headless for tests that expect no window.
    void TearDown() override { DesktopWebView::SetMode(DesktopWebView::Mode::Headless); }

    // Frames of the loop, each pumping without waiting, until `done` or 20 s.
    template <typename Done>
    void Frames(Done done)
    {
        // The condition is tested before each pump, so one that already holds costs no frame.
        // Running out of time is silent and callers assert afterwards. Unlike PumpUntilPosted,
        // this never polls the web client: the window loads its pages without it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            DesktopWebView::Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
};

TEST_F(DesktopWebViewWindowTest, APageLoadsFailsAndNeverLeavesForAnAddressItDoesNotLoad)
{
    // The page moves away from its own onload handler, so the attempt to leave comes right around
    // the moment the load is reported.
    m_server.Http().Get("/away", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("<html><body onload=\"location.href='http://games.example.com/elsewhere'\">Away</body></html>",
                             "text/html");
    });
    NativeObject view = View();
    ASSERT_TRUE(view.Call("LoadWebsite", {m_server.Url("/away")}).IsOk());
    ASSERT_TRUE(view.Call("SetVisible", {true}).IsOk());
    Frames([&] { return !m_posted.empty(); });
    ASSERT_FALSE(m_posted.empty());
    EXPECT_EQ(m_posted[0], (NativeMessage{"WebViewListener_1", "OnWebViewLoaded", std::nullopt}));
    EXPECT_EQ(DesktopWebView::Records().front().outcome, "loaded");
    // The page's move to a plain http address elsewhere was handed to the opener, which
    // refuses it too; the view keeps its page and reports nothing.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The condition looks only at the clock, giving a late message half a second to show up: at 16
    // ms a frame, about 31 frames at most.
    Frames([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(m_posted.size(), 1u);
    EXPECT_THAT(UrlOpener::TakeRecorded(), IsEmpty());

    // A page that cannot be reached fails.
    m_posted.clear();
    const std::string gone = m_server.Url("/moregames");
    m_server.Stop();
    ASSERT_TRUE(view.Call("LoadWebsite", {gone}).IsOk());
    Frames([&] { return !m_posted.empty(); });
    ASSERT_FALSE(m_posted.empty());
    EXPECT_EQ(m_posted[0].method, "OnWebViewError");
    // Removed while window mode is still set, since TearDown switches back to headless.
    ASSERT_TRUE(view.Call("remove").IsOk());
}

} // namespace
} // namespace Engine
