/*
 * Checks where console messages end up: on the terminal, in the size-limited log file, and with
 * secrets masked. The fixture empties the console's sink, gives each of its tests a temporary
 * folder, and puts the shared console state back afterwards. A test opens the log, redirects the
 * standard streams to files, writes messages, restores the streams and then reads the files back.
 * The rotation checks rest on exact byte counts, so the fixed length of the line prefix matters to
 * them.
 */
#include "engine/core/Console.h"
#include "tests/engine/platform/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Engine {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// Lines come back without their newline. A missing or empty file gives an empty vector, so it
// shows up as a mismatch in the caller's expectation.
std::vector<std::string> LinesOf(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text after the stamp and severity of each log-file line.
std::vector<std::string> TextsOf(const std::filesystem::path& path)
{
    std::vector<std::string> texts;
    for (const std::string& line : LinesOf(path)) {
        // The prefix is a 24-character UTC stamp, a space, the severity padded to 5 and a space:
        // 24 + 1 + 5 + 1 = 31. A line of 31 characters or fewer is kept whole.
        texts.push_back(line.size() > 31 ? line.substr(31) : line);
    }
    return texts;
}

// Sends stdout and stderr to files while it lives.
class TerminalCapture {
public:
    explicit TerminalCapture(const std::filesystem::path& folder)
        : m_out(folder / "stdout"), m_err(folder / "stderr")
    {
        // Text buffered before the capture must reach the real terminal, not the capture files.
        std::fflush(stdout);
        std::fflush(stderr);
        // freopen closes the stream's current descriptor, so duplicates are taken first to have
        // something to return to.
        m_savedOut = ::dup(STDOUT_FILENO);
        m_savedErr = ::dup(STDERR_FILENO);
        std::freopen(m_out.c_str(), "w", stdout);
        std::freopen(m_err.c_str(), "w", stderr);
    }
    ~TerminalCapture() { Restore(); }

    // Call this before Out or Err: a stream redirected to a file is normally buffered, and its
    // text may not be there until the flush. The saved descriptors become -1, so the destructor's
    // later call does nothing.
    void Restore()
    {
        if (m_savedOut < 0) {
            return;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_savedOut, STDOUT_FILENO);
        ::dup2(m_savedErr, STDERR_FILENO);
        ::close(m_savedOut);
        ::close(m_savedErr);
        m_savedOut = m_savedErr = -1;
    }
    std::vector<std::string> Out() { return LinesOf(m_out); }
    std::vector<std::string> Err() { return LinesOf(m_err); }

private:
    std::filesystem::path m_out;
    std::filesystem::path m_err;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

class ConsoleOutput : public testing::Test {
protected:
    // An empty sink replaces the current one, which is kept for TearDown.
    void SetUp() override { m_previousSink = Console::SetSink({}); }
    void TearDown() override
    {
        // This runs before m_folder is destroyed, so the log is closed while its folder still
        // exists.
        Console::CloseLogFile();
        Console::SetTerminalSeverity(ConsoleSeverity::Info);
        Console::SetSink(std::move(m_previousSink));
    }

    Testing::TempFolder m_folder;
    // Built from m_folder, so it must stay declared after it.
    std::filesystem::path m_log = m_folder.Path() / "zindle.log";
    Console::Sink m_previousSink;
};

TEST_F(ConsoleOutput, TheTerminalShowsItsSeverityAndUpWhileTheFileTakesEveryLine)
{
    std::string error;
    ASSERT_TRUE(Console::OpenLogFile(m_log, Console::c_defaultLogFileBytes, error)) << error;
    TerminalCapture terminal(m_folder.Path());
    Console::SetTerminalSeverity(ConsoleSeverity::Warning);
    // Below the Warning threshold: absent from the terminal, but still the first of the four lines
    // in the file.
    Console::Info("quiet");
    Console::Warning("careful");
    Console::Error("broken");
    Console::SetTerminalSeverity(ConsoleSeverity::Info);
    Console::Info("verbose again");
    terminal.Restore();

    EXPECT_THAT(terminal.Out(), ElementsAre("verbose again"));
    EXPECT_THAT(terminal.Err(), ElementsAre("careful", "broken"));
    const std::vector<std::string> lines = LinesOf(m_log);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_THAT(lines[0], MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z INFO  quiet"));
    EXPECT_THAT(TextsOf(m_log), ElementsAre("quiet", "careful", "broken", "verbose again"));
    EXPECT_THAT(lines[1], testing::HasSubstr("Z WARN  careful"));
    EXPECT_THAT(lines[2], testing::HasSubstr("Z ERROR broken"));

    struct stat status {};
    ASSERT_EQ(::stat(m_log.c_str(), &status), 0);
    // Only the owner may read or write the log.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ConsoleOutput, AFullFileMovesAsideAndOnlyOnePreviousFileIsKept)
{
    std::filesystem::path previous = m_log;
    previous += ".1";
    // Each stamped line is 31 + 9 + 1 = 41 bytes, so three fit in 130 bytes.
    constexpr std::uintmax_t c_limit = 130;
    {
        std::ofstream(m_log) << std::string(100, 'x') << "\n";
    }
    std::string error;
    ASSERT_TRUE(Console::OpenLogFile(m_log, c_limit, error)) << error;
    TerminalCapture terminal(m_folder.Path());
    for (int i = 0; i < 8; ++i) {
        Console::Info("line " + std::to_string(i) + "...");
    }
    terminal.Restore();

    // The 101 bytes already there leave room for no line: the first one rotates at once.
    EXPECT_THAT(TextsOf(m_log), ElementsAre("line 6...", "line 7..."));
    EXPECT_THAT(TextsOf(previous), ElementsAre("line 3...", "line 4...", "line 5..."));
    EXPECT_LE(std::filesystem::file_size(m_log), c_limit);
    EXPECT_LE(std::filesystem::file_size(previous), c_limit);
    EXPECT_EQ(std::filesystem::status(previous).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A line longer than the limit still gets written, alone in its file.
    Console::OpenLogFile(m_log, c_limit, error);
    const std::string longLine(200, 'y');
    TerminalCapture again(m_folder.Path());
    Console::Info(longLine);
    Console::Info("after");
    again.Restore();
    EXPECT_THAT(TextsOf(previous), ElementsAre(longLine));
    EXPECT_THAT(TextsOf(m_log), ElementsAre("after"));
}

TEST_F(ConsoleOutput, AFileThatCannotBeOpenedIsReportedAndTheTerminalGoesOn)
{
    std::string error;
    // The parent folder does not exist, so opening fails and the error text carries the path.
    EXPECT_FALSE(Console::OpenLogFile(m_folder.Path() / "missing" / "zindle.log", 1000, error));
    EXPECT_THAT(error, testing::HasSubstr("missing"));
    TerminalCapture terminal(m_folder.Path());
    Console::Warning("still shown");
    terminal.Restore();
    EXPECT_THAT(terminal.Err(), ElementsAre("still shown"));
}

TEST(ConsoleRedact, SecretValuesAreMaskedWhereverTheyGo)
{
    // Keys match in any case and keep their quotes and separators. A value ends at a space, an
    // ampersand or its closing quote, where an escaped quote does not count, while Authorization
    // loses both scheme and credential. The last three lines have no value to mask and must pass
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"login ok token=abc123 user=7", "login ok token=*** user=7"},
        {R"(body {"session_id":"s-9","score":5})", R"(body {"session_id":"***","score":5})"},
        {R"({"accessToken": "a\"b", "n": 1})", R"({"accessToken": "***", "n": 1})"},
        {"Authorization: Bearer xyz.abc", "Authorization: ***"},
        {"client_secret=s3&grant=code", "client_secret=***&grant=code"},
        {"PASSWORD = hunter2", "PASSWORD = ***"},
        {"api_key='k1', apiKey=k2", "api_key='***', apiKey=***"},
        {"Push token registered", "Push token registered"},
        {"tokens:", "tokens:"},
        {"Zindle started, session 3", "Zindle started, session 3"},
    };
    for (const auto& [line, expected] : cases) {
        EXPECT_EQ(Console::Redact(line), expected) << line;
    }
    // Redact is not called here: the message must already be masked when the capture receives it.
    ConsoleCapture capture;
    Console::Info("password=letmein");
    EXPECT_THAT(capture.Texts(), ElementsAre("password=***"));
}

} // namespace
} // namespace Engine
