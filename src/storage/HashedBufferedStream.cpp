#include "storage/HashedBufferedStream.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace Quendle::Core::Storage {

HashedBufferedStream::HashedBufferedStream(Engine::FileReader& file, std::uint64_t fileLength,
                                           std::vector<std::uint8_t>& hashBuffer)
    : m_fileStream(file), m_fileLength(fileLength), m_hash(hashBuffer), m_buffer(c_windowSize, 0),
      m_length(c_windowSize)
{
    FillBuffer();
}

bool HashedBufferedStream::FillBuffer()
{
    if (FileAtEnd() || !m_status.IsOk()) {
        return false;
    }
    std::size_t got = 0;
    const Engine::FileStatus status = m_fileStream.Read(std::span<std::uint8_t>(m_buffer.data(), m_buffer.size()), got);
    if (!status.IsOk()) {
        m_status = status;
        // Nothing more can be trusted from here; the reader sees the end of its input.
        m_fileLength = m_loaded;
        return false;
    }
    if (got == 0) {
        // The file is shorter than it was when it was opened.
        m_fileLength = m_loaded;
        return false;
    }
    m_loaded += got;
    m_filled = true;
    m_position = 0;
    m_length = got;
    return true;
}

std::size_t HashedBufferedStream::Read(std::uint8_t* out, std::size_t count)
{
    std::size_t delivered = 0;
    while (delivered < count) {
        if (m_position == m_length && !FillBuffer()) {
            break;
        }
        const std::size_t take = std::min(count - delivered, m_length - m_position);
        std::memcpy(out + delivered, m_buffer.data() + m_position, take);
        m_hash.insert(m_hash.end(), m_buffer.data() + m_position, m_buffer.data() + m_position + take);
        m_position += take;
        delivered += take;
    }
    return delivered;
}

} // namespace Quendle::Core::Storage
