/*
 * Checks how the answers of several ad providers are folded into one, first on pairs of values and
 * then through the hub with scripted providers. The providers note the placement of each request,
 * so the tests see both what was asked and what came back.
 */
#include "engine/core/Runtime.h"
#include "services/ads/AdManager.h"
#include "services/ads/Advertising.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Advertising {
namespace {

using R = CacheAdResponse;

class ScriptedProvider final : public AdvertisingProvider {
public:
    explicit ScriptedProvider(CacheAdResponse answer) : m_answer(answer) {}
    CacheAdResponse CacheInterstitial(std::optional<std::string_view> placementId) override
    {
        // The view is copied into a string because the caller's text may be gone when the test
        // reads the list.
        placements.emplace_back(placementId ? std::optional<std::string>(std::string(*placementId)) : std::nullopt);
        return m_answer;
    }
    std::vector<std::optional<std::string>> placements;

private:
    CacheAdResponse m_answer;
};

TEST(AdvertisingTest, TheBestOfTwoAnswers)
{
    struct Case {
        R first, second, best;
    };
    // From best to worst: SendingRequest, AdAlreadyCached, RequestStillInProgress, NotSupported,
    // then a value outside these. So 7 loses to NotSupported and comes back only against another
    // 7.
    const Case cases[] = {
        {R::SendingRequest, R::AdAlreadyCached, R::SendingRequest},
        {R::AdAlreadyCached, R::SendingRequest, R::SendingRequest},
        {R::AdAlreadyCached, R::RequestStillInProgress, R::AdAlreadyCached},
        {R::RequestStillInProgress, R::NotSupported, R::RequestStillInProgress},
        {R::NotSupported, R::NotSupported, R::NotSupported},
        {R::NotSupported, static_cast<R>(7), R::NotSupported},
        {static_cast<R>(7), static_cast<R>(7), static_cast<R>(7)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Advertising::GetBestResponse(c.first, c.second), c.best)
            << static_cast<int>(c.first) << " " << static_cast<int>(c.second);
    }
}

TEST(AdvertisingTest, CachingAsksEveryProviderWithoutAPlacementAndFoldsTheAnswers)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    // This is the answer before the test adds a provider. It does not enter the later fold, where
    // it would beat AdAlreadyCached.
    EXPECT_EQ(Advertising::CacheInterstitial(std::nullopt), R::SendingRequest);

    auto cached = std::make_shared<ScriptedProvider>(R::AdAlreadyCached);
    auto busy = std::make_shared<ScriptedProvider>(R::RequestStillInProgress);
    Advertising::Instance()->AddProvider(cached);
    Advertising::Instance()->AddProvider(busy);
    EXPECT_EQ(Advertising::CacheInterstitial("menu"), R::AdAlreadyCached);

    // The manager names no placement, so each provider's second entry is nullopt after the "menu"
    // of the direct call.
    AdManager::Instance()->CacheInterstitial();
    ASSERT_EQ(cached->placements.size(), 2u);
    ASSERT_EQ(busy->placements.size(), 2u);
    EXPECT_EQ(cached->placements[0], "menu");
    EXPECT_EQ(cached->placements[1], std::nullopt);
    EXPECT_EQ(busy->placements[1], std::nullopt);
}

} // namespace
} // namespace Quendle::Advertising
