// Drawing a whole round-like screen (background, score, pause button, timer bar, combo
// text, two filled and two empty word slots, four letter tiles with shadow, ring and
// letter, two of them faded, a hint line and the clear button: 40 nodes) on the software
// renderer at the desktop window's size (540x960) and at the reference size (1080x1920),
// with the heap allocations of a steady frame; beside it, the same frames drawn with
// every cache dropped first, which is what rendering text and art anew each frame costs;
// and a frame identical to the last, which is recorded and compared but not drawn.
// With ZINDLE_RENDER_DUMP set to a folder, each size's frame is saved there as a PNG.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "CountingAllocator.h"

namespace {

using Engine::Colour;
using Engine::GameObject;

const Colour c_beige = Colour::FromBytes(231, 227, 215);
const Colour c_ink = Colour::FromBytes(60, 56, 48);
const Colour c_softInk = Colour::FromBytes(90, 84, 72);
const Colour c_face = Colour::FromBytes(232, 76, 61);
const Colour c_detail = Colour::FromBytes(174, 60, 48);

Colour WithAlpha(Colour colour, float alpha)
{
    colour.a = alpha;
    return colour;
}

// A node placed as on the mock: x and y of its top-left corner from the canvas's top-left,
// in canvas units.
GameObject& Place(const std::string& name, GameObject& parent, float x, float y, float w, float h)
{
    GameObject& node = GameObject::Create(name, &parent);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rect.SetPivot({0.0f, 1.0f});
    rect.SetAnchoredPosition({x, -y});
    rect.SetSizeDelta({w, h});
    return node;
}

Engine::Image& AddImage(GameObject& node, Colour colour, std::string sprite = {})
{
    auto& image = node.AddComponent<Engine::Image>();
    image.SetColour(colour);
    image.SetSprite(std::move(sprite));
    return image;
}

Engine::Text& AddText(GameObject& node, std::string text, const char* font, float size, Colour colour,
                      Engine::TextAnchor anchor)
{
    auto& label = node.AddComponent<Engine::Text>();
    label.SetText(std::move(text));
    label.SetFont(font);
    label.SetFontSize(size);
    label.SetColour(colour);
    label.SetAlignment(anchor);
    label.SetWrap(false);
    return label;
}

void Tile(GameObject& parent, const std::string& name, float x, float y, float side, const char* letter, float alpha)
{
    GameObject& tile = Place(name, parent, x, y, side, side + side * 0.08f);
    if (alpha < 1.0f)
        tile.AddComponent<Engine::CanvasGroup>().SetAlpha(alpha);
    AddImage(Place("Shadow", tile, 0.0f, side * 0.08f, side, side), c_detail, "shape:rounded");
    AddImage(Place("Face", tile, 0.0f, 0.0f, side, side), c_face, "shape:rounded");
    AddImage(Place("Ring", tile, 0.0f, 0.0f, side, side), c_detail, "Art/tile_ring");
    AddText(Place("Letter", tile, 0.0f, 0.0f, side, side), letter, "LeagueSpartan-Bold", side * 0.68f,
            Colour::White(), Engine::TextAnchor::MiddleCenter);
}

void BuildRoundScreen()
{
    GameObject& ui = GameObject::Create("UI");
    ui.AddComponent<Engine::Canvas>();
    AddImage(Place("Background", ui, 0, 0, 1080, 1920), c_beige).SetFillWindow(true);
    AddText(Place("ScoreLabel", ui, 70, 100, 400, 60), "SCORE", "LeagueSpartan-Bold", 52, WithAlpha(c_softInk, 0.8f),
            Engine::TextAnchor::LowerLeft);
    AddText(Place("Score", ui, 70, 150, 400, 100), "149", "LeagueSpartan-Bold", 96, c_ink, Engine::TextAnchor::LowerLeft);
    GameObject& pause = Place("Pause", ui, 923, 98, 104, 104);
    AddImage(pause, WithAlpha(c_ink, 0.1f), "shape:circle");
    AddImage(Place("Icon", pause, 22, 22, 60, 60), c_ink, "Art/pause");
    GameObject& bar = Place("Bar", ui, 70, 300, 940, 34);
    AddImage(Place("bkg", bar, 0, 0, 940, 34), WithAlpha(c_ink, 0.12f), "shape:pill");
    AddImage(Place("fill", bar, 0, 0, 940, 34), Colour::FromBytes(61, 158, 232), "shape:pill").SetFillAmount(0.65f);
    AddText(Place("Time", ui, 610, 350, 400, 50), "9.7 s", "Inter-SemiBold", 40, c_softInk,
            Engine::TextAnchor::MiddleRight);
    AddText(Place("Feedback", ui, 0, 510, 1080, 60), "COMBO x3  +2 s", "Inter-SemiBold", 44,
            Colour::FromBytes(46, 167, 88), Engine::TextAnchor::MiddleCenter);
    Tile(ui, "Slot0", 95, 680, 200, "P", 1.0f);
    Tile(ui, "Slot1", 325, 680, 200, "L", 1.0f);
    AddImage(Place("Slot2", ui, 555, 680, 200, 200), WithAlpha(c_ink, 0.3f), "Art/slot_dashed");
    AddImage(Place("Slot3", ui, 785, 680, 200, 200), WithAlpha(c_ink, 0.3f), "Art/slot_dashed");
    const char* letters[] = {"A", "P", "Y", "L"};
    for (int i = 0; i < 4; ++i)
        Tile(ui, "Letter" + std::to_string(i), 64.0f + 244.0f * static_cast<float>(i), 1150, 220, letters[i],
             i % 2 == 0 ? 1.0f : 0.35f);
    AddText(Place("Hint", ui, 0, 1500, 1080, 60), "Tap or drag the letters to make a word", "Inter-Medium", 40,
            c_softInk, Engine::TextAnchor::MiddleCenter);
    GameObject& clear = Place("Clear", ui, 390, 1640, 300, 110);
    AddImage(clear, WithAlpha(c_ink, 0.1f), "shape:pill");
    AddText(Place("Text", clear, 0, 0, 300, 110), "CLEAR", "LeagueSpartan-Bold", 52, c_ink,
            Engine::TextAnchor::MiddleCenter);
}

struct Scene {
    Engine::Runtime runtime;
    std::unique_ptr<Engine::Renderer> renderer;

