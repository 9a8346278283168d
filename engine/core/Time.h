#pragma once
// Frame time of the current runtime (Runtime::Current()).
//
// Values are sampled once at the start of each frame: deltaTime is the scaled frame time
// (the fixed delta while fixed steps run), unscaledDeltaTime the real one; time and
// unscaledTime are the totals since the runtime started. realtimeSinceStartup reads the
// clock live. With no runtime every value is 0 (time scale 1). Main thread only.

namespace Engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float timeScale();
    // Negative scales are treated as 0.
    static void SetTimeScale(float scale);
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static int frameCount();
    static float fixedDeltaTime();
    // Non-positive deltas are refused (the previous value stays).
    static void SetFixedDeltaTime(float seconds);
};

} // namespace Engine
