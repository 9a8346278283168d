#pragma once
// A button: an interactable flag and the calls it makes on a click and on the start of a
// drag, bound by method name.
//
// A binding names a target component and one of the methods its type registers by name
// (MethodRegistry.h), with an argument of the method's kind (none for argument-less
// methods). Adding a binding checks it at once: an unknown type, a target object without
// a component of that type, an unknown method or an argument of the wrong kind is
// refused, logged as an error, and reported as a BindError. Bindings run in the order
// they were added. The button holds its targets by weak handle: a binding whose target
// was destroyed is skipped with a warning.
//
// Click and BeginDrag are what the pointer delivers (and what code or tests call to send
// one): they run the bindings only when the button is interactable and active and
// enabled, and return whether they did. An exception thrown by a bound method reaches
// the caller. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class BindError {
    None,
    UnknownType,
    NoSuchComponent,
    UnknownMethod,
    WrongArgument,
};

std::string_view BindErrorName(BindError error) noexcept;

class Button : public Component {
    ENGINE_COMPONENT(Button, "Engine.UI.Button")

public:
    struct Binding {
        Handle<Component> target;
        std::string method;
        ArgumentValue argument;
    };

    Button() = default;

    bool interactable() const noexcept { return m_interactable; }
    void SetInteractable(bool interactable) noexcept { m_interactable = interactable; }

    // Binds `method` of `target`'s type with `argument` (std::monostate for none).
    BindError AddClickBinding(Component& target, std::string_view method, ArgumentValue argument = {});
    BindError AddBeginDragBinding(Component& target, std::string_view method, ArgumentValue argument = {});
    // The same by names, as authored data gives them: the first component on `target`
    // whose full dotted type name is `componentType`, and the argument as text (decimal
    // int or float, "true"/"false", or the string itself).
    BindError AddClickBinding(GameObject& target, std::string_view componentType, std::string_view method,
                              std::optional<std::string_view> argument = std::nullopt);
    BindError AddBeginDragBinding(GameObject& target, std::string_view componentType, std::string_view method,
                                  std::optional<std::string_view> argument = std::nullopt);

    const std::vector<Binding>& clickBindings() const noexcept { return m_click; }
    const std::vector<Binding>& beginDragBindings() const noexcept { return m_beginDrag; }
    void ClearBindings() noexcept;

    bool Click();
    bool BeginDrag();

    static void BindMembers(TypeBinder<Button>& binder);

private:
    BindError Bind(std::vector<Binding>& list, Component& target, std::string_view method, ArgumentValue argument);
    BindError BindByName(std::vector<Binding>& list, GameObject& target, std::string_view componentType,
                         std::string_view method, std::optional<std::string_view> argument);
    bool Run(const std::vector<Binding>& list, std::string_view what);

    bool m_interactable = true;
    std::vector<Binding> m_click;
    std::vector<Binding> m_beginDrag;
};

} // namespace Engine
