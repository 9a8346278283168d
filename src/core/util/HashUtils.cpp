/*
 * Turns the first 16 bytes of a span into a four-word hash; the public method's size check keeps
 * the helper's unchecked indexing in range.
 */
#include "core/util/HashUtils.h"

#include <stdexcept>
#include <string>

namespace Quendle::Core {

namespace {

std::uint32_t LittleEndianWord(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Bytes 01 02 00 00 give 0x0201 on a host of either byte order.
    return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

} // namespace

Hash128 HashUtils::ByteArrayToHash128(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 16)
        throw std::invalid_argument("ByteArrayToHash128 needs 16 bytes, got " + std::to_string(bytes.size()));
    return {LittleEndianWord(bytes, 0), LittleEndianWord(bytes, 4), LittleEndianWord(bytes, 8),
            LittleEndianWord(bytes, 12)};
}

} // namespace Quendle::Core
