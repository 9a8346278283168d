/*
 * Runs the start-up of the UI controller against a small window graph and checks which trigger it
 * sets and how long that takes. The tests raise the boot event by hand through Boot, which then
 * steps frames until one of the two start-up triggers appears. What is in the key-value store
 * decides the way out: a current profile version with the NUF flag leads to the main menu,
 * anything else tried here to a game. Stored values and the controller's wait limit must therefore
 * be set before Boot is called.
 */
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/CorvaneManager.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "game/round/GameController.h"
#include "online/profile/ProfileManager.h"
#include "storage/KeyValueStorage.h"
#include "tests/ui/UiTestScene.h"
#include "ui/flow/CorvaneServerSelector.h"
#include "ui/flow/UIController.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

class StartUpTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        Engine::GameObject& backend = Engine::GameObject::Create("Corvane");
        backend.AddComponent<Quendle::Corvane::CorvaneManager>();
        backend.AddComponent<CorvaneServerSelector>();
        backend.AddComponent<CorvaneInitialisationChecker>();
        // The graph has the triggers but no transitions, so the tests read the triggers themselves
        // and not a change of window state.
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("Boot");
        graph->AddTrigger("boot_to_mainMenu");
        graph->AddTrigger("boot_to_game");
        m_root = &Engine::GameObject::Create("UI");
        m_animator = &m_root->AddComponent<Engine::Animator>(graph);
        m_controller = &m_root->AddComponent<UIController>();
        Engine::GameObject::Create("Menu", m_root);
    }

    // Runs the start-up from now; the seconds it took until a start-up trigger was set.
    std::optional<double> Boot(double limit = 10.0)
    {
        // This frame is not part of the result: counting starts after the boot event.
        Frame();
        m_controller->OnAnimEvent_BootStart();
        // The triggers are looked at before each frame, so one set inside the event call itself
        // gives 0 and one set by the n-th frame gives n * c_frame.
        for (double t = 0.0; t < limit; t += c_frame) {
            if (m_animator->GetTrigger("boot_to_mainMenu") || m_animator->GetTrigger("boot_to_game"))
                return t;
            Frame();
        }
        // Empty means that no trigger was seen within the limit; tests assert has_value() before
        // they read the time.
        return std::nullopt;
    }

    Engine::GameObject* m_root = nullptr;
    Engine::Animator* m_animator = nullptr;
    UIController* m_controller = nullptr;
};

TEST_F(StartUpTest, FirstLaunchOfflineWaitsTheBudgetResetsTheProfileAndGoesToAGame)
{
    EXPECT_TRUE(CorvaneInitialisationChecker::IsInitialised());
    const std::optional<double> took = Boot();
    ASSERT_TRUE(took.has_value());
    // The connection wait gives up at the 3-second budget; the configuration wait is spent.
    EXPECT_GE(*took, 2.9);
    // The upper bound leaves 0.3 s over the budget, too little for a second wait on top of the
    // first.
    EXPECT_LE(*took, 3.3);
    EXPECT_TRUE(m_animator->GetTrigger("boot_to_game"));
    EXPECT_FALSE(m_animator->GetTrigger("boot_to_mainMenu"));
    EXPECT_EQ(GameController::Instance()->game_mode, GameDefines::EGameMode::Normal);
    // The test stores no version itself, so the one read here comes from the boot.
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue(ProfileManager::ProfileKeyID_Version, Value(0))),
              ProfileManager::c_profileVersion);
}

TEST_F(StartUpTest, ReturningPlayerGoesToTheMainMenuAndKeepsTheProfile)
{
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(ProfileManager::c_profileVersion));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
    KeyValueStorage::SetValue("st:high_score", Value(41));
    ASSERT_TRUE(Boot().has_value());
    EXPECT_TRUE(m_animator->GetTrigger("boot_to_mainMenu"));
    EXPECT_FALSE(m_animator->GetTrigger("boot_to_game"));
    EXPECT_TRUE(KeyValueStorage::Contains(ProfileManager::ProfileKeyID_NUFComplete));
}

TEST_F(StartUpTest, NoBudgetSkipsBothWaits)
{
    // A budget of zero has to end far below the 3 seconds of the first test.
    m_controller->m_maxWaitForCorvaneRemoteConfig = 0.0f;
    const std::optional<double> took = Boot();
    ASSERT_TRUE(took.has_value());
    EXPECT_LT(*took, 0.5);
}

TEST_F(StartUpTest, StaleProfileVersionIsReset)
{
    // This must differ from c_profileVersion, or the two values would describe a returning player
    // and lead to the main menu.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(1));
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_NUFComplete, Value(true));
    ASSERT_TRUE(Boot().has_value());
    EXPECT_TRUE(m_animator->GetTrigger("boot_to_game"));
    // The reset removes the key; it does not store false under it.
    EXPECT_FALSE(KeyValueStorage::Contains(ProfileManager::ProfileKeyID_NUFComplete));
}

} // namespace
