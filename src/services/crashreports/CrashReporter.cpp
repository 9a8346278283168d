/*
 * Writes the cause of a crash, the keys and a backtrace to a file opened ahead of time. Normal
 * code keeps the folder, user id and keys in function-local statics, while the handlers read only
 * the plain globals that Install and FormatKeys prepared. Each change of id or key goes through
 * FormatKeys for the handlers and MirrorKeys for the JSON copy. SetFolder has to come before
 * Install, since the open report file does not move afterwards.
 */
#include "services/crashreports/CrashReporter.h"

#include "engine/platform/DataFolder.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>

namespace Quendle::CrashReports {

namespace {

constexpr int c_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int c_maxFrames = 64;

std::filesystem::path& FolderPath()
{
    static std::filesystem::path folder;
    return folder;
}

std::map<std::string, std::string>& Keys()
{
    static std::map<std::string, std::string> keys;
    return keys;
}

std::string& UserIdText()
{
    static std::string id;
    return id;
}

// State the handlers read: plain storage set up before any crash.
int s_reportFd = -1;
// One copy is published to the handlers while the other is free to be rewritten, so a crash in the
// middle of FormatKeys still finds a whole text.
char s_keyText[2][CrashReporter::c_keyTextCapacity];
std::atomic<std::size_t> s_keyLength[2];
std::atomic<int> s_keyBuffer{0};
// Whichever handler exchanges this first writes the report; later ones skip the writing and only
// pass the crash on.
std::atomic<bool> s_reported{false};
// Entry i belongs to c_signals[i]; Install, Uninstall and OnFatalSignal rely on the same order.
struct sigaction s_previous[sizeof c_signals / sizeof c_signals[0]];
std::terminate_handler s_previousTerminate = nullptr;
std::filesystem::path s_reportPath;
bool s_installed = false;
// The system keeps a pointer into this storage once it is registered, so it must not be resized or
// freed after that.
std::vector<char> s_altStack;

void WriteText(const char* text, std::size_t length)
{
    // write may take only part of the text, so the loop goes on with the rest. An error or a zero
    // result drops what is left, as a dying process has no better way out.
    while (length > 0 && s_reportFd >= 0) {
        const ssize_t written = ::write(s_reportFd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void WriteText(const char* text) { WriteText(text, std::strlen(text)); }

// Fills the digits from the end backwards, because snprintf is not async-signal-safe. For -11 it
// stores '1', '1' and then '-', and writes those three characters.
void WriteNumber(long value)
{
    char digits[24];
    int at = sizeof digits;
    const bool negative = value < 0;
    // Negating as unsigned also works for the smallest long, whose positive value does not fit in
    // a long.
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0 && at > 1);
    if (negative)
        digits[--at] = '-';
    WriteText(digits + at, sizeof digits - static_cast<std::size_t>(at));
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

// Async-signal-safe: the keys as last formatted, then a backtrace.
void WriteKeysAndBacktrace()
{
    // The index is read once, so the text and its length come from the same buffer.
    const int buffer = s_keyBuffer.load();
    WriteText(s_keyText[buffer], s_keyLength[buffer].load());
    WriteText("backtrace:\n");
    void* frames[c_maxFrames];
    const int count = ::backtrace(frames, c_maxFrames);
    if (s_reportFd >= 0)
        ::backtrace_symbols_fd(frames, count, s_reportFd);
    if (s_reportFd >= 0)
        ::fsync(s_reportFd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    if (!s_reported.exchange(true)) {
        WriteText("fatal signal ");
        WriteNumber(signal);
        WriteText(" (");
        WriteText(SignalName(signal));
        WriteText(")");
        // For these two signals si_addr is the memory address the access hit. It is written in
        // decimal, so address 0x10 appears as 16.
        if (info != nullptr && (signal == SIGSEGV || signal == SIGBUS)) {
            WriteText(" at address ");
            WriteNumber(static_cast<long>(reinterpret_cast<std::uintptr_t>(info->si_addr)));
        }
        WriteText("\n");
        WriteKeysAndBacktrace();
    }
    // Hand the signal to whoever had it before (a sanitizer, or the default action).
    for (std::size_t i = 0; i < sizeof c_signals / sizeof c_signals[0]; ++i) {
        // The signal stays blocked while its own handler runs, so the raise below is only
        // delivered after this function returns, and by then it reaches the restored handler.
        if (c_signals[i] == signal)
            ::sigaction(signal, &s_previous[i], nullptr);
    }
    ::raise(signal);
}

void OnTerminate()
{
    if (!s_reported.exchange(true)) {
        WriteText("uncaught exception");
        // Rethrowing is the way to reach the text of an exception whose type is unknown. There is
        // none when std::terminate was called directly.
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                WriteText(": ");
                WriteText(error.what());
            } catch (...) {
                WriteText(": (not a standard exception)");
            }
        }
        WriteText("\n");
        WriteKeysAndBacktrace();
    }
    // The comparison with OnTerminate itself prevents endless recursion.
    if (s_previousTerminate != nullptr && s_previousTerminate != &OnTerminate)
        s_previousTerminate();
    // Reached when there is no earlier handler or it returned. The SIGABRT this raises finds
    // s_reported already set, so OnFatalSignal just hands it on.
    std::abort();
}

// Formats the keys into the buffer the handlers do not read, then publishes it.
void FormatKeys()
{
    const int next = 1 - s_keyBuffer.load();
    std::string text = "user id: " + UserIdText() + "\n";
    for (const auto& [key, value] : Keys())
        text += "key " + key + ": " + value + "\n";
    // Text past the capacity is cut. The user id comes first and the keys follow in map order, so
    // the last keys are lost first. No terminator is needed, as the length is stored beside the
    // text.
    const std::size_t length = std::min(text.size(), CrashReporter::c_keyTextCapacity);
    std::memcpy(s_keyText[next], text.data(), length);
    s_keyLength[next].store(length);
    // The index changes last: a handler that sees the new index must find the text and length
    // complete.
    s_keyBuffer.store(next);
}

std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void MirrorKeys()
{
    // Reads FolderPath rather than Folder, so setting a key does not settle the default folder;
    // nothing is mirrored until one is set or resolved.
    if (FolderPath().empty())
        return;
    std::string json = "{\"user_id\":\"" + Escaped(UserIdText()) + "\",\"keys\":{";
    bool first = true;
    for (const auto& [key, value] : Keys()) {
        json += (first ? "\"" : ",\"") + Escaped(key) + "\":\"" + Escaped(value) + "\"";
        first = false;
    }
    json += "}}";
    const std::filesystem::path file = FolderPath() / "keys.json";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, json.data(), json.size());
    static_cast<void>(written);
    ::close(fd);
}

} // namespace

void CrashReporter::SetFolder(std::filesystem::path folder) { FolderPath() = std::move(folder); }

const std::filesystem::path& CrashReporter::Folder()
{
    if (FolderPath().empty())
        FolderPath() = Engine::DataFolder::Path() / "crash";
    return FolderPath();
}

DependencyStatus CrashReporter::CheckDependencies()
{
    std::error_code error;
    const std::filesystem::path folder = Folder();
    std::filesystem::create_directories(folder, error);
    if (error)
        return DependencyStatus::UnavailableOther;
    // Reports and keys carry user data, so only the owner gets access. The access test below then
    // decides the status.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, error);
    return ::access(folder.c_str(), W_OK) == 0 ? DependencyStatus::Available : DependencyStatus::UnavailableInvalid;
}

// The thread is detached and may outlive the caller, so `done` must own or share whatever it uses.
// Resolving the folder first keeps the worker from assigning the shared path while the main thread
// reads it.
void CrashReporter::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done)
{
    Folder(); // resolved on the main thread
    std::thread([done = std::move(done)] { done(CheckDependencies()); }).detach();
}

bool CrashReporter::Install()
{
    // A second pass would save our own handlers as the previous ones, and a crash would then come
    // back to them.
    if (s_installed)
        return true;
    if (CheckDependencies() != DependencyStatus::Available)
        return false;
    s_reportPath = Folder() / ("pending-" + std::to_string(::getpid()) + ".txt");
    s_reportFd = ::open(s_reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (s_reportFd < 0)
        return false;
    // Gives the handlers a user id line even if no id or key is ever set.
    FormatKeys();
    // Loads the unwinder now, so the handler does not.
    void* frames[4];
    static_cast<void>(::backtrace(frames, 4));

    stack_t current{};
    // After a stack overflow the normal stack has no room for a handler. The setting belongs to
    // the calling thread, and an alternate stack already in place is left alone.
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        s_altStack.resize(64 * 1024);
        stack_t stack{};
        stack.ss_sp = s_altStack.data();
        stack.ss_size = s_altStack.size();
        ::sigaltstack(&stack, nullptr);
    }
    struct sigaction action{};
    action.sa_sigaction = &OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < sizeof c_signals / sizeof c_signals[0]; ++i)
        ::sigaction(c_signals[i], &action, &s_previous[i]);
    s_previousTerminate = std::set_terminate(&OnTerminate);
    s_installed = true;
    return true;
}

