/*
 * Runs a server program as a child process for tests, and one-off admin commands against the same
 * data folder. The constructor makes the folder, spawns the binary and reads its stdout up to the
 * first newline, from which it takes the base URL and port. Both kinds of child are started by one
 * helper that hands back a pid and the read end of a pipe. A failed folder, spawn or first line
 * leaves its reason in m_error. Stop ends the child and is shared by the constructor's failure
 * paths and the destructor.
 */
#include "tests/support/DevServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace Zindle::Testing {

namespace {

constexpr std::string_view c_listening = "listening on ";

// The pointers lead into the caller's strings, so those must outlive the result and stay
// unchanged. The closing null is how the started program finds the end of its arguments.
std::vector<char*> ArgumentVector(std::vector<std::string>& arguments)
{
    std::vector<char*> vector;
    for (auto& argument : arguments) {
        vector.push_back(argument.data());
    }
    vector.push_back(nullptr);
    return vector;
}

// Starts the program with stdout (and, when wanted, stderr) into a new pipe; stdin and any
// stderr not captured go to /dev/null.
pid_t Spawn(std::vector<std::string> arguments, bool captureStderr, int& readEnd, std::string& error)
{
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the child. The copies that dup2 puts on 1
    // and 2 do not carry the flag, so they survive the exec.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    if (captureStderr) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    auto argv = ArgumentVector(arguments);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(result) below.
    // It does not search PATH either.
    const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end, or a read would never see end of file after the child
    // exits. Both the start-up wait and RunAdmin rely on that.
    close(pipeEnds[1]);
    if (result != 0) {
        close(pipeEnds[0]);
        error = "cannot start " + arguments[0] + ": " + std::strerror(result);
        return -1;
    }
    // From here the caller owns the read end. On failure readEnd is left as it was, so m_stdout
    // stays -1.
    readEnd = pipeEnds[0];
    return pid;
}

} // namespace

std::string DevServer::BinaryPath()
{
    // The environment variable wins over the built-in path, and a variable set to nothing counts
    // as unset.
    if (const char* path = std::getenv("ZINDLE_SERVER_BINARY"); path && *path) {
        return path;
    }
#ifdef ZINDLE_SERVER_BINARY
    return ZINDLE_SERVER_BINARY;
#else
    return "zindle-server";
#endif
}

DevServer::DevServer(std::vector<std::string> arguments)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zindle-devserver-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern then holds the real folder name. m_dataDir
    // is set only after success, which keeps the destructor from removing anything otherwise.
    if (!mkdtemp(pattern.data())) {
        m_error = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_dataDir = pattern;

    std::vector<std::string> command = {BinaryPath(), "--port", "0", "--host", "127.0.0.1", "--data-dir", m_dataDir,
                                        "--quiet"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    m_pid = Spawn(command, false, m_stdout, m_error);
    if (m_pid <= 0) {
        return;
    }

    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos) {
        // The time left is worked out afresh on each pass, so a line arriving in pieces cannot
        // stretch the 20 s. A timed-out or interrupted poll also comes back here.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            m_error = "zindle-server printed no listening line within 20 s";
            Stop();
            return;
        }
        pollfd ready{m_stdout, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t got = read(m_stdout, buffer, sizeof buffer);
        // Zero means end of file: the child's stdout was closed before a full line came.
        if (got <= 0) {
            m_error = "zindle-server ended before listening (see " + LogPath() + ")";
            Stop();
            return;
        }
        line.append(buffer, static_cast<std::size_t>(got));
    }
    line.resize(line.find('\n'));
    if (!line.starts_with(c_listening)) {
        m_error = "unexpected first line from zindle-server: " + line;
        Stop();
        return;
    }
    m_baseUrl = line.substr(c_listening.size());
    m_port = std::atoi(m_baseUrl.substr(m_baseUrl.rfind(':') + 1).c_str());
}

DevServer::~DevServer()
{
    // The child must be gone before its folder is removed. The error_code overload reports a
    // failed removal without throwing out of the destructor.
    Stop();
    if (!m_dataDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dataDir, ignored);
    }
}

// Can be called repeatedly, since the pid and descriptor go back to -1 once dealt with. Clearing
// the URL makes IsRunning false.
void DevServer::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        // WNOHANG gives 0 while the child still runs. Its pid, once reaped, or -1 on an error ends
        // the loop.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
    m_baseUrl.clear();
}

DevServer::AdminResult DevServer::RunAdmin(const std::vector<std::string>& arguments) const
{
    AdminResult result;
    std::vector<std::string> command = {BinaryPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back("--data-dir");
    command.push_back(m_dataDir);
    int output = -1;
    std::string error;
    const pid_t pid = Spawn(command, true, output, error);
    if (pid <= 0) {
        result.output = error;
        return result;
    }
    char buffer[4096];
    ssize_t got = 0;
    // Read to the end before waiting: a child blocked on a full pipe would never exit, and waitpid
    // would hang.
    while ((got = read(output, buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(output);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and reports -1, as does one that could not be
    // started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace Zindle::Testing
