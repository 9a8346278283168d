/*
 * Checks the life of the more-games page: enabling the component starts a hidden load, ShowPage
 * makes the loaded page visible, and what follows a close depends on the way out. The back key
 * drops the view until the component is enabled again, while the page's own close button has it
 * replaced with a fresh hidden one. Enabling also stops a cross-promotion that is on screen.
 */
#include "services/promotion/WebUtil.h"

#include "engine/core/GameObject.h"
#include "services/promotion/CrossPromo.h"
#include "tests/services/promotion/PromotionFixture.h"

#include <gtest/gtest.h>

namespace Quendle::Promotion {
namespace {

class WebUtilTest : public Testing::PromotionFixture {
protected:
    WebUtil& Make() { return Engine::GameObject::Create("MoreGames").AddComponent<WebUtil>(); }
};

TEST_F(WebUtilTest, ThePagePreloadsHiddenShowsOnRequestAndTheBackKeyClosesItOnce)
{
    int closes = 0;
    const auto token = WebUtil::CloseMoreGames().Add([&] { ++closes; });
    WebUtil& page = Make();
    ASSERT_NE(page.HeldView(), nullptr);
    // A request made before the load has ended is dropped, not kept for later: the page is still
    // hidden once loaded.
    page.ShowPage(); // not loaded yet
    EXPECT_FALSE(page.PageShown());
    ASSERT_TRUE(Pump([&] { return page.PageLoaded(); }));
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
    ASSERT_FALSE(Engine::DesktopWebView::Records().empty());
    EXPECT_EQ(Engine::DesktopWebView::Records().back().url,
              m_server.BaseUrl() + "/services/xpromo/moregames/play?games=qv");

    // A hidden preload does not answer the back key.
    UI::BackKey::Press();
    Frames(2);
    EXPECT_EQ(closes, 0);
    EXPECT_NE(page.HeldView(), nullptr);

    page.ShowPage();
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 1);
    UI::BackKey::Press();
    Frames(3);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(page.HeldView(), nullptr);
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);

    // The next enable loads it anew.
    page.SetEnabled(false);
    // Loading is tied to enabling, so the component is switched off and on to get a view again.
    page.SetEnabled(true);
    EXPECT_NE(page.HeldView(), nullptr);
    WebUtil::CloseMoreGames().Remove(token);
}

TEST_F(WebUtilTest, TheCloseButtonPreloadsAFreshHiddenPage)
{
    int closed = 0;
    WebUtil& page = Make();
    page.m_OnCloseWeb.Add([&] { ++closed; });
    ASSERT_TRUE(Pump([&] { return page.PageLoaded(); }));
    // Kept only for comparing addresses; it is not dereferenced after the close.
    Core::WebView* first = page.HeldView();
    page.ShowPage();
    ASSERT_TRUE(Engine::DesktopWebView::Close());
    ASSERT_TRUE(Pump([&] { return closed == 1; }));
    ASSERT_NE(page.HeldView(), nullptr);
    EXPECT_NE(page.HeldView(), first);
    EXPECT_FALSE(page.PageShown());
    ASSERT_TRUE(Pump([&] { return page.PageLoaded(); }));
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
}

TEST_F(WebUtilTest, EnablingStopsTheCrossPromotion)
{
    auto& promo = Engine::GameObject::Create("CrossPromo").AddComponent<CrossPromo::CrossPromo>();
    ASSERT_TRUE(Pump([&] { return promo.Shown(); }));
    Make();
    // Ready is false before another frame runs; the frames after it let the view itself disappear.
    EXPECT_FALSE(promo.Ready());
    Frames(2);
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
}

} // namespace
} // namespace Quendle::Promotion
