/*
 * Subscriptions made through the provider interface land in six public event members, and a test
 * drives the code under test by raising those members directly. Nothing in the class raises an
 * event itself, so a subscriber stays silent until the test acts. The answers are constants and
 * depend on no earlier call; the state that changes is the subscriber lists and the two session
 * counters. A derived fake can therefore override one answer and still inherit working event
 * wiring.
 */
#pragma once
// An ad network that has nothing: every query answers "nothing", every request is turned
// down, and its events are real multicast events a test can raise. Fakes override what
// they script.

#include "services/ads/AdvertisingProvider.h"

namespace ZindleTesting {

class QuietAdProvider : public Quendle::Advertising::AdvertisingProvider {
public:
    using Banner = Quendle::Advertising::Banner;
    using CacheAdResponse = Quendle::Advertising::CacheAdResponse;
    using Interstitial = Quendle::Advertising::Interstitial;
    using PlacementId = Quendle::Advertising::PlacementId;
    using Video = Quendle::Advertising::Video;

    // The token is the one the event issued, and each event is a separate object, so it has to go
    // back to the Remove method that pairs with this Add.
    Engine::EventToken AddInterstitialReady(ReadyCallback callback) override { return interstitialReady.Add(std::move(callback)); }
    void RemoveInterstitialReady(Engine::EventToken token) override { interstitialReady.Remove(token); }
    Engine::EventToken AddVideoReady(ReadyCallback callback) override { return videoReady.Add(std::move(callback)); }
    void RemoveVideoReady(Engine::EventToken token) override { videoReady.Remove(token); }
    Engine::EventToken AddRewardedVideoRewarded(RewardedCallback callback) override { return rewarded.Add(std::move(callback)); }
    void RemoveRewardedVideoRewarded(Engine::EventToken token) override { rewarded.Remove(token); }
    Engine::EventToken AddOfferwallOpened(ReadyCallback callback) override { return offerwallOpened.Add(std::move(callback)); }
    void RemoveOfferwallOpened(Engine::EventToken token) override { offerwallOpened.Remove(token); }
    Engine::EventToken AddOfferwallClosed(ReadyCallback callback) override { return offerwallClosed.Add(std::move(callback)); }
    void RemoveOfferwallClosed(Engine::EventToken token) override { offerwallClosed.Remove(token); }
    Engine::EventToken AddOfferwallAdCredited(CreditedCallback callback) override { return credited.Add(std::move(callback)); }
    void RemoveOfferwallAdCredited(Engine::EventToken token) override { credited.Remove(token); }

    // Starts and ends are counted apart and never checked against each other: an end without a
    // start still counts, which lets a test notice an unbalanced pair.
    void StartSession() override { ++sessionsStarted; }
    void EndSession() override { ++sessionsEnded; }
    std::string GetVersion() override { return "quiet"; }
    // A null pointer is the answer for "no ad", so callers have to test the result before using
    // it.
    std::shared_ptr<Banner> LoadBanner(Banner::AdPosition, Banner::AdSize, PlacementId) override { return nullptr; }
    std::shared_ptr<Banner> GetExistingBanner() override { return nullptr; }
    CacheAdResponse CacheInterstitial(PlacementId) override { return CacheAdResponse::NotSupported; }
    bool IsInterstitialReady(PlacementId) override { return false; }
    std::shared_ptr<Interstitial> GetInterstitial(PlacementId) override { return nullptr; }
    bool CanRequestVideos() override { return false; }
    CacheAdResponse CacheVideo(PlacementId) override { return CacheAdResponse::NotSupported; }
    std::shared_ptr<Video> GetVideo(PlacementId) override { return nullptr; }
    bool IsVideoAvailable(PlacementId) override { return false; }
    bool ShowOfferwall(PlacementId) override { return false; }
    // Returns without raising credited; a test that needs credits to arrive raises that event
    // itself.
    void LoadOfferCredits() override {}
    bool IsOfferwallAvailable() override { return false; }
    void SetUserId(std::string_view) override {}
    std::string ToString() const override { return "QuietAdProvider"; }

    Engine::Event<> interstitialReady;
    Engine::Event<> videoReady;
    // The two texts reach subscribers by reference, so a subscriber that needs them after the
    // raise has to keep its own copy.
    Engine::Event<const std::string&, const std::string&, int> rewarded;
    Engine::Event<> offerwallOpened;
    Engine::Event<> offerwallClosed;
    Engine::Event<int, int> credited;
    int sessionsStarted = 0;
    int sessionsEnded = 0;
};

} // namespace ZindleTesting
