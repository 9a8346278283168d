/*
 * Reads through pread with its own position, so ReadAt can look elsewhere in the file without
 * disturbing sequential reads.
 */
#include "engine/platform/FileReader.h"

#include "engine/platform/FileFaults.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

FileReader::FileReader(int descriptor, std::string path)
    : m_descriptor(descriptor), m_path(std::move(path))
{
}

FileReader::~FileReader()
{
    ::close(m_descriptor);
}

FileStatus FileReader::Read(std::span<std::uint8_t> out, std::size_t& got)
{
    const FileStatus status = ReadAt(m_position, out, got);
    // Advances even when the read failed, by the bytes that arrived before the error.
    m_position += got;
    return status;
}

FileStatus FileReader::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out, std::size_t& got)
{
    got = 0;
    int injected = 0;
    if (FileFaults::Take(FileOperation::Read, injected)) {
        return FileStatus::FromErrno(injected, "read", m_path);
    }
    // pread may return less than asked, so it is repeated until the span is full or the file ends.
    // Reading 8 bytes at offset 6 of a 10-byte file gets 4, then 0, and succeeds with `got` at 4.
    while (got < out.size()) {
        const ssize_t count = ::pread(m_descriptor, out.data() + got, out.size() - got,
                                      static_cast<off_t>(offset + got));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FileStatus::FromErrno(errno, "read", m_path);
        }
        if (count == 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    return FileStatus::Success();
}

FileStatus FileReader::Length(std::uint64_t& length) const
{
    struct stat info {};
    if (::fstat(m_descriptor, &info) != 0) {
        return FileStatus::FromErrno(errno, "stat", m_path);
    }
    length = static_cast<std::uint64_t>(info.st_size);
    return FileStatus::Success();
}

} // namespace Engine
