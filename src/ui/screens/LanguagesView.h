#pragma once
// The language screen as the player sees it: the header, then two panels of choice
// buttons (the letters' language: English, Spanish or both; the definitions' language:
// English or Spanish); a chosen button is a white pill, the others faint. Main thread only.

namespace Engine {
class GameObject;
}

namespace LanguagesView {

// "Languages" under `menu`, inactive, with its screen component.
Engine::GameObject& Build(Engine::GameObject& menu);

} // namespace LanguagesView
