#pragma once
// Fault injection for the file layer, so that tests can make a chosen system call fail, or
// end the process at a chosen call as a kill or a power cut would.
//
// A test arms a fault for one kind of operation, optionally letting a number of such
// operations pass first; the next matching call then fails with the given errno instead
// of reaching the operating system. Write faults hit the moment buffered bytes are handed
// to the system (a flush, a full buffer, close), which is where real write errors appear.
//
// A crash point counts the calls that change a file or folder (an open for writing, a
// write, a sync, a truncate, a rename, a delete, making or syncing a folder); the chosen one
// kills the process (SIGKILL) before it reaches the system, except that a write hit this way
// first hands the first half of its bytes to the system, as a torn write would. Meant for a
// forked child whose parent then looks at what is left on the disk.
//
// Process-wide and thread-safe; FileFaultScope disarms everything when it ends.

#include <atomic>
#include <cerrno>

namespace Engine {

enum class FileOperation {
    Open,
    Read,
    Write,
    Sync,
    Truncate,
    Move,
    Delete,
    CreateFolder,
    SyncFolder,
};

class FileFaults {
public:
    // After `passFirst` calls of `operation` have gone by, the next one fails with errnoValue.
    // Several faults may be armed at once; each fires once.
    static void FailNext(FileOperation operation, int errnoValue = EIO, int passFirst = 0);
    // After `passFirst` file-changing calls have gone by, the next one ends the process.
    static void CrashAtChange(int passFirst);
    static void Clear();
    // Used by the file layer: true (with the errno) when this call is to fail.
    static bool Take(FileOperation operation, int& errnoValue);
    // Used by the file layer before each file-changing call: counts it and says whether it is
    // the crash point (the caller may then tear its write and must call Crash).
    static bool CrashDue()
    {
        // Disarmed (the usual case) costs one relaxed load.
        return s_crashCountdown.load(std::memory_order_relaxed) >= 0 && CountTowardsCrash();
    }
    [[noreturn]] static void Crash();

private:
    static bool CountTowardsCrash();

    static inline std::atomic<int> s_crashCountdown{-1};
};

class FileFaultScope {
public:
    FileFaultScope() { FileFaults::Clear(); }
    ~FileFaultScope() { FileFaults::Clear(); }
    FileFaultScope(const FileFaultScope&) = delete;
    FileFaultScope& operator=(const FileFaultScope&) = delete;
};

} // namespace Engine
