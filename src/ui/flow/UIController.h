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

    static void BindMembers(Engine::TypeBinder<UIController>& binder);

    // Enables the window animator when it is disabled, then sets / clears the trigger.
    void SetMainFlowTrigger(std::string_view trigger);
    void ResetMainFlowTrigger(std::string_view trigger);

    // "InputShield" is itself active (its parent's state is not looked at).
    bool IsInputShieldActive() const;

    // [0, NumTips): random on the first call of the run, then the next index, skipping
    // FacebookTipIndex for a player signed in with the social network, wrapping to 0.
    std::int32_t GetNextTipIndex();

    void OnAnimEvent_DeactivateGameScreen();
    void OnAnimEvent_GameOverIntroFinished();
    void OnAnimEvent_DeactivateGameOverScreen();
    // An animation-event target kept for the graph; does nothing.
    void DisableUIAnimator() {}

    // The window animator on the UI root; empty until the controller found one.
    Engine::Handle<Engine::Animator> m_animator;
    // The background of the child "Background"; empty until start-up or without one.
    Engine::Handle<BackgroundScript> m_background;
    Engine::Handle<Engine::GameObject> m_menuNode;
    Engine::Handle<Engine::GameObject> m_inputShieldNode;
    // The last tip index handed out; -1 before the first.
    std::int32_t current_tip_index = -1;

protected:
    void Start() override;

private:
    Engine::Animator* WindowAnimator();
    void DeactivateNode(std::string_view path);
};
