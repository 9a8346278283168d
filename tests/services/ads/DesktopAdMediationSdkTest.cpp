/*
 * Runs the desktop advert SDK against a development server, with the game's provider and advert
 * manager on top of it. The fixture wires server, SDK, provider and manager together, and the
 * tests then request adverts and pump frames until the answer has come through. Server behaviour
 * such as fill, failures and caps is changed between steps through admin commands. Results are
 * read at several levels at once: the SDK's running advert, the provider's request state, the
 * manager's finish event and the master volume. The final test needs none of this and calls the
 * SDK's parsers and checks directly.
 */
#include "services/ads/DesktopAdMediationSdk.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "services/ads/AdManager.h"
#include "services/ads/Advertising.h"
#include "services/ads/IronSourceProvider.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Quendle::Advertising {
namespace {

using R = CacheAdResponse;
using Unit = IronSourceProvider::AdUnit;
using State = IronSourceProvider::InterstitialRequestState;

// Allows banners and leaves adverts enabled, so the policy never explains a missing advert in
// these tests.
struct AlwaysBanners final : AdvertPolicy {
    bool ShouldShowBannerAdverts() const override { return true; }
    bool AdvertsDisabled() const override { return false; }
};

// The desktop SDK under the game's provider and advert control, against the real server.
class DesktopAdMediationSdkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its server.
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        sdk = std::make_shared<DesktopAdMediationSdk>(server.BaseUrl());
        provider = std::make_shared<IronSourceProvider>(sdk, "zindle-dev", std::vector<Unit>{Unit::Interstitial, Unit::Banner});
        // The provider is registered and its session started before any test body runs, because
        // the tests go straight to requesting adverts.
        Advertising::Instance()->AddProvider(provider);
        provider->StartSession();
        ads = AdManager::Instance();
        ads->SetPolicy(std::make_shared<AlwaysBanners>());
        ads->EventInterstitialAdvertFinished.Add([this] { ++finished; });
        // The master volume is static and outlives a single test. The tests compare it with
        // exactly 0 and 1, so each one has to start from 1.
        Engine::AudioMixer::SetMasterVolume(1.0f);
    }

    void Switch(const std::vector<std::string>& arguments)
    {
        // Switch({"--cap", "1"}) runs the admin command ads --cap 1. Later requests meet the new
        // setting.
        std::vector<std::string> command{"ads"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = server.RunAdmin(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    // Runs frames until `done` holds (at most 10 s of real time).
    bool Pump(const std::function<bool()>& done)
    {
        // Measured on the steady clock because the answers come from a real server, while the
        // engine's clock is virtual and stands still here.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before each step, so one that already holds costs no frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            runtime.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Requests an interstitial and waits for the outcome. It expects that no request is running
    // and no advert is cached, since either would answer something other than SendingRequest.
    bool LoadInterstitial()
    {
        EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::SendingRequest);
        EXPECT_EQ(provider->RequestState(), State::Requesting);
        // Both success and failure leave the Requesting state, so leaving it only ends the wait.
        // Whether an advert can be shown decides the result, and a timeout also gives false.
        return Pump([this] { return provider->RequestState() != State::Requesting; }) && ads->IsInterstitialAvailable();
    }

    // Members are built in this order and destroyed in reverse. The clock has to come before the
    // runtime that is built from it, and the server outlives the SDK and provider that talk to it.
    Zindle::Testing::DevServer server;
    std::shared_ptr<Engine::VirtualClock> clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime{clock};
    std::shared_ptr<DesktopAdMediationSdk> sdk;
    std::shared_ptr<IronSourceProvider> provider;
    AdManager* ads = nullptr;
    int finished = 0;
};

TEST_F(DesktopAdMediationSdkTest, FilledInterstitialRunsMutedUntilClosedAndTheBannerComesBack)
{
    ads->ShowBanner();
    ASSERT_NE(ads->HeldBanner(), nullptr);
    ASSERT_TRUE(Pump([this] { return ads->HeldBanner()->State == Banner::AdState::Showing; }));
    ASSERT_NE(sdk->ShownBanner(), nullptr);
    EXPECT_EQ(sdk->ShownBanner()->imageType, "image/svg+xml");
    EXPECT_FALSE(sdk->ShownBanner()->image.empty());

    ASSERT_TRUE(LoadInterstitial());
    ASSERT_TRUE(ads->ShowInterstitial());
    // Checked without pumping a frame, so the banner has to go and the sound has to stop within
    // ShowInterstitial itself.
    EXPECT_EQ(sdk->ShownBanner(), nullptr); // hidden while the advert runs
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 0.0f);
    // The call above only starts the show. The advert turns up as running after some frames, which
    // is why this waits.
    ASSERT_TRUE(Pump([this] { return sdk->RunningInterstitial() != nullptr; }));
    const HouseAdvert& advert = *sdk->RunningInterstitial();
    EXPECT_EQ(advert.headline, "Your words, kept");
    EXPECT_EQ(advert.link, "https://services.corvane.example/zindle/dictionary");
    EXPECT_EQ(provider->RequestState(), State::Showing);

    // Another frame alone must not end the advert or bring the sound back. That takes the close
    // below.
    runtime.Step();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 0.0f);
    sdk->CloseInterstitial();
    ASSERT_TRUE(Pump([this] { return finished == 1; }));
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 1.0f);
    EXPECT_EQ(provider->RequestState(), State::NoAdRequested);
    // The banner gets a wait of its own, since the finish event does not promise that it is
    // already back.
    ASSERT_TRUE(Pump([this] { return sdk->ShownBanner() != nullptr; }));
}

