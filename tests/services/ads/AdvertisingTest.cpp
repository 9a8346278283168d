/*
 * Drives the advert layer with scripted providers and checks how it turns several providers'
 * answers into one. The layer tests build an Engine::Runtime on a virtual clock first, then
 * register providers on Advertising::Instance() or on a component placed in the scene, and call
 * the layer's static methods. Each scripted provider counts or records what it was asked, so a
 * test sees both the result and who was consulted for it. Session and event relaying are checked
 * by stepping the runtime and raising the provider's own events. The last test leaves the layer
 * out and walks advert objects through their states by hand.
 */
#include "services/ads/AdManager.h"
#include "services/ads/Advertising.h"
#include "tests/services/ads/QuietAdProvider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Advertising {
namespace {

using R = CacheAdResponse;

// A network with fixed answers that records the placements it is asked for.
class ScriptedProvider final : public ZindleTesting::QuietAdProvider {
public:
    explicit ScriptedProvider(CacheAdResponse answer) : m_answer(answer) {}
    CacheAdResponse CacheInterstitial(PlacementId placementId) override
    {
        // The text is copied into a string of the record's own, so it stays readable after the
        // call. A call without a placement is stored as nullopt, which keeps it apart from a call
        // that names one.
        placements.emplace_back(placementId ? std::optional<std::string>(std::string(*placementId)) : std::nullopt);
        return m_answer;
    }
    // Hands out the advert whatever its state, and null when none is set. Judging whether it is
    // ready is left to the layer.
    std::shared_ptr<Interstitial> GetInterstitial(PlacementId) override { return interstitial; }
    std::shared_ptr<Banner> LoadBanner(Banner::AdPosition, Banner::AdSize, PlacementId) override
    {
        // Counted before the answer is known, so a provider that was asked and had no banner still
        // shows up in the count.
        ++bannerLoads;
        return banner;
    }
    bool ShowOfferwall(PlacementId) override
    {
        ++offerwallAsks;
        return showsOfferwall;
    }
    std::vector<std::optional<std::string>> placements;
    std::shared_ptr<Interstitial> interstitial;
    std::shared_ptr<Banner> banner;
    bool showsOfferwall = false;
    int bannerLoads = 0;
    int offerwallAsks = 0;

private:
    CacheAdResponse m_answer;
};

// An interstitial that starts in whichever state the caller passes. The search test begins with
// Loading and moves on to Ready through SetState.
class ReadyInterstitial final : public Interstitial {
public:
    explicit ReadyInterstitial(AdState state) { SetState(state); }
};

TEST(AdvertisingTest, TheBestOfTwoAnswers)
{
    // The loops below take all sixteen ordered pairs of these, so each pair is tried both ways
    // round and the result must not depend on which answer came first.
    const R all[] = {R::SendingRequest, R::RequestStillInProgress, R::AdAlreadyCached, R::NotSupported};
    // Rank by position: a lower rank wins.
    const auto rank = [](R r) {
        switch (r) {
        case R::SendingRequest: return 0;
        case R::AdAlreadyCached: return 1;
        case R::RequestStillInProgress: return 2;
        case R::NotSupported: return 3;
        }
        return 4;
    };
    for (const R first : all) {
        for (const R second : all) {
            // For AdAlreadyCached and RequestStillInProgress the ranks are 1 and 2, so
            // AdAlreadyCached is expected in either order. Ranks are distinct, so a tie only
            // happens between equal answers.
            const R expected = rank(first) <= rank(second) ? first : second;
            EXPECT_EQ(Advertising::GetBestResponse(first, second), expected)
                << static_cast<int>(first) << " " << static_cast<int>(second);
        }
    }
    // A value outside the four ranked answers loses even to NotSupported, and is only returned
    // when both sides hold it.
    EXPECT_EQ(Advertising::GetBestResponse(R::NotSupported, static_cast<R>(7)), R::NotSupported);
    EXPECT_EQ(Advertising::GetBestResponse(static_cast<R>(7), static_cast<R>(7)), static_cast<R>(7));
}

TEST(AdvertisingTest, CachingAsksEveryProviderAndFoldsTheAnswers)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    // With no provider registered the answer is SendingRequest. That is also the best rank, so it
    // cannot be the start value of a fold over real answers: it would beat the AdAlreadyCached
    // expected further down.
    EXPECT_EQ(Advertising::CacheInterstitial(std::nullopt), R::SendingRequest);
    EXPECT_EQ(Advertising::CacheVideo(std::nullopt), R::SendingRequest);

