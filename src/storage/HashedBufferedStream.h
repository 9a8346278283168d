#pragma once
// The read side of the save file: large blocks of the open file held in one buffer, so that
// records are parsed (and their seals computed) in place, without copying their bytes.
//
// The file is read one block (sixteen 256 KiB windows) per call. Extend reads the next block,
// keeping the bytes of the record being parsed at the front, and grows the buffer when a
// single record is larger than a block. The reader's diagnostics still speak of the 256 KiB
// window that the file was once read through: WindowAt gives, for a point in the file, how
// far the file would have been loaded into that window, its content length and its position,
// exactly as a window refilled only when its last byte had been read. Borrows the file reader,
// which must outlive it. Main thread.

#include "engine/platform/FileReader.h"
#include "engine/platform/FileStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quendle::Core::Storage {

class HashedBufferedStream {
public:
    static constexpr std::size_t c_windowSize = 262144;
    static constexpr std::size_t c_blockSize = 16 * c_windowSize;

    struct Window {
        // How much of the file had been loaded into the window.
        std::uint64_t loaded = 0;
        // The window's content length and read position.
        std::size_t length = 0;
        std::size_t position = 0;
    };

    // Reads the first block at once.
    HashedBufferedStream(Engine::FileReader& file, std::uint64_t fileLength);
    HashedBufferedStream(const HashedBufferedStream&) = delete;
    HashedBufferedStream& operator=(const HashedBufferedStream&) = delete;

    // The bytes held are those of the file offsets [HeldStart(), HeldEnd()).
    std::uint64_t HeldStart() const { return m_start; }
    std::uint64_t HeldEnd() const { return m_start + m_held; }
    // The byte at `offset`, which must be held.
    const std::uint8_t* At(std::uint64_t offset) const { return m_buffer.get() + (offset - m_start); }
    // The file's length, or less when it could not be read that far (it shrank, or a read
    // failed: see Status).
    std::uint64_t FileLength() const { return m_fileLength; }
    // Reads the next block after what is held, dropping the bytes before `keep` (which must be
    // held or be HeldEnd()). False when nothing more can be read.
    bool Extend(std::uint64_t keep);
    // The first read error, if the file could not be read to its end.
    const Engine::FileStatus& Status() const { return m_status; }

    // The window as it stood once the bytes before `offset` had been delivered.
    Window WindowAt(std::uint64_t offset) const;

private:
    Engine::FileReader& m_file;
    std::uint64_t m_fileLength;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_capacity = 0;
    std::uint64_t m_start = 0;
    std::size_t m_held = 0;
    Engine::FileStatus m_status;
};

} // namespace Quendle::Core::Storage
