/*
 * Checks the provider's handling of interstitials, banners, rewarded videos and the offerwall
 * against a scripted SDK. The scripted SDK writes each call down as text, and its events are
 * raised by hand, so callbacks come exactly when a test wants them and nothing has to be waited
 * for. Most tests choose their formats through Make, ask the provider for an advert, raise the
 * SDK's events and then compare the provider's answers, the advert's state and the recorded calls.
 * The advert objects handed out are kept by the tests, since their states change as the events
 * arrive.
 */
#include "services/ads/IronSourceProvider.h"

#include "services/ads/Advertising.h"
#include "tests/services/ads/ScriptedAdSdk.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Advertising {
namespace {

using R = CacheAdResponse;
using Unit = IronSourceProvider::AdUnit;
using State = IronSourceProvider::InterstitialRequestState;

class IronSourceProviderTest : public ::testing::Test {
protected:
    void Make(std::vector<Unit> formats)
    {
        provider = std::make_shared<IronSourceProvider>(sdk, "app-key", std::move(formats));
        provider->StartSession();
        // Forgets the calls made while starting, so each test compares only the calls it causes
        // itself.
        sdk->calls.clear();
    }

    // Declared first and so destroyed last, after the SDK and the provider that work under it.
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    std::shared_ptr<ZindleTesting::ScriptedAdSdk> sdk = std::make_shared<ZindleTesting::ScriptedAdSdk>();
    std::shared_ptr<IronSourceProvider> provider;
};

TEST_F(IronSourceProviderTest, InitialisesTheSdkOnceUnderTheLayersObject)
{
    Advertising* layer = Advertising::Instance();
    // OfferWall is listed twice. The SDK must receive it once, at the place where it first
    // appears.
    provider = std::make_shared<IronSourceProvider>(
        sdk, "app-key", std::vector<Unit>{Unit::OfferWall, Unit::Interstitial, Unit::OfferWall, Unit::Banner});
    provider->StartSession();
    provider->EndSession();
    provider->StartSession();
    // Starting, ending and starting again resumes, pauses and resumes the SDK, but everything from
    // the callbacks setting to the metadata is sent only the first time.
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"client callbacks on", "init app-key", "track network", "validate",
                                                    "meta Facebook_IS_CacheFlag=IMAGE", "resume", "pause", "resume"}));
    EXPECT_EQ(sdk->units, (std::vector<std::string>{"offerwall", "interstitial", "banner"}));
    const std::vector<AdSdkEventRelay*> relays = Engine::GameObject::FindObjectsOfType<AdSdkEventRelay>();
    // There must be exactly one relay, as two would be two receivers for the same SDK events. It
    // hangs below the layer's object.
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0]->gameObject().parent(), &layer->gameObject());

    // The default formats are rewarded video alone, with no client-side callbacks.
    auto sdk2 = std::make_shared<ZindleTesting::ScriptedAdSdk>();
    IronSourceProvider plain(sdk2);
    plain.StartSession();
    EXPECT_EQ(sdk2->units, std::vector<std::string>{"rewardedvideo"});
    EXPECT_EQ(sdk2->calls.front(), "init ");
    // A second provider with an SDK of its own has started by now, and the scene still holds a
    // single relay.
    EXPECT_EQ(Engine::GameObject::FindObjectsOfType<AdSdkEventRelay>().size(), 1u);
}

