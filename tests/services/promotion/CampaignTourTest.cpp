// The whole game against the development server serving its test campaign, played by the
// scripted player on virtual time: the campaign arrives with the remote configuration, the
// second round's words count for it, and its banner shows on the results.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "backend/transport/ConnectionConfig.h"
#include "services/promotion/BrandCampaignManager.h"
#include "tests/support/DevServer.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using Quendle::BrandCampaign::BrandCampaignManager;

// Plays the whole game on the base's runtime with an offscreen renderer and a server of its own. A
// failed assertion in SetUp skips the test body but TearDown still runs, so it has to cope with a
// renderer that was never made.
class CampaignTourTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        ASSERT_TRUE(m_server.IsRunning()) << m_server.Error();
        // Set before the scene is built, so that the game's first request already goes to this
        // test's server.
        Quendle::Corvane::ConnectionConfig::SetServerOverride(m_server.BaseUrl());
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        // A fixed seed repeats the same random draws on each run of the test.
        Engine::Random::Seed(3);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
    }
    void TearDown() override
    {
        // The renderer is released while the base scene still stands. The override is emptied
        // after it because it is static and would outlive this server.
        m_renderer.reset();
        Quendle::Corvane::ConnectionConfig::SetServerOverride({});
        UiScene::TearDown();
    }

    Zindle::Testing::DevServer m_server{{"--campaign", "test"}};
    Engine::DesktopPlatform m_platform{m_runtime};
    std::unique_ptr<Engine::Renderer> m_renderer;
};

TEST_F(CampaignTourTest, TheServersCampaignCountsTheWordsAndShowsItsBannerOnTheResults)
{
    std::ostringstream report;
    JourneyPlayer* journey = nullptr;
    // The pointer is filled inside the callback and checked right after, so LoadScene has to run
    // it before returning.
    m_runtime.LoadScene([&] {
        GameScene::Build();
        journey = &Engine::GameObject::Create("Autoplay").AddComponent<JourneyPlayer>();
    });
    ASSERT_NE(journey, nullptr);
    std::string title;
    std::string count;
    journey->SetCaptureListener([&](const std::string& name, Engine::Renderer&) {
        if (name != "campaign_results.png")
            return;
        const Engine::GameObject* banner =
            Engine::GameObject::FindObjectByName("UI")->Find("Menu/GameOver/QuendlePointsBanner");
        // An ASSERT in a lambda leaves only the lambda; title and count then stay empty and the
        // comparisons at the end fail too.
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->ActiveInHierarchy());
        title = banner->Find("CongratulationsPlusLink")->GetComponent<Engine::Text>()->text();
        count = banner->Find("CongratulationsPlusLink/SubText")->GetComponent<Engine::Text>()->text();
        EXPECT_TRUE(banner->Find("ProductLogo/Image")->ActiveInHierarchy());
    });
    journey->Begin(report, m_renderer.get(), m_data.Path() / "captures", false);
    // Virtual frames, with the server answering in real time between them.
    for (int i = 0; i < 60 * 600 && !journey->Finished() && !journey->Failed(); ++i) {
        // One pass is a sixtieth of a second, so 60 * 600 = 36,000 passes allow ten virtual
        // minutes. The clock moves first, so that the step sees the new time.
        m_clock->Advance(1.0 / 60.0);
        m_runtime.Step();
        if (i % 4 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(journey->Finished()) << report.str();
    EXPECT_FALSE(journey->Failed()) << report.str();
    const BrandCampaignManager* campaign = BrandCampaignManager::Find();
    ASSERT_NE(campaign, nullptr);
    ASSERT_NE(campaign->CampaignData(), nullptr) << report.str();
    EXPECT_EQ(campaign->CampaignData()->analytics_campaign_id, "lumen-test-1");
    const auto& saved = journey->Saved();
    EXPECT_NE(std::find(saved.begin(), saved.end(), "campaign_results.png"), saved.end()) << report.str();
    EXPECT_EQ(title, "Brewed by Lumen Tea");
    EXPECT_TRUE(count.starts_with("Lumen words found: ")) << count;
    // Zero words would pass the prefix check above, so that count is ruled out on its own.
    EXPECT_NE(count, "Lumen words found: 0");
}

} // namespace
