/*
 * Runs the cross-promotion component against the development server and checks what it asks for,
 * when its page becomes visible and what it leaves in the store. A test makes the component, steps
 * frames until the answer or the page has come, then acts through the web view's close button, the
 * back key, or Pause and Resume. Of these only the close button stores the promotion's id and
 * time, which the next request builds on. Two plain tests at the end cover the escaping of query
 * values and the choice of trusted addresses.
 */
#include "services/promotion/CrossPromo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/net/WebClient.h"
#include "services/promotion/PromoLinks.h"
#include "storage/KeyValueStorage.h"
#include "tests/services/promotion/PromotionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Quendle::CrossPromo {
namespace {

using Core::Storage::KeyValueStorage;
using Core::Storage::Value;

constexpr std::int64_t c_now = 1'700'000'000;

class CrossPromoTest : public Testing::PromotionFixture {
protected:
    CrossPromoTest() { CrossPromo::SetClock([] { return c_now; }); }
    // The clock is static, so the empty one is put back for later tests.
    ~CrossPromoTest() override { CrossPromo::SetClock({}); }

    CrossPromo& Make() { return Engine::GameObject::Create("CrossPromo").AddComponent<CrossPromo>(); }

    // Gives -1 when nothing is stored, which keeps that case apart from 0, the id a first run
    // sends.
    static std::int32_t StoredId()
    {
        return static_cast<std::int32_t>(KeyValueStorage::GetValue(CrossPromo::LastIdKey, Value(std::int32_t{-1})));
    }
};

TEST_F(CrossPromoTest, AFirstRunAsksWithNothingStoredShowsThePageAndItsCloseButtonStoresIt)
{
    CrossPromo& promo = Make();
    ASSERT_TRUE(Pump([&] { return promo.Shown(); }));
    // With no stored time the difference counts from 0, so it is the whole clock value,
    // 1,700,000,000, as in the logged address.
    EXPECT_EQ(promo.PreviousPromo(), 0);
    EXPECT_EQ(promo.DiffTime(), c_now);
    EXPECT_TRUE(Logged("&last_id=0&"));
    EXPECT_TRUE(Logged("&seconds_since_last=1700000000&"));
    EXPECT_EQ(promo.LastPromoId(), 101);
    EXPECT_EQ(promo.LastPromoUrl(), m_server.BaseUrl() + "/services/xpromo/page/101");
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 1);

    ASSERT_TRUE(Engine::DesktopWebView::Close());
    ASSERT_TRUE(Pump([&] { return !promo.Ready(); }));
    EXPECT_FALSE(promo.Shown());
    EXPECT_EQ(StoredId(), 101);
    EXPECT_EQ(static_cast<std::int64_t>(KeyValueStorage::GetValue(CrossPromo::LastTimeKey, Value(std::int64_t{0}))), c_now);

    // The next run names the one closed and is offered the next promotion.
    CrossPromo::SetClock([] { return c_now + 90; });
    promo.Restart();
    ASSERT_TRUE(Pump([&] { return promo.Shown(); }));
    // The time stored at the close was c_now, so the new clock gives c_now + 90 - c_now = 90.
    EXPECT_EQ(promo.PreviousPromo(), 101);
    EXPECT_EQ(promo.DiffTime(), 90);
    EXPECT_EQ(promo.LastPromoId(), 102);
}

