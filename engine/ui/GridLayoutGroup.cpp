/*
 * Arranges children in a grid of equal cells, filling rows or columns from a chosen corner.
 * CalculateLayoutInput reports the size the grid asks for and SetLayout places the children, each
 * called once per axis. The width pass has to come first: with a flexible constraint the height
 * depends on how many columns fit the width already set. The setters store their values and mark
 * the layout changed, while BindMembers exposes the same fields directly.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Engine {

namespace {

int CeilDiv(int a, int b)
{
    // Rounds up for positive b: 7 children in rows of 3 give (7 + 2) / 3 = 3 rows. Zero children
    // give 0, which is why SetLayout raises its results to 1.
    return b <= 0 ? a : (a + b - 1) / b;
}

// How many cells of `cell` with `spacing` fit in `space`; at least 1.
int Fitting(float space, float cell, float spacing)
{
    // Leaves early because the division below needs a positive cell pitch.
    if (cell + spacing <= 0.0f)
        return INT_MAX;
    // One spacing is added since n cells have only n - 1 gaps: 320 wide with cells of 100 and
    // spacing 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit from being lost to float
    // rounding.
    const float fit = std::floor((space + spacing + 0.001f) / (cell + spacing));
    // The limit is tested first because converting a float beyond the int range is undefined.
    return fit >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(fit));
}

} // namespace

void GridLayoutGroup::SetCellSize(Vector2 size)
{
    m_cellWidth = size.x;
    m_cellHeight = size.y;
    LayoutRebuilder::MarkChanged();
}

void GridLayoutGroup::SetSpacing(Vector2 spacing)
{
    m_spacingX = spacing.x;
    m_spacingY = spacing.y;
    LayoutRebuilder::MarkChanged();
}

void GridLayoutGroup::SetStart(int corner, int axis)
{
    // SetLayout reads the corner as two flags, odd for right and 2 or more for bottom, so only 0
    // to 3 have a meaning.
    m_startCorner = std::clamp(corner, 0, 3);
    m_startAxis = axis == 0 ? 0 : 1;
    LayoutRebuilder::MarkChanged();
}

void GridLayoutGroup::SetConstraint(Constraint constraint, int count)
{
    m_constraint = static_cast<int>(constraint);
    // The count serves as a divisor, hence at least 1.
    m_constraintCount = std::max(1, count);
    LayoutRebuilder::MarkChanged();
}

GridLayoutGroup::Constraint GridLayoutGroup::constraint() const noexcept
{
    // The bound field is a plain int that can hold other values; whatever is not 1 or 2 counts as
    // Flexible.
    return m_constraint == 1 ? Constraint::FixedColumnCount
           : m_constraint == 2 ? Constraint::FixedRowCount
                               : Constraint::Flexible;
}

void GridLayoutGroup::BindMembers(TypeBinder<GridLayoutGroup>& binder)
{
    LayoutGroup::BindMembers(binder);
    binder.Field("m_cellWidth", &GridLayoutGroup::m_cellWidth);
    binder.Field("m_cellHeight", &GridLayoutGroup::m_cellHeight);
    binder.Field("m_spacingX", &GridLayoutGroup::m_spacingX);
    binder.Field("m_spacingY", &GridLayoutGroup::m_spacingY);
    binder.Field("m_startCorner", &GridLayoutGroup::m_startCorner);
    binder.Field("m_startAxis", &GridLayoutGroup::m_startAxis);
    binder.Field("m_constraint", &GridLayoutGroup::m_constraint);
    binder.Field("m_constraintCount", &GridLayoutGroup::m_constraintCount);
}

void GridLayoutGroup::CalculateLayoutInput(int axis)
{
    const int count = LaidOutChildCount();
    const Padding pad = padding();
    if (axis == 0) {
        int minColumns = 1;
        int preferredColumns = 1;
        if (constraint() == Constraint::FixedColumnCount) {
            minColumns = preferredColumns = ConstraintCount();
        } else if (constraint() == Constraint::FixedRowCount) {
            minColumns = preferredColumns = CeilDiv(count, ConstraintCount());
        } else {
            // Aims at a roughly square grid: 10 children prefer 4 columns, while the minimum stays
            // at 1.
            preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        }
        // The last column has no gap after it, so one spacing comes off: 3 columns of 100 with
        // spacing 10 and padding 20 ask for 20 + 330 - 10 = 340.
        const float min = pad.Along(0) + (m_cellWidth + m_spacingX) * static_cast<float>(minColumns) - m_spacingX;
        const float preferred =
            pad.Along(0) + (m_cellWidth + m_spacingX) * static_cast<float>(preferredColumns) - m_spacingX;
        // With no children the flexible case prefers 0 columns, so the preferred width is held at
        // the minimum or above.
        SetTotals(0, min, std::max(min, preferred), 0.0f);
        return;
    }
    int rows = 1;
    if (constraint() == Constraint::FixedColumnCount) {
        rows = CeilDiv(count, ConstraintCount());
    } else if (constraint() == Constraint::FixedRowCount) {
        rows = ConstraintCount();
    } else {
        // Uses the width the group has now, so this is only right once the width pass has been
        // applied.
        const int columns = Fitting(OwnSize(0) - pad.Along(0), m_cellWidth, m_spacingX);
        rows = CeilDiv(count, columns);
    }
    const float height = pad.Along(1) + (m_cellHeight + m_spacingY) * static_cast<float>(rows) - m_spacingY;
    SetTotals(1, height, height, 0.0f);
}

void GridLayoutGroup::SetLayout(int axis)
{
    // Both coordinates depend on the width, so cells are sized on the width pass and
    // placed once the height pass runs.
    if (axis == 0) {
        // The zero positions are provisional; the height pass overwrites them.
        ForEachChild([this](RectTransform& child) {
            SetChildAlongAxis(child, 0, 0.0f, m_cellWidth);
            SetChildAlongAxis(child, 1, 0.0f, m_cellHeight);
        });
        return;
    }
    const int count = LaidOutChildCount();
    const Padding pad = padding();
    int cellsX = 1;
    int cellsY = 1;
    if (constraint() == Constraint::FixedColumnCount) {
        cellsX = ConstraintCount();
        cellsY = std::max(1, CeilDiv(count, cellsX));
    } else if (constraint() == Constraint::FixedRowCount) {
        cellsY = ConstraintCount();
        cellsX = std::max(1, CeilDiv(count, cellsY));
    } else {
        cellsX = Fitting(OwnSize(0) - pad.Along(0), m_cellWidth, m_spacingX);
        cellsY = Fitting(OwnSize(1) - pad.Along(1), m_cellHeight, m_spacingY);
    }
    // Cells filled along the start axis before wrapping to the next line.
    const int perMainAxis = std::max(1, m_startAxis == 0 ? cellsX : cellsY);
    // Limited to the children present, so the block measured below covers occupied cells: 2
    // children in a row with room for 5 count as 2 columns.
    const int mainCount = std::clamp(perMainAxis, 1, std::max(1, count));
    const int otherCount = std::max(1, CeilDiv(count, perMainAxis));
    // The cross direction is capped at what fits. Children beyond the cap are still placed,
    // outside the measured block.
    const int columns = m_startAxis == 0 ? mainCount : std::min(std::max(1, cellsX), otherCount);
    const int rows = m_startAxis == 0 ? std::min(std::max(1, cellsY), otherCount) : mainCount;
    const float requiredX = static_cast<float>(columns) * m_cellWidth + static_cast<float>(columns - 1) * m_spacingX;
    const float requiredY = static_cast<float>(rows) * m_cellHeight + static_cast<float>(rows - 1) * m_spacingY;
    const float startX = StartOffset(0, requiredX);
    const float startY = StartOffset(1, requiredY);
    const bool fromRight = m_startCorner % 2 == 1;
    const bool fromBottom = m_startCorner / 2 == 1;
    int index = 0;
    ForEachChild([&](RectTransform& child) {
        // With 3 per line, child 5 lands at x 2, y 1 when filling rows and at x 1, y 2 when
        // filling columns.
        int x = m_startAxis == 0 ? index % perMainAxis : index / perMainAxis;
        int y = m_startAxis == 0 ? index / perMainAxis : index % perMainAxis;
        // Mirrors the column inside the block: with 3 columns, x 0 becomes 2, so filling starts at
        // the right edge.
        if (fromRight)
            x = columns - 1 - x;
        if (fromBottom)
            y = rows - 1 - y;
        SetChildAlongAxis(child, 0, startX + (m_cellWidth + m_spacingX) * static_cast<float>(x), m_cellWidth);
        SetChildAlongAxis(child, 1, startY + (m_cellHeight + m_spacingY) * static_cast<float>(y), m_cellHeight);
        ++index;
    });
}

} // namespace Engine