void CrashReporter::Uninstall()
{
    if (!s_installed)
        return;
    // The handlers go before the descriptor is closed, so a signal arriving in between does not
    // reach them with a closed file.
    for (std::size_t i = 0; i < sizeof c_signals / sizeof c_signals[0]; ++i)
        ::sigaction(c_signals[i], &s_previous[i], nullptr);
    std::set_terminate(s_previousTerminate);
    const int fd = s_reportFd;
    // Cleared before the close, so WriteText cannot write to a number the system may hand out
    // again.
    s_reportFd = -1;
    struct stat status{};
    const bool empty = ::fstat(fd, &status) == 0 && status.st_size == 0;
    ::close(fd);
    if (empty)
        ::unlink(s_reportPath.c_str());
    s_installed = false;
}

bool CrashReporter::IsInstalled() { return s_installed; }

void CrashReporter::SetUserId(const std::string& id)
{
    UserIdText() = id;
    FormatKeys();
    MirrorKeys();
}

void CrashReporter::SetCustomKey(const std::string& key, const std::string& value)
{
    Keys()[key] = value;
    FormatKeys();
    MirrorKeys();
}

const std::map<std::string, std::string>& CrashReporter::CustomKeys() { return Keys(); }

const std::string& CrashReporter::UserId() { return UserIdText(); }

std::vector<std::filesystem::path> CrashReporter::PendingReports()
{
    std::vector<std::filesystem::path> reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("pending-") || !name.ends_with(".txt") || entry.path() == s_reportPath)
            continue;
        // Another copy of the game that is still running owns its file.
        const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
        // Signal 0 sends nothing and only tests whether the process exists. For "pending-123.txt"
        // strtol stops at the dot and gives 123; a name without digits gives 0 and skips this
        // test.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) == 0)
            continue;
        std::error_code sizeError;
        const auto size = std::filesystem::file_size(entry.path(), sizeError);
        if (sizeError)
            continue;
        if (size == 0) {
            // A run that ended without writing its report file away (killed): nothing to send.
            std::filesystem::remove(entry.path(), sizeError);
            continue;
        }
        reports.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting makes the upload order repeatable. It is text
    // order: pending-10 comes before pending-9.
    std::sort(reports.begin(), reports.end());
    return reports;
}

} // namespace Quendle::CrashReports
