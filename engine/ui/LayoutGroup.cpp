/*
 * Supplies what concrete layout groups share: alignment arithmetic, child placement and the totals
 * kept for each axis. CalculateLayoutInput stores its result through SetTotals, and a parent's
 * group reads it back through LayoutRebuilder. SetLayout then positions the children with
 * StartOffset and SetChildAlongAxis. Changes raise the shared layout version, and LateUpdate
 * checks it against what this group last built from.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

namespace Engine {

namespace {

float& On(Vector2& v, int axis) noexcept
{
    return axis == 0 ? v.x : v.y;
}

float Of(Vector2 v, int axis) noexcept
{
    return axis == 0 ? v.x : v.y;
}

} // namespace

void LayoutGroup::SetPadding(Padding padding)
{
    m_paddingLeft = padding.left;
    m_paddingRight = padding.right;
    m_paddingTop = padding.top;
    m_paddingBottom = padding.bottom;
    LayoutRebuilder::MarkChanged();
}

void LayoutGroup::SetChildAlignment(int alignment)
{
    m_childAlignment = std::clamp(alignment, 0, 8);
    LayoutRebuilder::MarkChanged();
}

void LayoutGroup::OnEnable()
{
    LayoutRebuilder::MarkChanged();
}

void LayoutGroup::OnDisable()
{
    LayoutRebuilder::MarkChanged();
}

void LayoutGroup::LateUpdate()
{
    LayoutRebuilder::RebuildIfChanged(gameObject(), m_built);
}

float LayoutGroup::AlignmentOnAxis(int axis) const noexcept
{
    // BindMembers binds the field itself, past the setter's clamp, so the range is held here too.
    // Alignment 5 gives column 2 and row 1: 1.0 across, 0.5 down.
    const int alignment = std::clamp(m_childAlignment, 0, 8);
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const
{
    const Padding pad = padding();
    const float requiredSpace = requiredSpaceWithoutPadding + pad.Along(axis);
    // With size 300, padding 10 on both sides and content 200 the surplus is 80, so centred
    // content starts at 10 + 40 = 50. Content that is too large gives a negative surplus and, when
    // centred, overhangs both ends.
    const float surplus = OwnSize(axis) - requiredSpace;
    return (axis == 0 ? pad.left : pad.top) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size)
{
    Vector2 anchorMin = child.anchorMin();
    Vector2 anchorMax = child.anchorMax();
    On(anchorMin, axis) = axis == 0 ? 0.0f : 1.0f;
    On(anchorMax, axis) = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    Vector2 sizeDelta = child.sizeDelta();
    On(sizeDelta, axis) = size;
    child.SetSizeDelta(sizeDelta);
    Vector2 position = child.anchoredPosition();
    const Vector2 pivot = child.pivot();
    // Positions count upwards from the top edge while pos counts downwards, hence the minus signs.
    // With pos 10, height 40 and pivot 0.5 the pivot lands at -30.
    On(position, axis) = axis == 0 ? pos + size * pivot.x : -pos - size * (1.0f - pivot.y);
    child.SetAnchoredPosition(position);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos)
{
    SetChildAlongAxis(child, axis, pos, CurrentSize(child, axis));
}

float LayoutGroup::CurrentSize(const RectTransform& child, int axis)
{
    return Of(RectTransform::SizeOf(child.gameObject()), axis);
}

float LayoutGroup::OwnSize(int axis) const
{
    return Of(RectTransform::SizeOf(gameObject()), axis);
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) noexcept
{
    m_totalMin[Index(axis)] = min;
    m_totalPreferred[Index(axis)] = preferred;
    m_totalFlexible[Index(axis)] = flexible;
}

int LayoutGroup::LaidOutChildCount() const
{
    return ForEachChild([](RectTransform&) {});
}

} // namespace Engine
