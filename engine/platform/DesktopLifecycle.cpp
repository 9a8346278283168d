#include "engine/platform/DesktopLifecycle.h"

#include <atomic>
#include <csignal>

namespace Engine {
namespace {

std::atomic<bool> s_quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from a signal handler");

void OnQuitSignal(int)
{
    DesktopLifecycle::RequestQuit();
}

} // namespace

DesktopLifecycle::DesktopLifecycle(LifecycleTarget target) : m_target(std::move(target)) {}

void DesktopLifecycle::OnWindowEvent(WindowEvent event)
{
    if (m_quit) {
        return;
    }
    switch (event) {
    case WindowEvent::Minimised:
    case WindowEvent::Hidden:
        if (!m_paused) {
            m_paused = true;
            m_target.pause(true);
        }
        break;
    case WindowEvent::Restored:
    case WindowEvent::Shown:
        if (m_paused) {
            m_paused = false;
            m_target.pause(false);
        }
        break;
    case WindowEvent::FocusGained:
    case WindowEvent::FocusLost: {
        const int focus = event == WindowEvent::FocusGained ? 1 : 0;
        if (m_focus != focus) {
            m_focus = focus;
            m_target.focus(focus == 1);
        }
        break;
    }
    case WindowEvent::CloseRequested:
        Close();
        break;
    }
}

void DesktopLifecycle::PollQuitRequest()
{
    if (s_quitRequested.exchange(false)) {
        Close();
    }
}

void DesktopLifecycle::Close()
{
    if (m_quit) {
        return;
    }
    m_quit = true;
    // Pause even when already paused: the game keeps running while minimised on a desktop,
    // so state may have changed since that pause.
    m_paused = true;
    m_target.pause(true);
    m_focus = 0;
    m_target.focus(false);
    m_target.quit();
}

void DesktopLifecycle::RequestQuit() noexcept
{
    s_quitRequested.store(true);
}

bool DesktopLifecycle::IsQuitRequested() noexcept
{
    return s_quitRequested.load();
}

void DesktopLifecycle::InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // The handler runs once; a second Ctrl-C ends a process that is stuck on its way out.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace Engine
