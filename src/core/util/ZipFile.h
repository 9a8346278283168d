#pragma once
// Reads the entry list of a zip archive held in memory or in a file, and extracts stored
// and deflated entries.
//
// The archive is untrusted input. Opening finds the end record (at its fixed place, or by
// a scan of the last 65557 bytes for a record whose comment reaches exactly the end of
// the archive), then lists the central directory's headers in order until the first one
// that is cut short, has a wrong signature or belongs to another disk; entries found so
// far stay. Entries whose name holds a ".." segment or starts with '/' or '\\' are left
// out of the list (logged): names are never meant as paths, and a caller writing entries
// to disk must not be handed such a name. Opening never fails: a damaged or unsupported
// archive lists fewer entries or none.
//
// Extract checks every offset and size against the archive before reading: the local
// header, its name and extra field and the entry's compressed bytes must lie inside the
// archive, the declared uncompressed size must not exceed the limits (a bound on the size
// and on the compression ratio, which no genuine deflate stream exceeds), a stored entry's
// two sizes must agree, and a deflate stream is read only from the entry's own compressed
// bytes and never writes more than its declared size. It answers true exactly when the
// whole declared content was written to the output; what was written before a failure
// stays there. Checksums and flags (encryption, data descriptors) are not looked at.
// One thread at a time; not copyable.

#include "engine/platform/FileReader.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine {
class FileWriter;
}

namespace Quendle::Core {

class ZipFile {
public:
    static constexpr std::uint32_t MinEndRecordSize = 22;
    static constexpr std::uint32_t MaxEndRecordSize = 65557;
    static constexpr std::uint32_t MinCentralDirectorySize = 46;
    static constexpr std::uint32_t MinFileHeaderSize = 30;
    static constexpr std::uint32_t EndRecordSignature = 0x06054b50;
    static constexpr std::uint32_t CentralDictionaryHeaderSignature = 0x02014b50;
    static constexpr std::uint32_t LocalFileHeaderSignature = 0x04034b50;

    enum class Compression : std::uint16_t { Store = 0, Deflate = 8, Invalid = 65535 };

    struct Entry {
        Compression Mode = Compression::Invalid;
        std::uint32_t Offset = 0;
        std::uint32_t CompressedSize = 0;
        std::uint32_t UncompressedSize = 0;
        // None when the stored name is empty.
        std::optional<std::string> FileName;
    };

    struct EndRecord {
        std::uint32_t SizeCentralDirectory = 0;
        std::uint32_t OffsetCentralDirectory = 0;
    };

    struct Limits {
        // Largest declared uncompressed size Extract accepts.
        std::uint64_t MaxUncompressedSize = 512ull * 1024 * 1024;
        // Largest uncompressed / compressed ratio of a deflated entry; deflate itself cannot
        // go much beyond 1032:1, so this refuses only declared sizes no real stream has.
        std::uint64_t MaxCompressionRatio = 1100;
    };

    // Receives each chunk of extracted bytes; false stops the extraction as a failure.
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;

    explicit ZipFile(std::vector<std::uint8_t> bytes);
    ZipFile(std::vector<std::uint8_t> bytes, Limits limits);
    explicit ZipFile(std::unique_ptr<Engine::FileReader> reader);
    ZipFile(std::unique_ptr<Engine::FileReader> reader, Limits limits);
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    const std::list<Entry>& Entries() const noexcept { return m_entries; }

    bool Extract(const Entry& entry, const Sink& output) const;
    // Appends the content to `output`.
    bool Extract(const Entry& entry, std::vector<std::uint8_t>& output) const;
    bool Extract(const Entry& entry, Engine::FileWriter& output) const;

    // The archive's bytes, in memory or in a file.
    class Stream;

private:
    void ReadEntries();
    std::optional<EndRecord> FindEndRecord() const;
    bool CopyStored(std::uint64_t offset, const Entry& entry, const Sink& output) const;
    bool CopyDeflated(std::uint64_t offset, const Entry& entry, const Sink& output) const;

    std::unique_ptr<Stream> m_zipStream;
    Limits m_limits;
    std::list<Entry> m_entries;
};

} // namespace Quendle::Core
