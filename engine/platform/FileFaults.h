#pragma once
// Fault injection for the file layer, so that tests can make a chosen system call fail.
//
// A test arms a fault for one kind of operation, optionally letting a number of such
// operations pass first; the next matching call then fails with the given errno instead
// of reaching the operating system. Write faults hit the moment buffered bytes are handed
// to the system (a flush, a full buffer, close), which is where real write errors appear.
// Process-wide and thread-safe; FileFaultScope disarms everything when it ends.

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
    static void Clear();
    // Used by the file layer: true (with the errno) when this call is to fail.
    static bool Take(FileOperation operation, int& errnoValue);
};

class FileFaultScope {
public:
    FileFaultScope() { FileFaults::Clear(); }
    ~FileFaultScope() { FileFaults::Clear(); }
    FileFaultScope(const FileFaultScope&) = delete;
    FileFaultScope& operator=(const FileFaultScope&) = delete;
};

} // namespace Engine
