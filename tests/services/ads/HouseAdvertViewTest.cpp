/*
 * Checks what the desktop adverts look like and how they react, by drawing them offscreen and
 * pressing them through the pointer. The fixture joins a development server, the SDK, the provider
 * and the advert manager to an offscreen renderer. A test requests an advert, pumps frames until
 * its node exists, then reads pixels back or taps the middle of a node. Sound is judged from the
 * rendered mix as well as from the master volume. Clicks and closings are followed back up to the
 * manager's held adverts and its finish event.
 */
#include "services/ads/HouseAdvertView.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/render/RuntimeArt.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "services/ads/AdManager.h"
#include "services/ads/Advertising.h"
#include "services/ads/DesktopAdMediationSdk.h"
#include "services/ads/IronSourceProvider.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quendle::Advertising {
namespace {

using Unit = IronSourceProvider::AdUnit;
using Rgba = Engine::PixelImage::Rgba;

constexpr int c_width = 540;
constexpr int c_height = 960;
// The pixel checks take this exact colour to mean that nothing was drawn there, so the renderer
// has to clear to the same value.
constexpr Rgba c_clear{10, 120, 30, 255};

// Keeps banners allowed and adverts enabled, so a banner missing from the screen is never the
// policy's doing.
struct AlwaysBanners final : AdvertPolicy {
    bool ShouldShowBannerAdverts() const override { return true; }
    bool AdvertsDisabled() const override { return false; }
};

// The desktop SDK's adverts on screen, drawn offscreen and pressed through the pointer,
// against the real server.
class HouseAdvertViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        std::string error;
        renderer = Engine::Renderer::CreateOffscreen(c_width, c_height, error);
        ASSERT_NE(renderer, nullptr) << error;
        // Built from c_clear so the two cannot drift apart. With another colour Painted would
        // count the whole empty window.
        renderer->SetClearColour(Engine::Colour::FromBytes(c_clear.r, c_clear.g, c_clear.b));
        // Taps go through the pointer, and this component is what carries them to the nodes.
        Engine::GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();
        sdk = std::make_shared<DesktopAdMediationSdk>(server.BaseUrl());
        provider = std::make_shared<IronSourceProvider>(sdk, "zindle-dev", std::vector<Unit>{Unit::Interstitial, Unit::Banner});
        Advertising::Instance()->AddProvider(provider);
        provider->StartSession();
        ads = AdManager::Instance();
        ads->SetPolicy(std::make_shared<AlwaysBanners>());
        ads->EventInterstitialAdvertFinished.Add([this] { ++finished; });
        Engine::AudioMixer::SetMasterVolume(1.0f);
        Engine::UrlOpener::SetHeadless(true);
        // Recorded addresses are static state. Taking them here empties the record, so the later
        // checks for emptiness see this test's clicks alone.
        Engine::UrlOpener::TakeRecorded();
    }
    // Volume and asset root are static too. A test that stops halfway through a muted advert would
    // otherwise leave the next one silent.
    void TearDown() override
    {
        Engine::AudioMixer::SetMasterVolume(1.0f);
        Engine::Resources::SetRoot({});
    }

    void Frame()
    {
        // The virtual clock only moves when told to, so each frame adds a sixtieth of a second
        // before the step that uses it.
        clock->Advance(1.0 / 60.0);
        runtime.Step();
    }
    // Runs frames until `done` holds (at most 10 s of real time).
    bool Pump(const std::function<bool()>& done)
    {
        // The limit is real time because the server's answers take real time, however fast the
        // virtual clock runs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    HouseAdvertView* View() const { return sdk->View(); }
    // Looked up afresh at every call, because the nodes come and go with the adverts. Inside the
    // fixture and its tests the name Banner means this method and hides the type of the same name.
    Engine::GameObject* Banner() const { return View() != nullptr ? View()->BannerNode() : nullptr; }
    Engine::GameObject* Advert() const { return View() != nullptr ? View()->AdvertNode() : nullptr; }

    Engine::PixelImage Draw()
    {
        renderer->DrawFrame();
        std::optional<Engine::PixelImage> frame = renderer->ReadOutput(3);
        EXPECT_TRUE(frame.has_value());
        return frame ? *frame : Engine::PixelImage{};
    }
    // Pixels of a rectangle (x, y from the top left) that differ from the clear colour.
    static int Painted(const Engine::PixelImage& frame, int x0, int y0, int x1, int y1)
    {
        // The right and bottom bounds are exclusive, so 0, 0, c_width, c_height covers the whole
        // window. Nothing is clipped, so the caller must stay within the frame.
        int painted = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                painted += frame.At(x, y) == c_clear ? 0 : 1;
        return painted;
    }
    void Tap(const Engine::GameObject& node)
    {
        // The rectangle is read once, before the press. The node is not touched afterwards, so a
        // tap may destroy it, as the close control does.
        const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(node);
        Engine::Pointer::Press(rect.min + rect.size * 0.5f);
        // The press is held over two frames before the release, so the event system sees both as
        // separate changes.
        Frame();
        Frame();
        Engine::Pointer::Release();
        Frame();
    }
    bool ShowInterstitial()
    {
        // Expects that nothing is loaded or loading yet. The steps after it are chained: the show
        // is tried only once an advert is available, and the result is true only when its node is
        // on screen.
        EXPECT_EQ(provider->CacheInterstitial(std::nullopt), CacheAdResponse::SendingRequest);
        return Pump([this] { return ads->IsInterstitialAvailable(); }) && ads->ShowInterstitial() &&
               Pump([this] { return Advert() != nullptr; });
    }
    // The loudest sample of the next stretch of the mix, after a stretch that lets a volume
    // change ramp through.
    static float Loudness()
    {
        // Room for 2048 stereo frames. The first stretch is thrown away and only the second is
        // measured, so a volume change has settled by then.
        std::vector<float> mix(2048 * 2);
        Engine::AudioMixer::Render(mix.data(), 2048);
        Engine::AudioMixer::Render(mix.data(), 2048);
        float loudest = 0.0f;
        for (const float sample : mix)
            loudest = std::max(loudest, std::fabs(sample));
        return loudest;
    }

    // The reverse of this order is the order of destruction: provider, SDK and renderer go before
    // the runtime, and the server goes last.
    Zindle::Testing::DevServer server;
    std::shared_ptr<Engine::VirtualClock> clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime{clock};
    std::unique_ptr<Engine::Renderer> renderer;
    std::shared_ptr<DesktopAdMediationSdk> sdk;
    std::shared_ptr<IronSourceProvider> provider;
    AdManager* ads = nullptr;
    int finished = 0;
};

