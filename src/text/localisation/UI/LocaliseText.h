#pragma once
// The localised text widget on the engine's text component: shows the localised text on the
// Text of its own scene object (or the one code hands it), every "//" turned into a line
// break. Without a text component it only logs. See LocaliseTextBase.h. Main thread only.

#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "text/localisation/UI/LocaliseTextBase.h"

#include <string>

namespace Quendle::Localisation::UI {

class LocaliseText : public LocaliseTextBase {
    ENGINE_COMPONENT(LocaliseText, "Quendle.Localisation.UI.LocaliseText")

public:
    LocaliseText() = default;

    // The text component shown on: the one set, else the first on this object.
    Engine::Text* TextComponent();
    void SetTextComponent(Engine::Text* text) { m_text = text; }

    void SetDefaultKey() override;

protected:
    void SetValue(const std::string& text) override;

private:
    Engine::Handle<Engine::Text> m_text;
};

} // namespace Quendle::Localisation::UI
