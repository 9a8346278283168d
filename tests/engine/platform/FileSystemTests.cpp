/*
 * Checks the file layer for private modes, confinement to its root, buffered writing, partial
 * reads, atomic replacement and the choice of data folder. Most tests use a new temporary folder
 * with the root in a subfolder of it, and relative paths resolve under that root. Failures are
 * armed through static switches that hit a coming operation, so each is set before the call it is
 * meant for. The crash test arms its switch in a forked child and reads what was left behind from
 * the parent.
 */
#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileFaults.h"
#include "engine/platform/FileSystem.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Engine {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Keeps only the nine permission bits, since st_mode also carries the file type and would never
// equal a bare 0600.
mode_t Permissions(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

class FileSystemTest : public ::testing::Test {
protected:
    // The root must exist before a test writes into it. It is a subfolder and not the temporary
    // folder itself, so the file layer creates it and its mode can be checked.
    FileSystemTest() : m_files(m_temp.Path() / "data") { EXPECT_TRUE(m_files.CreateFolder(m_files.Root())); }

    // A failed read is recorded but the test goes on. Reading also tightens a loose mode, so do
    // not use this on a file whose loosened mode is still to be checked.
    std::string Read(const std::filesystem::path& path)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(m_files.ReadAll(path, bytes)) << path;
        return Text(bytes);
    }

    // A fatal failure here leaves only this helper, not the calling test. Close is checked as
    // well, because buffered bytes may not be written until then.
    void WriteFile(const std::filesystem::path& path, std::string_view text, WriteMode mode = WriteMode::Create)
    {
        std::unique_ptr<FileWriter> writer;
        ASSERT_TRUE(m_files.OpenWriter(path, mode, writer));
        ASSERT_TRUE(writer->Write(text));
        ASSERT_TRUE(writer->Close());
    }

    // What DataFolder::Ensure does for this folder.
    bool DataFolderLike() { return bool(m_files.CreateFolder(m_files.Root())); }

    // The order matters: the root path is derived from the temporary folder, which must be built
    // first and destroyed last.
    Testing::TempFolder m_temp;
    FileFaultScope m_faults;
    FileSystem m_files;
};

TEST_F(FileSystemTest, CreatesFoldersPrivateAndFilesOwnerOnly)
{
    EXPECT_EQ(Permissions(m_files.Root()), 0700u);
    // Both levels are missing, so one call creates the parent too, and each must be private.
    ASSERT_TRUE(m_files.CreateFolder("records/watch"));
    EXPECT_EQ(Permissions(m_files.Root() / "records"), 0700u);
    EXPECT_EQ(Permissions(m_files.Root() / "records/watch"), 0700u);

    // A permissive umask must not widen what we create.
    const mode_t previous = ::umask(0);
    // With a zero mask the system takes no bits away, so the modes seen below are exactly the ones
    // asked for at creation. The mask belongs to the whole process and is put back before the
    // checks.
    WriteFile("records/watch/log", "x");
    ASSERT_TRUE(m_files.WriteAtomically("atomic", Bytes("y")));
    ::umask(previous);
    EXPECT_EQ(Permissions(m_files.Root() / "records/watch/log"), 0600u);
    EXPECT_EQ(Permissions(m_files.Root() / "atomic"), 0600u);
}

