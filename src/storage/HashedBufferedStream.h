#pragma once
// The read side of the save file: a 256 KiB window over the open file that also collects
// every byte it delivers into a hash buffer, so that a record's seal is checked without a
// second pass over its bytes.
//
// The window starts as 262,144 zero bytes that count as its content until the first fill, and
// is filled from the file at construction; an empty file leaves the zeros in place. Position
// and Length are those of the window, not of the file. Borrows the reader and the hash
// buffer, which must outlive it. Main thread.

#include "engine/platform/FileReader.h"
#include "engine/platform/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Quendle::Core::Storage {

class HashedBufferedStream {
public:
    static constexpr std::size_t c_windowSize = 262144;

    HashedBufferedStream(Engine::FileReader& file, std::uint64_t fileLength, std::vector<std::uint8_t>& hashBuffer);
    HashedBufferedStream(const HashedBufferedStream&) = delete;
    HashedBufferedStream& operator=(const HashedBufferedStream&) = delete;

    // Copies up to `count` bytes, refilling the window whenever it runs out, until they are
    // delivered or the file ends; the delivered bytes are appended to the hash buffer.
    std::size_t Read(std::uint8_t* out, std::size_t count);
    // One byte, or none at the end of the file.
    std::optional<std::uint8_t> ReadByte()
    {
        if (m_position == m_length && !FillBuffer()) {
            return std::nullopt;
        }
        const std::uint8_t byte = m_buffer[m_position++];
        m_hash.push_back(byte);
        return byte;
    }
    // False when the file is at its end; otherwise loads up to 262,144 bytes into the window
    // from position 0 and says whether any arrived.
    bool FillBuffer();
    // Later bytes overwrite the hash buffer from its start.
    void ResetHash() { m_hash.clear(); }

    std::size_t Position() const { return m_position; }
    std::size_t Length() const { return m_length; }
    bool FileAtEnd() const { return m_loaded >= m_fileLength; }
    // How much of the file has been loaded into the window.
    std::uint64_t FileLoaded() const { return m_loaded; }
    // The file offset of the next byte to be delivered.
    std::uint64_t FileOffset() const { return m_filled ? m_loaded - (m_length - m_position) : 0; }
    // The bytes of the file not yet delivered.
    std::uint64_t Remaining() const { return m_fileLength - FileOffset(); }
    // The first read error, if the file could not be read to its end.
    const Engine::FileStatus& Status() const { return m_status; }

private:
    Engine::FileReader& m_fileStream;
    std::uint64_t m_fileLength;
    std::vector<std::uint8_t>& m_hash;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_length;
    std::uint64_t m_loaded = 0;
    // False while the window still holds its initial zeros.
    bool m_filled = false;
    Engine::FileStatus m_status;
};

} // namespace Quendle::Core::Storage
