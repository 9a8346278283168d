// The settings screen's more-games page and the cross-promotion in the whole game, against
// the development server: the promotion shows over the main menu, the settings stop it,
// the page kept loaded shows at once and the back key closes only the page.

#include "core/platform/WebView.h"
#include "backend/transport/ConnectionConfig.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/DesktopWebView.h"
#include "services/promotion/CrossPromo.h"
#include "services/promotion/WebUtil.h"
#include "tests/support/DevServer.h"
#include "tests/ui/SceneDriver.h"
#include "ui/screens/SettingsScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using Quendle::Promotion::WebUtil;

class MoreGamesSettingsTest : public ZindleTesting::SceneDriver {
protected:
    void SetUp() override
    {
        // The override and the headless mode are set before the base builds the game, so that the
        // promotion's first request already goes to this server.
        ASSERT_TRUE(m_server.IsRunning()) << m_server.Error();
        Quendle::Corvane::ConnectionConfig::SetServerOverride(m_server.BaseUrl());
        Engine::DesktopWebView::SetMode(Engine::DesktopWebView::Mode::Headless);
        SceneDriver::SetUp();
    }
    void TearDown() override
    {
        // The scene goes first, while the override still names the server it talks to.
        SceneDriver::TearDown();
        Quendle::Corvane::ConnectionConfig::SetServerOverride({});
    }

    // Frames, with the server answering in real time, until `done` (false after 10 s).
    bool Await(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the time limit, so one that already holds costs no frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    Zindle::Testing::DevServer m_server;
    Engine::DesktopPlatform m_platform{m_runtime};
};

TEST_F(MoreGamesSettingsTest, TheKeptPageShowsAtOnceAndTheBackKeyClosesOnlyThePage)
{
    auto* promo = Quendle::CrossPromo::CrossPromo::Instance();
    ASSERT_TRUE(Await([&] { return promo->Shown(); })) << "the promotion over the main menu";
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 1);

    OpenFromMenuStrip("SettingsButton", "Settings");
    // The more-games component in the settings stops the promotion when it is enabled, which
    // opening the screen brings about.
    EXPECT_FALSE(promo->Ready()) << "the settings stop the promotion";
    const std::string more = "Menu/Settings/ScrollRect/Content/MoreGamesButton";
    auto* page = Node(more)->GetComponent<WebUtil>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Await([&] { return page->PageLoaded(); }));
    // Loaded but hidden: the promotion's view is gone and this one waits for the tap.
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);

    int closes = 0;
    // The event is static and the listener refers to the local counter, so the token has to take
    // it off before the test returns.
    const auto token = WebUtil::CloseMoreGames().Add([&] { ++closes; });
    auto* settings = Node("Menu/Settings")->GetComponent<SettingsScreen>();
    // Taken before the tap: the same count afterwards shows that the preloaded view was used and
    // none was made for the tap.
    const std::int32_t views = Quendle::Core::WebView::WebViewCount();
    Tap(more);
    EXPECT_TRUE(page->PageShown());
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 1);
    EXPECT_EQ(Quendle::Core::WebView::WebViewCount(), views) << "no second view";
    EXPECT_EQ(settings->m_moreGames, nullptr);
    // The screen is disabled while the page covers it; the close below enables it again.
    EXPECT_FALSE(settings->enabled());

    Back();
    // Ten frames leave room for a late second reaction to the press, which the number of closes
    // and the state would reveal.
    Tick(10);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
    EXPECT_TRUE(settings->enabled());
    EXPECT_EQ(State(), "Settings") << "the same press does not leave the settings";
    // Only this second press belongs to the settings and leads back to the menu.
    Back();
    EXPECT_TRUE(Reach("MainMenuIdle"));
    WebUtil::CloseMoreGames().Remove(token);
}

TEST_F(MoreGamesSettingsTest, ThePagesCloseButtonBringsTheSettingsBack)
{
    OpenFromMenuStrip("SettingsButton", "Settings");
    const std::string more = "Menu/Settings/ScrollRect/Content/MoreGamesButton";
    auto* page = Node(more)->GetComponent<WebUtil>();
    ASSERT_TRUE(Await([&] { return page->PageLoaded(); }));
    auto* settings = Node("Menu/Settings")->GetComponent<SettingsScreen>();
    Tap(more);
    ASSERT_FALSE(settings->enabled());
    ASSERT_TRUE(Engine::DesktopWebView::Close());
    Tick(3);
    EXPECT_TRUE(settings->enabled());
    // Unlike the back key, the close button has the component preload another page, and that one
    // starts hidden.
    EXPECT_FALSE(page->PageShown());
    ASSERT_TRUE(Await([&] { return page->PageLoaded(); })) << "a fresh page kept loaded";
    Back();
    EXPECT_TRUE(Reach("MainMenuIdle"));
}

} // namespace
