#pragma once
// The whole game scene on virtual time with an offscreen renderer, driven as a player
// would: taps at a node's centre through the pointer, the back key, and frames until a
// window state is reached. The player is a returning one (the profile is stored), so the
// game starts on the main menu.

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/GameScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ZindleTesting {

class SceneDriver : public UiScene {
protected:
    static constexpr double c_tick = 1.0 / 60.0;

    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::Random::Seed(5);
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
        ASSERT_NE(m_renderer, nullptr) << error;
        using Quendle::Core::Storage::KeyValueStorage;
        using Quendle::Core::Storage::Value;
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(ProfileManager::c_profileVersion));
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
        KeyValueStorage::Flush();
        m_runtime.LoadScene([this] { m_ui = &GameScene::Build(); });
        ASSERT_TRUE(Reach("MainMenuIdle", 10.0));
    }
    void TearDown() override
    {
        m_renderer.reset();
        UiScene::TearDown();
    }

    void Tick(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            m_clock->Advance(c_tick);
            m_runtime.Step();
        }
    }
    std::string State() const { return std::string(m_ui->GetComponent<Engine::Animator>()->CurrentState()); }
    // Frames until the window graph is in `state` (false after `seconds`).
    bool Reach(const std::string& state, double seconds = 5.0)
    {
        for (double t = 0.0; t < seconds; t += c_tick) {
            if (State() == state)
                return true;
            Tick();
        }
        return State() == state;
    }
    Engine::GameObject* Node(const std::string& path) const { return m_ui->Find(path); }
    // Waits for the input shield of a window change to go down, as a player would, then taps.
    void Tap(const std::string& path)
    {
        for (int i = 0; i < 60 && Node("InputShield")->activeSelf(); ++i)
            Tick();
        Engine::GameObject* node = Node(path);
        ASSERT_NE(node, nullptr) << path;
        const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(*node);
        Engine::Pointer::Press(rect.min + rect.size * 0.5f);
        Tick(2);
        Engine::Pointer::Release();
        Tick(2);
    }
    void Back()
    {
        for (int i = 0; i < 60 && Node("InputShield")->activeSelf(); ++i)
            Tick();
        Quendle::UI::BackKey::Press();
        Tick(2);
    }
    // Draws the current frame (the screens must render without fault).
    void Draw() { m_renderer->DrawFrame(); }

    // The main menu's strip raised and one of its buttons pressed.
    void OpenFromMenuStrip(const std::string& button, const std::string& state)
    {
        if (!Node("Menu/MainMenu/MenuStrip/Holder/LayoutGroup")->activeSelf()) {
            Tap("Menu/MainMenu/MenuStrip/Holder/MoreButton");
            Tick(20);
        }
        Tap("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/" + button);
        ASSERT_TRUE(Reach(state)) << State();
        Tick(20);
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
    Engine::GameObject* m_ui = nullptr;
};

} // namespace ZindleTesting
