#pragma once
// Wires the desktop platform services into a running engine.
//
// While it lives: the window lifecycle delivers pause, focus and quit to the runtime;
// each frame start first turns a pending quit request (SIGINT/SIGTERM) into the close
// sequence, then polls the reachability, whose changes the desktop connectivity receiver
// posts as native messages, then moves the process-wide web client's transfers on. The
// runtime must outlive it. Main thread only; not copyable.

#include "engine/core/Event.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopLifecycle.h"

namespace Engine {

class DesktopPlatform {
public:
    explicit DesktopPlatform(Runtime& runtime);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // The lifecycle the window layer feeds.
    DesktopLifecycle& Lifecycle() { return m_lifecycle; }

private:
    Runtime& m_runtime;
    DesktopLifecycle m_lifecycle;
    EventToken m_frameStart;
};

} // namespace Engine
