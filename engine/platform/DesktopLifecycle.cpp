#include "engine/platform/DesktopLifecycle.h"

#include "engine/core/Console.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <string>

namespace Engine {
namespace {

std::atomic<bool> s_quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the quit flag is set from a signal handler");

void OnQuitSignal(int)
{
    DesktopLifecycle::RequestQuit();
}

// Each step of the lifecycle on its own: a pause that fails must not cost the quit.
template <typename F>
void Deliver(const char* step, F&& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        Console::Error(std::string("DesktopLifecycle: ") + step + " failed: " + error.what());
    } catch (...) {
        Console::Error(std::string("DesktopLifecycle: ") + step + " failed with an unknown error");
    }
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
            Deliver("pause", [this] { m_target.pause(true); });
        }
        break;
    case WindowEvent::Restored:
    case WindowEvent::Shown:
        if (m_paused) {
            m_paused = false;
            Deliver("resume", [this] { m_target.pause(false); });
        }
        break;
    case WindowEvent::FocusGained:
    case WindowEvent::FocusLost: {
        const int focus = event == WindowEvent::FocusGained ? 1 : 0;
        if (m_focus != focus) {
            m_focus = focus;
            Deliver("focus", [this, focus] { m_target.focus(focus == 1); });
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
    Deliver("pause", [this] { m_target.pause(true); });
    m_focus = 0;
    Deliver("focus", [this] { m_target.focus(false); });
    Deliver("quit", [this] { m_target.quit(); });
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
