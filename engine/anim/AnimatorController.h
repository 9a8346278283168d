#pragma once
// The graph an animator plays: its named states and its parameters with their defaults.
//
// The first state added is the default state unless SetDefaultState names another.
// Names are unique: adding a state or parameter under a name already used is refused
// (false, logged) and the first one kept. A controller is built once and then shared,
// read-only, by every animator that plays it (std::shared_ptr<const AnimatorController>).
// Clips and transitions belong to the states and the graph; they join this model with the
// screens that author them. Main thread only.

#include <cstddef>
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
};

class AnimatorController {
public:
    AnimatorController() = default;

    bool AddState(std::string name);
    bool AddTrigger(std::string name);
    bool AddBool(std::string name, bool defaultValue = false);
    bool AddInt(std::string name, int defaultValue = 0);
    bool AddFloat(std::string name, float defaultValue = 0.0f);
    // False (logged) for an unknown state.
    bool SetDefaultState(std::string_view name);

    const std::vector<AnimatorStateInfo>& states() const noexcept { return m_states; }
    const std::vector<AnimatorParameter>& parameters() const noexcept { return m_parameters; }
    // Index of the default state; meaningless while there are no states.
    std::size_t defaultState() const noexcept { return m_defaultState; }

    std::optional<std::size_t> FindState(std::string_view name) const noexcept;
    std::optional<std::size_t> FindParameter(std::string_view name) const noexcept;

private:
    bool AddParameter(std::string name, AnimatorParameterKind kind, AnimatorValue defaultValue);
    bool NameTaken(std::string_view name, bool state) const noexcept;

    std::vector<AnimatorStateInfo> m_states;
    std::vector<AnimatorParameter> m_parameters;
    std::size_t m_defaultState = 0;
};

} // namespace Engine
