#pragma once
// The desktop crash reporter: keeps the user id and custom keys, and writes a report when
// the process dies of a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) or an
// uncaught exception.
//
// Install prepares everything a crash needs beforehand: the report file
// FOLDER/pending-PID.txt is created (mode 0600) and kept open, the key text is formatted
// whenever a key changes, an alternate signal stack is set when the thread has none, and
// backtrace() is called once so that it is loaded. The handlers then use only
// async-signal-safe calls (write, backtrace_symbols_fd, fsync, sigaction, raise) and
// allocate nothing: they write the cause, the keys and a backtrace, put back the handler
// that was there before (a sanitizer's, or the default) and raise the signal again, so the
// earlier handler still does its own report. An uncaught exception is written with its
// text, then std::abort runs as usual (the abort adds no second report). A clean exit
// (Uninstall) removes the empty report file; a non-empty one left by an earlier run is a
// report waiting to be uploaded (PendingReports). The keys are mirrored to
// FOLDER/keys.json (0600). Main thread only, except the handlers.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quendle::CrashReports {

enum class DependencyStatus { Available = 0, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };

class CrashReporter {
public:
    static constexpr std::size_t c_keyTextCapacity = 8192;

    // The folder reports go to (default: DATA/crash).
    static void SetFolder(std::filesystem::path folder);
    static const std::filesystem::path& Folder();

    // Runs the readiness check on a worker thread; `done` is called there with the status.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // The check itself: the folder can be made and written. Any thread.
    static DependencyStatus CheckDependencies();

    // Installs the handlers (once; false when the report file cannot be opened).
    static bool Install();
    static void Uninstall();
    static bool IsInstalled();

    static void SetUserId(const std::string& id);
    static void SetCustomKey(const std::string& key, const std::string& value);
    static const std::map<std::string, std::string>& CustomKeys();
    static const std::string& UserId();

    // Reports left by earlier runs (non-empty pending-*.txt files other than this run's).
    static std::vector<std::filesystem::path> PendingReports();
};

} // namespace Quendle::CrashReports
