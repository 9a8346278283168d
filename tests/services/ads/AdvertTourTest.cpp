// The scripted tour of the whole game against the real development server, serving adverts
// from the first second of play: a returning player's first round ends in a full-screen
// advert, which the tour saves and closes with its close control, and the main menu then
// shows a banner, which the tour saves too. Both pictures are checked where they were drawn.

#include "backend/transport/ConnectionConfig.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Reachability.h"
#include "engine/render/Renderer.h"
#include "game/settings/RemoteConfigSettings.h"
#include "online/profile/ProfileManager.h"
#include "services/ads/HouseAdvertView.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/DevServer.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/GameScene.h"
#include "ui/flow/JourneyPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Rgba = Engine::PixelImage::Rgba;

// The repository's server configuration, with banners and full-screen adverts due at once.
std::string AdvertsAtOnce(const std::filesystem::path& folder)
{
    std::filesystem::copy(ZINDLE_SOURCE_DIR "/server/config", folder, std::filesystem::copy_options::recursive);
    const std::filesystem::path settings = folder / "resources" / "Settings.json";
    std::ifstream in(settings);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"BeforeShowBannersTime\": \"480\"", "\"BeforeShowBannersTime\": \"0\""},
                                   {"\"BeforeShowInterstitialsTime\": \"720\"", "\"BeforeShowInterstitialsTime\": \"0\""}}) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(settings, std::ios::trunc) << text;
    return folder.string();
}

class AdvertTourTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::Random::Seed(5);
        Engine::Reachability::Instance().SetProbe([] { return true; });
        ASSERT_TRUE(m_server.IsRunning()) << m_server.Error();
        Quendle::Corvane::ConnectionConfig::SetServerOverride(m_server.BaseUrl());
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
        // A returning player, so the first round is set up with the stored remote settings.
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(ProfileManager::c_profileVersion));
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
    }
    void TearDown() override
    {
        m_renderer.reset();
        Quendle::Corvane::ConnectionConfig::SetServerOverride("");
        Engine::Reachability::Instance().SetProbe({});
        UiScene::TearDown();
    }

    Engine::Testing::TempFolder m_config;
    Zindle::Testing::DevServer m_server{{"--config-dir", AdvertsAtOnce(m_config.Path() / "config")}};
    std::unique_ptr<Engine::Renderer> m_renderer;
};

TEST_F(AdvertTourTest, TheTourSavesAFullScreenAdvertAndABanner)
{
    std::ostringstream report;
    JourneyPlayer* journey = nullptr;
    m_runtime.LoadScene([&] {
        GameScene::Build();
        journey = &Engine::GameObject::Create("Autoplay").AddComponent<JourneyPlayer>();
    });
    ASSERT_NE(journey, nullptr);
    std::set<std::string> checked;
    journey->SetCaptureListener([&](const std::string& name, Engine::Renderer& renderer) {
        const auto frame = renderer.ReadOutput(3);
        ASSERT_TRUE(frame.has_value());
        if (name == "interstitial.png") {
            // The shade covers the whole window: every corner and edge is the same colour,
            // none of it the menus' red.
            const Rgba shade = frame->At(0, 0);
            for (const auto& [x, y] : {std::pair{539, 0}, {0, 959}, {539, 959}, {0, 480}, {539, 480}, {270, 959}})
                EXPECT_EQ(frame->At(x, y), shade) << x << "," << y;
            EXPECT_FALSE(shade.r > 150 && shade.g < 100) << "the game shows through";
            checked.insert(name);
        }
        if (name == "banner.png") {
            // The band at the top holds the advert's picture: many colours where the bare
            // band has one.
            std::set<std::uint32_t> colours;
            for (int y = 2; y < 38; y += 2)
                for (int x = 150; x < 390; x += 2) {
                    const Rgba pixel = frame->At(x, y);
                    colours.insert((std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b);
                }
            EXPECT_GT(colours.size(), 20u);
            checked.insert(name);
        }
    });
    // The remote settings arrive while the game boots; the tour starts once they are in, so a
    // slow machine cannot set the first round up before adverts are due.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto due = [] {
        const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
        return settings != nullptr && settings->PlayTimeBeforeInterstitialAdverts() == 0.0f;
    };
    while (!due() && std::chrono::steady_clock::now() < until) {
        m_clock->Advance(1.0 / 60.0);
        m_runtime.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(due());
    journey->Begin(report, m_renderer.get(), m_data.Path() / "captures", false);
    for (int i = 0; i < 60 * 900 && !journey->Finished() && !journey->Failed(); ++i) {
        m_clock->Advance(1.0 / 60.0);
        m_runtime.Step();
    }
    ASSERT_TRUE(journey->Finished()) << report.str();
    EXPECT_FALSE(journey->Failed()) << report.str();
    EXPECT_EQ(checked, (std::set<std::string>{"banner.png", "interstitial.png"})) << report.str();
    for (const char* picture : {"banner.png", "interstitial.png"})
        EXPECT_TRUE(std::filesystem::file_size(m_data.Path() / "captures" / picture) > 0) << picture;
    EXPECT_NE(report.str().find("Full-screen advert, closed with its close control"), std::string::npos);

    // The advert was shown to the server once and nothing of it is left on screen.
    std::ifstream log(m_server.LogPath());
    const std::string served((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(served.find("POST /ads/v1/impression 200"), std::string::npos);
    const Engine::GameObject* adverts =
        Engine::GameObject::FindObjectByName(std::string(Quendle::Advertising::HouseAdvertView::c_objectName));
    ASSERT_NE(adverts, nullptr);
    EXPECT_EQ(adverts->GetComponent<Quendle::Advertising::HouseAdvertView>()->AdvertNode(), nullptr);
}

} // namespace
