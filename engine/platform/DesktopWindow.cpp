#include "engine/platform/DesktopWindow.h"

#include "engine/platform/DesktopLifecycle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Pointer.h"

#include <SDL.h>

namespace Engine {

struct DesktopWindow::Impl {
    DesktopLifecycle& lifecycle;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool sdlStarted = false;
    Event<> backKeyPressed;
    Event<bool> returnKeyChanged;

    explicit Impl(DesktopLifecycle& target) : lifecycle(target) {}

    ~Impl()
    {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& event)
    {
        switch (event.event) {
        case SDL_WINDOWEVENT_MINIMIZED: lifecycle.OnWindowEvent(WindowEvent::Minimised); break;
        case SDL_WINDOWEVENT_HIDDEN: lifecycle.OnWindowEvent(WindowEvent::Hidden); break;
        case SDL_WINDOWEVENT_RESTORED: lifecycle.OnWindowEvent(WindowEvent::Restored); break;
        case SDL_WINDOWEVENT_SHOWN: lifecycle.OnWindowEvent(WindowEvent::Shown); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: lifecycle.OnWindowEvent(WindowEvent::FocusGained); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: lifecycle.OnWindowEvent(WindowEvent::FocusLost); break;
        case SDL_WINDOWEVENT_CLOSE: lifecycle.OnWindowEvent(WindowEvent::CloseRequested); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateScreenSize(); break;
        default: break;
        }
    }

    // The canvas lays out in drawable pixels, which differ from window units on high-DPI displays.
    void UpdateScreenSize()
    {
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer, &width, &height) == 0) {
            Canvas::SetScreenSize(Vector2{static_cast<float>(width), static_cast<float>(height)});
        }
    }

    // The left mouse button stands in for the finger.
    void UpdatePointer()
    {
        int x = 0;
        int y = 0;
        const Uint32 buttons = SDL_GetMouseState(&x, &y);
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        int pixelWidth = windowWidth;
        int pixelHeight = windowHeight;
        SDL_GetRendererOutputSize(renderer, &pixelWidth, &pixelHeight);
        const float scaleX = windowWidth > 0 ? static_cast<float>(pixelWidth) / static_cast<float>(windowWidth) : 1.0f;
        const float scaleY = windowHeight > 0 ? static_cast<float>(pixelHeight) / static_cast<float>(windowHeight) : 1.0f;
        Pointer::SetFromWindow((buttons & SDL_BUTTON_LMASK) != 0,
                               Vector2{static_cast<float>(x) * scaleX, static_cast<float>(y) * scaleY},
                               static_cast<float>(pixelHeight));
    }
};

DesktopWindow::DesktopWindow(DesktopLifecycle& lifecycle)
    : m_impl(std::make_unique<Impl>(lifecycle))
{
}

DesktopWindow::~DesktopWindow() = default;

bool DesktopWindow::Open(const std::string& title, int width, int height, std::string& error)
{
    if (IsOpen()) {
        return true;
    }
    // SIGINT and SIGTERM stay with the lifecycle's own handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    m_impl->sdlStarted = true;
    m_impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, SDL_WINDOW_RESIZABLE);
    if (!m_impl->window) {
        error = SDL_GetError();
        return false;
    }
    m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!m_impl->renderer) {
        m_impl->renderer = SDL_CreateRenderer(m_impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_impl->renderer) {
        error = SDL_GetError();
        return false;
    }
    m_impl->UpdateScreenSize();
    return true;
}

bool DesktopWindow::IsOpen() const
{
    return m_impl->window != nullptr && m_impl->renderer != nullptr;
}

void DesktopWindow::Pump()
{
    if (!IsOpen()) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            m_impl->HandleWindowEvent(event.window);
        } else if (event.type == SDL_QUIT) {
            m_impl->lifecycle.OnWindowEvent(WindowEvent::CloseRequested);
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE && event.key.repeat == 0) {
            m_impl->backKeyPressed.Raise();
        } else if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_RETURN
                   && event.key.repeat == 0) {
            m_impl->returnKeyChanged.Raise(event.type == SDL_KEYDOWN);
        }
    }
    m_impl->UpdatePointer();
}

Event<>& DesktopWindow::BackKeyPressed()
{
    return m_impl->backKeyPressed;
}

Event<bool>& DesktopWindow::ReturnKeyChanged()
{
    return m_impl->returnKeyChanged;
}

void DesktopWindow::Present()
{
    if (!IsOpen()) {
        return;
    }
    SDL_SetRenderDrawColor(m_impl->renderer, 0x1d, 0x6f, 0xa3, 0xff);
    SDL_RenderClear(m_impl->renderer);
    SDL_RenderPresent(m_impl->renderer);
}

} // namespace Engine
