// The whole game played through the pointer and the back key on virtual time, drawn into
// an offscreen renderer: first launch, the tutorial round, results with a look at the
// word's definition, the main menu, a second round, results, the main menu, the dictionary
// with a found word's definition, and the quit popup. (The restart in the same data folder is
// the command-line test's: it needs a fresh process.)

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"
#include "ui/flow/UIController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

constexpr double c_frame = 1.0 / 60.0;

bool Near(Engine::PixelImage::Rgba pixel, int r, int g, int b, int tolerance = 6)
{
    return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance && std::abs(pixel.b - b) <= tolerance;
}

class JourneyTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::Random::Seed(3);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
    }
    void TearDown() override
    {
        m_renderer.reset();
        UiScene::TearDown();
    }

    // Runs frames until `done` or the frame limit.
    template <typename Done>
    void RunUntil(Done done, int limit = 60 * 600)
    {
        for (int i = 0; i < limit && !done(); ++i) {
            m_clock->Advance(c_frame);
            m_runtime.Step();
        }
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
};

TEST_F(JourneyTest, FirstLaunchThroughTwoRoundsToTheQuitPopup)
{
    std::ostringstream report;
    std::map<std::string, std::string> probes;
    JourneyPlayer* journey = nullptr;
    m_runtime.LoadScene([&] {
        GameScene::Build();
        journey = &Engine::GameObject::Create("Autoplay").AddComponent<JourneyPlayer>();
    });
    ASSERT_NE(journey, nullptr);
    journey->SetCaptureListener([&](const std::string& name, Engine::Renderer& renderer) {
        const auto frame = renderer.ReadOutput(3);
        ASSERT_TRUE(frame.has_value());
        // The window's colour shows in the corner of every screen.
        const Engine::PixelImage::Rgba corner = frame->At(4, 950);
        if (name == "boot.png" || name == "mainmenu.png") {
            EXPECT_TRUE(Near(corner, 200, 66, 53)) << name;
        }
        if (name == "round1.png" || name == "round2.png") {
            EXPECT_TRUE(Near(corner, 231, 227, 215)) << name;
            // A letter tile not yet used shows its palette colour on its face.
            const GameController* game = GameController::Instance();
            for (int i = 0; i < GameController::NumLetters; ++i) {
                const CrossLetter& cross = game->board.cross_letters[static_cast<std::size_t>(i)];
                if (cross.used)
                    continue;
                const Engine::GameObject* tile =
                    Engine::GameObject::FindObjectByName("UI")->Find("Menu/Game/CrossLetters/Letter" + std::to_string(i));
                const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(*tile);
                const int x = static_cast<int>(rect.min.x + rect.size.x * 0.5f);
                const int y = 960 - static_cast<int>(rect.min.y + rect.size.y * 0.85f);
                const Engine::Colour face = game->board.CurrentColour().colour_main;
                EXPECT_TRUE(Near(frame->At(x, y), static_cast<int>(face.r * 255.0f + 0.5f),
                                 static_cast<int>(face.g * 255.0f + 0.5f), static_cast<int>(face.b * 255.0f + 0.5f), 12))
                    << name << " tile " << i;
                break;
            }
        }
        if (name == "share.png") {
            // The shared card: beige in the middle of the card area, on the results' blue.
            EXPECT_TRUE(Near(corner, 70, 139, 201)) << name;
            const Engine::GameObject* zone =
                Engine::GameObject::FindObjectByName("UI")->Find("Menu/SocialShare/ScreenshotZone");
            ASSERT_NE(zone, nullptr);
            const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(*zone);
            EXPECT_TRUE(Near(frame->At(static_cast<int>(rect.min.x + 20.0f), 959 - static_cast<int>(rect.min.y + rect.size.y * 0.5f)),
                             231, 227, 215))
                << name;
        }
        if (name == "results1.png") {
            EXPECT_TRUE(Near(corner, 70, 139, 201)) << name;
            // The score is drawn: white text in the score's box.
            const Engine::GameObject* value =
                Engine::GameObject::FindObjectByName("UI")->Find("Menu/GameOver/Score/ScoreMask/Value");
            ASSERT_NE(value, nullptr);
            const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(*value);
            int white = 0;
            for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.min.y + rect.size.y); y += 2)
                for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.min.x + rect.size.x); x += 2)
                    white += Near(frame->At(x, 959 - y), 255, 255, 255, 10) ? 1 : 0;
            EXPECT_GT(white, 40);
            probes[name] = value->GetComponent<Engine::Text>()->text();
        }
    });
    journey->Begin(report, m_renderer.get(), m_data.Path() / "captures", false);
    RunUntil([&] { return journey->Finished() || journey->Failed(); });
    ASSERT_TRUE(journey->Finished()) << report.str();
    EXPECT_FALSE(journey->Failed()) << report.str();

    // The windows passed, in order.
    const std::vector<std::string> expected = {
        "Boot",           "Game",           "GamePlaying",        "GameOver",
        "GameOverIdle",   "ResultsAchievementsIdle", "GameOverIdle", "GameOverDefinition", "GameOverDefinitionClose", "GameOverIdle",
        "GameOverShare",  "GameOverShareIdle", "GameOverShareClose", "GameOverIdle",
        "MainMenu",       "MainMenuIdle",   "StatisticsIdle",     "MainMenuIdle",
        "AchievementsIdle", "MainMenuIdle", "Settings",           "Debug",
        "Settings",       "Credits",        "Settings",           "MainMenu",
        "Languages",      "MainMenuIdle",   "Game",               "GamePlaying",
        "GameOver",       "GameOverIdle",   "RateGameUpsell",     "MainMenu",
        "MainMenuIdle",   "Dictionary",     "DictionaryIdle",     "DictionaryDefinition",
        "DictionaryDefinitionClose", "DictionaryIdle", "DictionaryClose", "MainMenu",
        "MainMenuIdle",   "QuitPopup"};
    const auto& seen = journey->StatesSeen();
    auto at = seen.begin();
    for (const std::string& state : expected) {
        at = std::find(at, seen.end(), state);
        ASSERT_NE(at, seen.end()) << "window " << state << " not reached in order";
    }
    EXPECT_EQ(journey->Saved().size(), 17u);
    // The rate prompt, switched on from the debug screen, was answered: rated, and the rating
    // page handed to the link opener (recorded here, never opened).
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue("RateGameRated", Value(0))), 1);
    const std::vector<std::string> links = Engine::UrlOpener::TakeRecorded();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_TRUE(links.front().starts_with("https://")) << links.front();
    EXPECT_FALSE(probes["results1.png"].empty());
    // The menu sits under the quit popup; the round and results screens were made at 1 and 2.
    const Engine::GameObject* menu = Engine::GameObject::FindObjectByName("UI")->Find("Menu");
    EXPECT_EQ(menu->Find("Game")->SiblingIndex(), 1u);
    EXPECT_EQ(menu->Find("GameOver")->SiblingIndex(), 2u);
    EXPECT_TRUE(menu->Find("QuitPopup")->activeSelf());

    // What the store holds afterwards.
    KeyValueStorage::Flush();
    EXPECT_TRUE(static_cast<bool>(KeyValueStorage::GetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(false))));
    const std::int32_t highScore = static_cast<std::int32_t>(KeyValueStorage::GetValue("st:high_score", Value(0)));
    EXPECT_GT(highScore, 0);
    EXPECT_EQ(OverallStatsTracker::Instance()->StatGameCount(), 2);
}

} // namespace
