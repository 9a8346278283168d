#pragma once
// What the pointer can hit, besides images and texts that are raycast targets: a
// component implementing this on a node makes the node's screen rectangle hittable
// while IsRaycastTarget() is true (an invisible hit area, a drag zone). Main thread only.

namespace Engine {

class RaycastTarget {
public:
    virtual bool IsRaycastTarget() const = 0;

protected:
    ~RaycastTarget() = default;
};

} // namespace Engine
