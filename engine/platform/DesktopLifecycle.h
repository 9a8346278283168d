#pragma once
// Turns desktop window events into the mobile application lifecycle the game expects.
//
// The game saves when it is paused, so the desktop follows the phone's rules: minimising or
// hiding the window pauses, restoring it resumes, focus changes are passed on, and closing
// the window (or a quit request such as SIGINT or SIGTERM) delivers pause(true), then
// focus(false), then quit, so that pause is the last chance to write state. A resume is
// only delivered after a pause, never at start-up; repeated minimise or focus events are
// passed on once. After quit nothing more is delivered. A target call that throws is logged
// and the steps after it still go out.
//
// The window layer feeds OnWindowEvent; RequestQuit may be called from a signal handler (it
// only sets an atomic flag) and the request turns into the close sequence at the next
// frame start (PollQuitRequest). Everything but RequestQuit runs on the main thread.

#include <functional>

namespace Engine {

enum class WindowEvent {
    Minimised,
    Hidden,
    Restored,
    Shown,
    FocusGained,
    FocusLost,
    CloseRequested,
};

struct LifecycleTarget {
    std::function<void(bool paused)> pause;
    std::function<void(bool hasFocus)> focus;
    std::function<void()> quit;
};

class DesktopLifecycle {
public:
    explicit DesktopLifecycle(LifecycleTarget target);
    DesktopLifecycle(const DesktopLifecycle&) = delete;
    DesktopLifecycle& operator=(const DesktopLifecycle&) = delete;

    void OnWindowEvent(WindowEvent event);
    // Runs the close sequence when a quit was requested since the last call.
    void PollQuitRequest();
    bool HasQuit() const { return m_quit; }

    // Async-signal-safe.
    static void RequestQuit() noexcept;
    static bool IsQuitRequested() noexcept;
    // SIGINT and SIGTERM become quit requests; a second signal ends the process as usual.
    static void InstallSignalHandlers();

private:
    void Close();

    LifecycleTarget m_target;
    bool m_paused = false;
    int m_focus = -1;
    bool m_quit = false;
};

} // namespace Engine
