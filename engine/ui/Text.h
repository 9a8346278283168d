#pragma once
// The text widget: the text a scene object shows, how it is set, and a notification when
// the text changes.
//
// SetText replaces the text and raises TextChanged (after the change) when the new text
// differs from the old one; the renderer and layout listen to it. The authored field
// "m_text" sets the text at load without a notification. Text is UTF-8; "\n" breaks a
// line.
//
// The font is a face name: the file name of an installed font without its extension
// ("LeagueSpartan-Bold" for titles, tiles, scores and buttons; "Inter-Regular",
// "Inter-Medium", "Inter-SemiBold" for body text). A face that is not installed falls back
// to DejaVu Sans with one warning. The size is in canvas units (the renderer draws at the
// real pixel size). The alignment places the lines in the node's rectangle: horizontally
// left, centre or right, each line on its own, and vertically top, middle or bottom.
// With wrapping on, lines break at spaces to fit the rectangle's width (a word wider than
// that overflows); off, every line runs on past the edges. Lines that do not fit in the
// height overflow it. The colour tints the whole text (opaque white unless set).
//
// Rich text, only where enabled: <color=NAME>...</color> or <color=#RRGGBB[AA]>...</color>
// colours a span (names: black, white, red, green, blue, yellow, cyan, magenta, grey,
// gray, orange, purple, brown, lightblue); spans nest; the widget colour's alpha still
// applies. Other text in angle brackets is shown as it is. A text is not a raycast target
// unless set. Authored fields: "m_text", "m_font", "m_fontSize", "m_alignment" (0..8, the
// TextAnchor order), "m_wrap", "m_richText", "m_lineSpacing", "m_raycastTarget". Main
// thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"

#include <string>

namespace Engine {

// Rows top to bottom, columns left to right.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Component {
    ENGINE_COMPONENT(Text, "Engine.UI.Text")

public:
    static constexpr const char* c_defaultFont = "Inter-Regular";

    Text() = default;
    // What a copy made by Instantiate takes over beyond the registered fields.
    void CopyFrom(const Text& other) noexcept { m_colour = other.m_colour; }

    const std::string& text() const noexcept { return m_text; }
    void SetText(std::string text);

    const Colour& colour() const noexcept { return m_colour; }
    void SetColour(Colour colour) noexcept { m_colour = colour; }

    const std::string& font() const noexcept { return m_font; }
    void SetFont(std::string face) { m_font = std::move(face); }
    float fontSize() const noexcept { return m_fontSize; }
    void SetFontSize(float size) noexcept { m_fontSize = size; }
    // An authored value outside 0..8 reads as UpperLeft.
    TextAnchor alignment() const noexcept;
    void SetAlignment(TextAnchor anchor) noexcept { m_alignment = static_cast<int>(anchor); }
    bool wrap() const noexcept { return m_wrap; }
    void SetWrap(bool wrap) noexcept { m_wrap = wrap; }
    bool richText() const noexcept { return m_richText; }
    void SetRichText(bool rich) noexcept { m_richText = rich; }
    // A multiple of the font's line height.
    float lineSpacing() const noexcept { return m_lineSpacing; }
    void SetLineSpacing(float spacing) noexcept { m_lineSpacing = spacing; }
    bool raycastTarget() const noexcept { return m_raycastTarget; }
    void SetRaycastTarget(bool target) noexcept { m_raycastTarget = target; }

    Event<>& TextChanged() noexcept { return m_textChanged; }

    static void BindMembers(TypeBinder<Text>& binder);

private:
    std::string m_text;
    Colour m_colour{};
    std::string m_font = c_defaultFont;
    float m_fontSize = 40.0f;
    int m_alignment = static_cast<int>(TextAnchor::UpperLeft);
    bool m_wrap = true;
    bool m_richText = false;
    float m_lineSpacing = 1.0f;
    bool m_raycastTarget = false;
    Event<> m_textChanged;
};

} // namespace Engine
