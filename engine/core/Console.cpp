/*
 * Log lines enter through Console::Write, which masks secret values and then, under one mutex,
 * hands the line to the installed sink or to DefaultWrite. DefaultWrite stamps it for the log
 * file, rotating that file at its limit, and prints it unstamped on the terminal if severe enough.
 * The sink, the file and the terminal threshold are function-local statics, and helpers that touch
 * them expect the caller to hold the mutex. ConsoleCapture swaps in a sink of its own and puts the
 * old one back when destroyed.
 */
#include "engine/core/Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <system_error>

namespace Engine {
namespace {

// Names whose values are masked; matched in any letter case, also inside longer names
// ("accessToken", "client_secret").
constexpr std::array<std::string_view, 12> c_secretNames = {
    "token", "secret", "password", "passwd", "authorization", "apikey", "api_key", "api-key",
    "sessionid", "session_id", "session-id", "credential",
};
constexpr std::string_view c_mask = "***";

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `word` must be lower case already, since only `text` is folded, and `at` must not exceed
// text.size(), or the unsigned subtraction wraps and the length check passes.
bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool EndsUnquotedValue(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '&' || c == '}' || c == ']' || c == ')' || c == '"'
        || c == '\'';
}

// The length of the secret name at `at`, 0 when none starts there.
std::size_t SecretNameAt(std::string_view line, std::size_t at)
{
    const char first = Lower(line[at]);
    // A cheap filter before the table scan: these are the first letters of the names in
    // c_secretNames, so a new name with another initial needs its letter added here to be matched.
    if (first != 't' && first != 's' && first != 'p' && first != 'a' && first != 'c') {
        return 0;
    }
    for (const std::string_view name : c_secretNames) {
        if (StartsWithIgnoringCase(line, at, name)) {
            return name.size();
        }
    }
    return 0;
}

// The log file: an append-only descriptor and the bytes it holds.
struct LogFile {
    int descriptor = -1;
    std::filesystem::path path;
    std::uintmax_t maxBytes = Console::c_defaultLogFileBytes;
    std::uintmax_t bytes = 0;

    bool Open(std::string& error)
    {
        descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            error = path.string() + ": " + std::strerror(errno);
            return false;
        }
        struct stat status {};
        // Counting what the file already holds makes the size limit cover earlier runs too.
        bytes = ::fstat(descriptor, &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
        return true;
    }

