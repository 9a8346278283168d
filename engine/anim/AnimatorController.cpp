/*
 * Builds the graph that animators play by appending to four vectors and turning names into indices
 * as it goes. States, parameters and slots are only appended, so an index stored in a transition
 * or in a state's track slots stays valid for the controller's life. That fixes the order of
 * calls: a state or parameter must exist before AddTransition or SetDefaultState can name it. A
 * refused addition leaves the vectors as they were and answers false.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Console.h"

#include <cmath>
#include <utility>

namespace Engine {

std::string_view AnimatorParameterKindName(AnimatorParameterKind kind) noexcept
{
    switch (kind) {
    case AnimatorParameterKind::Trigger:
        return "trigger";
    case AnimatorParameterKind::Bool:
        return "bool";
    case AnimatorParameterKind::Int:
        return "int";
    case AnimatorParameterKind::Float:
        return "float";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

// The match is exact and case-sensitive, so "IfNot" gives nullopt.
std::optional<ConditionMode> ConditionModeFromName(std::string_view name) noexcept
{
    if (name == "if")
        return ConditionMode::If;
    if (name == "ifNot")
        return ConditionMode::IfNot;
    if (name == "equals")
        return ConditionMode::Equals;
    if (name == "notEqual")
        return ConditionMode::NotEqual;
    if (name == "greater")
        return ConditionMode::Greater;
    if (name == "less")
        return ConditionMode::Less;
    return std::nullopt;
}

// A null clip is allowed and leaves trackSlots empty. Otherwise trackSlots runs parallel to the
// clip's tracks: entry i is the slot of track i.
bool AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip, float speed)
{
    // Tested before any slot is made, so a refused state leaves no orphan slots behind.
    if (NameTaken(name, true))
        return false;
    // An infinite or NaN speed becomes 1; zero and negative speeds are kept as given.
    AnimatorStateInfo state{std::move(name), std::move(clip), std::isfinite(speed) ? speed : 1.0f, {}};
    if (state.clip) {
        for (const AnimationTrack& track : state.clip->tracks())
            state.trackSlots.push_back(SlotOf(track));
    }
    m_states.push_back(std::move(state));
    return true;
}

// Finds the slot for a track or appends one. If two clips both key the same property of the same
// path and component, the second clip's track gets the first one's number and m_slots does not
// grow.
std::uint32_t AnimatorController::SlotOf(const AnimationTrack& track)
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const AnimatorSlot& slot = m_slots[i];
        // The property is compared by pointer, so two tracks share a slot only when they are bound
        // to the same AnimatedProperty object.
        if (slot.property == track.binding && slot.path == track.path && slot.component == track.component)
            return static_cast<std::uint32_t>(i);
    }
    m_slots.push_back({track.path, track.component, track.binding});
    return static_cast<std::uint32_t>(m_slots.size() - 1);
}

// Works on its own copy of the transition, filling in the indices while checking, and stores it
// only after the last check. A refusal therefore leaves the controller untouched, and on success
// `reason` is not written.
bool AnimatorController::AddTransition(AnimatorTransition transition, std::string* reason)
{
    // Answers false itself, so each check can report and leave in one return statement.
    const auto refuse = [&](std::string why) {
        if (reason != nullptr)
            *reason = std::move(why);
        else
            Console::Error("AnimatorController: transition refused: " + why);
        return false;
    };
    if (!transition.from.empty()) {
        transition.fromIndex = FindState(transition.from);
        if (!transition.fromIndex.has_value())
            return refuse("no state '" + transition.from + "' to leave");
    } else {
        // Drops any index the caller left in the struct, since an empty fromIndex is what marks an
        // any-state transition.
        transition.fromIndex.reset();
    }
    const std::optional<std::size_t> to = FindState(transition.to);
    if (!to.has_value())
        return refuse("no state '" + transition.to + "' to enter");
    transition.toIndex = *to;
    // The finite test is needed beside the sign test: NaN < 0 is false, so NaN would pass the
    // second alone.
    if (!std::isfinite(transition.duration) || transition.duration < 0.0f)
        return refuse("the duration must be 0 or more seconds");
    // There is no upper bound: 2.5 is accepted as well as 0.5.
    if (transition.exitTime.has_value() && (!std::isfinite(*transition.exitTime) || *transition.exitTime < 0.0f))
        return refuse("the exit time must be 0 or more");
    for (AnimatorCondition& condition : transition.conditions) {
        const std::optional<std::size_t> index = FindParameter(condition.parameter);
        if (!index.has_value())
            return refuse("no parameter '" + condition.parameter + "'");
        condition.parameterIndex = *index;
        const AnimatorParameterKind kind = m_parameters[*index].kind;
        // Starts false so that a mode outside the enumerators is refused too.
        bool fits = false;
        switch (condition.mode) {
        case ConditionMode::If:
            fits = kind == AnimatorParameterKind::Trigger || kind == AnimatorParameterKind::Bool;
            break;
        case ConditionMode::IfNot:
            // A trigger cannot be tested for being unset; only a bool can.
            fits = kind == AnimatorParameterKind::Bool;
            break;
        case ConditionMode::Equals:
        case ConditionMode::NotEqual:
            fits = kind == AnimatorParameterKind::Int;
            break;
        case ConditionMode::Greater:
        case ConditionMode::Less:
            fits = kind == AnimatorParameterKind::Int || kind == AnimatorParameterKind::Float;
            break;
        }
        if (!fits)
            return refuse("parameter '" + condition.parameter + "' is a " +
                          std::string(AnimatorParameterKindName(kind)) + " and cannot be tested that way");
        // Checked for If and IfNot as well, where the default threshold of 0 passes.
        if (!std::isfinite(condition.threshold))
            return refuse("the threshold for '" + condition.parameter + "' is not a number");
    }
    m_transitions.push_back(std::move(transition));
    return true;
}

bool AnimatorController::AddTrigger(std::string name)
{
    return AddParameter(std::move(name), AnimatorParameterKind::Trigger, false);
}

bool AnimatorController::AddBool(std::string name, bool defaultValue)
{
    return AddParameter(std::move(name), AnimatorParameterKind::Bool, defaultValue);
}

bool AnimatorController::AddInt(std::string name, int defaultValue)
{
    return AddParameter(std::move(name), AnimatorParameterKind::Int, defaultValue);
}

bool AnimatorController::AddFloat(std::string name, float defaultValue)
{
    return AddParameter(std::move(name), AnimatorParameterKind::Float, defaultValue);
}

// On failure the earlier default stays in place.
bool AnimatorController::SetDefaultState(std::string_view name)
{
    const std::optional<std::size_t> index = FindState(name);
    if (!index.has_value()) {
        Console::Error("AnimatorController: no state '" + std::string(name) + "' to start in");
        return false;
    }
    m_defaultState = *index;
    return true;
}

// Linear search. Names are unique, so the first match is the only one, and the index fits
// states().
std::optional<std::size_t> AnimatorController::FindState(std::string_view name) const noexcept
{
    for (std::size_t i = 0; i < m_states.size(); ++i) {
        if (m_states[i].name == name)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> AnimatorController::FindParameter(std::string_view name) const noexcept
{
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].name == name)
            return i;
    }
    return std::nullopt;
}

// The Add functions for the four kinds end here. Each passes a default whose C++ type selects the
// variant alternative for its kind, so kind and defaultValue agree: AddInt stores an int,
// AddTrigger the bool false.
bool AnimatorController::AddParameter(std::string name, AnimatorParameterKind kind, AnimatorValue defaultValue)
{
    if (NameTaken(name, false))
        return false;
    m_parameters.push_back({std::move(name), kind, defaultValue});
    return true;
}

// States and parameters are looked up separately, so a state and a parameter may share a name. A
// hit is logged here, which makes this a check for use just before adding, not a plain query.
bool AnimatorController::NameTaken(std::string_view name, bool state) const noexcept
{
    const bool taken = state ? FindState(name).has_value() : FindParameter(name).has_value();
    if (taken)
        Console::Error("AnimatorController: " + std::string(state ? "state" : "parameter") + " '" + std::string(name) +
                       "' declared twice; the first is kept");
    return taken;
}

} // namespace Engine