TEST_F(DesktopAdMediationSdkTest, NoFillAndLoadFailuresLeaveNothingReady)
{
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        int code;
    };
    const Case cases[] = {
        {"no fill", {"--fill", "off"}, 509},
        {"server failure", {"--fill", "on", "--load-failure", "on"}, 510},
    };
    // Server settings stay in force from one case to the next. The second case therefore turns
    // fill on again, so that the load failure is the only cause left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Switch(c.switches);
        EXPECT_FALSE(LoadInterstitial());
        // The failed request must leave the state open for a new one, or the next case's
        // LoadInterstitial would not get SendingRequest.
        EXPECT_EQ(provider->RequestState(), State::NoAdRequested);
        EXPECT_FALSE(ads->ShowInterstitial());

        std::string error;
        // A banner object comes back at once, before the server has answered. The failure reaches
        // it later through its event and state.
        const std::shared_ptr<Banner> banner = Advertising::LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt);
        ASSERT_NE(banner, nullptr);
        banner->OnFailedToShow.Add([&error](Banner* failed) { error = failed->Error; });
        ASSERT_TRUE(Pump([&banner] { return banner->State == Banner::AdState::Invalid; }));
        EXPECT_FALSE(error.empty());
        // The provider lets go of a failed banner although the test still holds it, so the next
        // case gets a fresh load.
        EXPECT_EQ(provider->GetExistingBanner(), nullptr);
        EXPECT_EQ(sdk->ShownBanner(), nullptr);
        static_cast<void>(c.code);
    }
    // With the server back to normal the same provider loads again, so the failures left nothing
    // behind that blocks it.
    Switch({"--load-failure", "off", "--fill", "on"});
    EXPECT_TRUE(LoadInterstitial());
}

TEST_F(DesktopAdMediationSdkTest, ShowFailureEndsTheAdvertAndRestoresTheSound)
{
    ASSERT_TRUE(LoadInterstitial());
    // Switched on only after the load, so the advert is filled as usual and it is the show that
    // fails.
    Switch({"--show-failure", "520"});
    // Still true, because the failure only arrives while frames are being pumped.
    ASSERT_TRUE(ads->ShowInterstitial());
    // Keeps a share of the advert, so its state can still be read after it has ended.
    const std::shared_ptr<Interstitial> shown = ads->HeldInterstitial();
    ASSERT_TRUE(Pump([this] { return finished == 1; }));
    // The manager reports the advert as finished although the advert itself reads Invalid. Code
    // waiting on the manager's event is released after a failed show too.
    EXPECT_EQ(shown->State(), Interstitial::AdState::Invalid);
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 1.0f);
    EXPECT_EQ(sdk->RunningInterstitial(), nullptr);
    EXPECT_EQ(provider->RequestState(), State::NoAdRequested);
}

TEST_F(DesktopAdMediationSdkTest, CappedPlacementGetsNoFurtherAdverts)
{
    // One shown advert uses up the cap, so the first round below runs normally and the second gets
    // nothing.
    Switch({"--cap", "1"});
    ASSERT_TRUE(LoadInterstitial());
    ASSERT_TRUE(ads->ShowInterstitial());
    ASSERT_TRUE(Pump([this] { return sdk->RunningInterstitial() != nullptr; }));
    sdk->CloseInterstitial();
    ASSERT_TRUE(Pump([this] { return finished == 1; }));
    EXPECT_TRUE(sdk->IsInterstitialPlacementCapped(""));
    // The request is still sent, as LoadInterstitial expects SendingRequest, but it ends without
    // an advert that could be shown.
    EXPECT_FALSE(LoadInterstitial());
    EXPECT_FALSE(ads->IsInterstitialAvailable());
}

