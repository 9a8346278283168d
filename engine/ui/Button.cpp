#include "engine/ui/Button.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"

#include <utility>

namespace Engine {

namespace {

ArgumentKind KindOf(const ArgumentValue& value) noexcept
{
    switch (value.index()) {
    case 1:
        return ArgumentKind::Int;
    case 2:
        return ArgumentKind::Float;
    case 3:
        return ArgumentKind::String;
    case 4:
        return ArgumentKind::Bool;
    default:
        return ArgumentKind::None;
    }
}

BindError Refuse(const GameObject& button, BindError error, std::string_view detail)
{
    Console::Error("Button '" + button.name() + "': binding refused (" + std::string(BindErrorName(error)) + "): " +
                   std::string(detail));
    return error;
}

} // namespace

std::string_view BindErrorName(BindError error) noexcept
{
    switch (error) {
    case BindError::None:
        return "none";
    case BindError::UnknownType:
        return "unknown type";
    case BindError::NoSuchComponent:
        return "no such component";
    case BindError::UnknownMethod:
        return "unknown method";
    case BindError::WrongArgument:
        return "wrong argument";
    }
    return "unknown";
}

BindError Button::AddClickBinding(Component& target, std::string_view method, ArgumentValue argument)
{
    return Bind(m_click, target, method, std::move(argument));
}

BindError Button::AddBeginDragBinding(Component& target, std::string_view method, ArgumentValue argument)
{
    return Bind(m_beginDrag, target, method, std::move(argument));
}

BindError Button::AddClickBinding(GameObject& target, std::string_view componentType, std::string_view method,
                                  std::optional<std::string_view> argument)
{
    return BindByName(m_click, target, componentType, method, argument);
}

BindError Button::AddBeginDragBinding(GameObject& target, std::string_view componentType, std::string_view method,
                                      std::optional<std::string_view> argument)
{
    return BindByName(m_beginDrag, target, componentType, method, argument);
}

void Button::ClearBindings() noexcept
{
    m_click.clear();
    m_beginDrag.clear();
}

bool Button::Click()
{
    return Run(m_click, "click");
}

bool Button::BeginDrag()
{
    return Run(m_beginDrag, "begin-drag");
}

void Button::BindMembers(TypeBinder<Button>& binder)
{
    binder.Field("m_interactable", &Button::m_interactable);
}

BindError Button::Bind(std::vector<Binding>& list, Component& target, std::string_view method, ArgumentValue argument)
{
    const MethodBinding* found = target.GetType().FindMethod(method);
    const std::string where = std::string(target.FullTypeName()) + "." + std::string(method);
    if (found == nullptr)
        return Refuse(gameObject(), BindError::UnknownMethod, where);
    if (found->kind != KindOf(argument))
        return Refuse(gameObject(), BindError::WrongArgument, where);
    list.push_back({Handle<Component>(target), std::string(method), std::move(argument)});
    return BindError::None;
}

BindError Button::BindByName(std::vector<Binding>& list, GameObject& target, std::string_view componentType,
                             std::string_view method, std::optional<std::string_view> argument)
{
    const ComponentType* type = MethodRegistry::FindType(componentType);
    if (type == nullptr)
        return Refuse(gameObject(), BindError::UnknownType, componentType);
    Component* component = nullptr;
    for (Component* candidate : target.GetComponents<Component>()) {
        if (&candidate->GetType() == type) {
            component = candidate;
            break;
        }
    }
    if (component == nullptr)
        return Refuse(gameObject(), BindError::NoSuchComponent, std::string(componentType) + " on '" + target.name() + "'");
    const MethodBinding* found = type->FindMethod(method);
    const std::string where = std::string(componentType) + "." + std::string(method);
    if (found == nullptr)
        return Refuse(gameObject(), BindError::UnknownMethod, where);
    ArgumentValue value;
    if (found->kind == ArgumentKind::None) {
        if (argument.has_value())
            return Refuse(gameObject(), BindError::WrongArgument, where + " takes no argument");
    } else {
        std::optional<ArgumentValue> parsed = argument.has_value() ? ParseArgument(found->kind, *argument) : std::nullopt;
        if (!parsed.has_value())
            return Refuse(gameObject(), BindError::WrongArgument, where);
        value = std::move(*parsed);
    }
    list.push_back({Handle<Component>(*component), std::string(method), std::move(value)});
    return BindError::None;
}

bool Button::Run(const std::vector<Binding>& list, std::string_view what)
{
    if (!m_interactable || !isActiveAndEnabled())
        return false;
    // A bound method may change this button's bindings; run the ones present now.
    const std::vector<Binding> snapshot = list;
    for (const Binding& binding : snapshot) {
        Component* target = binding.target.Get();
        if (target == nullptr) {
            Console::Warning("Button '" + gameObject().name() + "': " + std::string(what) + " target of '" +
                             binding.method + "' is gone");
            continue;
        }
        target->GetType().FindMethod(binding.method)->call(*target, binding.argument);
    }
    return true;
}

} // namespace Engine
