#pragma once
// Atomic replacement of a file's content: the new content is written beside the
// destination under its name with ".tmp" appended, and put in place only by Dispose(), so
// the destination always holds either its old or its new content, even across a crash.
//
// Dispose() syncs and closes the temporary file; when the destination exists, its previous
// content stays reachable under its name with ".bak" appended (a hard link made before
// the replacement, so there is no moment without a destination); then the temporary file
// is renamed over the destination and the folder is synced. Failures come back as
// FileStatus values: a failed Dispose leaves the destination as it was. An object
// destroyed without Dispose() (an error cut the writing short) closes its writer and puts
// nothing in place: the destination keeps its old content and the ".tmp" stays beside it.
// A second Dispose() does nothing. Paths are those of the given FileSystem (confined to its
// folder). One thread at a time; not copyable.

#include "engine/platform/FileStatus.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/FileWriter.h"

#include <filesystem>
#include <memory>

namespace Quendle::Core {

class AAtomicSave {
public:
    virtual ~AAtomicSave();
    AAtomicSave(const AAtomicSave&) = delete;
    AAtomicSave& operator=(const AAtomicSave&) = delete;

    // Whether the temporary file opened; when not, OpenStatus() says why and Dispose()
    // answers it again.
    bool IsOpen() const noexcept { return m_writer != nullptr; }
    const Engine::FileStatus& OpenStatus() const noexcept { return m_openStatus; }
    const std::filesystem::path& DestinationPath() const noexcept { return m_destinationPath; }

    virtual Engine::FileStatus Dispose();

protected:
    AAtomicSave(Engine::FileSystem files, std::filesystem::path destinationPath);

    // Opens the writer on `path` (the temporary file).
    virtual Engine::FileStatus CreateFileStream(const std::filesystem::path& path);
    // Syncs and closes the writer.
    virtual Engine::FileStatus DisposeFileStream();
    Engine::FileWriter* Writer() const noexcept { return m_writer.get(); }

private:
    Engine::FileStatus Commit();

    Engine::FileSystem m_files;
    std::filesystem::path m_destinationPath;
    std::filesystem::path m_temporaryPath;
    std::unique_ptr<Engine::FileWriter> m_writer;
    Engine::FileStatus m_openStatus;
    bool m_disposed = false;
};

// Bytes: the temporary file is created, or an old one cut to zero length.
class AtomicSaveBinary final : public AAtomicSave {
public:
    AtomicSaveBinary(Engine::FileSystem files, std::filesystem::path destinationPath);
    // The open writer, or null when the temporary file could not be opened.
    Engine::FileWriter* BinaryStream() const noexcept { return Writer(); }
};

// UTF-8 text without a byte-order mark.
class AtomicSaveText final : public AAtomicSave {
public:
    AtomicSaveText(Engine::FileSystem files, std::filesystem::path destinationPath);
    // The open writer (Write(std::string_view) takes the text), or null.
    Engine::FileWriter* StreamWriter() const noexcept { return Writer(); }
};

} // namespace Quendle::Core
