/*
 * Lays children out in a line along one axis and fits each to the inner size on the other.
 * CalculateLayoutInput sums or maximises the children's sizes into totals, and SetLayout turns
 * those totals and the actual size into positions. SetLayout therefore relies on
 * CalculateLayoutInput having run for the same axis since the last change. Both take each child's
 * wishes from SizesOf, so they agree on control and force expand.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

namespace Engine {

void LinearLayoutGroup::SetSpacing(float spacing)
{
    m_spacing = spacing;
    LayoutRebuilder::MarkChanged();
}

void LinearLayoutGroup::SetChildControl(bool width, bool height)
{
    m_childControlWidth = width;
    m_childControlHeight = height;
    LayoutRebuilder::MarkChanged();
}

void LinearLayoutGroup::SetChildForceExpand(bool width, bool height)
{
    m_childForceExpandWidth = width;
    m_childForceExpandHeight = height;
    LayoutRebuilder::MarkChanged();
}

LinearLayoutGroup::ChildSizes LinearLayoutGroup::SizesOf(const RectTransform& child, int axis) const
{
    ChildSizes sizes;
    if (Controls(axis)) {
        sizes.min = LayoutRebuilder::MinSize(child.gameObject(), axis);
        sizes.preferred = LayoutRebuilder::PreferredSize(child.gameObject(), axis);
        sizes.flexible = LayoutRebuilder::FlexibleSize(child.gameObject(), axis);
    } else {
        // An uncontrolled child asks for exactly the size it has. Only the slot around it can
        // still grow, through force expand below.
        sizes.min = CurrentSize(child, axis);
        sizes.preferred = sizes.min;
    }
    // Raises a flexible size of 0 to 1 but leaves a larger one, such as 2.5, as it is.
    if (Expands(axis))
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

void LinearLayoutGroup::CalculateLayoutInput(int axis)
{
    const float pad = padding().Along(axis);
    float totalMin = pad;
    float totalPreferred = pad;
    float totalFlexible = 0.0f;
    // True when this axis runs across the line: height for a row, width for a column.
    const bool across = m_vertical != (axis == 1);
    const int count = ForEachChild([&](RectTransform& child) {
        const ChildSizes sizes = SizesOf(child, axis);
        if (across) {
            totalMin = std::max(sizes.min + pad, totalMin);
            totalPreferred = std::max(sizes.preferred + pad, totalPreferred);
            totalFlexible = std::max(sizes.flexible, totalFlexible);
        } else {
            totalMin += sizes.min + m_spacing;
            totalPreferred += sizes.preferred + m_spacing;
            totalFlexible += sizes.flexible;
        }
    });
    // Each child added one spacing, but n children have n - 1 gaps. Three children of 50 with
    // spacing 10 make 180, less 10 is 170.
    if (!across && count > 0) {
        totalMin -= m_spacing;
        totalPreferred -= m_spacing;
    }
    SetTotals(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

void LinearLayoutGroup::SetLayout(int axis)
{
    const float size = OwnSize(axis);
    const Padding pad = padding();
    const bool across = m_vertical != (axis == 1);
    const float alignment = AlignmentOnAxis(axis);
    if (across) {
        const float innerSize = size - pad.Along(axis);
        ForEachChild([&](RectTransform& child) {
            const ChildSizes sizes = SizesOf(child, axis);
            // The inner max keeps the upper bound at or above the minimum, as std::clamp requires.
            // With inner size 200, minimum 50 and preferred 120, a child gets 120, or the full 200
            // when it is flexible.
            const float required =
                std::clamp(innerSize, sizes.min, std::max(sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred));
            const float start = StartOffset(axis, required);
            if (Controls(axis))
                SetChildAlongAxis(child, axis, start, required);
            else
                SetChildAlongAxis(child, axis, start + (required - CurrentSize(child, axis)) * alignment);
        });
        return;
    }

    float pos = axis == 0 ? pad.left : pad.top;
    const float totalMin = minSize(axis);
    const float totalPreferred = preferredSize(axis);
    const float totalFlexible = flexibleSize(axis);
    float flexibleMultiplier = 0.0f;
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        // Spare space either shifts the whole line by the alignment or is divided among the
        // flexible sizes: a surplus of 90 over a total of 3 gives 30 for each unit.
        if (totalFlexible == 0.0f)
            pos = StartOffset(axis, totalPreferred - pad.Along(axis));
        else
            flexibleMultiplier = surplus / totalFlexible;
    }
    float minToPreferred = 0.0f;
    // The share of the way from minimum to preferred that fits: size 150 between totals 100 and
    // 200 gives 0.5, so a child asking 40 to 80 gets 60. Equal totals are skipped, as they would
    // divide by zero.
    if (totalMin != totalPreferred)
        minToPreferred = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f);
    ForEachChild([&](RectTransform& child) {
        const ChildSizes sizes = SizesOf(child, axis);
        float childSize = sizes.min + (sizes.preferred - sizes.min) * minToPreferred;
        childSize += sizes.flexible * flexibleMultiplier;
        // An uncontrolled child keeps its size and is aligned in its slot: 30 wide in a slot of
        // 50, centred, it moves in by 10.
        if (Controls(axis))
            SetChildAlongAxis(child, axis, pos, childSize);
        else
            SetChildAlongAxis(child, axis, pos + (childSize - CurrentSize(child, axis)) * alignment);
        // Advances by the slot, not by the child's own size, so the following children stay in
        // step with the totals.
        pos += childSize + m_spacing;
    });
}

} // namespace Engine
