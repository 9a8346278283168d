#include "engine/anim/Animator.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <cmath>
#include <utility>

namespace Engine {

Animator::Animator(std::shared_ptr<const AnimatorController> controller) : m_controller(std::move(controller))
{
    Rebind();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    m_controller = std::move(controller);
    Rebind();
}

bool Animator::SetTrigger(std::string_view name)
{
    return Write(name, AnimatorParameterKind::Trigger, true);
}

bool Animator::ResetTrigger(std::string_view name)
{
    return Write(name, AnimatorParameterKind::Trigger, false);
}

bool Animator::GetTrigger(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Trigger, index) != nullptr && std::get<bool>(m_values[index]);
}

bool Animator::ConsumeTrigger(std::string_view name)
{
    std::size_t index = 0;
    if (Parameter(name, AnimatorParameterKind::Trigger, index) == nullptr)
        return false;
    const bool wasSet = std::get<bool>(m_values[index]);
    m_values[index] = false;
    return wasSet;
}

bool Animator::SetBool(std::string_view name, bool value)
{
    return Write(name, AnimatorParameterKind::Bool, value);
}

bool Animator::GetBool(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Bool, index) != nullptr && std::get<bool>(m_values[index]);
}

bool Animator::SetInteger(std::string_view name, int value)
{
    return Write(name, AnimatorParameterKind::Int, value);
}

int Animator::GetInteger(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Int, index) != nullptr ? std::get<int>(m_values[index]) : 0;
}

bool Animator::SetFloat(std::string_view name, float value)
{
    return Write(name, AnimatorParameterKind::Float, value);
}

float Animator::GetFloat(std::string_view name) const
{
    std::size_t index = 0;
    return Parameter(name, AnimatorParameterKind::Float, index) != nullptr ? std::get<float>(m_values[index]) : 0.0f;
}

bool Animator::CrossFade(std::string_view state, float seconds)
{
    const std::optional<std::size_t> target = m_controller ? m_controller->FindState(state) : std::nullopt;
    if (!target.has_value()) {
        Console::Warning("Animator on '" + gameObject().name() + "': no state '" + std::string(state) + "'");
        return false;
    }
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        m_state = *target;
        m_stateTime = 0.0f;
        m_fadeTarget.reset();
        return true;
    }
    m_fadeTarget = target;
    m_fadeLength = seconds;
    m_fadeTime = 0.0f;
    return true;
}

std::string_view Animator::CurrentState() const noexcept
{
    if (!m_controller || m_state >= m_controller->states().size())
        return {};
    return m_controller->states()[m_state].name;
}

std::string_view Animator::NextState() const noexcept
{
    if (!m_controller || !m_fadeTarget.has_value())
        return {};
    return m_controller->states()[*m_fadeTarget].name;
}

void Animator::Update(float deltaSeconds)
{
    if (!m_controller || !std::isfinite(deltaSeconds) || deltaSeconds < 0.0f)
        return;
    m_stateTime += deltaSeconds;
    if (!m_fadeTarget.has_value())
        return;
    m_fadeTime += deltaSeconds;
    if (m_fadeTime < m_fadeLength)
        return;
    // The target has been playing since the fade began.
    m_state = *m_fadeTarget;
    m_stateTime = m_fadeTime;
    m_fadeTarget.reset();
}

void Animator::Rebind()
{
    m_values.clear();
    m_state = 0;
    m_stateTime = 0.0f;
    m_fadeTarget.reset();
    if (!m_controller)
        return;
    m_state = m_controller->defaultState();
    for (const AnimatorParameter& parameter : m_controller->parameters())
        m_values.push_back(parameter.defaultValue);
}

void Animator::OnEnable()
{
    if (m_rebindOnEnable) {
        m_rebindOnEnable = false;
        Rebind();
    }
    if (!m_frameHook.has_value())
        m_frameHook = Runtime::Instance().AddAnimationHandler([self = Handle<Animator>(*this)] {
            // An animator destroyed earlier in the same step reads as empty here.
            if (Animator* animator = self.Get())
                animator->Update(Time::deltaTime());
        });
}

void Animator::OnDisable()
{
    if (!gameObject().ActiveInHierarchy())
        m_rebindOnEnable = true;
    Unhook();
}

void Animator::OnDestroy()
{
    Unhook();
}

void Animator::Unhook()
{
    if (m_frameHook.has_value()) {
        if (Runtime* runtime = Runtime::Current())
            runtime->RemoveAnimationHandler(*m_frameHook);
        m_frameHook.reset();
    }
}

const AnimatorParameter* Animator::Parameter(std::string_view name, AnimatorParameterKind kind,
                                             std::size_t& index) const
{
    const std::optional<std::size_t> found = m_controller ? m_controller->FindParameter(name) : std::nullopt;
    if (!found.has_value()) {
        Console::Warning("Animator on '" + gameObject().name() + "': no parameter '" + std::string(name) + "'");
        return nullptr;
    }
    const AnimatorParameter& parameter = m_controller->parameters()[*found];
    if (parameter.kind != kind) {
        Console::Warning("Animator on '" + gameObject().name() + "': parameter '" + std::string(name) + "' is a " +
                         std::string(AnimatorParameterKindName(parameter.kind)) + ", not a " +
                         std::string(AnimatorParameterKindName(kind)));
        return nullptr;
    }
    index = *found;
    return &parameter;
}

bool Animator::Write(std::string_view name, AnimatorParameterKind kind, AnimatorValue value)
{
    std::size_t index = 0;
    if (Parameter(name, kind, index) == nullptr)
        return false;
    m_values[index] = value;
    return true;
}

} // namespace Engine
