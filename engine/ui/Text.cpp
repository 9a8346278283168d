/*
 * Replaces the text and tells listeners, reads the stored alignment number as an anchor, and binds
 * the authored fields to their names.
 */
#include "engine/ui/Text.h"

#include <utility>

namespace Engine {

void Text::SetText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    m_textChanged.Raise();
}

TextAnchor Text::alignment() const noexcept
{
    // The number is bound unchecked, so the range is tested here: 8 gives LowerRight, while 9 or
    // -1 gives UpperLeft.
    if (m_alignment < 0 || m_alignment > static_cast<int>(TextAnchor::LowerRight))
        return TextAnchor::UpperLeft;
    return static_cast<TextAnchor>(m_alignment);
}

void Text::BindMembers(TypeBinder<Text>& binder)
{
    binder.Field("m_text", &Text::m_text);
    binder.Field("m_font", &Text::m_font);
    binder.Field("m_fontSize", &Text::m_fontSize);
    binder.Field("m_alignment", &Text::m_alignment);
    binder.Field("m_wrap", &Text::m_wrap);
    binder.Field("m_richText", &Text::m_richText);
    binder.Field("m_lineSpacing", &Text::m_lineSpacing);
    binder.Field("m_raycastTarget", &Text::m_raycastTarget);
}

} // namespace Engine
