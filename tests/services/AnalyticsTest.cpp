#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "services/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quendle::Analytics {
namespace {

class RecordingProvider final : public AnalyticsProvider {
public:
    void Send(const AnalyticEvent& analyticEvent) override { sent.push_back(analyticEvent); }
    std::vector<AnalyticEvent> sent;
};

class ThrowingProvider final : public AnalyticsProvider {
public:
    void Send(const AnalyticEvent&) override { throw std::runtime_error("provider is offline"); }
};

std::vector<std::string> ErrorTexts(const Engine::ConsoleCapture& capture)
{
    std::vector<std::string> errors;
    for (const auto& line : capture.Lines()) {
        if (line.severity == Engine::ConsoleSeverity::Error)
            errors.push_back(line.text);
    }
    return errors;
}

// A playing engine, so the hub is created on first use.
class AnalyticsTest : public ::testing::Test {
protected:
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
};

TEST_F(AnalyticsTest, EveryProviderGetsTheEventAndAFailureNeverReachesTheCaller)
{
    auto first = std::make_shared<RecordingProvider>();
    auto last = std::make_shared<RecordingProvider>();
    Analytics* hub = Analytics::Instance();
    ASSERT_NE(hub, nullptr);
    hub->AddProvider(first);
    hub->AddProvider(std::make_shared<ThrowingProvider>());
    hub->AddProvider(nullptr);
    hub->AddProvider(last);

    Engine::ConsoleCapture capture;
    AnalyticEvent event = Analytics::Event("Game End", false);
    event.AddString("gm:score", "12").AddInt("count", 3);
    EXPECT_NO_THROW(event.Send());
    EXPECT_NO_THROW(Analytics::Send(Analytics::Event("Achievement", false)));

    ASSERT_EQ(first->sent.size(), 2u);
    ASSERT_EQ(last->sent.size(), 2u);
    EXPECT_EQ(last->sent[0].Name, "Game End");
    EXPECT_FALSE(last->sent[0].IncludeCommonSegmentation);
    EXPECT_EQ(last->sent[0].Attributes().size(), 2u);
    EXPECT_EQ(last->sent[1].Name, "Achievement");

    const std::vector<std::string> errors = ErrorTexts(capture);
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) {
        EXPECT_EQ(error.rfind("[Analytics]", 0), 0u) << error;
        EXPECT_TRUE(error.ends_with(" [Analytics] Could not send AnalyticEvent with provider provider is offline")) << error;
    }
}

TEST_F(AnalyticsTest, AnEmptyOrAbsentTextIsRefusedWithItsKeyNamed)
{
    Engine::ConsoleCapture capture;
    AnalyticEvent event("Game End", true);
    event.AddString("gm:final_entry", "").AddString("gm:misspell_0", static_cast<const char*>(nullptr));
    event.AddString("gm:word_count", "4").AddFloat("ratio", 0.5f).AddString("gm:word_count", "5");

    EXPECT_EQ(event.Find("gm:final_entry"), nullptr);
    EXPECT_EQ(event.Find("gm:misspell_0"), nullptr);
    ASSERT_EQ(event.Attributes().size(), 2u);
    EXPECT_EQ(event.Attributes()[0].first, "gm:word_count");
    EXPECT_EQ(std::get<std::string>(event.Attributes()[0].second), "5");
    EXPECT_EQ(std::get<float>(event.Attributes()[1].second), 0.5f);

    const std::vector<std::string> errors = ErrorTexts(capture);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].ends_with(" gm:final_entry value was null - Ignoring")) << errors[0];
    EXPECT_TRUE(errors[1].ends_with(" gm:misspell_0 value was null - Ignoring")) << errors[1];
}

TEST(AnalyticsWithoutEngineTest, SendingWhileNotPlayingGoesNowhere)
{
    Engine::ConsoleCapture capture;
    EXPECT_NO_THROW(Analytics::Send(Analytics::Event("Game End", false)));
    EXPECT_FALSE(Analytics::Exists());
}

} // namespace
} // namespace Quendle::Analytics
