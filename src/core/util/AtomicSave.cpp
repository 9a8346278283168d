/*
 * Writes new content to a sibling temporary file, then swaps it in with a hard-linked backup and a
 * rename. The derived constructors open the writer, callers write through it, and Dispose() runs
 * DisposeFileStream() and then Commit(). Commit() is reached only when the sync and the close both
 * succeeded.
 */
#include "core/util/AtomicSave.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace Quendle::Core {

namespace {

std::filesystem::path WithSuffix(const std::filesystem::path& path, const char* suffix)
{
    std::filesystem::path out = path;
    // += joins without a path separator, so "a.dat" becomes "a.dat.tmp".
    out += suffix;
    return out;
}

} // namespace

// Opens nothing; the derived constructors do that. m_temporaryPath is built from the member
// because the parameter has already been moved from.
AAtomicSave::AAtomicSave(Engine::FileSystem files, std::filesystem::path destinationPath)
    : m_files(std::move(files))
    , m_destinationPath(std::move(destinationPath))
    , m_temporaryPath(WithSuffix(m_destinationPath, ".tmp"))
{
}

AAtomicSave::~AAtomicSave()
{
    // Not disposed: whatever was written stays in the temporary file and nothing is replaced.
    if (m_writer)
        static_cast<void>(m_writer->Close());
}

Engine::FileStatus AAtomicSave::CreateFileStream(const std::filesystem::path& path)
{
    m_openStatus = m_files.OpenWriter(path, Engine::WriteMode::Create, m_writer);
    return m_openStatus;
}

Engine::FileStatus AAtomicSave::DisposeFileStream()
{
    if (!m_writer)
        return m_openStatus;
    Engine::FileStatus status = m_writer->Sync();
    // Closes even after a failed sync, whose status then takes precedence over that of the close.
    const Engine::FileStatus closed = m_writer->Close();
    m_writer.reset();
    return status ? closed : status;
}

Engine::FileStatus AAtomicSave::Dispose()
{
    if (m_disposed)
        return Engine::FileStatus::Success();
    m_disposed = true;
    if (Engine::FileStatus status = DisposeFileStream(); !status)
        return status;
    return Commit();
}

Engine::FileStatus AAtomicSave::Commit()
{
    const std::optional<std::filesystem::path> destination = m_files.Resolve(m_destinationPath);
    if (!destination)
        return Engine::FileStatus::Refused("save", m_destinationPath.string());
    if (m_files.Exists(m_destinationPath)) {
        const std::filesystem::path backup = WithSuffix(m_destinationPath, ".bak");
        // link() fails if its new name already exists, so the previous backup must go first;
        // finding none is fine.
        const Engine::FileStatus removed = m_files.Delete(backup);
        if (!removed && removed.Error() != Engine::FileError::NotFound)
            return removed;
        // link() is called directly rather than through m_files, so it needs the resolved paths.
        const std::filesystem::path backupFull = WithSuffix(*destination, ".bak");
        if (::link(destination->c_str(), backupFull.c_str()) != 0)
            return Engine::FileStatus::FromErrno(errno, "link", destination->string() + " -> " + backupFull.string());
    }
    if (Engine::FileStatus moved = m_files.Move(m_temporaryPath, m_destinationPath); !moved)
        return moved;
    // The rename changes a folder entry, which needs its own sync to survive a crash.
    return m_files.SyncFolder(destination->parent_path());
}

AtomicSaveBinary::AtomicSaveBinary(Engine::FileSystem files, std::filesystem::path destinationPath)
    : AAtomicSave(std::move(files), std::move(destinationPath))
{
    // Must be the same path as m_temporaryPath, which Commit() moves.
    static_cast<void>(CreateFileStream(WithSuffix(DestinationPath(), ".tmp")));
}

AtomicSaveText::AtomicSaveText(Engine::FileSystem files, std::filesystem::path destinationPath)
    : AAtomicSave(std::move(files), std::move(destinationPath))
{
    static_cast<void>(CreateFileStream(WithSuffix(DestinationPath(), ".tmp")));
}

} // namespace Quendle::Core