TEST_F(FileSystemTest, LooserModesAreTightenedOnOpenAndRename)
{
    ConsoleCapture console;
    // Changes the mode directly, past the file layer, which would otherwise put it right.
    auto loosen = [this](const std::filesystem::path& path, mode_t mode) {
        ASSERT_EQ(::chmod((m_files.Root() / path).c_str(), mode), 0) << path;
    };
    // Everything is created first and loosened afterwards, because opening a file again would
    // tighten it.
    WriteFile("appended", "a");
    WriteFile("read", "r");
    WriteFile("renamed", "m");
    WriteFile("prefs.tmp", "stale");
    ASSERT_TRUE(m_files.CreateFolder("sub"));
    loosen("appended", 0644);
    loosen("read", 0644);
    loosen("renamed", 0644);
    loosen("prefs.tmp", 0644);
    loosen("sub", 0755);
    loosen(".", 0755);

    // Each case: the operation, then the path whose mode it must have put right.
    struct Case {
        // The path checked can differ from the one operated on: a rename is judged by the file's
        // new name.
        const char* name;
        std::function<bool()> operation;
        std::filesystem::path path;
        mode_t mode;
    };
    // In the last row a leftover "prefs.tmp" with mode 0644 is reused for the atomic write and
    // renamed to "prefs", so its loose mode would carry over if it were not corrected. The append
    // row returns true by hand because WriteFile returns nothing and asserts for itself.
    const Case cases[] = {
        {"data folder", [&] { return DataFolderLike(); }, ".", 0700},
        {"sub folder", [&] { return bool(m_files.CreateFolder("sub")); }, "sub", 0700},
        {"append", [&] { WriteFile("appended", "b", WriteMode::Append); return true; }, "appended", 0600},
        {"read", [&] { return Read("read") == "r"; }, "read", 0600},
        {"rename", [&] { return bool(m_files.Move("renamed", "moved")); }, "moved", 0600},
        {"stale temporary", [&] { return bool(m_files.WriteAtomically("prefs", Bytes("v"))); }, "prefs", 0600},
    };
    for (const Case& c : cases) {
        // Emptied before each operation, so a warning found afterwards belongs to this case.
        console.Clear();
        EXPECT_TRUE(c.operation()) << c.name;
        EXPECT_EQ(Permissions(m_files.Root() / c.path), c.mode) << c.name;
        // Folders were loosened to 0755 and files to 0644, so the wanted mode tells which change
        // the warning must name.
        const std::string change = c.mode == 0700 ? "0755 to 0700" : "0644 to 0600";
        bool logged = false;
        for (const ConsoleCapture::Line& line : console.Lines()) {
            // Position 0 means the text starts with these words; the path that follows is not
            // checked.
            logged = logged || (line.severity == ConsoleSeverity::Warning && line.text.find("Mode of ") == 0 &&
                                line.text.find(change) != std::string::npos);
        }
        EXPECT_TRUE(logged) << c.name;
    }
    // Nothing to change, nothing logged.
    console.Clear();
    WriteFile("appended", "c", WriteMode::Append);
    EXPECT_TRUE(console.Lines().empty());
}

