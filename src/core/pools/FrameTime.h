#pragma once
// Times the current frame from its first update, for work that spreads itself over frames
// within a per-frame budget.
//
// FrameTime is created on first use and kept across scene loads. It is enabled exactly
// while at least one capture is open (BeginFrameTimeCapture / EndFrameTimeCapture, or a
// RateLimiter's life): while enabled, its first fixed step or update of each frame (it
// runs before other components) restarts the stopwatch and makes it ready; each enabling
// starts not ready until the next frame start it sees. The stopwatch reads the runtime's
// clock, so virtual clocks drive it in tests. Main thread only.

#include "core/singletons/SingletonBehaviour.h"

#include <cstdint>

namespace Quendle::Core {

class FrameTime final : public SingletonBehaviour<FrameTime> {
    ENGINE_COMPONENT(FrameTime, "Quendle.Core.FrameTime")

public:
    static constexpr int c_executionOrder = -32000;

    // Turns a target frame rate into a per-frame allowance, measured from the frame start.
    // Holds a capture open for its life.
    class RateLimiter {
    public:
        // 0 = no limit; otherwise 1000 / targetFPS whole milliseconds per frame (60 gives 16),
        // at least 1.
        explicit RateLimiter(unsigned int targetFPS);
        ~RateLimiter() { Dispose(); }
        RateLimiter(const RateLimiter&) = delete;
        RateLimiter& operator=(const RateLimiter&) = delete;

        // True without a limit; false while FrameTime is not ready; otherwise whether the
        // frame has used less than its interval.
        bool CanProcessMoreInThisFrame() const;
        std::int64_t TickInterval() const noexcept { return m_tickInterval; }
        // Closes the capture; later calls do nothing.
        void Dispose();

    private:
        std::int64_t m_tickInterval = -1;
        bool m_open = false;
    };

    FrameTime() = default;

    bool IsReady() const noexcept { return m_isReady; }
    int FrameTimeStack() const noexcept { return m_frameTimeStack; }
    // Whole milliseconds since the current frame's first update (0 while stopped).
    std::int64_t FrameElapsedMilliseconds() const;
    void BeginFrameTimeCapture();
    void EndFrameTimeCapture();

protected:
    void RegisterInstance() override;
    void Update() override { MarkFrameStart(); }
    void FixedUpdate() override { MarkFrameStart(); }
    void OnDisable() override;

private:
    void MarkFrameStart();

    bool m_isReady = false;
    bool m_running = false;
    double m_startedAt = 0.0;
    int m_lastFrameCount = -1;
    int m_frameTimeStack = 0;
};

} // namespace Quendle::Core
