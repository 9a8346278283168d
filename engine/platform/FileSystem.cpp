/*
 * Serves file operations inside one root folder and keeps what it touches there private to the
 * user. A path is first resolved against the root, then checked for an injected fault and, for
 * changes, a crash point; only then does the system call run. Opening, moving and creating also
 * correct the modes of files and folders that differ from the two constants below. WriteAtomically
 * is put together from the other operations.
 */
#include "engine/platform/FileSystem.h"

#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FileFaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

constexpr mode_t c_fileMode = 0600;
constexpr mode_t c_folderMode = 0700;

bool Injected(FileOperation operation, int& errnoValue)
{
    return FileFaults::Take(operation, errnoValue);
}

// Has to come right before the change itself, so a crash here leaves the disk as it was before
// that change.
void BeforeChange()
{
    if (FileFaults::CrashDue()) {
        FileFaults::Crash();
    }
}

int OpenDescriptor(const std::filesystem::path& path, int flags)
{
    int descriptor = -1;
    do {
        // The mode matters only when O_CREAT makes a new file. O_CLOEXEC keeps the descriptor from
        // leaking into programs the process starts.
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, c_fileMode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

std::string OctalMode(mode_t mode)
{
    char text[8];
    // The mask drops the file-type bits: 0100644 prints as "0644".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Gives an open file 0600 or an open folder 0700 when it holds another mode (one made by
// something else, or before the umask was tightened), and logs the change.
FileStatus EnforceMode(int descriptor, const struct stat& info, const std::filesystem::path& path)
{
    const mode_t wanted = S_ISDIR(info.st_mode) ? c_folderMode : c_fileMode;
    // Devices, pipes and sockets keep whatever mode they have.
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) {
        return FileStatus::Success();
    }
    // The mask also covers the setuid, setgid and sticky bits, so a folder with mode 01700 is set
    // back to 0700.
    if ((info.st_mode & 07777) == wanted) {
        return FileStatus::Success();
    }
    if (::fchmod(descriptor, wanted) != 0) {
        return FileStatus::FromErrno(errno, "chmod", path.native());
    }
    Console::Warning("Mode of " + path.native() + " changed from " + OctalMode(info.st_mode) + " to " +
                     OctalMode(wanted));
    return FileStatus::Success();
}

// EnforceMode on whatever `path` names, without following a symbolic link; a missing path is
// left to the operation that follows.
FileStatus EnforcePathMode(const std::filesystem::path& path)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const int descriptor = OpenDescriptor(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (descriptor < 0 && errno == EACCES) {
        // A file without read permission cannot be opened to change its mode; by its name then.
        struct stat info {};
        // chmod follows symbolic links, so lstat first makes sure the name is a regular file or a
        // folder. If lstat fails too, the operation that follows reports the error.
        if (::lstat(path.c_str(), &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) {
            return FileStatus::Success();
        }
        const mode_t wanted = S_ISDIR(info.st_mode) ? c_folderMode : c_fileMode;
        if (::chmod(path.c_str(), wanted) != 0) {
            return FileStatus::FromErrno(errno, "chmod", path.native());
        }
        Console::Warning("Mode of " + path.native() + " changed from " + OctalMode(info.st_mode) + " to " +
                         OctalMode(wanted));
        return FileStatus::Success();
    }
    if (descriptor < 0) {
        // ELOOP is how O_NOFOLLOW reports a symbolic link, which is left as it is, like a missing
        // path.
        return errno == ENOENT || errno == ELOOP ? FileStatus::Success() : FileStatus::FromErrno(errno, "open", path.native());
    }
    struct stat info {};
    FileStatus status;
    if (::fstat(descriptor, &info) != 0) {
        status = FileStatus::FromErrno(errno, "stat", path.native());
    } else {
        status = EnforceMode(descriptor, info, path);
    }
    ::close(descriptor);
    return status;
}

} // namespace

FileSystem::FileSystem(std::filesystem::path root)
{
    std::error_code error;
    // Made absolute once, so a later change of the working directory does not move the root. If
    // that fails, the path is used as given.
    std::filesystem::path absolute = std::filesystem::absolute(root, error);
    m_root = (error ? root : absolute).lexically_normal();
    // "/a/b/" normalises to "/a/b/" (empty last segment); drop it so prefixes compare cleanly.
    if (!m_root.has_filename() && m_root.has_relative_path()) {
        m_root = m_root.parent_path();
    }
}

FileSystem FileSystem::Data()
{
    return FileSystem(DataFolder::Path());
}

std::optional<std::filesystem::path> FileSystem::Resolve(const std::filesystem::path& path) const
{
    // An embedded null character would cut the path short in the C calls, so the name opened would
    // differ from the name checked.
    if (path.empty() || path.native().find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // Has to run before lexically_normal, which would fold the ".." away. Even "a/../b", which
    // stays inside, is refused.
    for (const std::filesystem::path& segment : path) {
        if (segment == "..") {
            return std::nullopt;
        }
    }
    std::filesystem::path full = (path.is_absolute() ? path : m_root / path).lexically_normal();
    if (!full.has_filename() && full.has_relative_path()) {
        full = full.parent_path();
    }
    // Compares whole segments, not characters: with root /data/game, /data/game/a passes but
    // /data/game2/a does not. The root itself passes. Nothing on the disk is consulted, so paths
    // that do not exist yet resolve too.
    const auto [rootEnd, fullEnd] = std::mismatch(m_root.begin(), m_root.end(), full.begin(), full.end());
    if (rootEnd != m_root.end()) {
        return std::nullopt;
    }
    return full;
}

bool FileSystem::Exists(const std::filesystem::path& path) const
{
    const auto full = Resolve(path);
    struct stat info {};
    // A refused path and any stat error also answer false, not just a missing file.
    return full && ::stat(full->c_str(), &info) == 0;
}

FileStatus FileSystem::Length(const std::filesystem::path& path, std::uint64_t& length) const
{
    const auto full = Resolve(path);
    if (!full) {
        return FileStatus::Refused("stat", path.native());
    }
    struct stat info {};
    if (::stat(full->c_str(), &info) != 0) {
        return FileStatus::FromErrno(errno, "stat", full->native());
    }
    length = static_cast<std::uint64_t>(info.st_size);
    return FileStatus::Success();
}

FileStatus FileSystem::Move(const std::filesystem::path& from, const std::filesystem::path& to) const
{
    const auto source = Resolve(from);
    const auto target = Resolve(to);
    const std::string description = from.native() + " -> " + to.native();
    // Both ends must lie inside the root, and this is settled before an armed fault is used up.
    if (!source || !target) {
        return FileStatus::Refused("rename", description);
    }
    int injected = 0;
    if (Injected(FileOperation::Move, injected)) {
        return FileStatus::FromErrno(injected, "rename", description);
    }
    // The moved file keeps its mode in its new place, so it is set first.
    if (const FileStatus enforced = EnforcePathMode(*source); !enforced) {
        return enforced;
    }
    // Trouble with the target's folder is only logged; rename reports its own error if it cannot
    // go on.
    EnforceFolderOf(*target);
    BeforeChange();
    if (std::rename(source->c_str(), target->c_str()) != 0) {
        return FileStatus::FromErrno(errno, "rename", description);
    }
    return FileStatus::Success();
}

// The common entry check for operations on a single path. A refused path uses up no fault, and a
// call failed by a fault does not count towards the crash point. `full` is written only on
// success.
FileStatus FileSystem::Admit(const std::filesystem::path& path, FileOperation operation, std::string_view name,
                             bool changes, std::filesystem::path& full) const
{
    const auto resolved = Resolve(path);
    if (!resolved) {
        return FileStatus::Refused(name, path.native());
    }
    int injected = 0;
    if (Injected(operation, injected)) {
        return FileStatus::FromErrno(injected, name, resolved->native());
    }
    if (changes) {
        BeforeChange();
    }
    full = *resolved;
    return FileStatus::Success();
}

void FileSystem::EnforceFolderOf(const std::filesystem::path& full) const
{
    const std::filesystem::path folder = full.parent_path();
    // When `full` is the root itself its parent lies outside, and that folder's mode is not ours
    // to change.
    if (!Resolve(folder)) {
        return;
    }
    if (const FileStatus status = EnforcePathMode(folder); !status) {
        Console::Warning(status.Text());
    }
}

FileStatus FileSystem::Delete(const std::filesystem::path& path) const
{
    std::filesystem::path full;
    if (const FileStatus admitted = Admit(path, FileOperation::Delete, "delete", true, full); !admitted) {
        return admitted;
    }
    if (::unlink(full.c_str()) != 0) {
        return FileStatus::FromErrno(errno, "delete", full.native());
    }
    return FileStatus::Success();
}

FileStatus FileSystem::CreateFolder(const std::filesystem::path& path) const
{
    std::filesystem::path full;
    if (const FileStatus admitted = Admit(path, FileOperation::CreateFolder, "mkdir", true, full); !admitted) {
        return admitted;
    }
    std::filesystem::path partial;
    // For /data/game/saves this tries /, /data, /data/game and /data/game/saves in turn, taking
    // EEXIST as done. The whole walk counts as one operation for faults and crash points, however
    // many folders it makes.
    for (const std::filesystem::path& segment : full) {
        partial /= segment;
        if (::mkdir(partial.c_str(), c_folderMode) != 0 && errno != EEXIST) {
            return FileStatus::FromErrno(errno, "mkdir", partial.native());
        }
        // Folders from the root down are ours and private; those above it are left alone.
        if (Resolve(partial)) {
            if (const FileStatus enforced = EnforcePathMode(partial); !enforced) {
                return enforced;
            }
        }
    }
    // EEXIST is also the answer when a plain file has the name, so the end result is checked. That
    // stat succeeds and sets no errno, hence the explicit ENOTDIR.
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0) {
        return FileStatus::FromErrno(errno, "mkdir", full.native());
    }
    if (!S_ISDIR(info.st_mode)) {
        return FileStatus::FromErrno(ENOTDIR, "mkdir", full.native());
    }
    return FileStatus::Success();
}

FileStatus FileSystem::SyncFolder(const std::filesystem::path& path) const
{
    std::filesystem::path full;
    if (const FileStatus admitted = Admit(path, FileOperation::SyncFolder, "fsync", true, full); !admitted) {
        return admitted;
    }
    const int descriptor = OpenDescriptor(full, O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        return FileStatus::FromErrno(errno, "fsync", full.native());
    }
    FileStatus status;
    // Syncing a folder makes its entries durable, such as a name just created or renamed. The
    // status is built before close, which could overwrite errno.
    if (::fsync(descriptor) != 0) {
        status = FileStatus::FromErrno(errno, "fsync", full.native());
    }
    ::close(descriptor);
    return status;
}

FileStatus FileSystem::OpenWriter(const std::filesystem::path& path, WriteMode mode,
                                  std::unique_ptr<FileWriter>& writer, std::size_t bufferSize) const
{
    // Cleared first, so after any failure the caller holds null and not an earlier writer.
    writer.reset();
    std::filesystem::path full;
    if (const FileStatus admitted = Admit(path, FileOperation::Open, "open", true, full); !admitted) {
        return admitted;
    }
    EnforceFolderOf(full);
    // O_NOFOLLOW makes the open fail when the last segment is a symbolic link. Append leaves
    // existing content in place; Create empties it.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | (mode == WriteMode::Create ? O_TRUNC : O_APPEND);
    const int descriptor = OpenDescriptor(full, flags);
    if (descriptor < 0) {
        return FileStatus::FromErrno(errno, "open", full.native());
    }
    struct stat info {};
    FileStatus status;
    if (::fstat(descriptor, &info) != 0) {
        status = FileStatus::FromErrno(errno, "stat", full.native());
    } else {
        status = EnforceMode(descriptor, info, full);
    }
    // No FileWriter holds the descriptor yet, so it has to be closed here.
    if (!status) {
        ::close(descriptor);
        return status;
    }
    // st_size was read after the open, so it is 0 for Create and the existing length for Append.
    writer = std::make_unique<FileWriter>(descriptor, full.native(), static_cast<std::uint64_t>(info.st_size),
                                          bufferSize);
    return FileStatus::Success();
}

FileStatus FileSystem::OpenReader(const std::filesystem::path& path, std::unique_ptr<FileReader>& reader) const
{
    reader.reset();
    std::filesystem::path full;
    // Opening to read is no change, so it does not count towards the crash point, but it shares
    // the Open faults with OpenWriter.
    if (const FileStatus admitted = Admit(path, FileOperation::Open, "open", false, full); !admitted) {
        return admitted;
    }
    const int descriptor = OpenDescriptor(full, O_RDONLY | O_NOFOLLOW);
    if (descriptor < 0) {
        return FileStatus::FromErrno(errno, "open", full.native());
    }
    struct stat info {};
    FileStatus status;
    if (::fstat(descriptor, &info) != 0) {
        status = FileStatus::FromErrno(errno, "stat", full.native());
    } else {
        status = EnforceMode(descriptor, info, full);
    }
    if (!status) {
        ::close(descriptor);
        return status;
    }
    reader = std::make_unique<FileReader>(descriptor, full.native());
    return FileStatus::Success();
}

FileStatus FileSystem::ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) const
{
    bytes.clear();
    std::unique_ptr<FileReader> reader;
    if (FileStatus status = OpenReader(path, reader); !status) {
        return status;
    }
    std::uint64_t length = 0;
    if (FileStatus status = reader->Length(length); !status) {
        return status;
    }
    // The length is only a first guess: a file that shrank is cut to what was read, and one that
    // grew is finished by the loop.
    bytes.resize(static_cast<std::size_t>(length));
    std::size_t got = 0;
    FileStatus status = reader->Read(bytes, got);
    bytes.resize(got);
    // A file that grew while being read is read to its new end.
    std::uint8_t more[4096];
    // Stops at the first read that brings nothing. A file grown from 5000 to 5100 bytes gives
    // 5000, 100 and 0, so a read fault with a pass count can also hit these later reads.
    while (status && got > 0) {
        status = reader->Read(more, got);
        bytes.insert(bytes.end(), more, more + got);
    }
    if (!status) {
        bytes.clear();
    }
    return status;
}

FileStatus FileSystem::ReadWindow(const std::filesystem::path& path, std::uint64_t offset, std::size_t maxBytes,
                                  std::vector<std::uint8_t>& bytes) const
{
    bytes.clear();
    std::unique_ptr<FileReader> reader;
    if (FileStatus status = OpenReader(path, reader); !status) {
        return status;
    }
    std::uint64_t length = 0;
    if (FileStatus status = reader->Length(length); !status) {
        return status;
    }
    // Never allocate more than the file can deliver.
    const std::uint64_t available = offset < length ? length - offset : 0;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(available, maxBytes)));
    std::size_t got = 0;
    const FileStatus status = reader->ReadAt(offset, bytes, got);
    bytes.resize(status ? got : 0);
    return status;
}