TEST_F(HouseAdvertViewTest, BannerIsDrawnAtTheTopReportsItsClickAndGoesWhenHidden)
{
    ads->ShowBanner();
    ASSERT_TRUE(Pump([this] { return Banner() != nullptr; }));
    Engine::PixelImage frame = Draw();
    // The strip: 320x50 at 1.6 canvas units a point, centred on the top edge (half-size
    // pixels at this window); the advert's picture fills it, and nothing else is drawn.
    const int stripWidth = static_cast<int>(HouseAdvertView::c_bannerWidth / 2.0f);
    const int stripHeight = static_cast<int>(HouseAdvertView::c_bannerHeight / 2.0f);
    // 320 points at 1.6 give 512 canvas units and so 256 pixels, and 50 points give 40. The strip
    // therefore starts at (540 - 256) / 2 = 142.
    const int left = (c_width - stripWidth) / 2;
    // More than 9216 of the strip's 10240 pixels have to differ from the clear colour, so a mere
    // frame or a thin line of text would not pass.
    EXPECT_GT(Painted(frame, left, 0, left + stripWidth, stripHeight), stripWidth * stripHeight * 9 / 10);
    // Two rows below the strip are left out, and from there down to the bottom edge the window
    // must be untouched.
    EXPECT_EQ(Painted(frame, 0, stripHeight + 2, c_width, c_height), 0);
    EXPECT_GT(Engine::RuntimeArt::Count(), 0u);

    Tap(*Banner());
    // The click is awaited on the manager's banner and not on the view, so this covers the whole
    // way up from the pointer.
    ASSERT_TRUE(Pump([this] { return ads->HeldBanner() && ads->HeldBanner()->Clicked; }));
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty());

    ads->HideBanner();
    // A single frame is enough for the node to go. No answer from the server is waited for.
    Frame();
    EXPECT_EQ(Banner(), nullptr);
    frame = Draw();
    EXPECT_EQ(Painted(frame, 0, 0, c_width, c_height), 0);
}

