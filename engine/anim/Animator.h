#pragma once
// The animator: plays an AnimatorController graph on one scene object — the current
// state, a cross-fade to the next, the values of the parameters — and applies the states'
// clips to the objects below it.
//
// Parameters are read and written by name with their declared kind; an unknown name or a
// wrong kind changes nothing, is logged as a warning and answers false (getters answer
// false / 0). A trigger stays set until a transition consumes it (ConsumeTrigger) or it is
// reset (ResetTrigger); setting it again while set changes nothing.
//
// Update(dt) advances the animator by dt seconds, in this order:
//   1. the current state's time, and during a cross-fade the target's and the fade's,
//      advance by dt times the animator's and the state's speed (the fade by dt); a
//      completed fade makes the target current;
//   2. while no fade runs, transitions are tried (see AnimatorController.h); a taken
//      transition consumes the triggers it tests and enters its target at time 0, at once
//      for a zero duration (then the new state's transitions are tried too, up to eight
//      in one update; the state left at once gets its pose at its last time written
//      first) or as a cross-fade;
//   3. every animated property is written: from the current state's clip, or during a
//      fade blended towards the target's clip by the fade's progress (a property only the
//      target keys blends from its value when the fade began; discrete ones take the
//      target's value at once);
//   4. events fire: each event of each state that played in this update whose time was
//      crossed — after the previous update's time, up to and including the new time, and
//      from time 0 inclusive on entering a state; a looping clip fires its events again
//      on each pass. An event calls its method on every component of this object whose
//      type registers it with the event's argument kind (MethodRegistry.h); an exception
//      from one is logged and the next event still fires. Events after the animator was
//      destroyed, or after a handler moved it to another state, are dropped.
// Update may be called directly, enabled or not; while the animator is active and
// enabled, the runtime also calls it once per frame with the scaled frame time in its
// animation step. Per-frame updates allocate nothing.
//
// CrossFade(state, seconds) / Play(state) move to a named state: with 0 seconds at once
// (the state time restarts at 0; its pose and time-0 events come with the next update),
// otherwise as a fade over that much animator time. An unknown state is refused and logged.
//
// Properties are bound to their objects at the first update after the controller is set
// or the object is (re)activated, and for still missing targets after each state entry;
// a target that cannot be found is logged once and skipped. Disabling the component keeps state and
// parameters; deactivating its object makes the animator return to the default state and
// default values when reactivated (Rebind does that at once). Without a controller every
// call is refused and logged. Authored fields: "controller" (an animator graph by resource
// name, AnimatorGraphLoader.h) and "m_speed". Main thread only.

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <array>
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
    const std::shared_ptr<const AnimatorController>& sharedController() const noexcept { return m_controller; }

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

    // Multiplies every state's speed; a negative or non-finite value is refused.
    float speed() const noexcept { return m_speed; }
    bool SetSpeed(float speed);

    bool CrossFade(std::string_view state, float seconds);
    bool Play(std::string_view state) { return CrossFade(state, 0.0f); }
    // The current state's name; empty without a controller or states.
    std::string_view CurrentState() const noexcept;
    bool IsInState(std::string_view state) const noexcept { return CurrentState() == state; }
    // Seconds spent in the current state (scaled by the speeds).
    float StateTime() const noexcept { return m_current.time; }
    // StateTime as a fraction of the current clip's length; 1 for a state without a clip.
    float NormalizedTime() const noexcept;
    bool IsInTransition() const noexcept { return m_next.state.has_value(); }
    // The state being faded to; empty when no fade runs.
    std::string_view NextState() const noexcept;

    void Update(float deltaSeconds);
    // Back to the default state and default parameter values; any fade is dropped; the
    // animated properties are bound again.
    void Rebind();

    static void BindMembers(TypeBinder<Animator>& binder);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The per-frame hook stays unused: the runtime's animation step advances animators.
    using Component::Update;

    struct Playback {
        std::optional<std::size_t> state;
        float time = 0.0f;
        // Events up to this time have fired; with `fresh`, not even those at it.
        float fired = 0.0f;
        bool fresh = true;
    };
    struct Slot {
        Handle<Object> target;
        ChannelValues from{};
        bool warned = false;
    };
    struct EventWindow {
        const AnimationClip* clip = nullptr;
        float from = 0.0f;
        float to = 0.0f;
        bool inclusive = false;
    };
    static constexpr std::size_t c_maxTransitionsPerUpdate = 8;

    const AnimatorParameter* Parameter(std::string_view name, AnimatorParameterKind kind, std::size_t& index) const;
    bool Write(std::string_view name, AnimatorParameterKind kind, AnimatorValue value);
    void Unhook();

    void Enter(Playback& playback, std::size_t state);
    float ClipLength(const Playback& playback) const noexcept;
    bool TryTransitions();
    bool ConditionsHold(const AnimatorTransition& transition) const;
    void BeginFade(std::size_t target, float seconds);
    void BindSlots(bool missingOnly);
    Object* SlotTarget(std::size_t slot);
    void Apply();
    void QueueEvents(Playback& playback);
    void FireEvents();
    // False when the animator was destroyed meanwhile.
    bool Deliver(const AnimationEvent& event);
    void ResetState();
    void EnsureBound();

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<AnimatorValue> m_values;
    Playback m_current;
    Playback m_next;
    float m_fadeLength = 0.0f;
    float m_fadeTime = 0.0f;
    float m_speed = 1.0f;
    std::vector<Slot> m_slots;
    std::array<EventWindow, c_maxTransitionsPerUpdate + 2> m_windows{};
    std::size_t m_windowCount = 0;
    // Counts state changes, so events queued for a state left meanwhile are dropped.
    std::size_t m_generation = 0;
    std::vector<Handle<Component>> m_receivers;
    std::size_t m_receiverCount = 0;
    bool m_bound = false;
    bool m_bindMissing = false;
    bool m_rebindOnEnable = false;
    std::optional<EventToken> m_frameHook;
};

} // namespace Engine
