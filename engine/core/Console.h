#pragma once
// The engine console: the one place log lines leave the process.
//
// Lines go to stdout (information) or stderr (warnings and errors) unless a sink is
// installed. Tests install a ConsoleCapture to read what was written. Safe to call from
// any thread; the sink runs under the console's lock.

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

    static void Write(ConsoleSeverity severity, std::string_view line);
    static void Info(std::string_view line) { Write(ConsoleSeverity::Info, line); }
    static void Warning(std::string_view line) { Write(ConsoleSeverity::Warning, line); }
    static void Error(std::string_view line) { Write(ConsoleSeverity::Error, line); }

    // Replaces the sink and returns the previous one; an empty sink restores the default.
    static Sink SetSink(Sink sink);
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
