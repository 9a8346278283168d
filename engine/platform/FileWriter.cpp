/*
 * Gathers small writes in memory and passes larger ones straight to the descriptor, through one
 * loop that copes with short and interrupted system calls. Flush runs first in each call that
 * syncs, cuts or closes an open file, so buffered bytes reach the system in order, and its check
 * for a closed writer serves the sync and truncate calls too. m_length counts what the system
 * accepted plus what is still buffered, while m_unsynced records whether a sync has work left.
 */
#include "engine/platform/FileWriter.h"

#include "engine/core/Console.h"
#include "engine/platform/FileFaults.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Engine {

// Takes over an open descriptor, with `length` as the starting count for Length(). A buffer size
// of 0 becomes 1, and then each non-empty write goes straight through.
FileWriter::FileWriter(int descriptor, std::string path, std::uint64_t length, std::size_t bufferSize)
    : m_descriptor(descriptor), m_path(std::move(path)), m_length(length),
      m_bufferSize(std::max<std::size_t>(bufferSize, 1))
{
    m_buffer.reserve(m_bufferSize);
}

FileWriter::~FileWriter()
{
    if (IsOpen()) {
        const FileStatus status = Close();
        if (!status) {
            Console::Error(status.Text());
        }
    }
}

FileStatus FileWriter::Write(std::span<const std::uint8_t> bytes)
{
    if (!IsOpen()) {
        return FileStatus::ClosedHandle("write", m_path);
    }
    // With a 4096-byte buffer holding 4000, 96 more bytes just fit; 200 more force a flush and are
    // then buffered; 5000 more force the flush and go straight out. Flushing first keeps the bytes
    // in call order.
    if (m_buffer.size() + bytes.size() > m_bufferSize) {
        if (FileStatus status = Flush(); !status) {
            return status;
        }
    }
    if (bytes.size() >= m_bufferSize) {
        return WriteThrough(bytes.data(), bytes.size());
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    m_length += bytes.size();
    return FileStatus::Success();
}

FileStatus FileWriter::Write(std::string_view text)
{
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

FileStatus FileWriter::Flush()
{
    if (!IsOpen()) {
        return FileStatus::ClosedHandle("flush", m_path);
    }
    if (m_buffer.empty()) {
        return FileStatus::Success();
    }
    // The buffered bytes are already counted in m_length.
    m_length -= m_buffer.size();
    // Emptying the buffer before the write means a failure cannot leave bytes to be sent twice.
    // With 100 bytes in the file and 50 buffered, m_length drops from 150 to 100, and if the
    // system takes 20 before failing it ends at 120.
    std::vector<std::uint8_t> pending;
    pending.swap(m_buffer);
    m_buffer.reserve(m_bufferSize);
    return WriteThrough(pending.data(), pending.size());
}

FileStatus FileWriter::WriteThrough(const std::uint8_t* data, std::size_t size)
{
    int injected = 0;
    if (FileFaults::Take(FileOperation::Write, injected)) {
        return FileStatus::FromErrno(injected, "write", m_path);
    }
    if (FileFaults::CrashDue()) {
        // A torn write: the first half reaches the file, then the process ends.
        [[maybe_unused]] const ssize_t torn = ::write(m_descriptor, data, size / 2);
        FileFaults::Crash();
    }
    // Set before the loop because an error after a partial write still leaves new bytes to sync.
    m_unsynced = true;
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FileStatus::FromErrno(errno, "write", m_path);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_length += static_cast<std::uint64_t>(written);
    }
    return FileStatus::Success();
}

FileStatus FileWriter::Sync()
{
    if (FileStatus status = Flush(); !status) {
        return status;
    }
    int injected = 0;
    if (FileFaults::Take(FileOperation::Sync, injected)) {
        return FileStatus::FromErrno(injected, "fsync", m_path);
    }
    if (FileFaults::CrashDue()) {
        FileFaults::Crash();
    }
    if (::fsync(m_descriptor) != 0) {
        return FileStatus::FromErrno(errno, "fsync", m_path);
    }
    // A failed fsync returns before this, so the next SyncData still tries.
    m_unsynced = false;
    return FileStatus::Success();
}

FileStatus FileWriter::SyncData()
{
    if (FileStatus status = Flush(); !status) {
        return status;
    }
    // Checked after the flush, which sets the flag when it sends bytes.
    if (!m_unsynced) {
        return FileStatus::Success();
    }
    int injected = 0;
    if (FileFaults::Take(FileOperation::Sync, injected)) {
        return FileStatus::FromErrno(injected, "fdatasync", m_path);
    }
    if (FileFaults::CrashDue()) {
        FileFaults::Crash();
    }
    if (::fdatasync(m_descriptor) != 0) {
        return FileStatus::FromErrno(errno, "fdatasync", m_path);
    }
    m_unsynced = false;
    return FileStatus::Success();
}

FileStatus FileWriter::TruncateTo(std::uint64_t length)
{
    if (FileStatus status = Flush(); !status) {
        return status;
    }
    int injected = 0;
    if (FileFaults::Take(FileOperation::Truncate, injected)) {
        return FileStatus::FromErrno(injected, "truncate", m_path);
    }
    if (FileFaults::CrashDue()) {
        FileFaults::Crash();
    }
    m_unsynced = true;
    if (::ftruncate(m_descriptor, static_cast<off_t>(length)) != 0) {
        return FileStatus::FromErrno(errno, "truncate", m_path);
    }
    // Writers opened for appending go to the new end by themselves; others are moved there.
    if ((::fcntl(m_descriptor, F_GETFL) & O_APPEND) == 0 &&
        ::lseek(m_descriptor, static_cast<off_t>(length), SEEK_SET) < 0) {
        return FileStatus::FromErrno(errno, "seek", m_path);
    }
    m_length = length;
    return FileStatus::Success();
}

FileStatus FileWriter::Close()
{
    if (!IsOpen()) {
        return FileStatus::Success();
    }
    // A failed flush does not stop the close; its error is the one returned, ahead of any from
    // close().
    FileStatus status = Flush();
    // close() is not retried on EINTR on Linux: the descriptor is gone either way.
    if (::close(m_descriptor) != 0 && status) {
        status = FileStatus::FromErrno(errno, "close", m_path);
    }
    m_descriptor = -1;
    return status;
}

} // namespace Engine
