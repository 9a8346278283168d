#pragma once
// Clock sources for the frame loop.
//
// A Clock reports monotonic seconds from an arbitrary origin. The game runs on
// SteadyClock; tests drive a VirtualClock by hand, so nothing ever sleeps. A clock is
// shared by the runtime that reads it and the test that advances it. VirtualClock is not
// synchronised: advance it on the thread that steps the runtime.

namespace Engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double Now() const override;
};

class VirtualClock final : public Clock {
public:
    double Now() const override { return m_now; }
    // Moves time forward; negative amounts are ignored so the clock stays monotonic.
    void Advance(double seconds)
    {
        if (seconds > 0.0)
            m_now += seconds;
    }

private:
    double m_now = 0.0;
};

} // namespace Engine