TEST_F(IronSourceProviderTest, InterstitialStateMachineFollowsTheCallbacks)
{
    Make({Unit::Interstitial});
    int readyEvents = 0;
    provider->AddInterstitialReady([&] { ++readyEvents; });

    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::SendingRequest);
    // The first call moved the state to Requesting, so this one sends nothing. The single recorded
    // load confirms it.
    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::RequestStillInProgress);
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"load interstitial"});
    EXPECT_EQ(provider->GetInterstitial(""), nullptr);

    // A failed load takes the state back to NoAdRequested. Without that every later
    // CacheInterstitial would report a request still in progress.
    sdk->InterstitialLoadFailed.Raise({510, "no fill"});
    EXPECT_EQ(provider->RequestState(), State::NoAdRequested);
    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::SendingRequest);
    sdk->InterstitialReady.Raise();
    EXPECT_EQ(readyEvents, 1);
    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::AdAlreadyCached);

    // Ready but capped reads as not ready and as a request still running.
    sdk->capped = {"menu"};
    EXPECT_FALSE(provider->IsInterstitialReady("menu"));
    EXPECT_EQ(provider->CacheInterstitial("menu"), R::RequestStillInProgress);
    EXPECT_EQ(provider->GetInterstitial("menu"), nullptr);
    // Lifting the cap makes the same advert available again without another load, since the cap
    // only hides it.
    sdk->capped.clear();

    const std::shared_ptr<Interstitial> first = provider->GetInterstitial("");
    ASSERT_NE(first, nullptr);
    // Until it is shown, the provider gives out the same object each time, so handlers added
    // through one pointer hold for all.
    EXPECT_EQ(provider->GetInterstitial(""), first);
    int finished = 0;
    first->Finished.Add([&](Interstitial*) { ++finished; });
    ASSERT_TRUE(first->Show());
    // An advert that is already showing refuses a second Show, so the SDK is asked to show it only
    // once.
    EXPECT_FALSE(first->Show());
    EXPECT_EQ(sdk->calls.back(), "show interstitial ");
    EXPECT_EQ(provider->GetInterstitial(""), nullptr); // handed out and showing
    sdk->InterstitialOpened.Raise();
    sdk->InterstitialShowSucceeded.Raise();
    // An advert on screen still counts as cached, so no new load starts before it is closed.
    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::AdAlreadyCached);
    sdk->InterstitialClicked.Raise();
    EXPECT_TRUE(first->Clicked);
    // Closing finishes the advert and frees the provider for the next request in one step.
    sdk->InterstitialClosed.Raise();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(first->State(), Interstitial::AdState::Finished);
    EXPECT_EQ(provider->RequestState(), State::NoAdRequested);

    // A show failure makes the next one Invalid without finishing it.
    provider->CacheInterstitial(std::nullopt);
    sdk->InterstitialReady.Raise();
    const std::shared_ptr<Interstitial> second = provider->GetInterstitial("");
    ASSERT_NE(second, nullptr);
    // The finished advert is not used again. The comparison means something because the first
    // object is still held and its address cannot be given out anew.
    EXPECT_NE(second, first);
    second->Finished.Add([&](Interstitial*) { ++finished; });
    ASSERT_TRUE(second->Show());
    sdk->InterstitialShowFailed.Raise({520, "expired"});
    EXPECT_EQ(second->State(), Interstitial::AdState::Invalid);
    // Both adverts add to the same counter, so 1 is the first advert's finish and the failed one
    // adds nothing.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(provider->RequestState(), State::NoAdRequested);
}

TEST_F(IronSourceProviderTest, InterstitialsOutsideTheFormatsAreNotSupported)
{
    Make({Unit::RewardedVideo});
    EXPECT_EQ(provider->CacheInterstitial(std::nullopt), R::NotSupported);
    // An interstitial request outside the configured formats is answered by the provider alone and
    // does not reach the SDK.
    EXPECT_TRUE(sdk->calls.empty());
}

