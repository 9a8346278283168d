#pragma once
// Lays its children out in a row, left to right (LinearLayoutGroup.h). Main thread only.

#include "engine/ui/LinearLayoutGroup.h"

namespace Engine {

class HorizontalLayoutGroup : public LinearLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup, "Engine.UI.HorizontalLayoutGroup")

public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

} // namespace Engine
