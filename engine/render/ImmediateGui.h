#pragma once
// The immediate-mode drawing state: the colour that immediate-mode drawing (developer
// overlays) tints with. Opaque white until set. Main thread only.

#include "engine/ui/Colour.h"

namespace Engine {

class ImmediateGui {
public:
    static Colour colour() noexcept;
    static void SetColour(Colour colour) noexcept;
};

} // namespace Engine