TEST_F(IronSourceProviderTest, BannerIsLoadedOnceAndDestroyedAfterItLoadsWhenAskedEarly)
{
    Make({Unit::Banner});
    sdk->capped = {"capped"};
    // A capped placement gets no banner and no load. The only load recorded below belongs to the
    // next request.
    EXPECT_EQ(provider->LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, "capped"), nullptr);
    const std::shared_ptr<Banner> banner = provider->LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, "");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->State, Banner::AdState::Loading);
    // While a banner exists it is returned as it is, and the new position, size and placement have
    // no effect.
    EXPECT_EQ(provider->LoadBanner(Banner::AdPosition::Bottom, Banner::AdSize::Size_300x250, "x"), banner);
    EXPECT_EQ(sdk->calls, std::vector<std::string>{"load banner 0 top"});

    std::vector<std::string> seen;
    banner->OnShown.Add([&](Banner*) { seen.push_back("shown"); });
    banner->OnDestroyed.Add([&](Banner*) { seen.push_back("destroyed"); });
    banner->Destroy(); // still loading: kept until it has loaded
    EXPECT_EQ(provider->GetExistingBanner(), banner);
    // Asking again during the load returns the same banner but does not call off the pending
    // Destroy, which is still carried out below.
    EXPECT_EQ(provider->LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt), banner);
    EXPECT_TRUE(seen.empty());
    sdk->BannerLoaded.Raise();
    // The banner is reported as shown first and destroyed right after, both from the one loaded
    // callback.
    EXPECT_EQ(seen, (std::vector<std::string>{"shown", "destroyed"}));
    EXPECT_EQ(sdk->calls.back(), "destroy banner");
    EXPECT_EQ(provider->GetExistingBanner(), nullptr);

    // A failed load is forgotten, so the next load starts afresh.
    const std::shared_ptr<Banner> next = provider->LoadBanner(Banner::AdPosition::Bottom, Banner::AdSize::Size_320x90, "b");
    EXPECT_EQ(sdk->calls.back(), "load banner 1 bottom b");
    int failed = 0;
    next->OnFailedToShow.Add([&](Banner*) { ++failed; });
    sdk->BannerLoadFailed.Raise({606, "no banner"});
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(next->State, Banner::AdState::Invalid);
    EXPECT_EQ(next->Error, "no banner");
    // The failed banner is still held here, so the new one cannot share its address and the
    // comparison does show a fresh object.
    EXPECT_NE(provider->LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt), next);
    // Clicks go to the provider's current banner, even though this one has not been reported as
    // loaded.
    sdk->BannerClicked.Raise();
    EXPECT_TRUE(provider->GetExistingBanner()->Clicked);
}

TEST_F(IronSourceProviderTest, VideosArePerPlacementAndDroppedByShowFailures)
{
    Make({Unit::RewardedVideo});
    EXPECT_FALSE(provider->IsVideoAvailable("a"));
    // Nothing is ready yet, and the answer stays at in progress until the SDK raises its
    // availability event. Caching a video here means waiting for that event.
    EXPECT_EQ(provider->CacheVideo("a"), R::RequestStillInProgress);
    int readyEvents = 0;
    provider->AddVideoReady([&] { ++readyEvents; });
    sdk->RewardedVideoAvailabilityChanged.Raise(true);
    EXPECT_EQ(readyEvents, 1);
    EXPECT_EQ(provider->CacheVideo("a"), R::AdAlreadyCached);

    const std::shared_ptr<Video> a = provider->GetVideo("Reward");
    ASSERT_NE(a, nullptr);
    // Placements are matched without regard to case, so both spellings share one video.
    EXPECT_EQ(provider->GetVideo("REWARD"), a);

    // The video being shown turns Invalid for every code. The code decides whether videos that are
    // ready but not shown are dropped as well.
    struct Case {
        int code;
        bool readyVideoDropped;
    };
    // 509 and 520 also drop the ready video, 1 leaves it alone. The videos are fetched anew in
    // each round, so a drop in one round does not spoil the next.
    for (const Case c : {Case{509, true}, Case{520, true}, Case{1, false}}) {
        SCOPED_TRACE(c.code);
        const std::shared_ptr<Video> ready = provider->GetVideo("ready");
        const std::shared_ptr<Video> showing = provider->GetVideo("showing");
        ASSERT_TRUE(showing->Show());
        sdk->RewardedVideoShowFailed.Raise({c.code, "failed"});
        EXPECT_EQ(showing->State(), Video::AdState::Invalid);
        EXPECT_EQ(ready->State(), c.readyVideoDropped ? Video::AdState::Invalid : Video::AdState::Ready);
        // The same object may come back only if it was kept. After a drop the provider must not
        // hand out the old one.
        EXPECT_EQ(provider->GetVideo("ready") == ready, !c.readyVideoDropped);
    }

    // Rewarded, then closed: the derived state reads Finished; without a reward it stays Shown.
    const std::shared_ptr<Video> rewarded = provider->GetVideo("r");
    const std::shared_ptr<Video> unrewarded = provider->GetVideo("u");
    rewarded->Show();
    unrewarded->Show();
    std::vector<std::string> rewards;
    provider->AddRewardedVideoRewarded(
        [&](const std::string& placement, const std::string& reward, int amount) {
            rewards.push_back(placement + " " + reward + " " + std::to_string(amount));
        });
    // R finds the video fetched as r, while the relayed event keeps the spelling the SDK used.
    sdk->RewardedVideoRewarded.Raise({"R", "coins", 3});
    // The closed event names no placement, so it applies to both videos on show. Only the one
    // rewarded before it ends as Finished.
    sdk->RewardedVideoClosed.Raise();
    EXPECT_EQ(rewards, std::vector<std::string>{"R coins 3"});
    EXPECT_EQ(rewarded->State(), Video::AdState::Finished);
    EXPECT_TRUE(rewarded->AwardUser());
    EXPECT_EQ(unrewarded->State(), Video::AdState::Shown);

    // Losing availability drops the ready videos only.
    const std::shared_ptr<Video> waiting = provider->GetVideo("w");
    // Videos waiting to be shown turn Invalid, while one that has already finished keeps its
    // result.
    sdk->RewardedVideoAvailabilityChanged.Raise(false);
    EXPECT_EQ(waiting->State(), Video::AdState::Invalid);
    EXPECT_EQ(rewarded->State(), Video::AdState::Finished);
    EXPECT_EQ(provider->GetVideo("w"), nullptr);
}

