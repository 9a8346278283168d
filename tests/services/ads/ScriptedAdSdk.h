/*
 * Commands append one line of text each to a shared list in call order, so a test can compare a
 * whole exchange with an expected sequence. Questions (capping, offer-wall availability, the
 * plugin version) leave no line, so extra queries do not disturb that comparison. Their answers,
 * apart from the fixed version, come from public fields the test sets beforehand. No callback
 * follows a load or show command.
 */
#pragma once
// An ad-mediation SDK whose callbacks the test raises itself: it records what it was asked
// and answers capping and offer-wall questions from its fields.

#include "services/ads/AdMediationSdk.h"

#include <set>
#include <string>
#include <vector>

namespace ZindleTesting {

class ScriptedAdSdk final : public Quendle::Advertising::AdMediationSdk {
public:
    using Size = Quendle::Advertising::AdSdkBannerSize;
    using Position = Quendle::Advertising::AdSdkBannerPosition;

    void Init(std::string_view appKey, const std::vector<std::string>& adUnits) override
    {
        calls.push_back("init " + std::string(appKey));
        // The units stay out of the recorded line. A second Init adds another line but replaces
        // the earlier units.
        units = adUnits;
    }
    void SetClientSideCallbacks(bool on) override { calls.push_back(on ? "client callbacks on" : "client callbacks off"); }
    void ShouldTrackNetworkState(bool on) override { calls.push_back(on ? "track network" : "no network tracking"); }
    void ValidateIntegration() override { calls.push_back("validate"); }
    void SetMetaData(std::string_view key, std::string_view value) override
    {
        calls.push_back("meta " + std::string(key) + "=" + std::string(value));
    }
    void OnApplicationPause(bool paused) override { calls.push_back(paused ? "pause" : "resume"); }
    std::string PluginVersion() override { return "9.9"; }
    void LoadBanner(Size size, Position position, std::optional<std::string_view> placement) override
    {
        // The size is written as its enum number. Size value 1 at Top with placement "home" gives
        // "load banner 1 top home"; without a placement the line ends after "top". A position
        // other than Top reads "bottom".
        calls.push_back("load banner " + std::to_string(static_cast<int>(size)) + " " +
                        (position == Position::Top ? "top" : "bottom") + (placement ? " " + std::string(*placement) : ""));
    }
    void DestroyBanner() override { calls.push_back("destroy banner"); }
    // The set holds std::string with the default ordering, which cannot look up a string_view,
    // hence the temporary string.
    bool IsBannerPlacementCapped(std::string_view placement) override { return capped.count(std::string(placement)) > 0; }
    void LoadInterstitial() override { calls.push_back("load interstitial"); }
    bool IsInterstitialPlacementCapped(std::string_view placement) override { return capped.count(std::string(placement)) > 0; }
    void ShowInterstitial(std::string_view placement) override { calls.push_back("show interstitial " + std::string(placement)); }
    bool IsRewardedVideoPlacementCapped(std::string_view placement) override { return capped.count(std::string(placement)) > 0; }
    void ShowRewardedVideo(std::string_view placement) override { calls.push_back("show video " + std::string(placement)); }
    bool IsOfferwallAvailable() override { return offerwall; }
    void ShowOfferwall(std::optional<std::string_view> placement) override
    {
        // An absent placement and an empty one stay distinguishable: the empty one leaves a
        // trailing space.
        calls.push_back("show offerwall" + (placement ? " " + std::string(*placement) : std::string()));
    }
    void GetOfferwallCredits() override { calls.push_back("credits"); }
    void SetDynamicUserId(std::string_view userId) override { calls.push_back("user " + std::string(userId)); }

    std::vector<std::string> calls;
    std::vector<std::string> units;
    // One set serves banners, interstitials and rewarded videos, so a name put here is capped for
    // all three kinds at once.
    std::set<std::string> capped;
    bool offerwall = false;
};

} // namespace ZindleTesting
