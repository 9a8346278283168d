/*
 * Drives the advert manager through banners and full-screen adverts, with a scripted policy
 * deciding what is allowed and a scripted network answering a frame later. A request goes from the
 * manager to the network, which posts its answer to the runtime, and runtime.Step() delivers it.
 * The tests then check the sound level, the held adverts and the count of finish events. A runtime
 * must exist before the manager is used, and an interstitial must be cached and stepped once
 * before it can be shown.
 */
#include "services/ads/AdManager.h"

#include "core/platform/NetworkState.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Runtime.h"
#include "game/stats/OverallStatsTracker.h"
#include "services/ads/Advertising.h"
#include "tests/services/ads/QuietAdProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Advertising {
namespace {

using R = CacheAdResponse;

// The test keeps a shared pointer to the policy it gave the manager, so flipping a field takes
// effect on the manager's next question.
struct ScriptedPolicy final : AdvertPolicy {
    bool ShouldShowBannerAdverts() const override { return banners; }
    bool AdvertsDisabled() const override { return disabled; }
    bool banners = true;
    bool disabled = false;
};

class ScriptedBanner final : public Banner {
public:
    ScriptedBanner() : Banner(AdPosition::Top, AdSize::Size_320x50) {}
    void Show() override { ++shows; }
    void Destroy() override { ++destroys; }
    int shows = 0;
    int destroys = 0;
};

// A network whose answers arrive on a later frame, as a real SDK's callbacks do: a load
// is ready one frame after it is asked for, and a shown advert closes (or fails) one frame
// after it opened, as scripted.
class ScriptedNetwork final : public ZindleTesting::QuietAdProvider {
public:
    class Advert final : public Interstitial {
    public:
        // Ready from the start, because the network creates an advert only after its load has
        // completed.
        explicit Advert(ScriptedNetwork& network) : m_network(network)
        {
            Provider = "scripted";
            SetState(AdState::Ready);
        }
        // A refusal returns before anything is posted, so no closing or failure follows it.
        bool Show() override
        {
            if (!m_network.showWorks || State() != AdState::Ready)
                return false;
            SetState(AdState::Showing);
            m_network.m_showing = true;
            // Captures a plain pointer, so the advert has to live until the next frame. The
            // network's handedOut keeps it alive even if the manager lets go.
            Engine::Runtime::Instance().Post([this] {
                // Closing finishes the advert; a failure reported after the show leaves it
                // Invalid without finishing.
                SetState(m_network.failAfterShow ? AdState::Invalid : AdState::Finished);
            });
            return true;
        }
        void Destroy() override { ++m_network.destroyed; }

    private:
        ScriptedNetwork& m_network;
    };

    std::shared_ptr<Banner> LoadBanner(Banner::AdPosition position, Banner::AdSize size, PlacementId placement) override
    {
        EXPECT_EQ(position, Banner::AdPosition::Top);
        EXPECT_EQ(size, Banner::AdSize::Size_320x50);
        EXPECT_FALSE(placement.has_value());
        // Every banner ever loaded is kept, so the size of the list counts the loads and destroyed
        // banners can still be inspected.
        banners.push_back(std::make_shared<ScriptedBanner>());
        return banners.back();
    }
    // Holds at most one load or one ready advert. Asking twice in a frame gives SendingRequest and
    // then RequestStillInProgress; after the step the answer is AdAlreadyCached.
    CacheAdResponse CacheInterstitial(PlacementId) override
    {
        if (m_ready)
            return R::AdAlreadyCached;
        if (m_loading)
            return R::RequestStillInProgress;
        m_loading = true;
        Engine::Runtime::Instance().Post([this] {
            m_loading = false;
            m_ready = true;
        });
        return R::SendingRequest;
    }
    bool IsInterstitialReady(PlacementId placement) override
    {
        EXPECT_EQ(placement, std::optional<std::string_view>(""));
        return m_ready;
    }
    // Handing the advert out uses up the ready slot, so another show needs a fresh
    // CacheInterstitial and a step.
    std::shared_ptr<Interstitial> GetInterstitial(PlacementId) override
    {
        if (!m_ready)
            return nullptr;
        m_ready = false;
        handedOut = std::make_shared<Advert>(*this);
        return handedOut;
    }

