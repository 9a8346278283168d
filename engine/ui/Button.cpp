/*
 * Runs bound methods on a click or at the start of a drag and shows the pointer's state as a tint
 * or a scale. Bindings are checked when they are added, by the two MakeBinding overloads, and
 * looked up again by name when Run calls them. Pointer events set two flags, state() works out one
 * state from these and the interactable flags, and ApplyLook compares it with m_shown to change
 * the look. Update does the same for changes that come without an event. Later looks are worked
 * out from the colour or scale saved on leaving Normal.
 */
#include "engine/ui/Button.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <utility>

namespace Engine {

namespace {

// The cases follow the order of the alternatives in ArgumentValue; a change to that order must be
// made here too. An index not listed counts as no argument.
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

int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Colour Times(const Colour& a, const Colour& b) noexcept
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Colour TintOf(const std::string& text, Colour fallback)
{
    return ParseHexColour(text).value_or(fallback);
}

} // namespace

// Reads two digits a turn: "#FF8000" has 7 characters, so i runs 0 to 2 and alpha keeps its 255;
// with 9 characters a fourth turn fills alpha. Unlike TextLayout::ParseColour it takes neither
// names nor quotes.
std::optional<Colour> ParseHexColour(std::string_view text) noexcept
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    int bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int high = HexDigit(text[1 + i * 2]);
        const int low = HexDigit(text[2 + i * 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = high * 16 + low;
    }
    return Colour::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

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

// The binding joins the list when it passed the checks; a refused one leaves the list as it was.
// Adding the same binding twice makes it run twice.
BindError Button::AddClickBinding(Component& target, std::string_view method, ArgumentValue argument)
{
    Binding binding;
    const BindError error = MakeBinding(gameObject(), target, method, std::move(argument), binding);
    if (error == BindError::None)
        m_click.push_back(std::move(binding));
    return error;
}

BindError Button::AddBeginDragBinding(Component& target, std::string_view method, ArgumentValue argument)
{
    Binding binding;
    const BindError error = MakeBinding(gameObject(), target, method, std::move(argument), binding);
    if (error == BindError::None)
        m_beginDrag.push_back(std::move(binding));
    return error;
}

// For targets and arguments known as text: the component is looked for by its type's name, and the
// argument is read as the kind the method takes.
BindError Button::AddClickBinding(GameObject& target, std::string_view componentType, std::string_view method,
                                  std::optional<std::string_view> argument)
{
    Binding binding;
    const BindError error = MakeBinding(gameObject(), target, componentType, method, argument, binding);
    if (error == BindError::None)
        m_click.push_back(std::move(binding));
    return error;
}

BindError Button::AddBeginDragBinding(GameObject& target, std::string_view componentType, std::string_view method,
                                      std::optional<std::string_view> argument)
{
    Binding binding;
    const BindError error = MakeBinding(gameObject(), target, componentType, method, argument, binding);
    if (error == BindError::None)
        m_beginDrag.push_back(std::move(binding));
    return error;
}

void Button::ClearBindings() noexcept
{
    m_click.clear();
    m_beginDrag.clear();
}

// False when the button is not interactable or not active; true otherwise, even with no bindings.
bool Button::Click()
{
    return Run(m_click, "click", true);
}

bool Button::BeginDrag()
{
    return Run(m_beginDrag, "begin-drag", true);
}

// Runs the click bindings without asking whether the button is interactable or active.
void Button::InvokeClick()
{
    Run(m_click, "click", false);
}

// Stores the tints as "#RRGGBBAA" text, the form ApplyLook reads back through TintOf. 0.5 becomes
// 128 and so "80", and parts outside 0 to 1 are clamped. The look on screen stays until the next
// change of state.
void Button::SetTints(Colour highlighted, Colour pressed, Colour disabled) noexcept
{
    const auto hex = [](const Colour& c) {
        const auto byte = [](float f) {
            const int v = static_cast<int>(f * 255.0f + 0.5f);
            return v < 0 ? 0 : v > 255 ? 255 : v;
        };
        static constexpr char c_digits[] = "0123456789ABCDEF";
        std::string text = "#";
        for (float part : {c.r, c.g, c.b, c.a}) {
            const int v = byte(part);
            text += c_digits[v / 16];
            text += c_digits[v % 16];
        }
        return text;
    };
    m_highlightedColour = hex(highlighted);
    m_pressedColour = hex(pressed);
    m_disabledColour = hex(disabled);
}

void Button::SetScales(float highlighted, float pressed) noexcept
{
    m_highlightedScale = highlighted;
    m_pressedScale = pressed;
}

bool Button::IsInteractable() const
{
    return m_interactable && CanvasGroup::IsInteractable(gameObject());
}

// The order decides: a disabled button shows neither hover nor press, and a held button whose
// pointer has left shows Normal, then Pressed again if the pointer returns before release.
Button::State Button::state() const
{
    if (!IsInteractable())
        return State::Disabled;
    if (m_pointerDown && m_pointerInside)
        return State::Pressed;
    if (m_pointerInside)
        return State::Highlighted;
    return State::Normal;
}

void Button::OnPointerEnter(PointerEventData&)
{
    m_pointerInside = true;
    ApplyLook();
}

void Button::OnPointerExit(PointerEventData&)
{
    m_pointerInside = false;
    ApplyLook();
}

void Button::OnPointerDown(PointerEventData&)
{
    m_pointerDown = true;
    ApplyLook();
}

void Button::OnPointerUp(PointerEventData&)
{
    m_pointerDown = false;
    ApplyLook();
}

void Button::OnPointerClick(PointerEventData&)
{
    Click();
}

void Button::OnBeginDrag(PointerEventData&)
{
    BeginDrag();
}

void Button::OnDrag(PointerEventData&) {}

void Button::BindMembers(TypeBinder<Button>& binder)
{
    binder.Field("m_interactable", &Button::m_interactable);
    binder.Field("m_transition", &Button::m_transition);
    binder.Field("m_targetGraphic", &Button::m_targetGraphic);
    binder.Field("m_highlightedColour", &Button::m_highlightedColour);
    binder.Field("m_pressedColour", &Button::m_pressedColour);
    binder.Field("m_disabledColour", &Button::m_disabledColour);
    binder.Field("m_highlightedScale", &Button::m_highlightedScale);
    binder.Field("m_pressedScale", &Button::m_pressedScale);
    binder.Calls("onClick", [](Button& button, Component& target, std::string_view method,
                               const ArgumentValue& argument) {
        return button.AddClickBinding(target, method, argument) == BindError::None;
    });
    binder.Calls("onBeginDrag", [](Button& button, Component& target, std::string_view method,
                                   const ArgumentValue& argument) {
        return button.AddBeginDragBinding(target, method, argument) == BindError::None;
    });
}

void Button::Awake()
{
    ApplyLook();
}

// Forgets the pointer, so a button switched off while hovered or held does not come back with that
// look.
void Button::OnDisable()
{
    m_pointerInside = false;
    m_pointerDown = false;
    ApplyLook();
}

void Button::Update()
{
    // The interactable flag (or a canvas group's) may change between pointer events.
    if (transition() != Transition::None && m_shown != state())
        ApplyLook();
}

// An empty m_targetGraphic means the button's own node. An Image is preferred over a Text on the
// same node; null when the node or both graphics are missing.
Component* Button::TargetGraphic() const
{
    const GameObject* node = m_targetGraphic.empty() ? &gameObject() : gameObject().Find(m_targetGraphic);
    if (node == nullptr)
        return nullptr;
    if (Image* image = node->GetComponent<Image>())
        return image;
    return node->GetComponent<Text>();
}

// Changes the look when state() differs from m_shown. The graphic's own colour or scale is taken
// as the button leaves Normal, when no tint or factor is applied; taking it later would pile up,
// as two tints of 0.5 would leave 0.25. A return to Normal writes the saved values back, over a
// colour or scale set meanwhile.
void Button::ApplyLook()
{
    const State next = state();
    if (next == m_shown)
        return;
    const Transition transition = this->transition();
    if (transition == Transition::ColourTint) {
        // The return below leaves m_shown alone, so Update tries again until the graphic is there.
        Component* graphic = TargetGraphic();
        // Without its graphic yet, the look waits: nothing may be put back that was
        // never taken.
        if (graphic == nullptr)
            return;
        auto* image = dynamic_cast<Image*>(graphic);
        auto* text = dynamic_cast<Text*>(graphic);
        if (m_shown == State::Normal)
            m_ownColour = image != nullptr ? image->colour() : text->colour();
        Colour tint = Colour::White();
        if (next == State::Highlighted)
            tint = TintOf(m_highlightedColour, tint);
        else if (next == State::Pressed)
            tint = TintOf(m_pressedColour, tint);
        else if (next == State::Disabled)
            tint = TintOf(m_disabledColour, tint);
        const Colour shown = Times(m_ownColour, tint);
        if (image != nullptr)
            image->SetColour(shown);
        else if (text != nullptr)
            text->SetColour(shown);
    } else if (transition == Transition::Scale) {
        Vector3& scale = gameObject().transform().localScale;
        if (m_shown == State::Normal) {
            m_ownScaleX = scale.x;
            m_ownScaleY = scale.y;
        }
        // Disabled has no scale of its own and shows the saved size. z is left alone.
        const float factor = next == State::Pressed ? m_pressedScale
                             : next == State::Highlighted ? m_highlightedScale
                                                          : 1.0f;
        scale.x = m_ownScaleX * factor;
        scale.y = m_ownScaleY * factor;
    }
    m_shown = next;
}

// The kinds must be equal; nothing is converted, so an Int for a Float method is refused. `out` is
// written once the checks have passed.
BindError Button::MakeBinding(const GameObject& owner, Component& target, std::string_view method,
                               ArgumentValue argument, Binding& out)
{
    const MethodBinding* found = target.GetType().FindMethod(method);
    const std::string where = std::string(target.FullTypeName()) + "." + std::string(method);
    if (found == nullptr)
        return Refuse(owner, BindError::UnknownMethod, where);
    if (found->kind != KindOf(argument))
        return Refuse(owner, BindError::WrongArgument, where);
    // Keeps a handle and the method's name instead of raw pointers, so that a target destroyed
    // later can be noticed in Call.
    out = {Handle<Component>(target), std::string(method), std::move(argument)};
    return BindError::None;
}

// Checks go from the type to the component to the method to the argument, and the first that fails
// names the error.
BindError Button::MakeBinding(const GameObject& owner, GameObject& target, std::string_view componentType,
                              std::string_view method, std::optional<std::string_view> argument, Binding& out)
{
    const ComponentType* type = MethodRegistry::FindType(componentType);
    if (type == nullptr)
        return Refuse(owner, BindError::UnknownType, componentType);
    Component* component = nullptr;
    for (Component* candidate : target.GetComponents<Component>()) {
        // Compares type descriptors by address, and the first match is bound when the object has
        // several.
        if (&candidate->GetType() == type) {
            component = candidate;
            break;
        }
    }
    if (component == nullptr)
        return Refuse(owner, BindError::NoSuchComponent, std::string(componentType) + " on '" + target.name() + "'");
    const MethodBinding* found = type->FindMethod(method);
    const std::string where = std::string(componentType) + "." + std::string(method);
    if (found == nullptr)
        return Refuse(owner, BindError::UnknownMethod, where);
    ArgumentValue value;
    if (found->kind == ArgumentKind::None) {
        // Even an empty text counts as an argument here; pass nullopt for a method that takes
        // none.
        if (argument.has_value())
            return Refuse(owner, BindError::WrongArgument, where + " takes no argument");
    } else {
        std::optional<ArgumentValue> parsed = argument.has_value() ? ParseArgument(found->kind, *argument) : std::nullopt;
        if (!parsed.has_value())
            return Refuse(owner, BindError::WrongArgument, where);
        value = std::move(*parsed);
    }
    out = {Handle<Component>(*component), std::string(method), std::move(value)};
    return BindError::None;
}

// ownerName is passed in because the button may be gone by now, destroyed by an earlier binding.
void Button::Call(const Binding& binding, std::string_view ownerName, std::string_view what)
{
    Component* target = binding.target.Get();
    if (target == nullptr) {
        Console::Warning("Button '" + std::string(ownerName) + "': " + std::string(what) + " target of '" +
                         binding.method + "' is gone");
        return;
    }
    if (const MethodBinding* method = target->GetType().FindMethod(binding.method))
        method->call(*target, binding.argument);
}

// The checks are made once, before the first call: a binding that disables the button does not
// stop the ones after it.
bool Button::Run(const std::vector<Binding>& list, std::string_view what, bool checkState)
{
    if (checkState && (!IsInteractable() || !isActiveAndEnabled()))
        return false;
    // A bound method may change this button's bindings, or destroy the button and any
    // target: run the bindings present now, from a copy, and check each target just
    // before its call. Nothing of this button is read after the first call, so a
    // binding that destroys the button itself leaves the later ones to run on their own.
    const std::string name = gameObject().name();
    const std::vector<Binding> snapshot = list;
    for (const Binding& binding : snapshot)
        Call(binding, name, what);
    return true;
}

} // namespace Engine