TEST_F(CrossPromoTest, AFailingServerADownPageOrAnUntrustedPageShowNothing)
{
    // viewMade tells two kinds of failure apart: an answer without a usable address gets no web
    // view, while "down" gets one whose page fails to load. A null logged means that no message is
    // checked.
    const struct {
        const char* mode;
        bool viewMade;
        const char* logged;
    } cases[] = {
        {"fail", false, "CrossPromo: HTTP 503"},
        {"empty", false, nullptr},
        {"offsite", false, "not a trusted address"},
        {"down", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Switch(c.mode);
        // The fixture lives through all four cases, so lines and records of the one before would
        // satisfy the waits below.
        m_console.Clear();
        Engine::DesktopWebView::ClearRecords();
        CrossPromo& promo = Make();
        if (c.viewMade) {
            ASSERT_TRUE(Pump([] { return LoadEnded("/services/xpromo/page/"); }));
            // rfind from position 0 can match only at the start, so the outcome has to begin with
            // "failed".
            EXPECT_EQ(Engine::DesktopWebView::Records().back().outcome.rfind("failed", 0), 0u);
            EXPECT_TRUE(promo.Ready());
        } else {
            ASSERT_TRUE(Pump([&] { return Logged("CrossPromo: url="); }));
            // One frame lets the logged request start, so that zero active transfers means it has
            // ended; the two frames after let the component take the answer in.
            Frames(1);
            ASSERT_TRUE(Pump([&] { return Engine::Net::WebClient::Instance().ActiveTransfers() == 0; }));
            Frames(2);
            EXPECT_FALSE(promo.Ready());
            EXPECT_TRUE(Engine::DesktopWebView::Records().empty());
        }
        if (c.logged != nullptr) {
            EXPECT_TRUE(Logged(c.logged));
        }
        Frames(3);
        EXPECT_FALSE(promo.Shown());
        EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
        EXPECT_EQ(StoredId(), -1);
        Engine::DestroyImmediate(promo.gameObject());
    }
}

TEST_F(CrossPromoTest, APauseOrTheBackKeyBeforeThePageLoadedKeepsItHiddenAndStoresNothing)
{
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "round started");
        Engine::DesktopWebView::ClearRecords();
        CrossPromo& promo = Make();
        ASSERT_TRUE(Pump([&] { return promo.Ready(); }));
        if (backKey)
            UI::BackKey::Press();
        else
            promo.Pause();
        Frames(1);
        if (backKey) {
            // The view is dropped at once; whatever its page did, it never shows.
            EXPECT_FALSE(promo.Ready());
            // 50 rounds of at least 5 ms give a load still under way some 250 ms to end.
            for (int i = 0; i < 50; ++i) {
                Frames(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            for (const auto& shown : Engine::DesktopWebView::Records())
                EXPECT_FALSE(shown.visible) << shown.url;
        } else {
            // A pause keeps the view, so its load runs on to the end, and Resume must still not
            // show it.
            ASSERT_TRUE(Pump([] { return LoadEnded("/services/xpromo/page/"); }));
            Frames(2);
        }
        promo.Resume();
        Frames(3);
        EXPECT_FALSE(promo.Shown());
        EXPECT_EQ(promo.Ready(), !backKey);
        EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
        EXPECT_EQ(StoredId(), -1);
        Engine::DestroyImmediate(promo.gameObject());
    }
}

TEST_F(CrossPromoTest, TheBackKeyClosesAShownPageWithoutStoringIt)
{
    CrossPromo& promo = Make();
    ASSERT_TRUE(Pump([&] { return promo.Shown(); }));
    UI::BackKey::Press();
    Frames(2);
    EXPECT_FALSE(promo.Ready());
    EXPECT_EQ(Engine::DesktopWebView::VisibleCount(), 0);
    EXPECT_EQ(StoredId(), -1);
}

TEST(PromoLinksTest, QueryValuesAreEscapedAsUriData)
{
    EXPECT_EQ(Promotion::PromoLinks::EscapeDataString("Pixel 7 Pro"), "Pixel%207%20Pro");
    EXPECT_EQ(Promotion::PromoLinks::EscapeDataString("a-b_c.d~e/f&g=h"), "a-b_c.d~e%2Ff%26g%3Dh");
    EXPECT_EQ(Promotion::PromoLinks::EscapeDataString("\xC3\xB1"), "%C3%B1");
}

TEST(PromoLinksTest, OnlyTrustedPagesAreAccepted)
{
    // Accepted are https on the service host or a subdomain of it, and plain http on the local
    // machine. Refused are, among others, an address with a user part, a longer host that merely
    // begins with the service's name, and a raw space.
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"https://services.corvane.example/services/xpromo/page/1?x=1", true},
        {"https://qa.services.corvane.example/page", true},
        {"http://127.0.0.1:8080/services/xpromo/page/1", true},
        {"http://localhost/page#top", true},
        {"https://promotions.elsewhere.example/page", false},
        {"http://services.corvane.example/page", false},
        {"https://user@services.corvane.example/page", false},
        {"https://services.corvane.example.evil.example/page", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://services.corvane.example/page?a=b c", false},
        {"", false},
    };
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    for (const auto& c : cases)
        EXPECT_EQ(Promotion::PromoLinks::IsTrustedPage(c.url), c.trusted) << c.url;
    Engine::Resources::SetRoot({});
}

} // namespace
} // namespace Quendle::CrossPromo