    auto cached = std::make_shared<ScriptedProvider>(R::AdAlreadyCached);
    auto busy = std::make_shared<ScriptedProvider>(R::RequestStillInProgress);
    Advertising::Instance()->AddProvider(cached);
    // A null entry between two real ones must not stop the walk. The provider behind it is still
    // asked, as its two recorded placements show.
    Advertising::Instance()->AddProvider(nullptr);
    Advertising::Instance()->AddProvider(busy);
    EXPECT_EQ(Advertising::CacheInterstitial("menu"), R::AdAlreadyCached);

    // The advert manager names no placement, so nullopt is what must reach both providers as their
    // second recorded call.
    AdManager::Instance()->CacheInterstitial();
    // Fatal checks, because the lines below index into both lists.
    ASSERT_EQ(cached->placements.size(), 2u);
    ASSERT_EQ(busy->placements.size(), 2u);
    EXPECT_EQ(cached->placements[0], "menu");
    EXPECT_EQ(cached->placements[1], std::nullopt);
    EXPECT_EQ(busy->placements[1], std::nullopt);
}

TEST(AdvertisingTest, FirstAnswersWinInListOrder)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    auto first = std::make_shared<ScriptedProvider>(R::NotSupported);
    auto second = std::make_shared<ScriptedProvider>(R::NotSupported);
    Advertising::Instance()->AddProvider(first);
    Advertising::Instance()->AddProvider(second);

    // An interstitial that is not ready does not stop the search; the last answer stands.
    first->interstitial = std::make_shared<ReadyInterstitial>(Interstitial::AdState::Loading);
    // The first provider has a loading advert and the second has none. The search goes on past the
    // loading one and the later null replaces it.
    EXPECT_EQ(Advertising::GetInterstitial(""), nullptr);
    second->interstitial = std::make_shared<ReadyInterstitial>(Interstitial::AdState::Loading);
    EXPECT_EQ(Advertising::GetInterstitial(""), second->interstitial);
    first->interstitial->SetState(Interstitial::AdState::Ready);
    // Once the first provider's advert is Ready the search ends there, and the second provider's
    // loading advert no longer takes its place.
    EXPECT_EQ(Advertising::GetInterstitial(""), first->interstitial);

    first->showsOfferwall = true;
    second->showsOfferwall = true;
    EXPECT_TRUE(Advertising::ShowOfferwall(std::nullopt));
    // The first true ends the walk, so the second provider is not asked although it would have
    // agreed. Asking it too could open two offerwalls.
    EXPECT_EQ(first->offerwallAsks, 1);
    EXPECT_EQ(second->offerwallAsks, 0);

    second->banner = std::make_shared<Banner>(Banner::AdPosition::Top, Banner::AdSize::Size_320x50);
    EXPECT_EQ(Advertising::LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt), second->banner);
    first->banner = std::make_shared<Banner>(Banner::AdPosition::Top, Banner::AdSize::Size_320x50);
    EXPECT_EQ(Advertising::LoadBanner(Banner::AdPosition::Top, Banner::AdSize::Size_320x50, std::nullopt), first->banner);
    // The single load comes from the first LoadBanner call, when the first provider had no banner
    // to give. The second call stopped at the first provider.
    EXPECT_EQ(second->bannerLoads, 1);
}