TEST_F(IronSourceProviderTest, OfferWallRelaysAvailabilityAndCredits)
{
    Make({Unit::OfferWall});
    // The SDK has no offerwall, so the answer is false and no show call is made, as the list of
    // calls below confirms.
    EXPECT_FALSE(provider->ShowOfferwall("p"));
    sdk->offerwall = true;
    // The SDK is asked directly at this moment. The availability event, which feeds
    // IsOfferwallAvailable, is only raised further down.
    EXPECT_TRUE(provider->ShowOfferwall("p"));
    EXPECT_TRUE(provider->ShowOfferwall(""));
    EXPECT_EQ(sdk->calls, (std::vector<std::string>{"show offerwall p", "show offerwall"}));
    sdk->OfferwallAvailabilityChanged.Raise(true);
    EXPECT_TRUE(provider->IsOfferwallAvailable());

    std::vector<int> credits;
    int closed = 0;
    provider->AddOfferwallAdCredited([&](int got, int total) {
        credits.push_back(got);
        credits.push_back(total);
    });
    provider->AddOfferwallClosed([&] { ++closed; });
    sdk->OfferwallAdCredited.Raise({{"credits", std::string("4")}, {"totalCredits", std::string("12")}});
    // A number where text is expected and text that is no number both read as 0. The event is
    // still passed on, so the list gains 0, 0 after 4, 12.
    sdk->OfferwallAdCredited.Raise({{"credits", 4.0}, {"totalCredits", std::string("x")}});
    EXPECT_EQ(credits, (std::vector<int>{4, 12, 0, 0}));
    // A show that fails is reported as closed too, so code waiting for the offerwall to go away is
    // not left hanging.
    sdk->OfferwallShowFailed.Raise({1, "nope"});
    EXPECT_EQ(closed, 1);

    provider->LoadOfferCredits();
    provider->SetUserId("u1");
    EXPECT_EQ(sdk->calls.back(), "user u1");
    EXPECT_EQ(provider->GetVersion(), "9.9");
}

} // namespace
} // namespace Quendle::Advertising
