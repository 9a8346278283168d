#pragma once
// The animator: the current state of an AnimatorController graph and the values of its
// parameters, on one scene object.
//
// Parameters are read and written by name with their declared kind; an unknown name or a
// wrong kind changes nothing, is logged as a warning and answers false (getters answer
// false / 0). A trigger stays set until a transition consumes it (ConsumeTrigger) or it is
// reset (ResetTrigger); setting it again while set changes nothing.
//
// CrossFade(state, seconds) moves to a named state: with 0 seconds at once (the state
// time restarts at 0), otherwise over that much animator time, the target becoming the
// current state when the fade completes; an unknown state is refused and logged.
// Update(dt) advances the animator by dt seconds and may be called directly, whether or
// not the animator is enabled; while the animator is active and enabled, the runtime
// also advances it once per frame by the scaled frame time, in its animation step.
// Disabling the component keeps state and parameters; deactivating its object makes the
// animator return to the default state and default values when reactivated (Rebind does
// that at once). Without a controller every call is refused and logged. Main thread only.

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Animator : public Component {
    ENGINE_COMPONENT(Animator, "Engine.Animator")

public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    // Replaces the graph and rebinds to its default state and values.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const noexcept { return m_controller.get(); }

    bool SetTrigger(std::string_view name);
    bool ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    // Clears a set trigger and answers whether it was set (what a transition does).
    bool ConsumeTrigger(std::string_view name);
    bool SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    bool CrossFade(std::string_view state, float seconds);
    // The current state's name; empty without a controller or states.
    std::string_view CurrentState() const noexcept;
    bool IsInState(std::string_view state) const noexcept { return CurrentState() == state; }
    // Seconds spent in the current state.
    float StateTime() const noexcept { return m_stateTime; }
    bool IsInTransition() const noexcept { return m_fadeTarget.has_value(); }
    // The state being faded to; empty when no fade runs.
    std::string_view NextState() const noexcept;

    void Update(float deltaSeconds);
    // Back to the default state and default parameter values; any fade is dropped.
    void Rebind();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The per-frame hook stays unused: the runtime's animation step advances animators.
    using Component::Update;

    const AnimatorParameter* Parameter(std::string_view name, AnimatorParameterKind kind, std::size_t& index) const;
    bool Write(std::string_view name, AnimatorParameterKind kind, AnimatorValue value);
    void Unhook();

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<AnimatorValue> m_values;
    std::size_t m_state = 0;
    float m_stateTime = 0.0f;
    std::optional<std::size_t> m_fadeTarget;
    float m_fadeLength = 0.0f;
    float m_fadeTime = 0.0f;
    bool m_rebindOnEnable = false;
    std::optional<EventToken> m_frameHook;
};

} // namespace Engine
