// One frame of 20 animators, each playing a looping clip of five eased tracks (alpha,
// anchored position, size delta, fill amount, scale) on a child node: the time per frame
// and the heap allocations per frame (target 0). Beside it, the same 100 properties
// written by a hand-written tween loop, what one would write without an animator; the
// animator's cost is reported as a ratio to it.

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CountingAllocator.h"

namespace {

// Compares keyframed animation with direct property writes on identical scenes. Scene builds the
// objects and updates each animator once, PulseGraph supplies the one controller they share, and
// HandTween repeats its curves through the component pointers that Scene collects. Both benchmarks
// read s_allocations just before and after a frame's work and pass the summed differences to
// Report. A change to the keys in PulseGraph needs the same change in HandTween, or the two no
// longer do equal work.
constexpr int c_animators = 20;
constexpr float c_frame = 1.0f / 60.0f;

// Properties with fewer than four components leave the rest at zero: an alpha key uses only a, a
// position key a and b.
Engine::Keyframe Key(float time, float a, float b = 0.0f, float c = 0.0f)
{
    Engine::Keyframe key;
    key.time = time;
    key.value = {a, b, c, 0.0f};
    key.ease = Engine::Ease::EaseInOut;
    return key;
}

Engine::AnimationTrack Track(const char* component, const char* property, std::vector<Engine::Keyframe> keys)
{
    Engine::AnimationTrack track;
    // The path must match the name of the child object that Scene creates under each root.
    track.path = "Panel";
    track.component = component;
    track.property = property;
    track.keys = std::move(keys);
    return track;
}

std::shared_ptr<const Engine::AnimatorController> PulseGraph()
{
    auto clip = std::make_shared<Engine::AnimationClip>("pulse");
    clip->AddTrack(Track("Engine.UI.Image", "alpha", {Key(0.0f, 0.2f), Key(0.5f, 1.0f), Key(1.0f, 0.2f)}));
    clip->AddTrack(Track("Engine.UI.RectTransform", "anchoredPosition",
                         {Key(0.0f, 0.0f, -40.0f), Key(0.5f, 0.0f, 40.0f), Key(1.0f, 0.0f, -40.0f)}));
    clip->AddTrack(Track("Engine.UI.RectTransform", "sizeDelta",
                         {Key(0.0f, 200.0f, 200.0f), Key(0.5f, 240.0f, 240.0f), Key(1.0f, 200.0f, 200.0f)}));
    clip->AddTrack(Track("Engine.UI.Image", "fillAmount", {Key(0.0f, 0.0f), Key(1.0f, 1.0f)}));
    clip->AddTrack(Track("", "localScale", {Key(0.0f, 1.0f, 1.0f, 1.0f), Key(0.5f, 1.1f, 1.1f, 1.0f),
                                            Key(1.0f, 1.0f, 1.0f, 1.0f)}));
    // The last keys fall at one second, so at c_frame per update a pass takes 60 updates before it
    // starts over.
    clip->SetLoop(true);
    auto graph = std::make_shared<Engine::AnimatorController>();
    graph->AddState("pulse", clip);
    return graph;
}

struct Scene {
    Scene()
    {
        const auto graph = PulseGraph();
        for (int i = 0; i < c_animators; ++i) {
            Engine::GameObject& root = Engine::GameObject::Create("Tile" + std::to_string(i));
            Engine::GameObject& panel = Engine::GameObject::Create("Panel", &root);
            images.push_back(&panel.AddComponent<Engine::Image>());
            rects.push_back(&panel.AddComponent<Engine::RectTransform>());
            panels.push_back(&panel);
            animators.push_back(&root.AddComponent<Engine::Animator>(graph));
        }
        // Binding happens on the first update, outside the measured frames.
        for (Engine::Animator* animator : animators)
            animator->Update(0.0f);
    }

    // The clock and runtime are declared first so that they exist before the constructor body
    // creates game objects. The vectors hold plain pointers and own nothing.
    std::shared_ptr<Engine::VirtualClock> clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime{clock};
    std::vector<Engine::Animator*> animators;
    std::vector<Engine::Image*> images;
    std::vector<Engine::RectTransform*> rects;
    std::vector<Engine::GameObject*> panels;
};

float EaseInOut(float from, float to, float u)
{
    const float w = u < 0.5f ? 4.0f * u * u * u : 1.0f - std::pow(-2.0f * u + 2.0f, 3.0f) / 2.0f;
    return from + (to - from) * w;
}

// The same motion written by hand: two halves of an eased pulse and a linear fill.
void HandTween(Scene& scene, float time)
{
    const float t = std::fmod(time, 1.0f);
    const bool rising = t < 0.5f;
    const float u = rising ? t / 0.5f : (t - 0.5f) / 0.5f;
    // The falling half swaps the ends instead of reversing u. At time 1.75, t is 0.75 and u is 0.5
    // on the way down, so alpha is 0.6, the vertical position 0 and the size 220.
    const auto pulse = [&](float low, float high) { return rising ? EaseInOut(low, high, u) : EaseInOut(high, low, u); };
    for (int i = 0; i < c_animators; ++i) {
        Engine::Image& image = *scene.images[static_cast<std::size_t>(i)];
        Engine::Colour colour = image.colour();
        colour.a = pulse(0.2f, 1.0f);
        image.SetColour(colour);
        // The fill has a single segment over the whole second, so it takes t rather than the
        // half-pulse's u.
        image.SetFillAmount(EaseInOut(0.0f, 1.0f, t));
        Engine::RectTransform& rect = *scene.rects[static_cast<std::size_t>(i)];
        rect.SetAnchoredPosition({0.0f, pulse(-40.0f, 40.0f)});
        const float size = pulse(200.0f, 240.0f);
        rect.SetSizeDelta({size, size});
        const float scale = pulse(1.0f, 1.1f);
        scene.panels[static_cast<std::size_t>(i)]->transform().localScale = {scale, scale, 1.0f};
    }
}

// Expects at least one frame, since it divides by the count. Where allocations are not counted,
// the counter is left out instead of showing a misleading zero, and the arguments are merely
// marked as used.
void Report(benchmark::State& state, long long allocations, long long frames)
{
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
#else
    benchmark::DoNotOptimize(allocations);
    benchmark::DoNotOptimize(frames);
    static_cast<void>(state);
#endif
}

void BM_AnimatorFrame(benchmark::State& state)
{
    Scene scene;
    long long allocations = 0;
    long long frames = 0;
    for (auto _ : state) {
        // The counter covers the whole process and keeps growing, so only the difference across
        // the updates belongs to this frame. Relaxed order is enough for a plain count.
        const long long before = s_allocations.load(std::memory_order_relaxed);
        for (Engine::Animator* animator : scene.animators)
            animator->Update(c_frame);
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    benchmark::DoNotOptimize(scene.images.front()->colour());
    Report(state, allocations, frames);
}
BENCHMARK(BM_AnimatorFrame)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HandWrittenTweenFrame(benchmark::State& state)
{
    Scene scene;
    long long allocations = 0;
    long long frames = 0;
    float time = 0.0f;
    for (auto _ : state) {
        const long long before = s_allocations.load(std::memory_order_relaxed);
        // Time keeps adding up across frames, and HandTween reduces it to a position within the
        // one-second loop.
        time += c_frame;
        HandTween(scene, time);
        allocations += s_allocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    benchmark::DoNotOptimize(scene.images.front()->colour());
    Report(state, allocations, frames);
}
BENCHMARK(BM_HandWrittenTweenFrame)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
