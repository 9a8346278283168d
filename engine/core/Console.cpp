#include "engine/core/Console.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

std::mutex& ConsoleMutex()
{
    static std::mutex mutex;
    return mutex;
}

Console::Sink& CurrentSink()
{
    static Console::Sink sink;
    return sink;
}

void DefaultWrite(ConsoleSeverity severity, std::string_view line)
{
    std::FILE* stream = severity == ConsoleSeverity::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void Console::Write(ConsoleSeverity severity, std::string_view line)
{
    std::lock_guard lock(ConsoleMutex());
    if (CurrentSink()) {
        CurrentSink()(severity, line);
    } else {
        DefaultWrite(severity, line);
    }
}

Console::Sink Console::SetSink(Sink sink)
{
    std::lock_guard lock(ConsoleMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

struct ConsoleCapture::State {
    mutable std::mutex mutex;
    std::vector<Line> lines;
    bool echo = false;
};

ConsoleCapture::ConsoleCapture(bool echo)
    : m_state(std::make_unique<State>())
{
    m_state->echo = echo;
    State* state = m_state.get();
    m_previous = Console::SetSink([state](ConsoleSeverity severity, std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back({severity, std::string(line)});
        if (state->echo) {
            DefaultWrite(severity, line);
        }
    });
}

ConsoleCapture::~ConsoleCapture()
{
    Console::SetSink(std::move(m_previous));
}

std::vector<ConsoleCapture::Line> ConsoleCapture::Lines() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

std::vector<std::string> ConsoleCapture::Texts() const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<std::string> texts;
    texts.reserve(m_state->lines.size());
    for (const Line& line : m_state->lines) {
        texts.push_back(line.text);
    }
    return texts;
}

void ConsoleCapture::Clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

} // namespace Engine
