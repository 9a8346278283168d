/*
 * Checks how column, row and grid layout groups place and size their children, and how a size
 * fitter follows the result. A test builds a group under the fixture's canvas, fills it, and runs
 * the layout either at once through LayoutRebuilder or by letting a frame pass. Positions are read
 * after that step, as distances from the parent's top left corner.
 */
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include "UiTestSupport.h"

#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector2;

// A child's place in its parent: distance from the parent's left and top edges, and size.
struct Placed {
    float left;
    float top;
    float width;
    float height;
};

Placed PlacedOf(const GameObject& node)
{
    const Vector2 parent = Engine::RectTransform::SizeOf(*node.parent());
    const Engine::Rect local = node.GetComponent<Engine::RectTransform>()->LocalRect(parent);
    // LocalRect measures min.y upwards from the parent's bottom edge, so the distance from the top
    // is what remains above the child: in a parent 600 tall, a child 100 tall at min.y 485 has its
    // top at 600 - 485 - 100 = 15.
    return {local.min.x, parent.y - local.min.y - local.size.y, local.size.x, local.size.y};
}

void ExpectPlaced(const GameObject& node, Placed expected)
{
    const Placed placed = PlacedOf(node);
    EXPECT_NEAR(placed.left, expected.left, 0.01f) << node.name();
    EXPECT_NEAR(placed.top, expected.top, 0.01f) << node.name();
    EXPECT_NEAR(placed.width, expected.width, 0.01f) << node.name();
    EXPECT_NEAR(placed.height, expected.height, 0.01f) << node.name();
}

class LayoutGroupTest : public UiTests::UiTest {
protected:
    GameObject& Group(Vector2 size)
    {
        GameObject& node = Engine::GameObject::Create("Group", &m_root);
        node.AddComponent<Engine::RectTransform>().SetSizeDelta(size);
        return node;
    }

    // Sets the three layout values on one axis, 0 for width and 1 for height, and leaves the other
    // axis unset. The 30 by 30 rectangle shows through on an axis the group does not control.
    static GameObject& Child(GameObject& group, const std::string& name, float minSize, float preferred,
                             float flexible, int axis)
    {
        GameObject& node = Engine::GameObject::Create(name, &group);
        node.AddComponent<Engine::RectTransform>().SetSizeDelta({30.0f, 30.0f});
        auto& element = node.AddComponent<Engine::LayoutElement>();
        if (axis == 0) {
            element.SetMinWidth(minSize);
            element.SetPreferredWidth(preferred);
            element.SetFlexibleWidth(flexible);
        } else {
            element.SetMinHeight(minSize);
            element.SetPreferredHeight(preferred);
            element.SetFlexibleHeight(flexible);
        }
        return node;
    }
};

TEST_F(LayoutGroupTest, AColumnStacksPreferredHeightsBelowThePaddingAndSkipsLeftOutChildren)
{
    GameObject& group = Group({400.0f, 600.0f});
    auto& column = group.AddComponent<Engine::VerticalLayoutGroup>();
    // The order is left, right, top, bottom. Children are therefore 400 - 10 - 20 = 370 wide, as
    // expansion across is forced, and the first starts 15 down.
    column.SetPadding({10.0f, 20.0f, 15.0f, 5.0f});
    column.SetSpacing(5.0f);
    column.SetChildControl(true, true);
    column.SetChildForceExpand(true, false);
    GameObject& a = Child(group, "A", 0.0f, 100.0f, -1.0f, 1);
    GameObject& hidden = Child(group, "Hidden", 0.0f, 70.0f, -1.0f, 1);
    hidden.SetActive(false);
    GameObject& ignored = Child(group, "Ignored", 0.0f, 70.0f, -1.0f, 1);
    ignored.GetComponent<Engine::LayoutElement>()->SetIgnoreLayout(true);
    GameObject& b = Child(group, "B", 0.0f, 50.0f, -1.0f, 1);

    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    ExpectPlaced(a, {10.0f, 15.0f, 370.0f, 100.0f});
    // 15 + 100 + 5 of spacing = 120; the inactive and the ignored child add neither their 70 nor a
    // gap.
    ExpectPlaced(b, {10.0f, 120.0f, 370.0f, 50.0f});
    EXPECT_FLOAT_EQ(column.preferredSize(1), 15.0f + 100.0f + 5.0f + 50.0f + 5.0f);
    // No child sets a minimum width, so the side padding remains, 10 + 20.
    EXPECT_FLOAT_EQ(column.minSize(0), 30.0f);
}

