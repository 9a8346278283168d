#pragma once
// Rebuilding layouts: the sizes layout groups and size fitters work from, and the passes
// that apply them.
//
// A rebuild of a subtree runs four passes: widths are gathered bottom-up (each layout
// group from its children), then set top-down (size fitters, then layout groups, each
// node before its children), then the same for heights, so a group's heights may depend
// on the widths just set (a grid's rows). ForceRebuildLayoutImmediate runs them now; it
// is what code calls when it must read sizes in the same frame it changed a layout.
// Otherwise every layout whose root (a layout group or size fitter with none above it)
// sees a change rebuilds itself at the end of the frame: a setter of a layout component,
// a layout component enabled or disabled, a child added, removed, shown or hidden below
// it, or a new size of the root. Main thread only.

#include <cstdint>

namespace Engine {

class GameObject;

class LayoutRebuilder {
public:
    LayoutRebuilder() = delete;

    static void ForceRebuildLayoutImmediate(GameObject& root);

    // What a node asks of its group along an axis (0 width, 1 height), in canvas units:
    // its layout element's value where set, else its own layout group's, else 0 (the
    // preferred size is never below the minimum). Texts and images ask nothing of their
    // own: a row that must be a certain size says so with a layout element.
    static float MinSize(const GameObject& node, int axis);
    static float PreferredSize(const GameObject& node, int axis);
    static float FlexibleSize(const GameObject& node, int axis);
    // Whether groups leave the node out: inactive, or an enabled layout element says so.
    static bool IgnoresLayout(const GameObject& node);

    // Any layout may have changed.
    static void MarkChanged() noexcept;
    static std::uint64_t Version() noexcept;

    // A fingerprint of what decides the layout below `root` besides its components'
    // values: the children and their active flags, and the root's size.
    static std::uint64_t Signature(const GameObject& root);
    // Whether `node` carries a layout group or size fitter that takes part in layout.
    static bool IsController(const GameObject& node);

    // What a layout root last built from.
    struct Built {
        std::uint64_t version = 0;
        std::uint64_t signature = 0;
    };
    // For the controllers' end-of-frame step: rebuilds the layout of `root` when no
    // controller sits above it and something changed since `built`.
    static void RebuildIfChanged(GameObject& root, Built& built);

private:
    static void Calculate(GameObject& node, int axis);
    static void Control(GameObject& node, int axis);
};

} // namespace Engine
