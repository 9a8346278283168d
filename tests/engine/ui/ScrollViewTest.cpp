/*
 * Drives a vertical scroll view with presses, moves, wheel input and frames, and reads the effect
 * from the content's anchored y. That y is 0 with the list at its top and 600 at its bottom, the
 * 1000 units of content less the 400 of the view. The normalised position runs the other way, from
 * 1 at the top to 0. The press, move and release helpers each run a frame, so the input has been
 * handled when they return.
 */
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

#include "UiTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using Engine::GameObject;
using Engine::Vector2;

class ScrollViewTest : public UiTests::UiTest {
protected:
    ScrollViewTest()
    {
        // A 400x400 view in the middle of the screen over a 1000 units tall list.
        auto& viewRect = m_viewNode.AddComponent<Engine::RectTransform>();
        viewRect.SetSizeDelta({400.0f, 400.0f});
        m_viewNode.AddComponent<Engine::Image>();
        m_view.SetAxes(false, true);
        auto& contentRect = m_contentNode.AddComponent<Engine::RectTransform>();
        contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        contentRect.SetPivot({0.5f, 1.0f});
        contentRect.SetSizeDelta({0.0f, 1000.0f});
        m_content = &contentRect;
    }

    float ContentY() const { return m_content->anchoredPosition().y; }
    Vector2 Centre() const { return At(0.5f, 0.5f); }

    // Initialisers run in declaration order, so the view node has to come before its component and
    // before the content node created under it. The constructor body then relies on all three.
    GameObject& m_viewNode = Engine::GameObject::Create("ScrollRect", &m_root);
    Engine::ScrollView& m_view = m_viewNode.AddComponent<Engine::ScrollView>();
    GameObject& m_contentNode = Engine::GameObject::Create("Content", &m_viewNode);
    Engine::RectTransform* m_content = nullptr;
};

TEST_F(ScrollViewTest, TheNormalisedPositionIsAppliedClampedToTheUnitRange)
{
    EXPECT_FLOAT_EQ(m_view.VerticalNormalisedPosition(), 1.0f);
    struct Case {
        float set;
        float expectedY;
        float reads;
    };
    // y = (1 - position) * 600: 0.5 gives 300, while -0.7 counts as 0 and 3 as 1.
    for (const Case& c : {Case{0.0f, 600.0f, 0.0f}, Case{0.5f, 300.0f, 0.5f}, Case{-0.7f, 600.0f, 0.0f},
                          Case{3.0f, 0.0f, 1.0f}}) {
        EXPECT_TRUE(m_view.SetVerticalNormalisedPosition(c.set)) << c.set;
        EXPECT_NEAR(ContentY(), c.expectedY, 0.01f) << c.set;
        EXPECT_NEAR(m_view.VerticalNormalisedPosition(), c.reads, 0.001f) << c.set;
    }
    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_view.SetVerticalNormalisedPosition(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(ScrollViewTest, ADragMovesTheContentWithTheFingerAndInertiaCarriesItOnWithinTheEdges)
{
    m_view.SetMovementType(Engine::ScrollView::Movement::Clamped);
    PressAt(Centre());
    // The content follows the finger from where the drag began.
    MoveTo(Centre() + Vector2{0.0f, 50.0f});
    EXPECT_TRUE(m_view.IsDragging());
    // The first move of 50 starts the drag and is not applied, so 150 on the finger gives 100 on
    // the content.
    MoveTo(Centre() + Vector2{0.0f, 150.0f});
    EXPECT_NEAR(ContentY(), 100.0f, 0.01f);
    EXPECT_GT(m_view.velocity().y, 0.0f);
    Release();
    const float letGo = ContentY();
    for (int i = 0; i < 600; ++i)
        Frame(1.0 / 60.0);
    EXPECT_GT(ContentY(), letGo) << "the content kept moving after the release";
    EXPECT_LE(ContentY(), 600.0f + 0.01f);
    EXPECT_EQ(m_view.velocity().y, 0.0f) << "and came to rest";

    // Dragging far past the bottom edge stops there.
    PressAt(Centre());
    MoveTo(Centre() + Vector2{0.0f, 50.0f});
    // The finger moves 850 after the drag starts, more than the whole travel of 600, so the edge
    // is reached wherever inertia left the list.
    MoveTo(Centre() + Vector2{0.0f, 900.0f});
    EXPECT_NEAR(ContentY(), 600.0f, 0.01f);
    Release();
}

TEST_F(ScrollViewTest, AnElasticEdgeGivesWayLessThanTheFingerAndSpringsBack)
{
    PressAt(Centre());
    MoveTo(Centre() + Vector2{0.0f, -50.0f});
    // The list is already at its top, so a rigid one would follow 200 past the edge; the default
    // movement yields by less.
    MoveTo(Centre() + Vector2{0.0f, -250.0f});
    const float pulled = ContentY();
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -200.0f);
    Release();
    for (int i = 0; i < 60; ++i)
        Frame(1.0 / 60.0);
    EXPECT_NEAR(ContentY(), 0.0f, 0.5f);
    EXPECT_NEAR(m_view.VerticalNormalisedPosition(), 1.0f, 0.002f);
}

TEST_F(ScrollViewTest, TheWheelScrollsTheViewUnderThePointerAndStopsAtTheEdges)
{
    m_view.SetScrollSensitivity(100.0f);
    Engine::Pointer::MoveTo(Centre());
    // Wheel -2 times sensitivity 100 scrolls 200 towards the bottom. The later +5 would scroll
    // back by 500 and stops at 0.
    Engine::Pointer::AddScroll({0.0f, -2.0f});
    Frame(1.0 / 60.0);
    EXPECT_NEAR(ContentY(), 200.0f, 0.01f);
    Engine::Pointer::AddScroll({0.0f, 5.0f});
    Frame(1.0 / 60.0);
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f);
    // Away from the view the wheel does nothing.
    Engine::Pointer::MoveTo(At(0.05f, 0.05f));
    Engine::Pointer::AddScroll({0.0f, -2.0f});
    Frame(1.0 / 60.0);
    EXPECT_NEAR(ContentY(), 0.0f, 0.01f);
}

// A handler for the row buttons of the list.
class Rows : public Engine::Component {
    ENGINE_COMPONENT(Rows, "Tests.UI.Rows")

public:
    int taps = 0;
    void OnRow() { ++taps; }
    // The click binding names the handler by this string, so the two have to match.
    static void BindMembers(Engine::TypeBinder<Rows>& binder) { binder.Method("OnRow", &Rows::OnRow); }
};

TEST_F(ScrollViewTest, ARowButtonTakesTapsWhileDragsOverItScrollTheList)
{
    Rows& rows = m_root.AddComponent<Rows>();
    GameObject& row = Box("Row", m_contentNode, {0.0f, 0.8f}, {1.0f, 1.0f});
    ASSERT_EQ(row.AddComponent<Engine::Button>().AddClickBinding(rows, "OnRow"), Engine::BindError::None);
    const Vector2 onRow = At(0.5f, 0.5f) + Vector2{0.0f, 150.0f};

    Tap(onRow);
    EXPECT_EQ(rows.taps, 1);
    PressAt(onRow);
    MoveTo(onRow + Vector2{0.0f, 40.0f});
    // The row has moved up with the finger by 120 and now spans 1080 to 1280 on the screen. The
    // release at 1270 is still over it, so the tap is withheld because of the drag, not because
    // the finger left the row.
    MoveTo(onRow + Vector2{0.0f, 160.0f});
    Release();
    EXPECT_EQ(rows.taps, 1);
    EXPECT_GT(ContentY(), 100.0f);
}

} // namespace
