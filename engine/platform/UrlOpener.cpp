/*
 * Checks a link or a file, then either records it or starts xdg-open with it. Open and OpenFile
 * share the same steps: refuse what fails the check, look at the headless flag under the mutex,
 * and only then call Spawn. The flag and the record live in one process-wide state, so SetHeadless
 * affects later calls from any thread.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/core/Console.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace Engine {
namespace {

constexpr std::size_t c_maxUrlLength = 8192;

struct OpenerState {
    std::mutex mutex;
    bool headless = false;
    std::vector<std::string> recorded;
};

OpenerState& State()
{
    static OpenerState state;
    return state;
}

// Only `text` is folded, so `prefix` must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

// `rest` is the link after "http://"; true when its host is this machine.
bool IsLoopbackHost(std::string_view rest)
{
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        // Without a closing bracket find gives npos, npos + 1 is 0, and the empty host fails the
        // comparison.
        host = host.substr(0, host.find(']') + 1);
        return host == "[::1]";
    }
    host = host.substr(0, host.find(':'));
    return (host.size() == 9 && StartsWithIgnoringCase(host, "localhost")) || host.starts_with("127.");
}

} // namespace

bool UrlOpener::IsAllowed(std::string_view url)
{
    if (url.empty() || url.size() > c_maxUrlLength) {
        return false;
    }
    // A correctly encoded link holds no spaces or control characters.
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and be refused by the test
        // below; as unsigned they pass.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return false;
        }
    }
    std::string_view rest;
    bool plainHttp = false;
    if (StartsWithIgnoringCase(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWithIgnoringCase(url, "http://")) {
        rest = url.substr(7);
        plainHttp = true;
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') {
        return false;
    }
    // Unencrypted links are only for a server on this machine (local test servers).
    return !plainHttp || IsLoopbackHost(rest);
}

UrlOpenResult UrlOpener::Open(std::string_view url)
{
    if (!IsAllowed(url)) {
        Console::Warning("UrlOpener: refused to open a link that is not http(s)");
        return UrlOpenResult::Refused;
    }
    {
        // The lock ends with this block, so no process is started while the mutex is held.
        OpenerState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.headless) {
            state.recorded.emplace_back(url);
            return UrlOpenResult::Recorded;
        }
    }
    return Spawn(std::string(url));
}

UrlOpenResult UrlOpener::OpenFile(const std::filesystem::path& file)
{
    std::error_code error;
    // With the error_code overload a failed lookup answers false instead of throwing, so it ends
    // as Refused.
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, error)) {
        Console::Warning("UrlOpener: refused to open something that is not one of our files");
        return UrlOpenResult::Refused;
    }
    {
        OpenerState& state = State();
        std::lock_guard lock(state.mutex);
        if (state.headless) {
            state.recorded.push_back("file://" + file.string());
            return UrlOpenResult::Recorded;
        }
    }
    return Spawn(file.string());
}

UrlOpenResult UrlOpener::Spawn(std::string argument)
{
    std::string program = "xdg-open";
    // posix_spawnp takes non-const char pointers, hence the local string and the argument taken by
    // value.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // The error comes back as the return value, not through errno.
    const int error = ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        Console::Error("UrlOpener: cannot start xdg-open: " + std::error_code(error, std::generic_category()).message());
        return UrlOpenResult::Failed;
    }
    // Reap the launcher so it does not linger as a zombie; it exits once the browser has it.
    std::thread([child] {
        int status = 0;
        // A signal can interrupt the wait; only EINTR is retried, and other errors end the thread.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // Says that xdg-open was started; its exit status is not looked at.
    return UrlOpenResult::Opened;
}

void UrlOpener::SetHeadless(bool headless)
{
    OpenerState& state = State();
    std::lock_guard lock(state.mutex);
    state.headless = headless;
}

bool UrlOpener::IsHeadless()
{
    OpenerState& state = State();
    std::lock_guard lock(state.mutex);
    return state.headless;
}

std::vector<std::string> UrlOpener::TakeRecorded()
{
    OpenerState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> recorded;
    recorded.swap(state.recorded);
    return recorded;
}

} // namespace Engine
