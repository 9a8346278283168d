// The UI's per-frame costs on a list screen of about 200 nodes (a title bar, a scroll view
// over 40 rows of five nodes each, laid out by a column group under a size fitter):
// - the pointer's hit test, by one walk down the tree, beside testing every node's screen
//   rectangle on its own (each walks up to the canvas), what one would write first;
// - one whole frame with the finger held still on the list and one with it dragging the
//   list, each with the heap allocations it makes, beside an idle frame (the frame loop's
//   own share of both);
// - a forced layout rebuild of the list, beside the end-of-frame check that finds nothing
//   changed.

#include "CountingAllocator.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using Engine::GameObject;
using Engine::Vector2;

// The click target for the whole screen: a single instance receives the clicks of the back button
// and of all the rows. The bindings name the method by the string "OnRow", so that string must
// match the one registered in BindMembers.
class Rows : public Engine::Component {
    ENGINE_COMPONENT(Rows, "Bench.UI.Rows")

public:
    int taps = 0;
    void OnRow() { ++taps; }
    static void BindMembers(Engine::TypeBinder<Rows>& binder) { binder.Method("OnRow", &Rows::OnRow); }
};

// Adds the rectangle and stretches it between two anchor corners given as fractions of the parent.
// The default size of zero adds nothing to that box: anchors from {0, 0.9} to {1, 1} on the 540 by
// 960 screen give a strip 540 wide and 96 high.
Engine::RectTransform& Place(GameObject& node, Vector2 min, Vector2 max, Vector2 size = {})
{
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(min, max);
    rect.SetSizeDelta(size);
    return rect;
}

// Owns a runtime with its own clock and builds the screen inside it, so each benchmark starts from
// a fresh tree. The pointer and the screen size are set through static calls and outlast the
// object, which is why the constructor sets both and the destructor resets the pointer.
class ListScreen {
public:
    static constexpr int c_rows = 40;

    ListScreen()
    {
        // A press left behind by an earlier benchmark would otherwise carry over into this
        // screen's first frames.
        Engine::Pointer::Reset();
        // The benchmarks below give pointer positions as plain numbers, which fit only this screen
        // size.
        Engine::Canvas::SetScreenSize({540.0f, 960.0f});
        GameObject& canvas = GameObject::Create("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        m_system = &GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();
        GameObject& screen = GameObject::Create("Dictionary", &canvas);
        Place(screen, {0, 0}, {1, 1});
        auto& rows = screen.AddComponent<Rows>();
        GameObject& header = GameObject::Create("Header", &screen);
        Place(header, {0, 0.9f}, {1, 1});
        header.AddComponent<Engine::Image>();
        GameObject::Create("Title", &header).AddComponent<Engine::Text>().SetText("Dictionary");
        GameObject& back = GameObject::Create("BackButton", &header);
        Place(back, {0, 0}, {0.15f, 1});
        back.AddComponent<Engine::Image>();
        static_cast<void>(back.AddComponent<Engine::Button>().AddClickBinding(rows, "OnRow"));

        GameObject& view = GameObject::Create("ScrollRect", &screen);
        Place(view, {0, 0}, {1, 0.9f});
        view.AddComponent<Engine::Image>();
        m_view = &view.AddComponent<Engine::ScrollView>();
        m_content = &GameObject::Create("Content", &view);
        // Anchored along the view's top edge with the pivot at the top, so the content keeps its
        // upper edge in place and grows downwards as its height is set.
        auto& contentRect = Place(*m_content, {0, 1}, {1, 1});
        contentRect.SetPivot({0.5f, 1.0f});
        auto& column = m_content->AddComponent<Engine::VerticalLayoutGroup>();
        column.SetChildControl(true, true);
        column.SetChildForceExpand(true, false);
        column.SetSpacing(8.0f);
        // Only the height is fitted. The 40 rows of 120 and the 39 gaps of 8 come to 5112 units,
        // against a view 864 high, so there is plenty to scroll.
        m_content->AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                                     Engine::ContentSizeFitter::Fit::PreferredSize);
        for (int i = 0; i < c_rows; ++i) {
            GameObject& row = GameObject::Create("Row" + std::to_string(i), m_content);
            // The 100 by 100 size is a starting value; the column above is told to control both
            // axes, and the layout element asks for a height of 120.
            Place(row, {0, 1}, {0, 1}, {100, 100});
            row.AddComponent<Engine::Image>();
            row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(120.0f);
            static_cast<void>(row.AddComponent<Engine::Button>().AddClickBinding(rows, "OnRow"));
            GameObject& label = GameObject::Create("Label", &row);
            Place(label, {0.05f, 0}, {0.6f, 1});
            label.AddComponent<Engine::Text>().SetText("WORD");
            GameObject& value = GameObject::Create("Value", &row);
            Place(value, {0.6f, 0}, {0.9f, 1});
            value.AddComponent<Engine::Text>().SetText("12");
            GameObject& badge = GameObject::Create("NewBadge", &row);
            Place(badge, {0.9f, 0.6f}, {1, 1});
            badge.AddComponent<Engine::Image>();
            GameObject::Create("Dot", &badge).AddComponent<Engine::Image>();
        }
        // Two frames run before the constructor returns, so the work of the first frames on a new
        // screen stays out of what the benchmarks time.
        Step();
        Step();
    }
    ~ListScreen() { Engine::Pointer::Reset(); }