TEST(AdvertisingTest, StartTakesThePlatformListStartsSessionsAndRelaysEvents)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    auto provider = std::make_shared<ScriptedProvider>(R::NotSupported);
    auto elsewhere = std::make_shared<ScriptedProvider>(R::NotSupported);
    Engine::GameObject& object = Engine::GameObject::Create("Advertising");
    Advertising* layer = &object.AddComponent<Advertising>();
    SinglePlatformCollection_Providers here;
    here.TargetPlatform = Core::PlatformUtility::GetActivePlatform();
    here.CollectionElements = {provider};
    SinglePlatformCollection_Providers other;
    // Stands for a platform the test is not running on. The test relies on the active platform
    // being a different one.
    other.TargetPlatform = Core::PlatformUtility::Platform::Switch;
    other.CollectionElements = {elsewhere};
    // The foreign list goes in first, so a layer that simply took the first entry would fail the
    // checks below.
    layer->ProviderCollection.AllPlatformCollections = {other, here};

    // Pause before start is ignored.
    runtime.NotifyPause(true);
    // The first step starts the layer, which takes over the provider list and opens the sessions.
    // Before it there is no session that a pause could end.
    runtime.Step();
    ASSERT_EQ(layer->Providers().size(), 1u);
    EXPECT_EQ(layer->Providers()[0], provider);
    EXPECT_EQ(provider->sessionsStarted, 1);
    EXPECT_EQ(provider->sessionsEnded, 0);
    EXPECT_EQ(elsewhere->sessionsStarted, 0);

    runtime.NotifyPause(true);
    runtime.NotifyPause(false);
    // Pausing ends the running session and resuming opens another, which brings the counts to one
    // ended and two started.
    runtime.Step();
    EXPECT_EQ(provider->sessionsEnded, 1);
    EXPECT_EQ(provider->sessionsStarted, 2);

    // Unsubscribed layer events are not raised; subscribed ones get the same arguments.
    provider->interstitialReady.Raise();
    int ready = 0;
    std::vector<std::string> rewards;
    std::vector<int> credits;
    // The layer's events are static and the handlers capture this test's locals by reference. The
    // tokens are kept so that the handlers can be removed before those locals go away.
    const Engine::EventToken a = Advertising::InterstitialReady.Add([&] { ++ready; });
    const Engine::EventToken b = Advertising::RewardedVideoRewarded.Add(
        [&](const std::string& placement, const std::string& reward, int amount) {
            rewards.push_back(placement + "/" + reward + "/" + std::to_string(amount));
        });
    const Engine::EventToken c = Advertising::OfferwallAdCredited.Add([&](int got, int total) {
        credits.push_back(got);
        credits.push_back(total);
    });
    provider->interstitialReady.Raise();
    provider->rewarded.Raise("menu", "coins", 5);
    provider->credited.Raise(3, 9);
    Advertising::InterstitialReady.Remove(a);
    Advertising::RewardedVideoRewarded.Remove(b);
    Advertising::OfferwallAdCredited.Remove(c);
    // The provider raised the event twice, but the first time was before the handler was added, so
    // only one is counted.
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(rewards, std::vector<std::string>{"menu/coins/5"});
    EXPECT_EQ(credits, (std::vector<int>{3, 9}));
}

TEST(AdvertisingTest, AdvertObjectsRaiseTheirEventsOnlyOnTheirOwnTransitions)
{
    Interstitial interstitial;
    EXPECT_EQ(interstitial.State(), Interstitial::AdState::Invalid);
    int finished = 0;
    interstitial.Finished.Add([&](Interstitial* which) {
        EXPECT_EQ(which, &interstitial);
        ++finished;
    });
    // None of these four states may raise Finished, Invalid included. An advert that was dropped
    // is thus told apart from one that ran to its end.
    for (const auto state : {Interstitial::AdState::Ready, Interstitial::AdState::Showing, Interstitial::AdState::Shown,
                             Interstitial::AdState::Invalid}) {
        interstitial.SetState(state);
    }
    EXPECT_EQ(finished, 0);
    interstitial.SetState(Interstitial::AdState::Finished);
    EXPECT_EQ(finished, 1);

    Video video;
    int rewarded = 0;
    video.Rewarded.Add([&](Video*) { ++rewarded; });
    video.SetState(Video::AdState::Shown);
    video.Skipped(false);
    EXPECT_TRUE(video.AwardUser());
    video.SetState(Video::AdState::Finished);
    EXPECT_EQ(video.RewardUserState(), Video::RewardState::Reward);
    // Showing again clears the earlier outcome, so a reward from one run is not carried into the
    // next.
    video.SetState(Video::AdState::Showing);
    EXPECT_EQ(video.RewardUserState(), Video::RewardState::Undetermined);
    video.Skipped(true);
    EXPECT_EQ(video.RewardUserState(), Video::RewardState::Skipped);
    // Destroying resets the state and the reward outcome together, here from Skipped back to
    // Undetermined.
    video.Destroy();
    EXPECT_EQ(video.State(), Video::AdState::Invalid);
    EXPECT_EQ(video.RewardUserState(), Video::RewardState::Undetermined);
    // Only the total is checked, so the test does not fix which of the steps above raised each of
    // the two.
    EXPECT_EQ(rewarded, 2);
}

} // namespace
} // namespace Quendle::Advertising
