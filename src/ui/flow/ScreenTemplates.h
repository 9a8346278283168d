#pragma once
// The screens' stored templates by resource name, each a fresh copy made under a parent,
// and the vertical position of a scroll view. A template that is missing or does
// not load is logged (naming it) and gives no copy. Main thread only.

#include <string_view>

namespace Engine {
class GameObject;
}

namespace ScreenTemplates {

// Makes one copy of a template under the parent (as its last child) and returns it.
using Builder = Engine::GameObject& (*)(Engine::GameObject& parent);

// Makes `name` a stored template (a later registration replaces it).
void Register(std::string_view name, Builder builder);
bool Exists(std::string_view name);

// A copy of the template `name` as child `index` of `parent` (-1: last), active as
// authored; null when the template does not load.
Engine::GameObject* Instantiate(std::string_view name, Engine::GameObject& parent, int index = -1);

// The vertical normalised position (1 top, 0 bottom) of the scroll view on `node`.
void SetVerticalScroll(Engine::GameObject* node, float position);

} // namespace ScreenTemplates