TEST(DesktopAdMediationSdkCheckTest, RefusesAdvertsThatAreNotTheServersOwn)
{
    // ParseAdvert returns a value when it refuses the text and none when it accepts, so true from
    // this helper means refused.
    const auto parse = [](const std::string& json) {
        HouseAdvert advert;
        std::string path;
        return DesktopAdMediationSdk::ParseAdvert(json, advert, path).has_value();
    };
    const std::string good = R"({"advert":{"id":"a","headline":"H","body":"B","action":"Go","image":"/ads/v1/image/a.svg","imageType":"image/svg+xml","link":"http://x"}})";
    EXPECT_FALSE(parse(good));
    // Each text breaks a different rule: an image on another host, a path that climbs out of the
    // image folder, an image type that is not accepted, missing fields, and text that is not JSON.
    for (const std::string& bad : {
             std::string(R"({"advert":{"id":"a","headline":"H","body":"B","action":"Go","image":"https://elsewhere/a.svg","imageType":"image/svg+xml"}})"),
             std::string(R"({"advert":{"id":"a","headline":"H","body":"B","action":"Go","image":"/ads/v1/image/../secret","imageType":"image/svg+xml"}})"),
             std::string(R"({"advert":{"id":"a","headline":"H","body":"B","action":"Go","image":"/ads/v1/image/a.gif","imageType":"image/gif"}})"),
             std::string(R"({"advert":{"id":"a","headline":"H"}})"),
             std::string("not json"),
         }) {
        EXPECT_TRUE(parse(bad)) << bad;
    }
    HouseAdvert advert;
    std::string path;
    ASSERT_FALSE(DesktopAdMediationSdk::ParseAdvert(good, advert, path));
    EXPECT_EQ(advert.link, ""); // only https links are kept
    // The newline and the escape character are dropped and do not count towards the limit. The
    // limit counts characters, not bytes: seven plain ones and one two-byte letter make 8, so the
    // second such letter is cut.
    EXPECT_EQ(DesktopAdMediationSdk::CleanText("a\nb\x1b[31mc\xc3\xa9\xc3\xa9", 8), "ab[31mc\xc3\xa9");

    advert.imageType = "image/png";
    advert.image = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0x10, 0, 0, 0, 0, 1};
    EXPECT_TRUE(DesktopAdMediationSdk::CheckImage(advert).has_value()); // 4096 wide
    // This byte belongs to the big-endian width, so 0x1000 = 4096 becomes 0x0100 = 256, which is
    // accepted.
    advert.image[18] = 0x01;
    EXPECT_FALSE(DesktopAdMediationSdk::CheckImage(advert).has_value());
    // The same bytes are refused once they are declared as SVG, so the content has to match the
    // declared type.
    advert.imageType = "image/svg+xml";
    EXPECT_TRUE(DesktopAdMediationSdk::CheckImage(advert).has_value());

    // The other answers: only texts count as capped placements, an error's code must fit,
    // an impression needs its flag.
    EXPECT_EQ(DesktopAdMediationSdk::ParseCaps(R"({"capped":["A",7,null,"B"]})"), (std::set<std::string>{"A", "B"}));
    EXPECT_FALSE(DesktopAdMediationSdk::ParseCaps(R"({"capped":"A"})"));
    // The code is too large for a 32-bit int, so -2 stands in for it while the error itself is
    // kept. The message loses its escape character.
    const std::optional<AdSdkError> huge = DesktopAdMediationSdk::ParseError(R"({"error":{"code":99999999999,"message":"x\u001b"}})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->code, -2);
    EXPECT_EQ(huge->description, "x");
    // A code given as text is not converted. The whole answer then counts as no error.
    EXPECT_FALSE(DesktopAdMediationSdk::ParseError(R"({"error":{"code":"509"}})"));
    EXPECT_EQ(DesktopAdMediationSdk::ParseImpression(R"({"capped":true})"), std::optional<bool>(true));
    EXPECT_FALSE(DesktopAdMediationSdk::ParseImpression(R"({"capped":1})"));

    // An address that is neither https nor this machine gives no server at all.
    EXPECT_FALSE(DesktopAdMediationSdk("http://example.com").HasServer());
    // Plain http is accepted for the loopback address. This test starts no server, so the result
    // rests on the address and not on a connection.
    EXPECT_TRUE(DesktopAdMediationSdk("http://127.0.0.1:9/").HasServer());
}

} // namespace
} // namespace Quendle::Advertising
