/*
 * Follows crash reports from a dying process to the server's list. Forked children install the
 * reporter and crash, each leaving a pending file; the parent then acts as the next start, finds
 * the files, uploads them to a running server and asks its admin command what it holds. The
 * children are forked before the server and the web client exist, so they inherit neither.
 */
#include "tests/support/DevServer.h"

#include "engine/net/WebClient.h"
#include "services/analytics/AnalyticsUplink.h"
#include "services/crashreports/CrashReportUploader.h"
#include "services/crashreports/CrashReporter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Quendle::CrashReports {
namespace {

std::string ReadText(const std::filesystem::path& file)
{
    // A missing file gives an empty string, so a child that wrote no report fails the caller's
    // text checks.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `crash` in a child that installed the reporter with a few keys; the child's report.
std::string CrashInChild(const std::filesystem::path& folder, void (*crash)())
{
    const pid_t child = ::fork();
    if (child == 0) {
        CrashReporter::SetFolder(folder);
        // The child leaves with _exit, here and after crash returns, so it does not go on to run
        // the parent's tests or exit handlers.
        if (!CrashReporter::Install())
            ::_exit(3);
        CrashReporter::SetUserId("42");
        CrashReporter::SetCustomKey("corvane_id", "42");
        CrashReporter::SetCustomKey("user_alias", "Ada");
        CrashReporter::SetCustomKey("is_authenticated", "True");
        crash();
        ::_exit(4);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    // Code 3 means that Install failed and 4 that crash returned. Death by signal makes WIFEXITED
    // false and passes.
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 4 || WEXITSTATUS(status) == 0))
        << "the child must die of its crash";
    return ReadText(folder / ("pending-" + std::to_string(child) + ".txt"));
}

void RaiseSegv() { std::raise(SIGSEGV); }

void ThrowUncaught()
{
    // GoogleTest by default catches exceptions that leave a test body, so a plain throw would not
    // end the child. Calling terminate inside the handler keeps the exception current, so a
    // terminate handler can still read its message.
    try {
        throw std::runtime_error("nobody catches this");
    } catch (...) {
        std::terminate();
    }
}

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("zindle-crash-" + std::to_string(::getpid()));
    Folder() { std::filesystem::remove_all(path); }
    ~Folder() { std::filesystem::remove_all(path); }
};

TEST(CrashReport, AFatalSignalOrUncaughtExceptionLeavesAReportThatTheNextStartUploads)
{
    Folder folder;
    const std::string segv = CrashInChild(folder.path, &RaiseSegv);
    EXPECT_EQ(segv.rfind("fatal signal 11 (SIGSEGV)", 0), 0u) << segv;
    EXPECT_NE(segv.find("user id: 42\n"), std::string::npos) << segv;
    // The keys appear in name order, not in the order they were set.
    EXPECT_NE(segv.find("key corvane_id: 42\nkey is_authenticated: True\nkey user_alias: Ada\n"), std::string::npos) << segv;
    const std::size_t frames = segv.find("backtrace:\n");
    ASSERT_NE(frames, std::string::npos) << segv;
    // The count starts at the "backtrace:" line and includes its own newline, so more than 3 means
    // at least three lines after it.
    EXPECT_GT(std::count(segv.begin() + static_cast<long>(frames), segv.end(), '\n'), 3) << "backtrace frames";
    EXPECT_EQ(segv.find("fatal signal 6"), std::string::npos) << "one report per crash";

    const std::string thrown = CrashInChild(folder.path, &ThrowUncaught);
    EXPECT_EQ(thrown.rfind("uncaught exception: nobody catches this\n", 0), 0u) << thrown;
    EXPECT_NE(thrown.find("backtrace:\n"), std::string::npos);

    // The next start: both reports go to the server and leave the folder.
    CrashReporter::SetFolder(folder.path);
    const auto pending = CrashReporter::PendingReports();
    ASSERT_EQ(pending.size(), 2u);
    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    const std::string secret = "zindle-dev-secret-01";
    Analytics::AnalyticsUplink::Target target{server.BaseUrl(), "zindle-dev",
                                              std::vector<std::uint8_t>(secret.begin(), secret.end()),
                                              {0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5,
                                               0xd6, 0xe7, 0xf8, 0x09}};
    Engine::Net::WebClient client;
    CrashReportUploader uploader(pending, client, [&target] { return std::optional(target); }, [] { return 0.0; });
    // Update and Poll take turns on this one thread. The bound, 2000 rounds with 2 ms sleeps or
    // about 4 seconds, keeps a stalled upload from hanging the test; the count below then fails
    // instead.
    for (int i = 0; i < 2000 && !uploader.IsDone(); ++i) {
        uploader.Update();
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(uploader.UploadedCount(), 2u);
    EXPECT_TRUE(CrashReporter::PendingReports().empty());
    const auto listed = server.RunAdmin({"crash-reports"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.output.find("\tfatal signal 11 (SIGSEGV)"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("\tuncaught exception: nobody catches this"), std::string::npos) << listed.output;
}

} // namespace
} // namespace Quendle::CrashReports