    void Step()
    {
        // The clock moves first, so the frame that follows sees a sixtieth of a second gone by,
        // however long the real frame took.
        m_clock->Advance(1.0 / 60.0);
        m_runtime.Step();
    }

    // Counts from the "Dictionary" node, two levels above the content, so the canvas and the event
    // system are left out. The constructor creates 6 nodes there besides the rows, and 40 rows of
    // 5 bring the total to 206.
    std::size_t NodeCount() const { return Count(*m_content->parent()->parent()); }
    static std::size_t Count(const GameObject& node)
    {
        std::size_t count = 1;
        for (std::size_t i = 0; i < node.ChildCount(); ++i)
            count += Count(node.Child(i));
        return count;
    }

    Engine::EventSystem& System() { return *m_system; }
    GameObject& Content() { return *m_content; }
    // One level higher than NodeCount starts: this is the canvas itself.
    GameObject& Root() { return *m_content->parent()->parent()->parent(); }

private:
    // Members are initialised in the order they are declared, so the clock must stay ahead of the
    // runtime that takes it. Both exist before the constructor body creates its first object.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    // These pointers are borrowed: they refer to objects created in the scene and are not deleted
    // here.
    Engine::EventSystem* m_system = nullptr;
    Engine::ScrollView* m_view = nullptr;
    GameObject* m_content = nullptr;
};

// What one writes first: every node in reverse draw order, each placed on its own.
GameObject* NaiveHit(GameObject& node, Vector2 point)
{
    // Later children are tried first, and all children before the node itself. The decrement
    // happens inside the test, so with 3 children the index takes the values 2, 1 and 0 and the
    // unsigned counter is never used below zero.
    for (std::size_t i = node.ChildCount(); i-- > 0;) {
        GameObject& child = node.Child(i);
        // An inactive child is passed over together with everything under it.
        if (!child.activeSelf())
            continue;
        if (GameObject* hit = NaiveHit(child, point))
            return hit;
    }
    // Only an enabled image can be hit, so a text node is never the answer, though its children
    // are still searched.
    const Engine::Image* image = node.GetComponent<Engine::Image>();
    if (image != nullptr && image->enabled() && Engine::RectTransform::ScreenRectOf(node).Contains(point))
        return &node;
    return nullptr;
}

// The lowest visible row's badge: the deepest hit in the list.
Vector2 DeepPoint()
{
    return {530.0f, 20.0f};
}

void BM_HitTest(benchmark::State& state)
{
    ListScreen screen;
    state.counters["nodes"] = static_cast<double>(screen.NodeCount());
    // No frame is stepped inside the loop, so every iteration searches the same laid-out tree and
    // only the search is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.System().Raycast(DeepPoint()));
}
BENCHMARK(BM_HitTest);

