#pragma once
// A buffered writer over one open file.
//
// Bytes collect in a buffer and reach the operating system when it fills, on Flush, Sync,
// SyncData, TruncateTo and Close. Sync also asks the system to put the file's bytes and
// metadata on the disk (fsync); SyncData only its bytes and what reading them back needs,
// such as its length (fdatasync), and costs nothing when nothing was written since the last
// sync. When the system refuses bytes they are dropped from the buffer and the error is
// returned, so a later flush never writes a stale piece of an earlier write. The writer
// owns its descriptor and closes it when destroyed (a failure there is logged). One
// thread at a time; not copyable. Created by FileSystem::OpenWriter.

#include "engine/platform/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class FileWriter {
public:
    static constexpr std::size_t c_defaultBufferSize = 4096;

    FileWriter(int descriptor, std::string path, std::uint64_t length, std::size_t bufferSize);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    FileStatus Write(std::span<const std::uint8_t> bytes);
    FileStatus Write(std::string_view text);
    // Hands the buffered bytes to the operating system.
    FileStatus Flush();
    // Flush, then fsync.
    FileStatus Sync();
    // Flush, then fdatasync when bytes went to the system since the last sync.
    FileStatus SyncData();
    // Flush, then cut (or extend with zeros) the file to `length`; later writes go after it.
    FileStatus TruncateTo(std::uint64_t length);
    // Flush, then close. Closing twice is harmless; other calls after it fail as Closed.
    FileStatus Close();

    bool IsOpen() const { return m_descriptor >= 0; }
    // The file's length as this writer sees it, buffered bytes included.
    std::uint64_t Length() const { return m_length; }
    const std::string& Path() const { return m_path; }

private:
    FileStatus WriteThrough(const std::uint8_t* data, std::size_t size);

    int m_descriptor;
    std::string m_path;
    std::uint64_t m_length;
    std::size_t m_bufferSize;
    std::vector<std::uint8_t> m_buffer;
    // Bytes may have reached the system (or the file was cut) since the last sync; true at
    // first, since the file may hold bytes that nobody synced.
    bool m_unsynced = true;
};

} // namespace Engine
