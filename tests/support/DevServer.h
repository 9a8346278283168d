#pragma once
// Test fixture: the real zindle-server program on a free loopback port, with a fresh
// temporary data folder, for as long as the object lives.
//
// The constructor starts the binary (ZINDLE_SERVER_BINARY, given to the test executables
// by the build) with --port 0 and the data folder, and waits (up to 20 s) for its one
// "listening on URL" line; the destructor stops it (SIGTERM, then SIGKILL after 5 s) and
// removes the folder. Extra arguments go to the server (for example "--session-ttl", "1"
// or scripted faults such as "--garbage", "/time"). Admin subcommands run against the same
// data folder. Not copyable; use from one thread.

#include <string>
#include <sys/types.h>
#include <vector>

namespace Zindle::Testing {

class DevServer {
public:
    explicit DevServer(std::vector<std::string> arguments = {});
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;
    ~DevServer();

    // False when the program could not be started or never printed its listening line;
    // Error() then says why.
    bool IsRunning() const { return m_pid > 0 && !m_baseUrl.empty(); }
    const std::string& Error() const { return m_error; }

    // "http://127.0.0.1:PORT", no trailing slash.
    const std::string& BaseUrl() const { return m_baseUrl; }
    int Port() const { return m_port; }
    const std::string& DataDir() const { return m_dataDir; }
    // The server's own log of every request.
    std::string LogPath() const { return m_dataDir + "/zindle-server.log"; }

    struct AdminResult {
        int exitCode = -1;
        std::string output; // stdout and stderr together
    };
    // Runs "zindle-server SUBCOMMAND... --data-dir DIR" and waits for it.
    AdminResult RunAdmin(const std::vector<std::string>& arguments) const;

    static std::string BinaryPath();

private:
    void Stop();

    pid_t m_pid = -1;
    int m_stdout = -1;
    int m_port = 0;
    std::string m_baseUrl;
    std::string m_dataDir;
    std::string m_error;
};

} // namespace Zindle::Testing