    void Close()
    {
        if (descriptor >= 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }

    // Moves the full file aside and starts a new one; on failure the old file goes on
    // growing rather than losing lines.
    void Rotate()
    {
        Close();
        std::filesystem::path previous = path;
        previous += ".1";
        std::error_code failure;
        std::filesystem::rename(path, previous, failure);
        std::string error;
        // Creates a new file if the rename worked, or reopens the old one, still at `path`, if it
        // failed. When opening fails, descriptor stays -1 and later lines skip the file.
        Open(error);
    }

    void Append(std::string_view text)
    {
        if (descriptor < 0) {
            return;
        }
        // An empty file takes any line, so one longer than the limit is still logged. With
        // maxBytes 100 and 90 bytes held, 10 more fit exactly, while 11 rotate first.
        if (bytes > 0 && bytes + text.size() > maxBytes) {
            Rotate();
            if (descriptor < 0) {
                return;
            }
        }
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t result = ::write(descriptor, text.data() + written, text.size() - written);
            if (result < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            written += static_cast<std::size_t>(result);
        }
        bytes += written;
    }
};

LogFile& CurrentLogFile()
{
    static LogFile file;
    return file;
}

ConsoleSeverity& TerminalSeverity()
{
    static ConsoleSeverity least = ConsoleSeverity::Info;
    return least;
}

std::string Stamped(ConsoleSeverity severity, std::string_view line)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc {};
    ::gmtime_r(&seconds, &utc);
    char stamp[96];
    std::snprintf(stamp, sizeof(stamp), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
    std::string text(stamp);
    text += severity == ConsoleSeverity::Info ? "INFO  " : severity == ConsoleSeverity::Warning ? "WARN  " : "ERROR ";
    text += line;
    text += '\n';
    return text;
}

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

// True, with `out` holding the masked line, when `line` holds a secret value.
bool Masked(std::string_view line, std::string& out);

void DefaultWrite(ConsoleSeverity severity, std::string_view line)
{
    // The file comes before the severity test, so a line hidden from the terminal is still logged.
    if (CurrentLogFile().descriptor >= 0) {
        CurrentLogFile().Append(Stamped(severity, line));
    }
    if (severity < TerminalSeverity()) {
        return;
    }
    std::FILE* stream = severity == ConsoleSeverity::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void Console::Write(ConsoleSeverity severity, std::string_view line)
{
    // `masked` must outlive `redacted`, which may point into it. Masking touches no shared state,
    // so it runs before the lock is taken.
    std::string masked;
    const std::string_view redacted = Masked(line, masked) ? std::string_view(masked) : line;
    std::lock_guard lock(ConsoleMutex());
    if (CurrentSink()) {
        // The sink runs with the mutex held, so it must not call Write or SetSink: one thread
        // cannot lock a std::mutex twice. The view it receives may end with this call.
        CurrentSink()(severity, redacted);
    } else {
        DefaultWrite(severity, redacted);
    }
}

void Console::SetTerminalSeverity(ConsoleSeverity least)
{
    std::lock_guard lock(ConsoleMutex());
    TerminalSeverity() = least;
}

bool Console::OpenLogFile(const std::filesystem::path& path, std::uintmax_t maxBytes, std::string& error)
{
    std::lock_guard lock(ConsoleMutex());
    LogFile& file = CurrentLogFile();
    file.Close();
    file.path = path;
    file.maxBytes = maxBytes;
    file.bytes = 0;
    return file.Open(error);
}

void Console::CloseLogFile()
{
    std::lock_guard lock(ConsoleMutex());
    CurrentLogFile().Close();
}

std::string Console::Redact(std::string_view line)
{
    std::string masked;
    return Masked(line, masked) ? masked : std::string(line);
}

namespace {

// Makes one pass over the line: `at` is where the search goes on, `copied` the end of the input
// already carried into `out`. For `token=abc&x=1` the value spans 6 to 9, so `out` gets `token=`
// and the mask, `copied` becomes 9, and the tail `&x=1` is appended last.
bool Masked(std::string_view line, std::string& out)
{
    std::size_t copied = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t nameLength = SecretNameAt(line, at);
        if (nameLength == 0) {
            ++at;
            continue;
        }
        const bool authorization = StartsWithIgnoringCase(line, at, "authorization");
        std::size_t i = at + nameLength;
        while (i < line.size() && IsNameCharacter(line[i])) {
            ++i;
        }
        if (i < line.size() && (line[i] == '"' || line[i] == '\'')) {
            ++i;
        }
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        if (i >= line.size() || (line[i] != ':' && line[i] != '=')) {
            // No value follows, as in `token expired`; the search resumes just past the matched
            // word, so a real pair later in the line is still found.
            at += nameLength;
            continue;
        }
        ++i;
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        char quote = 0;
        if (i < line.size() && (line[i] == '"' || line[i] == '\'')) {
            quote = line[i++];
        }
        const std::size_t valueStart = i;
        if (quote != 0) {
            while (i < line.size() && line[i] != quote) {
                // A backslash skips the character after it, so an escaped quote doesn't end the
                // value early and leave its rest unmasked.
                i += line[i] == '\\' && i + 1 < line.size() ? 2 : 1;
            }
        } else if (authorization) {
            // "Authorization: Bearer abc": the scheme and the credentials, to the end.
            i = line.size();
        } else {
            while (i < line.size() && !EndsUnquotedValue(line[i])) {
                ++i;
            }
        }
        if (i > line.size()) {
            i = line.size();
        }
        // An empty value gets no mask; if nothing else was masked, `copied` stays 0 and the caller
        // keeps the original line.
        if (i > valueStart) {
            out.append(line.substr(copied, valueStart - copied));
            out.append(c_mask);
            copied = i;
        }
        at = i > at ? i : at + 1;
    }
    if (copied == 0) {
        return false;
    }
    out.append(line.substr(copied));
    return true;
}

} // namespace

Console::Sink Console::SetSink(Sink sink)
{
    std::lock_guard lock(ConsoleMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

// Lines can arrive from other threads while they are being read, hence a mutex of its own. The
// sink takes it with the console's mutex held, so code holding this one must not log.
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
            // Write already holds the console's mutex here, so the echo calls DefaultWrite
            // directly; going through Console::Write would lock it again.
            DefaultWrite(severity, line);
        }
    });
}

ConsoleCapture::~ConsoleCapture()
{
    // SetSink waits for the console's mutex, so no thread is still inside the sink when m_state is
    // freed. Nested captures must end in reverse order of creation, or a sink whose state is gone
    // is put back.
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
