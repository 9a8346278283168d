/*
 * Reads a zip archive's directory once, then unpacks single entries on request. Each constructor
 * wraps its source in a Stream and calls ReadEntries, which locates the end record and walks the
 * central directory to fill m_entries. Extract follows an entry's offset to its local header,
 * checks the ranges and passes the data in chunks to a sink. A false result can come after some
 * chunks were delivered, so the caller must discard partial output. Damage in the directory raises
 * no error; the walk stops and the entries listed so far remain.
 */
#include "core/util/ZipFile.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/platform/FileWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace Quendle::Core {

using Logging::Log;

// Random reads over the archive's bytes.
class ZipFile::Stream {
public:
    virtual ~Stream() = default;
    virtual std::uint64_t Length() const = 0;
    // Up to out.size() bytes at `offset`; fewer only at the end (or on a read error).
    virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

namespace {

// Largest chunk read or inflated at once, so the working buffers do not grow with the entry.
constexpr std::size_t c_bufferSize = 65536;

class MemoryStream final : public ZipFile::Stream {
public:
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    std::uint64_t Length() const override { return m_bytes.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        // Also keeps the subtraction below from wrapping around.
        if (offset >= m_bytes.size())
            return 0;
        const std::size_t count = std::min<std::uint64_t>(out.size(), m_bytes.size() - offset);
        std::memcpy(out.data(), m_bytes.data() + offset, count);
        return count;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

class FileStream final : public ZipFile::Stream {
public:
    explicit FileStream(std::unique_ptr<Engine::FileReader> reader) : m_reader(std::move(reader))
    {
        // A missing reader or an unknown length leaves the length at 0, which reads as an archive
        // without entries.
        if (m_reader && !m_reader->Length(m_length))
            m_length = 0;
    }
    std::uint64_t Length() const override { return m_length; }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        if (!m_reader || offset >= m_length)
            return 0;
        const std::size_t wanted = std::min<std::uint64_t>(out.size(), m_length - offset);
        std::size_t got = 0;
        // A failed read reports 0 bytes, which the callers treat like the end of the data.
        if (!m_reader->ReadAt(offset, out.first(wanted), got))
            return 0;
        return got;
    }

private:
    std::unique_ptr<Engine::FileReader> m_reader;
    std::uint64_t m_length = 0;
};

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Detects names that could lead out of a target folder: a leading slash of either kind, or a
// segment that is exactly "..". So "a/../b" is caught and "a..b" is not.
bool IsUnsafeName(std::string_view name)
{
    if (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        return true;
    std::size_t start = 0;
    // The start may equal the size after a trailing slash; the last segment is then empty and the
    // loop ends.
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string_view segment = name.substr(start, end == std::string_view::npos ? name.npos : end - start);
        if (segment == "..")
            return true;
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return false;
}

} // namespace

ZipFile::ZipFile(std::vector<std::uint8_t> bytes) : ZipFile(std::move(bytes), Limits{}) {}

ZipFile::ZipFile(std::unique_ptr<Engine::FileReader> reader) : ZipFile(std::move(reader), Limits{}) {}

ZipFile::ZipFile(std::vector<std::uint8_t> bytes, Limits limits)
    : m_zipStream(std::make_unique<MemoryStream>(std::move(bytes)))
    , m_limits(limits)
{
    // Needs the stream and the limits in place, so it runs in the body, after the initializers.
    ReadEntries();
}

ZipFile::ZipFile(std::unique_ptr<Engine::FileReader> reader, Limits limits)
    : m_zipStream(std::make_unique<FileStream>(std::move(reader)))
    , m_limits(limits)
{
    ReadEntries();
}

// Defined here because Stream is a complete type only in this source file.
ZipFile::~ZipFile() = default;

// Searches only the tail of the archive, as the end record is followed by nothing but its comment.
// The position for an empty comment is tried first, then the tail is scanned from front to back.
std::optional<ZipFile::EndRecord> ZipFile::FindEndRecord() const
{
    const std::uint64_t length = m_zipStream->Length();
    const std::uint64_t size = std::min<std::uint64_t>(length, MaxEndRecordSize);
    const std::uint64_t start = length - size;
    std::vector<std::uint8_t> tail(size);
    const std::size_t got = m_zipStream->ReadAt(start, tail);
    if (got < MinFileHeaderSize)
        return std::nullopt;
    tail.resize(got);
    const auto recordAt = [&tail](std::size_t at) {
        return EndRecord{U32(tail.data() + at + 12), U32(tail.data() + at + 16)};
    };
    const std::size_t fixed = got - MinEndRecordSize;
    if (U32(tail.data() + fixed) == EndRecordSignature)
        return recordAt(fixed);
    // With a comment: the record whose comment reaches exactly the end of the archive, so
    // that signature bytes inside entry data or inside the comment are not taken for it.
    std::optional<std::size_t> firstMatch;
    for (std::size_t at = 0; at + MinEndRecordSize <= got; ++at) {
        if (U32(tail.data() + at) != EndRecordSignature)
            continue;
        // Fallback for when no comment length fits, for example when extra bytes follow the
        // archive.
        if (!firstMatch)
            firstMatch = at;
        // In a 1000-byte tail, a 22-byte record at 968 with a 10-byte comment ends at exactly 1000
        // and is accepted.
        if (at + MinEndRecordSize + U16(tail.data() + at + 20) == got)
            return recordAt(at);
    }
    if (firstMatch)
        return recordAt(*firstMatch);
    return std::nullopt;
}

void ZipFile::ReadEntries()
{
    if (m_zipStream->Length() < MinEndRecordSize)
        return;
    const std::optional<EndRecord> end = FindEndRecord();
    if (!end)
        return;
    // Widened before adding, since two 32-bit values can sum past 32 bits.
    const std::uint64_t limit = static_cast<std::uint64_t>(end->OffsetCentralDirectory) + end->SizeCentralDirectory;
    std::uint64_t position = end->OffsetCentralDirectory;
    std::uint8_t header[MinCentralDirectorySize];
    while (position < limit) {
        if (m_zipStream->ReadAt(position, header) != sizeof(header))
            return;
        if (U32(header) != CentralDictionaryHeaderSignature)
            return;
        // This field is the disk on which the entry starts; only one stream is read here, so any
        // other disk ends the walk.
        if (U16(header + 34) != 0)
            return;
        const std::uint16_t method = U16(header + 10);
        const std::uint16_t nameLength = U16(header + 28);
        const std::uint16_t extraLength = U16(header + 30);
        const std::uint16_t commentLength = U16(header + 32);
        std::string name(nameLength, '\0');
        if (nameLength > 0 &&
            m_zipStream->ReadAt(position + sizeof(header),
                                std::span(reinterpret_cast<std::uint8_t*>(name.data()), name.size())) != nameLength)
            return;
        Entry entry;
        // Entries packed with another method are still listed, but Extract refuses them.
        entry.Mode = method == 0 ? Compression::Store : method == 8 ? Compression::Deflate : Compression::Invalid;
        // Sizes come from the directory because a local header may hold zeros when the sizes were
        // written after the data.
        entry.CompressedSize = U32(header + 20);
        entry.UncompressedSize = U32(header + 24);
        entry.Offset = U32(header + 42);
        if (!name.empty())
            entry.FileName = name;
        // Advanced before the name test, because its continue would otherwise read the same header
        // forever. With an 8-byte name and no extra field or comment, the step is 46 + 8 = 54.
        position += sizeof(header) + nameLength + extraLength + commentLength;
        if (IsUnsafeName(name)) {
            Log::Warning(LogID::CORE(), "Zip: leaving out an entry whose name is not a plain relative path");
            continue;
        }
        m_entries.push_back(std::move(entry));
    }
}

// Appends to the vector without clearing it, so earlier contents stay in front.
bool ZipFile::Extract(const Entry& entry, std::vector<std::uint8_t>& output) const
{
    return Extract(entry, [&output](std::span<const std::uint8_t> chunk) {
        output.insert(output.end(), chunk.begin(), chunk.end());
        return true;
    });
}

bool ZipFile::Extract(const Entry& entry, Engine::FileWriter& output) const
{
    // A failed write returns false to the copy loop, which then stops.
    return Extract(entry, [&output](std::span<const std::uint8_t> chunk) { return output.Write(chunk).IsOk(); });
}

bool ZipFile::Extract(const Entry& entry, const Sink& output) const
{
    const std::uint64_t length = m_zipStream->Length();
    std::uint8_t header[MinFileHeaderSize];
    if (m_zipStream->ReadAt(entry.Offset, header) != sizeof(header) || U32(header) != LocalFileHeaderSignature)
        return false;
    // The lengths of name and extra field are read again here, as the local header's can differ
    // from the directory's.
    const std::uint64_t data = static_cast<std::uint64_t>(entry.Offset) + sizeof(header) + U16(header + 26) + U16(header + 28);
    // Compared by subtraction, which cannot wrap once data is known to be within the length.
    if (data > length || entry.CompressedSize > length - data)
        return false;
    // Tests the declared size before any output; the copy loops then never deliver more than that
    // size.
    if (entry.UncompressedSize > m_limits.MaxUncompressedSize)
        return false;
    switch (entry.Mode) {
    case Compression::Store: return CopyStored(data, entry, output);
    case Compression::Deflate: return CopyDeflated(data, entry, output);
    case Compression::Invalid: return false;
    }
    return false;
}

bool ZipFile::CopyStored(std::uint64_t offset, const Entry& entry, const Sink& output) const
{
    // Stored bytes are as many as the compressed size says; anything else is damage.
    if (entry.CompressedSize != entry.UncompressedSize)
        return false;
    // At least one byte even for an empty entry, whose loop does not run and which succeeds. A
    // 100-byte entry gets a 100-byte buffer.
    std::vector<std::uint8_t> buffer(std::min<std::size_t>(c_bufferSize, std::max<std::uint32_t>(entry.UncompressedSize, 1)));
    std::uint64_t written = 0;
    while (written < entry.UncompressedSize) {
        const std::size_t wanted = std::min<std::uint64_t>(buffer.size(), entry.UncompressedSize - written);
        const std::size_t got = m_zipStream->ReadAt(offset + written, std::span(buffer).first(wanted));
        // The data ended early or could not be read; the final comparison turns this into false.
        if (got == 0)
            break;
        if (!output(std::span(buffer).first(got)))
            return false;
        written += got;
    }
    return written == entry.UncompressedSize;
}

bool ZipFile::CopyDeflated(std::uint64_t offset, const Entry& entry, const Sink& output) const
{
    // Bounds the declared growth: with a ratio limit of 100, 1000 compressed bytes may declare at
    // most 100000. A compressed size of 0 counts as 1.
    const std::uint64_t ratioBound = std::max<std::uint64_t>(entry.CompressedSize, 1) * m_limits.MaxCompressionRatio;
    if (entry.UncompressedSize > ratioBound)
        return false;
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how zip stores it, without a zlib
    // header or checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::vector<std::uint8_t> in(std::min<std::size_t>(c_bufferSize, std::max<std::uint32_t>(entry.CompressedSize, 1)));
    std::vector<std::uint8_t> out(c_bufferSize);
    std::uint64_t consumed = 0;
    std::uint64_t written = 0;
    bool ended = false;
    bool failed = false;
    // Failures inside the loop set a flag or break instead of returning, so that inflateEnd is
    // reached.
    while (written < entry.UncompressedSize && !ended && !failed) {
        // Refilled only when inflate has used up the input, since next_in points into this same
        // buffer.
        if (stream.avail_in == 0 && consumed < entry.CompressedSize) {
            const std::size_t wanted = std::min<std::uint64_t>(in.size(), entry.CompressedSize - consumed);
            const std::size_t got = m_zipStream->ReadAt(offset + consumed, std::span(in).first(wanted));
            if (got == 0)
                break;
            consumed += got;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(got);
        }
        // Capped by what is still due, so a stream that holds more than declared is cut off at the
        // declared size.
        const std::size_t room = std::min<std::uint64_t>(out.size(), entry.UncompressedSize - written);
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = room - stream.avail_out;
        // Bytes are delivered before the result is examined, because the call that ends the stream
        // can also produce output.
        if (produced > 0) {
            if (!output(std::span(out).first(produced)))
                failed = true;
            written += produced;
        }
        if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR && stream.avail_in == 0 && consumed >= entry.CompressedSize)
            break;
        else if (result != Z_OK && result != Z_BUF_ERROR)
            failed = true;
    }
    inflateEnd(&stream);
    return !failed && written == entry.UncompressedSize;
}

} // namespace Quendle::Core
