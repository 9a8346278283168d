/*
 * Checks how anchors, pivot, position, size and scale combine into a screen rectangle, and whether
 * a pointer position falls inside one. Nodes are built under a canvas, and the results are screen
 * pixels with y pointing up. Screen size and pointer state are static and outlive a test, so the
 * fixture resets both before and after, which keeps one test's changes from reaching the next.
 */
#include "engine/core/Console.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"

#include "../core/EngineTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::Rect;
using Engine::RectTransform;
using Engine::Vector2;

class RectTransformTest : public EngineTests::EngineTest {
protected:
    RectTransformTest()
    {
        Engine::Canvas::SetScreenSize(Engine::Canvas::c_referenceResolution);
        Engine::Pointer::Reset();
    }
    ~RectTransformTest() override
    {
        Engine::Canvas::SetScreenSize(Engine::Canvas::c_referenceResolution);
        Engine::Pointer::Reset();
    }

    static RectTransform& Node(const char* name, Engine::GameObject* parent)
    {
        return Engine::GameObject::Create(name, parent).AddComponent<RectTransform>();
    }

    static void ExpectRect(const Rect& actual, const Rect& expected, const std::string& label)
    {
        EXPECT_NEAR(actual.min.x, expected.min.x, 0.01f) << label;
        EXPECT_NEAR(actual.min.y, expected.min.y, 0.01f) << label;
        EXPECT_NEAR(actual.size.x, expected.size.x, 0.01f) << label;
        EXPECT_NEAR(actual.size.y, expected.size.y, 0.01f) << label;
    }
};

TEST_F(RectTransformTest, AnchorsPivotPositionAndSizeGiveTheScreenRectangle)
{
    struct Case {
        std::string label;
        Vector2 screen;
        // Builds the node tree under the canvas and returns the node to measure.
        std::function<const Engine::GameObject&(Engine::GameObject& canvas)> build;
        Rect expected;
    };
    // A rectangle follows from its parent's: the anchors pick a region, the size delta is added to
    // that region's size, and the pivot of the result sits at the anchored position, measured from
    // the anchors. The untouched node shows the defaults, a 100 by 100 box centred at 540, 960.
    const std::vector<Case> cases = {
        {"centred 100x100", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& { return Node("n", &canvas).gameObject(); },
         {{490, 910}, {100, 100}}},
        {"stretched with a margin", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& node = Node("n", &canvas);
             node.SetAnchors({0, 0}, {1, 1});
             // With the anchors apart the delta is a difference: 1080 - 40 = 1040 wide, with 20
             // left on either side.
             node.SetSizeDelta({-40, -40});
             return node.gameObject();
         },
         {{20, 20}, {1040, 1880}}},
        {"top-left corner, pivot top-left", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& node = Node("n", &canvas);
             node.SetAnchors({0, 1}, {0, 1});
             node.SetPivot({0, 1});
             // Down is negative: from the top left corner at (0, 1920) the pivot lands on (10,
             // 1900), and the 50 tall box hangs below it to 1850.
             node.SetAnchoredPosition({10, -20});
             node.SetSizeDelta({200, 50});
             return node.gameObject();
         },
         {{10, 1850}, {200, 50}}},
        {"bottom strip stretched across", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& node = Node("n", &canvas);
             node.SetAnchors({0, 0}, {1, 0});
             node.SetPivot({0.5f, 0});
             node.SetAnchoredPosition({0, 30});
             // Across, 1080 - 100 = 980, centred by the pivot to start at 50. Vertically the
             // anchors coincide, so 80 is the plain height.
             node.SetSizeDelta({-100, 80});
             return node.gameObject();
         },
         {{50, 30}, {980, 80}}},
        {"half-size screen scales everything by one half", {540, 960},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& { return Node("n", &canvas).gameObject(); },
         {{245, 455}, {50, 50}}},
        {"taller screen blends width and height ratios", {1080, 2340},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& node = Node("n", &canvas);
             node.SetAnchors({0, 0}, {0, 0});
             node.SetPivot({0, 0});
             return node.gameObject();
         },
         // scale = sqrt(1 * 2340/1920)
         {{0, 0}, {110.397f, 110.397f}}},
        {"child in the corner of an inset parent", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& parent = Node("p", &canvas);
             parent.SetAnchors({0, 0}, {1, 1});
             parent.SetOffsetMin({100, 200});
             // The parent spans 100 to 980 by 200 to 1720, so the child, hung by its own top right
             // corner, starts at 980 - 80 and 1720 - 40.
             parent.SetOffsetMax({-100, -200});
             RectTransform& child = Node("c", &parent.gameObject());
             child.SetAnchors({1, 1}, {1, 1});
             child.SetPivot({1, 1});
             child.SetSizeDelta({80, 40});
             return child.gameObject();
         },
         {{900, 1680}, {80, 40}}},
        {"scale grows the node about its pivot", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& node = Node("n", &canvas);
             // The centre at 540, 960 stays fixed, and the doubled box reaches 100 to each side of
             // it.
             node.gameObject().transform().localScale = {2, 2, 1};
             return node.gameObject();
         },
         {{440, 860}, {200, 200}}},
        {"a scaled parent scales its stretched child, through a node without a rect", {1080, 1920},
         [](Engine::GameObject& canvas) -> const Engine::GameObject& {
             RectTransform& parent = Node("p", &canvas);
             parent.gameObject().transform().localScale = {0.5f, 0.5f, 1};
             Engine::GameObject& plain = Engine::GameObject::Create("plain", &parent.gameObject());
             RectTransform& child = Node("c", &plain);
             child.SetAnchors({0, 0}, {1, 1});
             child.SetSizeDelta({0, 0});
             // The child fills the parent's unscaled 100 by 100 and is halved with it. The shift
             // of 20 is halved too: the scaled parent starts at 515, and 515 + 10 = 525.
             child.SetAnchoredPosition({20, 0});
             return child.gameObject();
         },
         {{525, 935}, {50, 50}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Engine::Canvas::SetScreenSize(c.screen));
        Engine::GameObject& canvas = Engine::GameObject::Create("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<RectTransform>();
        ExpectRect(RectTransform::ScreenRectOf(c.build(canvas)), c.expected, c.label);
        Engine::DestroyImmediate(canvas);
    }
}