    std::vector<std::shared_ptr<ScriptedBanner>> banners;
    std::shared_ptr<Interstitial> handedOut;
    bool showWorks = true;
    bool failAfterShow = false;
    int destroyed = 0;

private:
    bool m_loading = false;
    bool m_ready = false;
    bool m_showing = false;
};

class AdManagerTest : public ::testing::Test {
protected:
    AdManagerTest()
    {
        Advertising::Instance()->AddProvider(network);
        ads = AdManager::Instance();
        ads->SetPolicy(policy);
        ads->EventInterstitialAdvertFinished.Add([this] { ++finishedEvents; });
        // The master volume is static and could carry over from an earlier test, so the level the
        // tests compare against is set here.
        Engine::AudioMixer::SetMasterVolume(1.0f);
    }

    void LoadInterstitial()
    {
        ads->CacheInterstitial();
        EXPECT_FALSE(ads->IsInterstitialAvailable());
        runtime.Step();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(ads->IsInterstitialAvailable());
    }

    // Declared first, so it exists before the constructor body asks for the manager and is
    // destroyed after the other members.
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    std::shared_ptr<ScriptedNetwork> network = std::make_shared<ScriptedNetwork>();
    std::shared_ptr<ScriptedPolicy> policy = std::make_shared<ScriptedPolicy>();
    AdManager* ads = nullptr;
    int finishedEvents = 0;
};

TEST_F(AdManagerTest, OneBannerIsHeldUntilHiddenWhateverThePolicySaysLater)
{
    // When the policy refuses banners, the network is not even asked to load one.
    policy->banners = false;
    ads->ShowBanner();
    EXPECT_TRUE(network->banners.empty());

    policy->banners = true;
    ads->ShowBanner();
    // The second call finds a banner already held and neither loads nor shows another.
    ads->ShowBanner();
    ASSERT_EQ(network->banners.size(), 1u);
    EXPECT_EQ(network->banners[0]->shows, 1);

    // The policy turning against banners leaves the held one alone; only hiding removes it.
    policy->banners = false;
    ads->ShowBanner();
    EXPECT_EQ(ads->HeldBanner(), network->banners[0]);
    ads->HideBanner();
    // Hiding with nothing held does nothing; the count of one destroy below covers both calls.
    ads->HideBanner();
    EXPECT_EQ(ads->HeldBanner(), nullptr);
    EXPECT_EQ(network->banners[0]->destroys, 1);

    policy->banners = true;
    // Banners are allowed by one rule but adverts are off as a whole, and the latter wins: the
    // count stays at 1.
    policy->disabled = true;
    ads->ShowBanner();
    EXPECT_EQ(network->banners.size(), 1u);

    // A banner that failed to load is let go, and the next call loads another.
    policy->disabled = false;
    ads->ShowBanner();
    ASSERT_EQ(network->banners.size(), 2u);
    network->banners[1]->InvokeFailedToShow();
    EXPECT_EQ(ads->HeldBanner(), nullptr);
    ads->ShowBanner();
    EXPECT_EQ(network->banners.size(), 3u);
}

TEST_F(AdManagerTest, AnInterstitialMutesTheSoundFromItsShowUntilItFinishesFrameByFrame)
{
    struct Case {
        const char* name;
        bool failAfterShow;
        bool bannersAfter;
    };
    // The last case ends as Invalid instead of Finished. The sound, the event and the banner must
    // recover in the same way, or a failed advert would leave the game silent.
    const Case cases[] = {
        {"closed, banners still due", false, true},
        {"closed, banners no longer due", false, false},
        {"failed while showing", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the counters start again for each.
        finishedEvents = 0;
        network->failAfterShow = c.failAfterShow;
        network->destroyed = 0;
        policy->banners = true;
        ads->ShowBanner();
        // Holds the banner itself, since the list grows later and the test still needs this one.
        const std::shared_ptr<ScriptedBanner> before = network->banners.back();
        LoadInterstitial();

        ASSERT_TRUE(ads->ShowInterstitial());
        EXPECT_EQ(before->destroys, 1);
        EXPECT_EQ(ads->HeldBanner(), nullptr);
        EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 0.0f);
        EXPECT_EQ(ads->HeldInterstitial(), network->handedOut);

        // Changed while the advert is open: whether a banner returns is decided when the advert
        // ends, not when it is shown.
        policy->banners = c.bannersAfter;
        const std::size_t bannersBefore = network->banners.size();
        EXPECT_EQ(finishedEvents, 0);
        runtime.Step(); // the network reports the advert's end
        EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 1.0f);
        EXPECT_EQ(finishedEvents, 1);
        EXPECT_EQ(network->destroyed, 1);
        EXPECT_EQ(ads->HeldInterstitial(), nullptr);
        // Over the three cases the list goes from 1 to 2, stays at 3, then goes from 4 to 5.
        EXPECT_EQ(network->banners.size(), bannersBefore + (c.bannersAfter ? 1u : 0u));
        // One more frame shows that the end is reported once and not repeated.
        runtime.Step();
        EXPECT_EQ(finishedEvents, 1);
        // Drops the banner that came back, so the next case loads a new one instead of keeping it.
        ads->HideBanner();
    }
}

