#pragma once
// Copies of scene objects made at run time.
//
// Instantiate copies `original` with all its children: names, tags, layers, own active
// flags, transforms and components. Each component is made afresh from its type and takes
// over the original's authored state: its registered value fields, its references (which
// point into the copy when they refer to the original's own tree, and to the same object
// otherwise), its asset fields held as members, and whatever the type copies in its own
// `void CopyFrom(const T&)`. Call lists and state that is not authored start as a new
// component's do. A component type that cannot be made without arguments is left out of the
// copy, with a console warning.
//
// The copy is built inside a scene batch, so creation hooks run once it is complete, for
// components on objects active in the hierarchy; a copy of an inactive object stays
// inactive and is created at its first activation. The copy belongs to the scene like any
// other object. Needs a live Runtime. Main thread only.

#include "engine/core/GameObject.h"

namespace Engine {

// A copy under `parent` (a scene root when null) keeping the original's local values.
GameObject& Instantiate(const GameObject& original, GameObject* parent);
// A copy at the scene root with the given local (there: world) position and rotation; the
// original's scale is kept.
GameObject& Instantiate(const GameObject& original, const Vector3& position, float rotation);

} // namespace Engine