FileStatus FileSystem::WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const
{
    const auto full = Resolve(path);
    if (!full) {
        return FileStatus::Refused("write", path.native());
    }
    // Built from the resolved path, so a trailing slash is gone and "save/" becomes "save.tmp"
    // beside the target. Staying in the same folder lets the rename replace the old file in one
    // step.
    std::filesystem::path temporary = *full;
    temporary += ".tmp";
    std::unique_ptr<FileWriter> writer;
    FileStatus status = OpenWriter(temporary, WriteMode::Create, writer);
    if (status) {
        status = writer->Write(bytes);
    }
    // Synced before the rename, so the final name is not given to bytes that were never synced.
    if (status) {
        status = writer->Sync();
    }
    if (writer) {
        // Closed even after a failed write, but its own error counts only when nothing failed
        // earlier.
        const FileStatus closed = writer->Close();
        if (status) {
            status = closed;
        }
    }
    if (status) {
        status = Move(temporary, *full);
    }
    if (!status) {
        // A writer exists only if the temporary file was opened. The result of the deletion is
        // ignored, so the caller gets the first error.
        if (writer) {
            Delete(temporary);
        }
        return status;
    }
    // Makes the rename itself durable. If this fails, the error is returned although the new
    // content already has its final name.
    return SyncFolder(full->parent_path());
}

} // namespace Engine