TEST_F(LayoutGroupTest, ARowSharesMinimumThenPreferredThenFlexibleSpace)
{
    struct Case {
        const char* label;
        float width;
        std::vector<Vector2> minPreferred;
        std::vector<float> flexible;
        std::vector<float> expectedLeft;
        std::vector<float> expectedWidth;
    };
    // At 150 wide the minimums take 100 and the other 50 covers half of the 100 still wanted, so
    // both get 75. At 60 both keep their minimum of 50 and run past the right edge, starting at 0
    // and not at a centred -20. Weights 1 and 3 split 400 into 100 and 300. Without weights the
    // children stop at 50, and half the spare 300 goes in front.
    const std::vector<Case> cases = {
        {"between minimum and preferred", 150.0f, {{50, 100}, {50, 100}}, {0, 0}, {0, 75}, {75, 75}},
        {"below the minimum", 60.0f, {{50, 100}, {50, 100}}, {0, 0}, {0, 50}, {50, 50}},
        {"surplus by flexible weight", 400.0f, {{0, 0}, {0, 0}}, {1, 3}, {0, 100}, {100, 300}},
        {"surplus without flexible is aligned", 400.0f, {{0, 50}, {0, 50}}, {0, 0}, {150, 200}, {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameObject& group = Group({c.width, 100.0f});
        auto& row = group.AddComponent<Engine::HorizontalLayoutGroup>();
        row.SetChildControl(true, false);
        row.SetChildForceExpand(false, false);
        // Alignment 4 centres both ways: the surplus along the row, and the uncontrolled height
        // across it, where (100 - 30) / 2 = 35.
        row.SetChildAlignment(4);
        std::vector<GameObject*> children;
        for (std::size_t i = 0; i < c.minPreferred.size(); ++i)
            children.push_back(&Child(group, "C" + std::to_string(i), c.minPreferred[i].x, c.minPreferred[i].y,
                                      c.flexible[i], 0));
        Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
        for (std::size_t i = 0; i < children.size(); ++i) {
            const Placed placed = PlacedOf(*children[i]);
            EXPECT_NEAR(placed.left, c.expectedLeft[i], 0.01f) << i;
            EXPECT_NEAR(placed.width, c.expectedWidth[i], 0.01f) << i;
            // Not controlled across: the child keeps its height, centred.
            EXPECT_NEAR(placed.top, 35.0f, 0.01f) << i;
        }
        Engine::DestroyImmediate(group);
    }
}

TEST_F(LayoutGroupTest, AGridFillsRowsFromTheStartCornerAndAFitterTakesItsHeight)
{
    GameObject& group = Group({400.0f, 10.0f});
    auto& grid = group.AddComponent<Engine::GridLayoutGroup>();
    grid.SetCellSize({100.0f, 50.0f});
    grid.SetSpacing({10.0f, 20.0f});
    // Five cells in two columns need three rows, so the fitter replaces the group's height of 10
    // with 8 + 150 + 40 + 2 = 200.
    grid.SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount, 2);
    grid.SetPadding({5.0f, 5.0f, 8.0f, 2.0f});
    group.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i) {
        GameObject& cell = Engine::GameObject::Create("Cell" + std::to_string(i), &group);
        cell.AddComponent<Engine::RectTransform>();
        cells.push_back(&cell);
    }
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    EXPECT_FLOAT_EQ(Engine::RectTransform::SizeOf(group).y, 8.0f + 3 * 50.0f + 2 * 20.0f + 2.0f);
    ExpectPlaced(*cells[0], {5.0f, 8.0f, 100.0f, 50.0f});
    ExpectPlaced(*cells[1], {115.0f, 8.0f, 100.0f, 50.0f});
    // Index 4 opens the third row: 8 + 2 * (50 + 20) = 148.
    ExpectPlaced(*cells[4], {5.0f, 148.0f, 100.0f, 50.0f});

    // Corner 3 is the lower right, so cell 0 takes the right column of the last row. The columns
    // stay at 5 and 115 instead of moving to the group's right edge.
    grid.SetStart(3, 0);
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(group);
    ExpectPlaced(*cells[0], {115.0f, 148.0f, 100.0f, 50.0f});
}

TEST_F(LayoutGroupTest, ALayoutRebuildsItselfAtTheEndOfAFrameThatChangedIt)
{
    GameObject& content = Group({300.0f, 10.0f});
    auto& column = content.AddComponent<Engine::VerticalLayoutGroup>();
    column.SetChildControl(true, true);
    column.SetChildForceExpand(true, false);
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                             Engine::ContentSizeFitter::Fit::PreferredSize);
    Child(content, "Row0", 0.0f, 40.0f, -1.0f, 1);
    // No rebuild is requested in this test: adding components and children has to mark the layout
    // as changed, and the frame has to run it.
    Frame();
    EXPECT_FLOAT_EQ(Engine::RectTransform::SizeOf(content).y, 40.0f);

    GameObject& row = Child(content, "Row1", 0.0f, 60.0f, -1.0f, 1);
    Frame();
    EXPECT_FLOAT_EQ(Engine::RectTransform::SizeOf(content).y, 100.0f);
    row.SetActive(false);
    Frame();
    EXPECT_FLOAT_EQ(Engine::RectTransform::SizeOf(content).y, 40.0f);
}

} // namespace
