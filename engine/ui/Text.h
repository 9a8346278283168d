#pragma once
// The text widget: the text a scene object shows, and a notification when it changes.
//
// SetText replaces the text and raises TextChanged (after the change) when the new text
// differs from the old one; the renderer and layout listen to it. The authored field
// "m_text" sets the text at load without a notification. Text is UTF-8. The colour tints
// the whole text (opaque white unless set). Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"

#include <string>

namespace Engine {

class Text : public Component {
    ENGINE_COMPONENT(Text, "Engine.UI.Text")

public:
    Text() = default;

    const std::string& text() const noexcept { return m_text; }
    void SetText(std::string text);

    const Colour& colour() const noexcept { return m_colour; }
    void SetColour(Colour colour) noexcept { m_colour = colour; }

    Event<>& TextChanged() noexcept { return m_textChanged; }

    static void BindMembers(TypeBinder<Text>& binder);

private:
    std::string m_text;
    Colour m_colour{};
    Event<> m_textChanged;
};

} // namespace Engine