TEST_F(AdManagerTest, RefusedInterstitialsLeaveTheSoundOnAndTheBannerBack)
{
    EXPECT_FALSE(ads->ShowInterstitial()); // nothing loaded
    EXPECT_TRUE(network->banners.empty());

    LoadInterstitial();
    policy->disabled = true;
    EXPECT_FALSE(ads->ShowInterstitial());
    // The policy is checked before the advert is taken from the network, so it stays ready there
    // and the show further down needs no second load.
    EXPECT_EQ(network->handedOut, nullptr);
    policy->disabled = false;

    ads->ShowBanner();
    network->showWorks = false;
    // The banner is taken down before the show is tried. When the network refuses, a second one is
    // loaded, hence the two entries below.
    EXPECT_FALSE(ads->ShowInterstitial());
    EXPECT_EQ(Engine::AudioMixer::MasterVolume(), 1.0f);
    ASSERT_EQ(network->banners.size(), 2u);
    EXPECT_EQ(network->banners[0]->destroys, 1);
    EXPECT_EQ(ads->HeldBanner(), network->banners[1]);
    // The refused advert stays held until the next show replaces it.
    EXPECT_EQ(ads->HeldInterstitial(), network->handedOut);
    // A refused show posted nothing, so stepping must not produce a finish event.
    runtime.Step();
    EXPECT_EQ(finishedEvents, 0);
}

// Sets no scripted policy, so the manager's own rules decide.
TEST(AdManagerProfileTest, BannersFollowTheProfilesRules)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    auto network = std::make_shared<ScriptedNetwork>();
    Advertising::Instance()->AddProvider(network);
    AdManager* ads = AdManager::Instance();
    // A long play time stays the same for both calls, leaving the connection as the one thing that
    // changes: offline loads no banner, online loads one.
    OverallStatsTracker::Instance()->SetStatPlayTime(10000.0f);
    Core::NetworkState::Instance()->OnNetworkConnectivityChanged("false");
    ads->ShowBanner();
    EXPECT_TRUE(network->banners.empty());
    Core::NetworkState::Instance()->OnNetworkConnectivityChanged("true");
    ads->ShowBanner();
    EXPECT_EQ(network->banners.size(), 1u);
}

} // namespace
} // namespace Quendle::Advertising
