/*
 * Component methods mostly pass work to SceneOps and the shared RuntimeState: enabling goes
 * through Refresh, while coroutines and delayed calls become entries in lists there. Entries name
 * their owner, so stopping and cancelling picks out only those of this component. StartCoroutine
 * runs the task's first step at once; Invoke only records a call for later.
 */
#include "engine/core/Component.h"

#include "engine/core/Console.h"
#include "engine/core/RuntimeState.h"

#include <algorithm>

namespace Engine {

using detail::SceneOps;

Component::~Component() = default;

void Component::SetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Before the component is attached, as in its constructor, only the flag is stored.
    if (m_gameObject != nullptr)
        SceneOps::Refresh(*this);
}

bool Component::isActiveAndEnabled() const
{
    return m_gameObject != nullptr && SceneOps::ShouldBeEnabled(*this);
}

int Component::ExecutionOrder() const noexcept
{
    // m_type starts out null, so this needs a component that has been given its type.
    return m_type->ExecutionOrder();
}

CoroutineHandle Component::StartCoroutine(Task task)
{
    if (!task.Valid() || task.Started()) {
        Console::Error(std::string("StartCoroutine on ") + std::string(TypeName()) +
                       ": the task is empty or already running");
        return {};
    }
    if (IsDestroyed() || !m_gameObject->ActiveInHierarchy()) {
        Console::Error("Coroutine couldn't be started because the game object '" + m_gameObject->name() +
                       "' is inactive or destroyed");
        return {};
    }
    auto entry = std::make_shared<detail::CoroutineEntry>();
    entry->root = std::move(task);
    entry->owner = Handle<Component>(this);
    entry->ownerIdentity = this;
    // Registered before the first step runs, so a task that reaches back to its component's
    // coroutines is already in the list.
    SceneOps::State().coroutines.push_back(entry);
    SceneOps::ResumeEntry(entry);
    return SceneOps::MakeHandle(std::move(entry));
}

void Component::StopCoroutine(const CoroutineHandle& handle)
{
    const auto entry = SceneOps::Entry(handle);
    if (entry && entry->ownerIdentity == this)
        SceneOps::StopEntry(entry);
}

void Component::StopAllCoroutines()
{
    SceneOps::StopCoroutinesOf(*this);
}

bool Component::Invoke(std::string_view method, double delaySeconds)
{
    // The name is looked up now, so a misspelt one fails here and not when the call falls due.
    const MethodBinding* binding = m_type->FindMethod(method);
    if (binding == nullptr || binding->kind != ArgumentKind::None) {
        Console::Error("Invoke: " + std::string(TypeName()) + " has no method '" + std::string(method) +
                       "' without arguments");
        return false;
    }
    if (IsDestroyed())
        return false;
    detail::RuntimeState& state = SceneOps::State();
    // The due time is absolute: at time 10 a delay of 2 gives 12. The rising sequence number tells
    // apart calls with the same due time.
    state.invokes.push_back(
        {Handle<Component>(this), std::string(method), state.time + delaySeconds, ++state.lastInvokeSequence});
    return true;
}

void Component::CancelInvoke()
{
    auto& invokes = SceneOps::State().invokes;
    std::erase_if(invokes, [this](const detail::InvokeEntry& entry) { return entry.owner.Refers(*this); });
}

void Component::CancelInvoke(std::string_view method)
{
    auto& invokes = SceneOps::State().invokes;
    std::erase_if(invokes, [this, method](const detail::InvokeEntry& entry) {
        return entry.owner.Refers(*this) && entry.method == method;
    });
}

bool Component::IsInvoking(std::string_view method) const
{
    const auto& invokes = SceneOps::State().invokes;
    // A destroyed component's calls never run.
    return std::any_of(invokes.begin(), invokes.end(), [this, method](const detail::InvokeEntry& entry) {
        return entry.owner.Refers(*this) && entry.owner && entry.method == method;
    });
}

} // namespace Engine