TEST_F(RectTransformTest, OffsetsMoveOneCornerAndKeepTheOther)
{
    Engine::GameObject& canvas = Engine::GameObject::Create("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    RectTransform& node = Node("n", &canvas);
    // An off-centre pivot makes both axes depend on it. The lower corner lies pivot * size before
    // the position: 30 - 0.25 * 200 = -20 and -10 - 0.75 * 120 = -100. The upper corner is one
    // size further on, at (180, 20).
    node.SetPivot({0.25f, 0.75f});
    node.SetAnchoredPosition({30, -10});
    node.SetSizeDelta({200, 120});
    const Vector2 upper = node.offsetMax();
    EXPECT_EQ(node.offsetMin(), (Vector2{-20, -100}));

    // With (180, 20) held, the size must become 180 + 60 = 240 by 20 + 140 = 160. The anchored
    // position has to move as well, since the pivot lies inside the resized box.
    node.SetOffsetMin({-60, -140});
    EXPECT_EQ(node.offsetMin(), (Vector2{-60, -140}));
    EXPECT_EQ(node.offsetMax(), upper);
    EXPECT_EQ(node.sizeDelta(), (Vector2{240, 160}));

    node.SetOffsetMax({100, 100});
    EXPECT_EQ(node.offsetMin(), (Vector2{-60, -140}));
    ExpectRect(node.ScreenRect(), {{540 - 60, 960 - 140}, {160, 240}}, "after both offsets");
}

TEST_F(RectTransformTest, AnInjectedPointerHitsTheZoneItIsIn)
{
    EXPECT_FALSE(Engine::Pointer::IsPrimaryHeld());
    Engine::GameObject& canvas = Engine::GameObject::Create("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    RectTransform& zone = Node("DragZone", &canvas);  // 490..590 x 910..1010

    Engine::Pointer::Press({500, 1000});
    EXPECT_TRUE(Engine::Pointer::IsPrimaryHeld());
    EXPECT_TRUE(zone.ContainsScreenPoint(Engine::Pointer::Position()));

    Engine::Pointer::MoveTo({590, 1010});  // the corner still counts
    EXPECT_TRUE(zone.ContainsScreenPoint(Engine::Pointer::Position()));
    Engine::Pointer::MoveTo({591, 1000});
    EXPECT_FALSE(zone.ContainsScreenPoint(Engine::Pointer::Position()));
    EXPECT_TRUE(Engine::Pointer::IsPrimaryHeld());

    // Releasing ends the hold but leaves the pointer where it last was.
    Engine::Pointer::Release();
    EXPECT_EQ(Engine::Pointer::Current(), (Engine::PointerState{false, {591, 1000}}));

    // The window counts from the top; the zone's top edge is 910 pixels down a 1920 screen.
    Engine::Pointer::SetFromWindow(true, {540, 905}, 1920);
    // 1920 - 905 = 1015 lies 5 above the zone's top at 1010; the later 915 gives 1005, inside.
    EXPECT_EQ(Engine::Pointer::Current(), (Engine::PointerState{true, {540, 1015}}));
    EXPECT_FALSE(zone.ContainsScreenPoint(Engine::Pointer::Position()));
    Engine::Pointer::SetFromWindow(true, {540, 915}, 1920);
    EXPECT_TRUE(zone.ContainsScreenPoint(Engine::Pointer::Position()));

    Engine::ConsoleCapture capture;
    // A size with a zero side is refused with one console line, and the former size stays in
    // force.
    EXPECT_FALSE(Engine::Canvas::SetScreenSize({0, 100}));
    EXPECT_EQ(Engine::Canvas::ScreenSize(), Engine::Canvas::c_referenceResolution);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

} // namespace
