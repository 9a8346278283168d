#include "storage/HashedBufferedStream.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace Quendle::Core::Storage {

HashedBufferedStream::HashedBufferedStream(Engine::FileReader& file, std::uint64_t fileLength)
    : m_file(file), m_fileLength(fileLength)
{
    Extend(0);
}

bool HashedBufferedStream::Extend(std::uint64_t keep)
{
    const std::uint64_t end = HeldEnd();
    if (end >= m_fileLength || !m_status.IsOk()) {
        return false;
    }
    const std::size_t kept = static_cast<std::size_t>(end - keep);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(c_blockSize, m_fileLength - end));
    if (kept + wanted > m_capacity) {
        // A record larger than a block: the buffer grows to hold it and the next block.
        const std::size_t capacity = std::max(kept + wanted, m_capacity * 2);
        std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[capacity]);
        if (kept > 0) {
            std::memcpy(grown.get(), At(keep), kept);
        }
        m_buffer = std::move(grown);
        m_capacity = capacity;
    } else if (kept > 0) {
        std::memmove(m_buffer.get(), At(keep), kept);
    }
    m_start = keep;
    m_held = kept;
    std::size_t got = 0;
    const Engine::FileStatus status = m_file.ReadAt(end, std::span<std::uint8_t>(m_buffer.get() + kept, wanted), got);
    if (!status.IsOk()) {
        m_status = status;
        // Nothing more can be trusted from here; the reader sees the end of its input.
        m_fileLength = end;
        return false;
    }
    m_held += got;
    if (got < wanted) {
        // The file is shorter than it was when it was opened.
        m_fileLength = end + got;
    }
    return got > 0;
}

HashedBufferedStream::Window HashedBufferedStream::WindowAt(std::uint64_t offset) const
{
    // The window is refilled only when a byte past its end is wanted, so it is the one that
    // holds the byte just before `offset`.
    const std::uint64_t index = offset == 0 ? 0 : (offset - 1) / c_windowSize;
    const std::uint64_t first = index * c_windowSize;
    Window window;
    window.length = static_cast<std::size_t>(std::min<std::uint64_t>(c_windowSize, m_fileLength - std::min(first, m_fileLength)));
    window.loaded = first + window.length;
    window.position = static_cast<std::size_t>(offset - first);
    return window;
}

} // namespace Quendle::Core::Storage
