#pragma once
// A button: an interactable flag, a look for each state, and the calls it makes on a
// click and on the start of a drag, bound by method name.
//
// A binding names a target component and one of the methods its type registers by name
// (MethodRegistry.h), with an argument of the method's kind (none for argument-less
// methods). Adding a binding checks it at once: an unknown type, a target object without
// a component of that type, an unknown method or an argument of the wrong kind is
// refused, logged as an error, and reported as a BindError. Bindings run in the order
// they were added, over the list as it was when the click began. The button holds its
// targets by weak handle and checks each target just before its binding runs (one that
// is gone is skipped with a warning); nothing of the button is read once the first
// binding has run, so whatever a binding destroys (the button itself included) the later
// bindings still run on their live targets and no freed memory is read.
//
// Pointer events (EventSystem.h) drive it: a click delivered to the node runs Click, and,
// while it has begin-drag bindings, it takes drags that begin on it (BeginDrag); without
// them a drag passes to what lies above (a scroll view). Click and BeginDrag run the
// bindings only when the button is interactable (its flag, and every canvas group above
// it allowing interaction), active and enabled, and return whether they did; InvokeClick runs the click bindings whatever the state (the click event as
// other components raise it). An exception thrown by a bound method reaches the caller.
//
// States and their look: disabled (not interactable), pressed (the finger went down on it
// and is inside), highlighted (inside, not pressed), normal. With the colour transition
// the target graphic (an image, else a text, on the node at "m_targetGraphic" below the
// button, the button's own node when empty) takes its own colour times the state's tint;
// with the scale transition the button's node takes its own scale times the state's
// factor. The own colour and scale are taken when the button leaves the normal state
// and put back when it returns. Authored fields: "m_interactable", "m_transition" (0 none,
// 1 colour, 2 scale), "m_targetGraphic", "m_highlightedColour", "m_pressedColour",
// "m_disabledColour" ("#RRGGBB" or "#RRGGBBAA"), "m_highlightedScale", "m_pressedScale".
// Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"
#include "engine/ui/PointerHandlers.h"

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

// "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); nothing for other text.
std::optional<Colour> ParseHexColour(std::string_view text) noexcept;

class Button : public Component,
               public PointerEnterHandler,
               public PointerExitHandler,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public DragHandler {
    ENGINE_COMPONENT(Button, "Engine.UI.Button")

public:
    struct Binding {
        Handle<Component> target;
        std::string method;
        ArgumentValue argument;
    };

    enum class Transition { None = 0, ColourTint = 1, Scale = 2 };
    enum class State { Normal, Highlighted, Pressed, Disabled };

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
    void InvokeClick();

    // The checks of the Add*Binding calls, for other components that keep bindings
    // (`owner` names the keeper in the error lines); `out` is set only on success.
    static BindError MakeBinding(const GameObject& owner, Component& target, std::string_view method,
                                 ArgumentValue argument, Binding& out);
    static BindError MakeBinding(const GameObject& owner, GameObject& target, std::string_view componentType,
                                 std::string_view method, std::optional<std::string_view> argument, Binding& out);
    // Runs one binding when its target still lives; a gone target is logged as a warning
    // naming `ownerName` and `what`.
    static void Call(const Binding& binding, std::string_view ownerName, std::string_view what);

    Transition transition() const noexcept { return static_cast<Transition>(m_transition); }
    void SetTransition(Transition transition) noexcept { m_transition = static_cast<int>(transition); }
    void SetTargetGraphic(std::string path) { m_targetGraphic = std::move(path); }
    void SetTints(Colour highlighted, Colour pressed, Colour disabled) noexcept;
    void SetScales(float highlighted, float pressed) noexcept;
    State state() const;
    // The flag, and every canvas group above allowing interaction.
    bool IsInteractable() const;

    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    bool WantsDrag() const override { return !m_beginDrag.empty(); }
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

    static void BindMembers(TypeBinder<Button>& binder);

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Run(const std::vector<Binding>& list, std::string_view what, bool checkState);
    void ApplyLook();
    Component* TargetGraphic() const;

    bool m_interactable = true;
    int m_transition = static_cast<int>(Transition::None);
    std::string m_targetGraphic;
    std::string m_highlightedColour = "#F5F5F5FF";
    std::string m_pressedColour = "#C8C8C8FF";
    std::string m_disabledColour = "#C8C8C880";
    float m_highlightedScale = 1.0f;
    float m_pressedScale = 0.95f;

    std::vector<Binding> m_click;
    std::vector<Binding> m_beginDrag;
    bool m_pointerInside = false;
    bool m_pointerDown = false;
    // The look in force and the own colour and scale it was applied over.
    State m_shown = State::Normal;
    Colour m_ownColour{};
    float m_ownScaleX = 1.0f;
    float m_ownScaleY = 1.0f;
};

} // namespace Engine
