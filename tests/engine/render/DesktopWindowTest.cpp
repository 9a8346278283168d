/*
 * Drives a real desktop window by queuing synthetic SDL events, pumping them and presenting, then
 * checks what the engine sees: the canvas's screen size, the pointer, pause notices, key signals
 * and frame timing. A pushed event does nothing until Pump drains the queue, so the tests push
 * first, pump next and look last. The fixture opens the window for each test and records the
 * pauses its lifecycle reports.
 */
#include "engine/platform/DesktopLifecycle.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"

#include "../core/EngineTestSupport.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// The window on SDL's dummy video driver: a real window and software renderer without a
// display.
class DesktopWindowTest : public EngineTests::EngineTest {
protected:
    // The driver must be chosen before Open, because SDL reads the variable when its video
    // subsystem starts. A failed Open is fatal here, so the test body is skipped.
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(m_window.Open("Zindle test", 540, 960, error)) << error;
    }

    // Declared before the lifecycle whose callback appends to it. Members are destroyed in reverse
    // order, so the window goes first, then the lifecycle, and the vector outlives both.
    std::vector<bool> m_pauses;
    // Pause changes are recorded; the other two callbacks do nothing because no test here looks at
    // them.
    Engine::DesktopLifecycle m_lifecycle{Engine::LifecycleTarget{[this](bool paused) { m_pauses.push_back(paused); },
                                                                 [](bool) {}, [] {}}};
    Engine::DesktopWindow m_window{m_lifecycle};
};

TEST_F(DesktopWindowTest, TheCanvasFollowsTheWindowToAnySizeAndThePortraitAreaStaysCentred)
{
    Engine::GameObject& ui = Engine::GameObject::Create("UI");
    ui.AddComponent<Engine::Canvas>();
    Engine::GameObject& panel = Engine::GameObject::Create("Panel", &ui);
    // Anchors at opposite corners with a zero size delta give the panel its parent's exact size,
    // so its width shows the canvas's width.
    panel.AddComponent<Engine::RectTransform>().SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    panel.GetComponent<Engine::RectTransform>()->SetSizeDelta({0.0f, 0.0f});
    panel.AddComponent<Engine::Image>().SetSprite(std::string(Engine::Image::c_shapeRounded));

    ASSERT_NE(m_window.GetRenderer(), nullptr);
    m_window.Pump();
    m_window.Present();
    EXPECT_EQ(Engine::Canvas::ScreenSize(), (Engine::Vector2{540.0f, 960.0f}));

    struct Case {
        int width;
        int height;
        Engine::Vector2 screen;
    };
    // The portrait area is 9:16. At 1000x500 the height decides: 500 * 9 / 16 = 281.25, so 281. At
    // 300x900 that would be 506, wider than the window, so the full width is used. At 1x1 the
    // result must be 1, not 0.
    for (const Case& c : {Case{1, 1, {1.0f, 1.0f}}, Case{1000, 500, {281.0f, 500.0f}}, Case{300, 900, {300.0f, 900.0f}},
                          Case{2, 3000, {2.0f, 3000.0f}}}) {
        m_window.Resize(c.width, c.height);
        m_window.Pump();
        m_window.Present();
        EXPECT_EQ(Engine::Canvas::ScreenSize(), c.screen) << c.width << "x" << c.height;
        const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(panel);
        EXPECT_FLOAT_EQ(rect.size.x, c.screen.x);
    }
}

// The dummy driver's software renderer claims vsync but does not wait: the window must
// notice and sleep.
TEST_F(DesktopWindowTest, APresentThatDoesNotWaitForTheDisplaySleepsOutTheFrame)
{
    // The first Present comes before the clock starts, so the timed ones follow an earlier frame.
    // One frame of slack is allowed: at 60 Hz, six presents must take at least 5 / 60 s, about 83
    // ms.
    const int frames = 6;
    m_window.Present();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        m_window.Present();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At the display's rate, never faster (a lower bound only: a busy machine is slower).
    EXPECT_GE(elapsed, (frames - 1) / static_cast<double>(m_window.RefreshRate()));
}

TEST_F(DesktopWindowTest, MinimisingPausesAndTheGameKeepsPresenting)
{
    SDL_Event minimised{};
    minimised.type = SDL_WINDOWEVENT;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&minimised);
    m_window.Pump();
    m_window.Present();
    SDL_Event restored = minimised;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&restored);
    m_window.Pump();
    m_window.Present();
    // Just the first and last notices matter: a pause, then a resume. Repeats in between would
    // pass.
    ASSERT_FALSE(m_pauses.empty());
    EXPECT_TRUE(m_pauses.front());
    EXPECT_FALSE(m_pauses.back());
}

// Queues a press and its release. The release is a copy of the press, so key and modifiers match.
// SDL copies pushed events, so the locals may go out of scope before Pump.
void PushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE)
{
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = key;
    down.key.keysym.mod = modifiers;
    SDL_PushEvent(&down);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    SDL_PushEvent(&up);
}

TEST_F(DesktopWindowTest, F11AndAltEnterToggleFullScreenAndReturnAloneStaysTheRoundsKey)
{
    std::vector<bool> returns;
    m_window.ReturnKeyChanged().Add([&returns](bool held) { returns.push_back(held); });
    int backs = 0;
    m_window.BackKeyPressed().Add([&backs] { ++backs; });

    // The checks are relative to the starting mode: F11 flips it and Alt+Enter flips it back.
    const bool before = m_window.IsFullscreen();
    PushKey(SDLK_F11);
    m_window.Pump();
    EXPECT_NE(m_window.IsFullscreen(), before);
    PushKey(SDLK_RETURN, KMOD_LALT);
    m_window.Pump();
    EXPECT_EQ(m_window.IsFullscreen(), before);
    // Return with Alt held is used up by the toggle and must not reach the return key's listeners.
    EXPECT_TRUE(returns.empty());

    PushKey(SDLK_RETURN);
    PushKey(SDLK_ESCAPE);
    m_window.Pump();
    // Return reports both press and release, while Escape counts once for the pair.
    EXPECT_EQ(returns, (std::vector<bool>{true, false}));
    EXPECT_EQ(backs, 1);
}

TEST_F(DesktopWindowTest, TheMouseLandsInTheCanvasScreenSpaceOfThePortraitViewport)
{
    // The motion event carries the button mask itself, so a move with held false also ends an
    // earlier press without a button-up event.
    const auto move = [](int x, int y, bool held) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        motion.motion.state = held ? SDL_BUTTON_LMASK : 0;
        SDL_PushEvent(&motion);
    };
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 270;
    press.button.y = 100;
    SDL_PushEvent(&press);
    m_window.Pump();
    // SDL counts y from the top and the canvas from the bottom: 960 - 100 = 860.
    EXPECT_EQ(Engine::Pointer::Current(), (Engine::PointerState{true, {270.0f, 860.0f}}));

    // A wide window: the 281-pixel portrait area starts at x 359.
    m_window.Resize(1000, 500);
    // Pumped before the move is queued, so the new size is in place when the mouse position is
    // mapped.
    m_window.Pump();
    move(369, 100, false);
    m_window.Pump();
    // 369 - 359 = 10 across and 500 - 100 = 400 up.
    EXPECT_EQ(Engine::Pointer::Current(), (Engine::PointerState{false, {10.0f, 400.0f}}));
}

} // namespace
