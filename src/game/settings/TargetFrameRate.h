#pragma once
// The frame rate the platform's frame loop aims for: absent until something sets it, in
// which case the platform keeps its own pacing. Main thread only.

#include <optional>

class TargetFrameRate {
public:
    TargetFrameRate() = delete;

    static std::optional<int> Get() { return s_frameRate; }
    static void Set(int framesPerSecond) { s_frameRate = framesPerSecond; }
    // Back to the platform's own pacing (tests).
    static void Clear() { s_frameRate.reset(); }

private:
    static inline std::optional<int> s_frameRate;
};
