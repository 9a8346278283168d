#pragma once
// Logs how long a block took: the constructor starts a high-resolution stopwatch, Dispose
// (or the destructor, when Dispose was not called) stops it and logs at Verbose
// "{name} took {seconds}s" to the category. When the runtime is not playing the same line
// goes straight to the engine console. Main thread only.

#include <chrono>
#include <string>

namespace Quendle::Core {

class StopwatchLog {
public:
    // A negative id means the Core category.
    explicit StopwatchLog(std::string name, int logID = -1);
    ~StopwatchLog();
    StopwatchLog(const StopwatchLog&) = delete;
    StopwatchLog& operator=(const StopwatchLog&) = delete;

    void Dispose();

private:
    std::chrono::steady_clock::time_point m_stopwatch;
    std::string m_name;
    int m_logID;
    bool m_disposed = false;
};

} // namespace Quendle::Core
