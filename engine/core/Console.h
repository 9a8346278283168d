#pragma once
// The engine console: the one place log lines leave the process.
//
// Without a sink, a line goes to the terminal, stdout (information) or stderr (warnings and
// errors), when its severity is at least the terminal's (Info, so every line, until
// SetTerminalSeverity says otherwise), and to the log file once OpenLogFile has opened one,
// whatever its severity. An installed sink takes every line instead of both. Tests install
// a ConsoleCapture to read what was written.
//
// Secrets never leave through the console: before a line goes anywhere, the value after a
// secret's name ("token", "secret", "password", "authorization", "api_key", "session_id",
// "credential", in any letter case, followed by ':' or '=') is replaced by "***" (Redact).
//
// The log file is private (created 0600). Each line is written whole, in one write, as
// "2024-03-01T12:00:00.000Z INFO  text" (UTC; INFO, WARN or ERROR). When a line would take
// the file past its size limit, the file is moved to "<name>.1", replacing the previous one,
// and a new file is started, so at most two files are kept. Safe to call from any thread;
// the sink, the terminal and the file are written under the console's lock.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class ConsoleSeverity { Info, Warning, Error };

class Console {
public:
    using Sink = std::function<void(ConsoleSeverity, std::string_view)>;

    static constexpr std::uintmax_t c_defaultLogFileBytes = 4u * 1024u * 1024u;

    static void Write(ConsoleSeverity severity, std::string_view line);
    static void Info(std::string_view line) { Write(ConsoleSeverity::Info, line); }
    static void Warning(std::string_view line) { Write(ConsoleSeverity::Warning, line); }
    static void Error(std::string_view line) { Write(ConsoleSeverity::Error, line); }

    // Replaces the sink and returns the previous one; an empty sink restores the default.
    static Sink SetSink(Sink sink);

    // The least severity the terminal shows; the log file takes every line regardless.
    static void SetTerminalSeverity(ConsoleSeverity least);

    // Starts writing every line to the file at `path` too (appending to what is there), moving
    // it aside to "<path>.1" whenever a line would take it past `maxBytes`. Replaces a file
    // opened before. False, with `error` set and no file, when it cannot be opened.
    static bool OpenLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& error);
    static void CloseLogFile();

    // `line` with every secret value masked.
    static std::string Redact(std::string_view line);
};

// Records every console line while it lives and restores the previous sink afterwards.
class ConsoleCapture {
public:
    struct Line {
        ConsoleSeverity severity;
        std::string text;
    };

    explicit ConsoleCapture(bool echo = false);
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    void Clear();

private:
    struct State;
    std::unique_ptr<State> m_state;
    Console::Sink m_previous;
};

} // namespace Engine
