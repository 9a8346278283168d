#include "engine/platform/DesktopWindow.h"

#include "engine/platform/DesktopLifecycle.h"

#include <SDL.h>

namespace Engine {

struct DesktopWindow::Impl {
    DesktopLifecycle& lifecycle;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool sdlStarted = false;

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
        default: break;
        }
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
        }
    }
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
