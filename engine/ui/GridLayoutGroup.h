#pragma once
// Lays its children out in a grid of equal cells.
//
// Cells of m_cellSize with m_spacing between them fill rows (start axis 0) or columns
// (1) from the start corner (0 upper left, 1 upper right, 2 lower left, 3 lower right).
// The constraint fixes the number of columns (1) or rows (2) to m_constraintCount;
// without one (0) as many columns fit the width as there is room for. The whole grid is
// placed by the alignment. The group asks its parent for the width of its columns (with
// no constraint: at least one, preferably about the square root of the cell count) and
// the height of the rows that width gives. Authored fields: those of LayoutGroup plus
// "m_cellWidth", "m_cellHeight", "m_spacingX", "m_spacingY", "m_startCorner",
// "m_startAxis", "m_constraint", "m_constraintCount". Main thread only.

#include "engine/ui/LayoutGroup.h"

namespace Engine {

class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup, "Engine.UI.GridLayoutGroup")

public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    GridLayoutGroup() = default;

    Vector2 cellSize() const noexcept { return {m_cellWidth, m_cellHeight}; }
    void SetCellSize(Vector2 size);
    Vector2 spacing() const noexcept { return {m_spacingX, m_spacingY}; }
    void SetSpacing(Vector2 spacing);
    void SetStart(int corner, int axis);
    void SetConstraint(Constraint constraint, int count);

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;

    static void BindMembers(TypeBinder<GridLayoutGroup>& binder);

private:
    Constraint constraint() const noexcept;
    int ConstraintCount() const noexcept { return m_constraintCount < 1 ? 1 : m_constraintCount; }

    float m_cellWidth = 100.0f;
    float m_cellHeight = 100.0f;
    float m_spacingX = 0.0f;
    float m_spacingY = 0.0f;
    int m_startCorner = 0;
    int m_startAxis = 0;
    int m_constraint = 0;
    int m_constraintCount = 2;
};

} // namespace Engine
