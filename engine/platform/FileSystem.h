#pragma once
// File operations confined to one folder (normally the persistent data folder).
//
// Every path is either relative to the folder or absolute and inside it; a path that is
// empty, holds a ".." segment or points elsewhere is refused before the system sees it.
// Files are created with mode 0600 and folders with 0700, and a file or folder found with
// another mode (made by something else, or under a loose umask) is given that mode again
// whenever it is opened, renamed or renamed into, with a log line. Failures come back as FileStatus
// values (never exceptions) and can be injected through FileFaults. A FileSystem is a small
// copyable value; the handles it opens own their descriptors. Any thread.

#include "engine/platform/FileFaults.h"
#include "engine/platform/FileReader.h"
#include "engine/platform/FileStatus.h"
#include "engine/platform/FileWriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Engine {

enum class WriteMode {
    // Create the file, or cut an existing one to zero length.
    Create,
    // Create the file if missing; writes go to its end.
    Append,
};

class FileSystem {
public:
    // `root` is made absolute; it need not exist yet.
    explicit FileSystem(std::filesystem::path root);
    // A file system over DataFolder::Path() as it is now.
    static FileSystem Data();

    const std::filesystem::path& Root() const { return m_root; }
    // The absolute, normalised form of `path`, or none when it is refused.
    std::optional<std::filesystem::path> Resolve(const std::filesystem::path& path) const;

    bool Exists(const std::filesystem::path& path) const;
    FileStatus Length(const std::filesystem::path& path, std::uint64_t& length) const;
    // Renames `from` to `to`, replacing `to` when it exists.
    FileStatus Move(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Deletes a file; a missing file answers NotFound.
    FileStatus Delete(const std::filesystem::path& path) const;
    // Creates the folder and any missing parents below the root (and the root), all 0700.
    FileStatus CreateFolder(const std::filesystem::path& path) const;
    // fsync of a folder, so that renames and new names inside it are on the disk.
    FileStatus SyncFolder(const std::filesystem::path& path) const;

    FileStatus OpenWriter(const std::filesystem::path& path, WriteMode mode,
                          std::unique_ptr<FileWriter>& writer,
                          std::size_t bufferSize = FileWriter::c_defaultBufferSize) const;
    FileStatus OpenReader(const std::filesystem::path& path, std::unique_ptr<FileReader>& reader) const;

    FileStatus ReadAll(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) const;
    // Up to `maxBytes` bytes from `offset`; fewer when the file ends first.
    FileStatus ReadWindow(const std::filesystem::path& path, std::uint64_t offset, std::size_t maxBytes,
                          std::vector<std::uint8_t>& bytes) const;
    // Replaces the file's content all at once: writes a temporary sibling, syncs it, renames
    // it over the file and syncs the folder. On failure the old content stays and the
    // temporary file is removed.
    FileStatus WriteAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) const;

private:
    // Resolves `path` under the root and takes any injected fault for `operation`, or the
    // crash point when the operation `changes` a file; the failure is named after `name`
    // ("open", "delete"...).
    FileStatus Admit(const std::filesystem::path& path, FileOperation operation, std::string_view name, bool changes,
                     std::filesystem::path& full) const;
    // Gives the folder holding `full` mode 0700 when it is the root or lies below it.
    void EnforceFolderOf(const std::filesystem::path& full) const;

    std::filesystem::path m_root;
};

} // namespace Engine
