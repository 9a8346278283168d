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

void Text::BindMembers(TypeBinder<Text>& binder)
{
    binder.Field("m_text", &Text::m_text);
}

} // namespace Engine