    Scene(int width, int height)
    {
        Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
        std::string error;
        renderer = Engine::Renderer::CreateOffscreen(width, height, error);
        if (!renderer)
            std::abort();
        runtime.LoadScene(BuildRoundScreen);
        renderer->DrawFrame();
        if (const char* folder = std::getenv("ZINDLE_RENDER_DUMP"))
            Engine::FrameCapture::Save(*renderer, folder, "round_" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    }
};

// A frame that is drawn (as every frame is while something moves), all caches warm.
void BM_RoundScreenFrame(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scene.renderer->DrawFrame();
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    const long long before = s_allocations.load();
#endif
    for (auto _ : state) {
        scene.renderer->Invalidate();
        scene.renderer->DrawFrame();
    }
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(state.iterations()));
#endif
    state.counters["nodes"] = 40;
}
BENCHMARK(BM_RoundScreenFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame identical to the last one: recorded, compared, not drawn.
void BM_RoundScreenUnchangedFrame(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    scene.renderer->DrawFrame();
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    const long long before = s_allocations.load();
#endif
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.renderer->DrawFrame());
#if defined(ZINDLE_BENCH_COUNTS_ALLOCATIONS)
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(s_allocations.load() - before) / static_cast<double>(state.iterations()));
#endif
}
BENCHMARK(BM_RoundScreenUnchangedFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->UseRealTime();

// The alternative: the same frame with text and art made anew each time.
void BM_RoundScreenFrameUncached(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        scene.renderer->ReleaseCaches();
        scene.renderer->DrawFrame();
    }
}
BENCHMARK(BM_RoundScreenFrameUncached)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
