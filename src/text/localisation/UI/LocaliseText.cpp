/*
 * Puts localised text on an engine text component, which is looked up on demand and remembered in
 * a handle.
 */
#include "text/localisation/UI/LocaliseText.h"

#include "core/logging/Log.h"
#include "engine/core/GameObject.h"
#include "text/localisation/LogID.h"

namespace Quendle::Localisation::UI {

Engine::Text* LocaliseText::TextComponent()
{
    // Searches again whenever the handle is empty, so a component added later is still found.
    if (!m_text)
        m_text = gameObject().GetComponent<Engine::Text>();
    return m_text.Get();
}

void LocaliseText::SetDefaultKey()
{
    // The text now on the component becomes the key; without a component the old key stays.
    if (Engine::Text* text = TextComponent())
        m_key = text->text();
    Localise();
}

void LocaliseText::SetValue(const std::string& text)
{
    Engine::Text* widget = TextComponent();
    if (widget == nullptr) {
        Core::Logging::Log::Warning(LogID::Localisation(), "No text component on {0} to show key {1}",
                                    gameObject().name(), m_key);
        return;
    }
    std::string shown = text;
    std::size_t position = shown.find("//");
    while (position != std::string::npos) {
        shown.replace(position, 2, "\n");
        // Goes on behind the inserted line break, so "a////b" gets two breaks and "a///b" becomes
        // a break followed by "/b".
        position = shown.find("//", position + 1);
    }
    widget->SetText(std::move(shown));
}

} // namespace Quendle::Localisation::UI
