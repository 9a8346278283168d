#pragma once
// The graph an animator plays: its named states (each with an optional clip and a speed),
// its parameters with their defaults, and the transitions between the states.
//
// The first state added is the default state unless SetDefaultState names another.
// Names are unique: adding a state or parameter under a name already used is refused
// (false, logged) and the first one kept.
//
// A transition leaves one state, or any state (empty `from`), for another when all its
// conditions hold and, if it has an exit time, once the source state has played that
// fraction of its clip (1 = the clip's end; a state without a clip counts as ended at
// once). Conditions compare one parameter: a trigger or bool with If (set / true) or
// IfNot, an int with Equals, NotEqual, Greater or Less, a float with Greater or Less.
// The transition then cross-fades over `duration` seconds (0 = at once). An any-state
// transition never leaves a state for itself unless `toSelf` is set. Transitions are
// tried any-state ones first, then the source state's, each group in the order added.
// AddTransition refuses unknown states and parameters and conditions that do not fit the
// parameter's kind; with `reason` it answers why instead of logging.
//
// The controller gives every distinct (path, component, property) its clips key a slot
// number, so one animator binds each animated property once. A controller is built once
// and then shared, read-only, by every animator that plays it
// (std::shared_ptr<const AnimatorController>). Main thread only.

#include "engine/anim/AnimationClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

enum class AnimatorParameterKind { Trigger, Bool, Int, Float };

std::string_view AnimatorParameterKindName(AnimatorParameterKind kind) noexcept;

// A trigger's and a bool's value is a bool.
using AnimatorValue = std::variant<bool, int, float>;

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
    AnimatorValue defaultValue{false};
};

struct AnimatorStateInfo {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1.0f;
    // For each track of the clip, its slot in the controller.
    std::vector<std::uint32_t> trackSlots;
};

enum class ConditionMode { If, IfNot, Equals, NotEqual, Greater, Less };

// "if", "ifNot", "equals", "notEqual", "greater", "less".
std::optional<ConditionMode> ConditionModeFromName(std::string_view name) noexcept;

struct AnimatorCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
    // Set by AddTransition.
    std::size_t parameterIndex = 0;
};

struct AnimatorTransition {
    // Empty for any state.
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    // Normalised time of the source state (fraction of its clip) before it may leave.
    std::optional<float> exitTime;
    float duration = 0.0f;
    bool toSelf = false;
    // Set by AddTransition; fromIndex is empty for any state.
    std::optional<std::size_t> fromIndex;
    std::size_t toIndex = 0;
};

// What one slot animates, relative to the animator's object.
struct AnimatorSlot {
    std::string path;
    std::string component;
    const AnimatedProperty* property = nullptr;
};

class AnimatorController {
public:
    AnimatorController() = default;

    bool AddState(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr, float speed = 1.0f);
    bool AddTrigger(std::string name);
    bool AddBool(std::string name, bool defaultValue = false);
    bool AddInt(std::string name, int defaultValue = 0);
    bool AddFloat(std::string name, float defaultValue = 0.0f);
    // False (logged) for an unknown state.
    bool SetDefaultState(std::string_view name);
    bool AddTransition(AnimatorTransition transition, std::string* reason = nullptr);

    const std::vector<AnimatorStateInfo>& states() const noexcept { return m_states; }
    const std::vector<AnimatorParameter>& parameters() const noexcept { return m_parameters; }
    const std::vector<AnimatorTransition>& transitions() const noexcept { return m_transitions; }
    const std::vector<AnimatorSlot>& slots() const noexcept { return m_slots; }
    // Index of the default state; meaningless while there are no states.
    std::size_t defaultState() const noexcept { return m_defaultState; }

    std::optional<std::size_t> FindState(std::string_view name) const noexcept;
    std::optional<std::size_t> FindParameter(std::string_view name) const noexcept;

private:
    bool AddParameter(std::string name, AnimatorParameterKind kind, AnimatorValue defaultValue);
    bool NameTaken(std::string_view name, bool state) const noexcept;
    std::uint32_t SlotOf(const AnimationTrack& track);

    std::vector<AnimatorStateInfo> m_states;
    std::vector<AnimatorParameter> m_parameters;
    std::vector<AnimatorTransition> m_transitions;
    std::vector<AnimatorSlot> m_slots;
    std::size_t m_defaultState = 0;
};

} // namespace Engine
