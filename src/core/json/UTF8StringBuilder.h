#pragma once
// UTF8StringBuilder: appends bytes and UTF-8 characters to a byte buffer at a running offset.
//
// A plain value type. The buffer is handed in by whoever creates the builder and handed back
// through `buffer` when done; every append first makes room with
// ByteArrayUtils::EnsureCapacity (at least 256 bytes, then by doubling), which may replace
// the buffer's storage by a larger one but keeps the bytes already written. An append that
// would pass the largest byte array writes nothing and returns false. Not synchronised.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace Quendle::Core::Internal::DoubleConversion {

class UTF8StringBuilder {
public:
    UTF8StringBuilder(std::vector<uint8_t> buffer, int32_t position) : buffer(std::move(buffer)), offset(position) { }

    [[nodiscard]] bool AddCharacter(uint8_t byte);
    // Writes the UTF-8 form of codePoint (the three-byte form for a surrogate half);
    // nothing for a value above 0x10FFFF.
    [[nodiscard]] bool AddCharacter(uint32_t codePoint);
    [[nodiscard]] bool AddString(std::span<const uint8_t> bytes);
    [[nodiscard]] bool AddSubstring(std::span<const uint8_t> bytes, int32_t length);
    [[nodiscard]] bool AddSubstring(std::span<const uint8_t> bytes, int32_t start, int32_t length);
    // The byte count times.
    [[nodiscard]] bool AddPadding(uint8_t byte, int32_t count);

    // 1 below 0x80, 2 below 0x800, 3 up to 0xFFFF, 4 up to 0x10FFFF, 0 above.
    static int32_t GetNumberOfEncodedBytes(uint32_t codePoint);

    std::vector<uint8_t> buffer;
    int32_t offset;
};

} // namespace Quendle::Core::Internal::DoubleConversion
