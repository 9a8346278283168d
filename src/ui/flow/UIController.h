#pragma once
// The app's single window-flow controller, on the UI root next to the window animator.
//
// Code never switches screens itself: it sets and clears named triggers of the window
// animator through SetMainFlowTrigger / ResetMainFlowTrigger, which first re-enable the
// animator when it is disabled so the trigger takes effect. The window graph calls back
// through the animation-event handlers below (registered by name), which act on nodes
// found by path under the UI root ("Menu/Game", "Menu/GameOver"); a missing node leaves a
// handler with nothing to do. GetNextTipIndex hands out the loading tips in rotation.
//
// A single-instance scene component kept for the life of the app; it holds the animator,
// the background and the cached children by weak handle (the scene owns them).
// Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <string_view>

namespace Engine {
class Animator;
class GameObject;
} // namespace Engine

class BackgroundScript;

class UIController : public Quendle::Core::Singleton<UIController> {
    ENGINE_COMPONENT(UIController, "UIController")

public:
    static constexpr std::int32_t NumTips = 10;
    static constexpr std::int32_t FacebookTipIndex = 7;

    static constexpr std::string_view c_backgroundPath = "Background";
    static constexpr std::string_view c_menuPath = "Menu";
    static constexpr std::string_view c_inputShieldPath = "InputShield";
    static constexpr std::string_view c_gameScreenPath = "Menu/Game";
    static constexpr std::string_view c_gameOverScreenPath = "Menu/GameOver";
    static constexpr std::string_view c_dictionaryPath = "Menu/Dictionary";
    static constexpr std::string_view c_definitionPopupPath = "Menu/DefinitionPopup";

    static void BindMembers(Engine::TypeBinder<UIController>& binder);

    // Enables the window animator when it is disabled, then sets / clears the trigger.
    void SetMainFlowTrigger(std::string_view trigger);
    void ResetMainFlowTrigger(std::string_view trigger);

    // "InputShield" is itself active (its parent's state is not looked at).
    bool IsInputShieldActive() const;

    // [0, NumTips): random on the first call of the run, then the next index, skipping
    // FacebookTipIndex for a player signed in with the social network, wrapping to 0.
    std::int32_t GetNextTipIndex();

    // The start-up sequence: settings, the bounded waits for the backend, the managers, then
    // the main menu or (new players) the first game.
    Engine::Task DoBootSequence();
    void OnAnimEvent_BootStart();

    // Banner adverts take 80 units off the top of "Menu" and show "Banner".
    void RefreshBannerAdSizing();
    void OnButtonPress_GameStart();

    void TransitionBackgroundToRed();
    void TransitionBackgroundToBeige();
    void TransitionBackgroundToYellow();
    void TransitionBackgroundToBlue();
    void TransitionBackgroundToGreen();
    void TransitionBackgroundToPurple();

    void ToggleLOCDebugMode();
    void UpdateLOCDebugMode();
    void OnButtonPress_PreviousLanguage();
    void OnButtonPress_NextLanguage();
    bool IsLOCDebugModeEnabled() const { return m_DebugEnableLOCDebug; }
    void ToggleAchievementDebugMode() { m_DebugEnableAchievementDebug = !m_DebugEnableAchievementDebug; }
    bool IsAchievementDebugModeEnabled() const { return m_DebugEnableAchievementDebug; }

    void OnWindowEnter_MainMenu();
    void OnWindowEnter_DictionaryScreen();
    void OnWindowExit_DictionaryScreen();
    void OnWindowEnter_DefinitionPopup();
    void OnWindowExit_DefinitionPopup();
    // The menus and the post-game prompts: the entry step of the screen at its node.
    void OnWindowEnter_Settings();
    void OnWindowEnter_Languages();
    void OnWindowEnter_Credits();
    void OnWindowEnter_Debug();
    void OnWindowEnter_RateGameUpsell();
    void OnWindowEnter_FacebookConnectUpsell();
    void OnWindowEnter_PushNotificationUpsell();
    void OnWindowEnter_SocialShare();
    void OnAnimEvent_CreateGameScreen();
    void OnAnimEvent_StartGameScreenIntro();
    void OnAnimEvent_CreateGameOverScreen();
    void OnAnimEvent_SuspendGameOver();
    void OnAnimEvent_ResumeGameOver();
    void OnAnimEvent_RefreshDictionary();
    void OnWindowTransitionInEnd_InterstitialAdvert();
    void OnWindowTransitionInEnd_KiipPoptart();
    void OnInterstitialAdvertFinished();
    void OnKiipPoptartFinished();

    void OnAnimEvent_DeactivateGameScreen();
    void OnAnimEvent_GameOverIntroFinished();
    void OnAnimEvent_DeactivateGameOverScreen();
    // An animation-event target kept for the graph; does nothing.
    void DisableUIAnimator() {}

    void OnWindowEnter_Statistics();
    void OnWindowExit_Statistics();
    void SetStatisticsFilter_LastGame();
    void SetStatisticsFilter_Overall();
    void OnWindowEnter_AchievementsScreen();
    void OnWindowExit_Achievements();
    static constexpr std::string_view c_statisticsPath = "Menu/Statistics";
    static constexpr std::string_view c_achievementsPath = "Menu/Achievements";

    // The window animator on the UI root; empty until the controller found one.
    Engine::Handle<Engine::Animator> m_animator;
    // The background of the child "Background"; empty until start-up or without one.
    Engine::Handle<BackgroundScript> m_background;
    Engine::Handle<Engine::GameObject> m_menuNode;
    Engine::Handle<Engine::GameObject> m_inputShieldNode;
    // The last tip index handed out; -1 before the first.
    std::int32_t current_tip_index = -1;

    static inline bool m_bannerAdvertOnTop = true;
    // Real-time budget of the start-up's waits for the backend, in seconds.
    float m_maxWaitForCorvaneRemoteConfig = 3.0f;
    Engine::Handle<Engine::GameObject> m_bannerNode;
    float m_menuAnchoredPositionOriginal[3] = {0.0f, 0.0f, 0.0f};
    float m_menuSizeDeltaOriginal[3] = {0.0f, 0.0f, 0.0f};
    bool m_DebugEnableLOCDebug = false;
    bool m_DebugEnableAchievementDebug = false;

    // Resource names of the stored game and results screen templates.
    static constexpr std::string_view c_gameScreenTemplate = "Templates/Game";
    static constexpr std::string_view c_gameOverScreenTemplate = "Templates/GameOver";
    static constexpr std::string_view c_mainMenuPath = "Menu/MainMenu";
    static constexpr std::string_view c_bannerPath = "Banner";

protected:
    void Start() override;

private:
    Engine::Animator* WindowAnimator();
    void DeactivateNode(std::string_view path);
    // A fresh copy of a stored screen template under "Menu" at `index`, replacing the old.
    Engine::GameObject* CreateScreen(std::string_view templateName, std::string_view name, std::string_view path,
                                     int index);
    template <typename Screen>
    Screen* ScreenAt(std::string_view path) const;
    template <typename Screen>
    void EnterScreen(std::string_view handler, std::string_view path);
};