void BM_HitTestEachNodePlacedAlone(benchmark::State& state)
{
    ListScreen screen;
    for (auto _ : state)
        benchmark::DoNotOptimize(NaiveHit(screen.Root(), DeepPoint()));
}
BENCHMARK(BM_HitTestEachNodePlacedAlone);

// Turns the totals into an average: 30 allocations over 10 frames report 3. It is called after the
// timed loop, so at least one frame has been counted. In a build that does not count allocations
// no counter appears, and the arguments are merely consumed.
void Report(benchmark::State& state, long long allocations, long long frames)
{
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
#else
    static_cast<void>(state);
    benchmark::DoNotOptimize(allocations);
    benchmark::DoNotOptimize(frames);
#endif
}

// The frame loop's own cost on this screen, with nothing for the pointer to do: the
// figure the two frames below compare with.
void BM_FrameIdle(benchmark::State& state)
{
    ListScreen screen;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        // The count is read on both sides of the step, so allocations made while building the
        // screen are left out. Relaxed order is enough, as only the number itself is needed and no
        // other data depends on it.
        const long long before = s_allocations.load(std::memory_order_relaxed);
        screen.Step();
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, allocations, frames);
}
BENCHMARK(BM_FrameIdle);

void BM_FrameFingerHeldStill(benchmark::State& state)
{
    ListScreen screen;
    // The press gets a frame of its own before the loop, so the work of handling a new press is
    // not averaged into the frames where nothing moves.
    Engine::Pointer::Press({270.0f, 400.0f});
    screen.Step();
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = s_allocations.load(std::memory_order_relaxed);
        screen.Step();
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, allocations, frames);
}
BENCHMARK(BM_FrameFingerHeldStill);

void BM_FrameDraggingTheList(benchmark::State& state)
{
    ListScreen screen;
    // The press and the first move of 40 units are each handled in a frame before the loop, so the
    // measured frames begin with the finger already down and moved.
    Engine::Pointer::Press({270.0f, 200.0f});
    screen.Step();
    Engine::Pointer::MoveTo({270.0f, 240.0f});
    screen.Step();
    long long allocations = 0;
    long long frames = 0;
    // Continues from where the finger was left, so the first measured move is 3 units and not a
    // jump.
    float y = 240.0f;
    float step = 3.0f;
    for (auto _ : state) {
        // Up and down within the list, so it never runs out.
        y += step;
        // The direction flips just after a limit is passed: going up y reaches 702 and then
        // returns to 699, going down it reaches 99 and then returns to 102. One step always brings
        // it back inside, so it cannot flip twice in a row.
        if (y > 700.0f || y < 100.0f)
            step = -step;
        Engine::Pointer::MoveTo({270.0f, y});
        // Read after MoveTo, so the allocation count covers the frame alone, while the measured
        // time includes the move as well.
        const long long before = s_allocations.load(std::memory_order_relaxed);
        screen.Step();
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, allocations, frames);
}
BENCHMARK(BM_FrameDraggingTheList);

void BM_LayoutForcedRebuild(benchmark::State& state)
{
    ListScreen screen;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        const long long before = s_allocations.load(std::memory_order_relaxed);
        // Called directly, with no frame stepped, so the frame loop has no share in the time. A
        // "frame" in the reported counter is one rebuild here.
        Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(screen.Content());
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    Report(state, allocations, frames);
}
BENCHMARK(BM_LayoutForcedRebuild);

void BM_LayoutUnchangedCheck(benchmark::State& state)
{
    ListScreen screen;
    Engine::LayoutRebuilder::Built built;
    // This first call fills the record that later calls compare with. Without it the first timed
    // iteration would start from an empty record; the record must also outlive the loop.
    Engine::LayoutRebuilder::RebuildIfChanged(screen.Content(), built);
    for (auto _ : state)
        Engine::LayoutRebuilder::RebuildIfChanged(screen.Content(), built);
}
BENCHMARK(BM_LayoutUnchangedCheck);

} // namespace