TEST_F(HouseAdvertViewTest, InterstitialCoversTheWindowMutedUntilClosed)
{
    Engine::AudioSource music;
    auto samples = std::make_shared<Engine::AudioSamples>();
    // One second of a constant level of 0.5, two samples a frame. Looped, it gives a steady
    // signal, so any drop in loudness comes from the volume and not from the music.
    samples->interleaved.assign(static_cast<std::size_t>(Engine::AudioMixer::c_sampleRate) * 2, 0.5f);
    music.SetClip(Engine::AudioClip{"level", 1.0f, samples});
    music.SetLoop(true);
    music.Play();
    ASSERT_GT(Loudness(), 0.4f);

    struct Case {
        const char* name;
        std::function<void()> close;
    };
    // Each way of closing runs when called, so the close control is looked up on that pass's
    // advert and not on one that is already gone.
    const Case cases[] = {
        {"close control", [this] { Tap(*Advert()->Find("Close")); }},
        {"back key", [] { EXPECT_TRUE(HouseAdvertView::HandleBackKey()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads->ShowBanner();
        ASSERT_TRUE(ShowInterstitial());
        EXPECT_EQ(Banner(), nullptr);
        EXPECT_LT(Loudness(), 1e-4f);

        // Nothing of the game shows around or through it: every corner is the shade, and
        // the advert's own picture and texts are drawn on its card.
        const Engine::PixelImage frame = Draw();
        // This point near the lower left corner serves as the reference for the shade. The other
        // points are compared with it, so the test does not depend on the exact colour.
        const Rgba shade = frame.At(2, c_height - 3);
        EXPECT_NE(shade, c_clear);
        for (const auto& [x, y] : {std::pair{2, 2}, {c_width - 3, c_height - 3}, {2, c_height / 2}})
            EXPECT_EQ(frame.At(x, y), shade) << x << "," << y;
        // Every third pixel in both directions gives 180 * 320 = 57600 samples. More than 10000 of
        // them must differ from the shade, which an empty card outline would not reach.
        int card = 0;
        for (int y = 0; y < c_height; y += 3)
            for (int x = 0; x < c_width; x += 3)
                card += frame.At(x, y) == shade ? 0 : 1;
        EXPECT_GT(card, 10000);
        // A landscape window: the shade covers the margins beside the portrait canvas too.
        ASSERT_TRUE(renderer->ResizeOffscreen(c_height, c_width));
        // Width and height are swapped now, so the far corner lies at c_height - 1, c_width - 1.
        const Engine::PixelImage wide = Draw();
        for (const auto& [x, y] : {std::pair{0, 0}, {c_height - 1, c_width - 1}, {c_height - 1, 0}})
            EXPECT_EQ(wide.At(x, y), shade) << x << "," << y;
        // Back to portrait before the taps below, and so that the next pass finds its corners
        // where it expects them.
        ASSERT_TRUE(renderer->ResizeOffscreen(c_width, c_height));
        Draw();

        Tap(*Advert()->Find("Card/Action"));
        ASSERT_TRUE(Pump([this] { return ads->HeldInterstitial() && ads->HeldInterstitial()->Clicked; }));
        EXPECT_NE(Advert(), nullptr); // a click does not close it
        EXPECT_EQ(finished, 0);

        c.close();
        // The back key case runs no frame in between, so closing has to take the node away at
        // once. The finish event may come later and is waited for.
        EXPECT_EQ(Advert(), nullptr);
        // With no advert left the key is not taken, so the game can act on it itself.
        EXPECT_FALSE(HouseAdvertView::HandleBackKey());
        ASSERT_TRUE(Pump([this] { return finished == 1; }));
        EXPECT_GT(Loudness(), 0.4f);
        ASSERT_TRUE(Pump([this] { return Banner() != nullptr; })); // the banner is back
        // The next pass waits for exactly 1 again, so the count has to start over.
        finished = 0;
    }
    EXPECT_TRUE(Engine::UrlOpener::TakeRecorded().empty());
}

TEST_F(HouseAdvertViewTest, ABannerLoadedDuringAFullScreenAdvertStaysBeneathIt)
{
    ASSERT_TRUE(ShowInterstitial());
    // Goes straight to the SDK, past the provider and the manager, so that a banner arrives while
    // the full screen advert is still up.
    sdk->LoadBanner(AdSdkBannerSize::Banner, AdSdkBannerPosition::Top, std::nullopt);
    ASSERT_TRUE(Pump([this] { return Banner() != nullptr; }));
    const Engine::PixelImage frame = Draw();
    const Rgba shade = frame.At(2, c_height - 3);
    // Twenty points from x = 170 to 360 at row 20, all inside the banner's strip of 142 to 398 by
    // 40 pixels. Any part of the banner lying on top would show here.
    for (int x = c_width / 2 - 100; x < c_width / 2 + 100; x += 10)
        EXPECT_EQ(frame.At(x, 20), shade) << x;
    // The test loaded this banner itself, so it also takes it down.
    sdk->DestroyBanner();
}

TEST_F(HouseAdvertViewTest, PausingTheAppEndsARunningAdvert)
{
    ASSERT_TRUE(ShowInterstitial());
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 0.0f);
    // The pause is not lifted again. The advert has to end and the sound has to return while the
    // app still counts as paused.
    runtime.NotifyPause(true);
    ASSERT_TRUE(Pump([this] { return finished == 1; }));
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 1.0f);
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_EQ(provider->RequestState(), IronSourceProvider::InterstitialRequestState::NoAdRequested);
}

} // namespace
} // namespace Quendle::Advertising
