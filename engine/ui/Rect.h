#pragma once
// An axis-aligned rectangle: its lower-left corner and its size (y grows upwards).

#include "engine/ui/Vector2.h"

namespace Engine {

struct Rect {
    Vector2 min{};
    Vector2 size{};

    Vector2 Max() const noexcept { return min + size; }
    // Edges included, so a point on a shared border lies in both neighbours.
    bool Contains(Vector2 point) const noexcept
    {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace Engine
