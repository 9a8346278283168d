#pragma once
// Keeps the screen from dimming and sleeping while at least one scope is open.
//
// Opening a scope (the constructor) pushes, disposing it pops; the first push remembers
// the screen's sleep timeout and sets it to never sleep, and the pop that brings the
// count back to 0 restores it. A pop without a push is logged as an error and leaves the
// count at 0 and the timeout alone. A scope that is destroyed without Dispose pops then.
// Log lines go to the Platform category. Static, process-wide count; main thread only.

namespace Quendle::Core {

class SleepSupressionScope {
public:
    SleepSupressionScope();
    ~SleepSupressionScope();
    SleepSupressionScope(const SleepSupressionScope&) = delete;
    SleepSupressionScope& operator=(const SleepSupressionScope&) = delete;

    void Dispose();

    static void Push();
    static void Pop();

    static int s_supressionCount;
    static int s_prevTimeout;

private:
    bool m_disposed = false;
};

} // namespace Quendle::Core
