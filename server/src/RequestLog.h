#pragma once
// The server's log: one line per request (and a few lines of its own), written to stderr
// and appended to a log file. Lines carry no credentials: messages are logged with session
// ids, tokens and secrets masked before they get here. Thread-safe.

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Zindle::Server {

class RequestLog {
public:
    RequestLog() = default;
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;
    ~RequestLog();

    // Appends to the file at path; the reason on failure (the log then goes to stderr only).
    std::optional<std::string> Open(const std::string& path);
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // Writes "TIME line" (UTC, to the millisecond).
    void Write(std::string_view line);

private:
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    bool m_quiet = false;
};

} // namespace Zindle::Server
