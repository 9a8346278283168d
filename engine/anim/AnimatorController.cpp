#include "engine/anim/AnimatorController.h"

#include "engine/core/Console.h"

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
    return "unknown";
}

bool AnimatorController::AddState(std::string name)
{
    if (NameTaken(name, true))
        return false;
    m_states.push_back({std::move(name)});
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

bool AnimatorController::AddParameter(std::string name, AnimatorParameterKind kind, AnimatorValue defaultValue)
{
    if (NameTaken(name, false))
        return false;
    m_parameters.push_back({std::move(name), kind, defaultValue});
    return true;
}

bool AnimatorController::NameTaken(std::string_view name, bool state) const noexcept
{
    const bool taken = state ? FindState(name).has_value() : FindParameter(name).has_value();
    if (taken)
        Console::Error("AnimatorController: " + std::string(state ? "state" : "parameter") + " '" + std::string(name) +
                       "' declared twice; the first is kept");
    return taken;
}

} // namespace Engine
