#pragma once
// Lays its children out in a column, top to bottom (LinearLayoutGroup.h). Main thread only.

#include "engine/ui/LinearLayoutGroup.h"

namespace Engine {

class VerticalLayoutGroup : public LinearLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup, "Engine.UI.VerticalLayoutGroup")

public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

} // namespace Engine