TEST_F(FileSystemTest, CrashPointKillsAtTheChosenChangeAndTearsAWrite)
{
    // The child opens (change 0), writes ten bytes (change 1, the crash point) and would go
    // on to rename.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of memory, so the armed crash does not touch the parent. The
    // failed read of "absent" must not count as a change: otherwise the open would be change 1 and
    // no bytes would be written.
    if (child == 0) {
        FileFaults::CrashAtChange(1);
        std::unique_ptr<FileWriter> writer;
        std::vector<std::uint8_t> read;
        if (!m_files.ReadAll("absent", read) && m_files.OpenWriter("torn", WriteMode::Create, writer)) {
            // Ten bytes only enter the buffer here; the flush makes them change 1, where half of
            // them, "01234", reach the file before the kill.
            writer->Write(std::string_view("0123456789"));
            writer->Flush();
            m_files.Move("torn", "moved");
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the crash point been missed, the child would have exited normally and this would fail.
    // The signal number has meaning only after this check.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Read("torn"), "01234");
    EXPECT_FALSE(m_files.Exists("moved"));
}

TEST_F(FileSystemTest, RefusesPathsOutsideTheFolder)
{
    const std::string inside = (m_files.Root() / "ok").native();
    // Shares the root's text as a prefix but lies beside it, so a plain string comparison would
    // wrongly let it in.
    const std::string sibling = m_files.Root().native() + "-other/file";
    // "a/../b" would end up inside the root and is still refused, as is the empty path.
    for (const std::string& path : {std::string(".."), std::string("../x"), std::string("a/../../x"),
                                   std::string("a/../b"), std::string("/etc/passwd"), sibling, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_files.Resolve(path).has_value());
        std::unique_ptr<FileWriter> writer;
        EXPECT_EQ(m_files.OpenWriter(path, WriteMode::Create, writer).Error(), FileError::RefusedPath);
        EXPECT_EQ(writer, nullptr);
        // The source "ok" does not exist, yet the error is RefusedPath and not NotFound, so both
        // paths are judged before the disk is asked.
        EXPECT_EQ(m_files.Move("ok", path).Error(), FileError::RefusedPath);
        EXPECT_EQ(m_files.Delete(path).Error(), FileError::RefusedPath);
        EXPECT_FALSE(m_files.Exists(path));
    }
    // An absolute path is accepted when it lies under the root, and "." parts are dropped.
    EXPECT_EQ(m_files.Resolve(inside), m_files.Root() / "ok");
    EXPECT_EQ(m_files.Resolve("./a/./b"), m_files.Root() / "a/b");
}

TEST_F(FileSystemTest, CreateTruncatesAppendExtendsAndMoveReplaces)
{
    WriteFile("main", "first record;");
    WriteFile("main", "second;", WriteMode::Append);
    EXPECT_EQ(Read("main"), "first record;second;");
    WriteFile("main", "new", WriteMode::Create);
    EXPECT_EQ(Read("main"), "new");

    WriteFile("backup", "compacted");
    ASSERT_TRUE(m_files.Move("backup", "main"));
    EXPECT_FALSE(m_files.Exists("backup"));
    EXPECT_EQ(Read("main"), "compacted");
    std::uint64_t length = 0;
    ASSERT_TRUE(m_files.Length("main", length));
    // "compacted" has nine letters; the replaced content "new" had three, so nothing of the old
    // file is counted.
    EXPECT_EQ(length, 9u);

    ASSERT_TRUE(m_files.Delete("main"));
    EXPECT_FALSE(m_files.Exists("main"));
    EXPECT_EQ(m_files.Delete("main").Error(), FileError::NotFound);
    EXPECT_EQ(m_files.Length("main", length).Error(), FileError::NotFound);
    EXPECT_EQ(m_files.Move("main", "other").Error(), FileError::NotFound);
}

TEST_F(FileSystemTest, BufferedBytesReachTheFileOnlyWhenFlushed)
{
    std::unique_ptr<FileWriter> writer;
    // The buffer holds 64 bytes, so the six of "header" stay in memory: the file exists but reads
    // empty, while the writer's length already counts them.
    ASSERT_TRUE(m_files.OpenWriter("journal", WriteMode::Append, writer, 64));
    ASSERT_TRUE(writer->Write(std::string_view("header")));
    EXPECT_EQ(Read("journal"), "");
    EXPECT_EQ(writer->Length(), 6u);
    ASSERT_TRUE(writer->Flush());
    EXPECT_EQ(Read("journal"), "header");

    // A write larger than the buffer goes straight through, after what was buffered.
    ASSERT_TRUE(writer->Write(std::string_view("+")));
    // 100 bytes exceed the buffer of 64. The waiting "+" has to be written first, or it would land
    // behind them.
    const std::string big(100, 'b');
    ASSERT_TRUE(writer->Write(big));
    EXPECT_EQ(Read("journal"), "header+" + big);

    ASSERT_TRUE(writer->Write(std::string_view("tail")));
    ASSERT_TRUE(writer->Sync());
    // The file holds 6 + 1 + 100 + 4 = 111 bytes at this point. Cutting it to 7 leaves "header+",
    // and the next write continues from there.
    ASSERT_TRUE(writer->TruncateTo(7));
    ASSERT_TRUE(writer->Write(std::string_view("after")));
    ASSERT_TRUE(writer->Close());
    EXPECT_EQ(Read("journal"), "header+after");
    // Closing twice is allowed and succeeds; writing after it is an error.
    EXPECT_TRUE(writer->Close());
    EXPECT_EQ(writer->Write(std::string_view("late")).Error(), FileError::Closed);
}

TEST_F(FileSystemTest, ReadsWindowsAndSequentialChunks)
{
    WriteFile("data", "0123456789");
    std::vector<std::uint8_t> window;
    ASSERT_TRUE(m_files.ReadWindow("data", 3, 4, window));
    EXPECT_EQ(Text(window), "3456");
    // A window that runs past the end is shortened: from offset 8 of ten bytes, two are left.
    // Starting beyond the end is also a success, with no bytes.
    ASSERT_TRUE(m_files.ReadWindow("data", 8, 1000, window));
    EXPECT_EQ(Text(window), "89");
    ASSERT_TRUE(m_files.ReadWindow("data", 50, 1000, window));
    EXPECT_TRUE(window.empty());

    std::unique_ptr<FileReader> reader;
    ASSERT_TRUE(m_files.OpenReader("data", reader));
    std::uint8_t chunk[4];
    std::size_t got = 0;
    std::string seen;
    // A chunk that is not full marks the end: the reads give 4, 4 and 2 bytes. A length divisible
    // by four would take one more read, of 0 bytes.
    do {
        ASSERT_TRUE(reader->Read(chunk, got));
        seen.append(chunk, chunk + got);
    } while (got == sizeof chunk);
    EXPECT_EQ(seen, "0123456789");
    EXPECT_EQ(reader->Position(), 10u);

    // Starts with one byte in it to show that a failed read empties the vector and leaves no old
    // content.
    std::vector<std::uint8_t> missing{1};
    EXPECT_EQ(m_files.ReadAll("absent", missing).Error(), FileError::NotFound);
    EXPECT_TRUE(missing.empty());
}

TEST_F(FileSystemTest, InjectedFailuresHitTheChosenCall)
{
    WriteFile("main", "old");
    WriteFile("backup", "new");

    // The second rename fails; the first one goes through.
    FileFaults::FailNext(FileOperation::Move, ENOSPC, 1);
    ASSERT_TRUE(m_files.Move("backup", "staged"));
    const FileStatus failed = m_files.Move("staged", "main");
    EXPECT_EQ(failed.Error(), FileError::Io);
    EXPECT_EQ(failed.Errno(), ENOSPC);
    EXPECT_NE(failed.Text().find("No space left on device"), std::string::npos) << failed.Text();
    EXPECT_EQ(Read("main"), "old");
    // The failure was used up and the source was left in place, so the same move now works.
    EXPECT_TRUE(m_files.Move("staged", "main"));

    // A failed write drops the refused bytes: they do not reappear with the next flush.
    std::unique_ptr<FileWriter> writer;
    ASSERT_TRUE(m_files.OpenWriter("main", WriteMode::Append, writer));
    ASSERT_TRUE(writer->Write(std::string_view("lost")));
    // Write has only filled the buffer, so the failure strikes at the flush.
    FileFaults::FailNext(FileOperation::Write, EIO);
    EXPECT_FALSE(writer->Flush());
    ASSERT_TRUE(writer->Write(std::string_view("+kept")));
    ASSERT_TRUE(writer->Close());
    EXPECT_EQ(Read("main"), "new+kept");

    // No error number is given here, and the failed sync then reports EIO.
    FileFaults::FailNext(FileOperation::Sync);
    ASSERT_TRUE(m_files.OpenWriter("main", WriteMode::Append, writer));
    EXPECT_EQ(writer->Sync().Errno(), EIO);
    FileFaults::FailNext(FileOperation::Open, EACCES);
    std::unique_ptr<FileReader> reader;
    EXPECT_EQ(m_files.OpenReader("main", reader).Errno(), EACCES);
    EXPECT_EQ(reader, nullptr);
}

TEST_F(FileSystemTest, FailedAtomicWriteKeepsTheOldContent)
{
    ASSERT_TRUE(m_files.WriteAtomically("prefs", Bytes("v1")));
    // Each of these steps fails before the new file has taken the old one's place, so "v1" stays
    // and the temporary file is cleaned up.
    for (const FileOperation operation : {FileOperation::Write, FileOperation::Sync, FileOperation::Move}) {
        FileFaults::FailNext(operation);
        EXPECT_FALSE(m_files.WriteAtomically("prefs", Bytes("v2")));
        EXPECT_EQ(Read("prefs"), "v1");
        EXPECT_FALSE(m_files.Exists("prefs.tmp"));
    }
    // The folder is synced after the rename, so the call reports failure although "v3" is already
    // in place. A failed result therefore does not always mean unchanged content.
    FileFaults::FailNext(FileOperation::SyncFolder);
    EXPECT_FALSE(m_files.WriteAtomically("prefs", Bytes("v3")));
    EXPECT_EQ(Read("prefs"), "v3");
}

TEST(DataFolderTest, FollowsXdgDataHomeAndOverride)
{
    Testing::TempFolder temp;
    // These guard the two variables that the test overwrites; both are shared by the whole
    // process.
    const Testing::EnvironmentScope xdg("XDG_DATA_HOME");
    const Testing::EnvironmentScope home("HOME");
    ::setenv("XDG_DATA_HOME", temp.Path().c_str(), 1);
    EXPECT_EQ(DataFolder::Path(), temp.Path() / "zindle");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    ::setenv("HOME", temp.Path().c_str(), 1);
    // A relative XDG_DATA_HOME is ignored, so the path falls back to the default below HOME.
    EXPECT_EQ(DataFolder::Path(), temp.Path() / ".local/share/zindle");

    // The override wins over both variables and is taken as it stands, with no folder name
    // appended.
    DataFolder::SetOverride(temp.Path() / "custom");
    EXPECT_EQ(DataFolder::Path(), temp.Path() / "custom");
    ASSERT_TRUE(DataFolder::Ensure());
    EXPECT_EQ(Permissions(temp.Path() / "custom"), 0700u);
    EXPECT_EQ(FileSystem::Data().Root(), temp.Path() / "custom");
    // An empty path removes the override. It is static, so leaving it set would point later tests
    // at this temporary folder.
    DataFolder::SetOverride({});
    EXPECT_EQ(DataFolder::Path(), temp.Path() / ".local/share/zindle");
}

} // namespace
} // namespace Engine
