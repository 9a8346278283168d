/*
 * Drives call-to-action events through the analytics hub into a recording provider and checks the
 * counts they carry. With a storage component on the hub, the history is saved as JSON under the
 * impression name and outlives a simulated restart, while the session count starts again at zero.
 * Without storage the event is still sent, but its history begins anew. CTAAnalytics, the value
 * cache and the key-value store hold static state, so the tests reset what they use.
 */
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "services/analytics/AAnalyticsStorage.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/CTAAnalytics.h"
#include "services/analytics/KVSAnalyticsStorage.h"
#include "storage/KeyValueStorage.h"

#include <gtest/gtest.h>

namespace Quendle::Analytics {
namespace {

// Keeps a copy of each event it is handed, in sending order. The test holds it by shared_ptr as
// well, so the events stay readable after the provider is given to the hub.
class RecordingProvider final : public AnalyticsProvider {
public:
    void Send(const AnalyticEvent& analyticEvent) override { sent.push_back(analyticEvent); }
    std::vector<AnalyticEvent> sent;
};

TEST(CTAAnalyticsTest, CountsAreKeptUnderTheImpressionNameAndReportedInTheEvent)
{
    // Store, cache and in-memory histories are cleared together; a count left in one of them would
    // make the expected 1 come out higher.
    Core::Storage::KeyValueStorage::Remove("cta.rate");
    AAnalyticsStorage::CachedValues().clear();
    CTAAnalytics::Reset();
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    Engine::GameObject& object = Engine::GameObject::Create("Analytics");
    object.AddComponent<KVSAnalyticsStorage>();
    Analytics& hub = object.AddComponent<Analytics>();
    auto recorder = std::make_shared<RecordingProvider>();
    hub.AddProvider(recorder);

    CTAAnalytics::GenerateCTAEvent("cta.rate", CTACategory::RateGame, "after game", CountType::Impression,
                                   FlowPlacement::PostGame, "Results", "Normal");
    CTAAnalytics::GenerateCTAEvent("cta.rate", CTACategory::RateGame, "after game", CountType::Click,
                                   FlowPlacement::PostGame, "Results", "Normal");
    CTAAnalytics::GenerateCTAEvent("cta.rate", CTACategory::RateGame, "after game", CountType::Conversion,
                                   FlowPlacement::PostGame, "Results", "Normal");
    ASSERT_EQ(recorder->sent.size(), 3u);
    // This reference points into the vector, so no further event may be sent while it is in use.
    const AnalyticEvent& last = recorder->sent.back();
    EXPECT_EQ(last.Name, "CTA_Event");
    EXPECT_TRUE(last.IncludeCommonSegmentation);
    EXPECT_EQ(std::get<std::string>(*last.Find("CountType")), "Conversion");
    EXPECT_EQ(std::get<std::string>(*last.Find("CTA_Category")), "RateGame");
    EXPECT_EQ(std::get<std::string>(*last.Find("FlowPlacement")), "PostGame");
    // One impression, one click and one conversion were sent; the click raises neither of these
    // two counts, so both stand at 1.
    EXPECT_EQ(std::get<std::int32_t>(*last.Find("ov:ImpressionCount")), 1);
    EXPECT_EQ(std::get<std::int32_t>(*last.Find("ov:ConversionCount")), 1);
    EXPECT_EQ(hub.Storage()->GetString("cta.rate", std::nullopt), R"({"ImpressionCount":1,"ConversionCount":1})");

    // A new process: the lifetime counts come back, the session's start again.
    CTAAnalytics::Reset();
    AAnalyticsStorage::CachedValues().clear();
    // Histories and cache are gone, so the lifetime counts can come only from the store. The test
    // calls no Flush itself, which means generating the events has to get them there.
    CTAHistory& history = CTAAnalytics::GetHistory("cta.rate");
    EXPECT_EQ(history.ImpressionCount, 1);
    EXPECT_EQ(history.ConversionCount, 1);
    EXPECT_EQ(history.NumberOfImpressionsThisSession, 0);
    Core::Storage::KeyValueStorage::Remove("cta.rate");
    // Dropping the cached entry too keeps a later Flush from writing the removed key back.
    AAnalyticsStorage::CachedValues().clear();
    CTAAnalytics::Reset();
}

TEST(CTAAnalyticsTest, WithoutAHubStorageTheEventStillGoesWithoutHistory)
{
    CTAAnalytics::Reset();
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    auto recorder = std::make_shared<RecordingProvider>();
    // No object with a storage component is made here, so the hub reached through Instance has
    // nowhere to keep a history.
    Analytics::Instance()->AddProvider(recorder);
    Engine::ConsoleCapture capture;
    CTAAnalytics::GenerateCTAEvent("cta.share", CTACategory::Social, "menu", CountType::Impression, FlowPlacement::Menus,
                                   "Main", "Normal");
    CTAAnalytics::GenerateCTAEvent("cta.share", CTACategory::Social, "menu", CountType::Impression, FlowPlacement::Menus,
                                   "Main", "Normal");
    ASSERT_EQ(recorder->sent.size(), 2u);
    // With a kept history the second impression would carry 2.
    EXPECT_EQ(std::get<std::int32_t>(*recorder->sent[1].Find("ov:ImpressionCount")), 1) << "a new history each time";
    // Other lines may be captured as well, so one match is enough, and ends_with allows for a
    // prefix before the message.
    bool logged = false;
    for (const auto& line : capture.Lines())
        logged = logged || line.text.ends_with("Analytics storage is not ready for event cta.share. Event will still fire but lacks impression history.");
    EXPECT_TRUE(logged);
    CTAAnalytics::Reset();
}

} // namespace
} // namespace Quendle::Analytics
