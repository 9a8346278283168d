/*
 * Appends bytes and UTF-8 encoded code points to a buffer at a running offset. Each append first
 * asks EnsureCapacity for the room it needs, then writes, then advances the offset, so a refused
 * append returns false with the offset unchanged.
 */
#include "core/json/UTF8StringBuilder.h"

#include "core/collections/ByteArrayUtils.h"

#include <cstring>

namespace Quendle::Core::Internal::DoubleConversion {

// Writes the byte as it is, while the uint32_t overload encodes: 0xE9 gives one byte here but 0xC3
// 0xA9 there. The argument's type decides which one runs.
bool UTF8StringBuilder::AddCharacter(uint8_t byte)
{
    if (!ByteArrayUtils::EnsureCapacity(buffer, offset, 1)) {
        return false;
    }
    buffer[static_cast<size_t>(offset++)] = byte;
    return true;
}

bool UTF8StringBuilder::AddCharacter(uint32_t codePoint)
{
    const int32_t length = GetNumberOfEncodedBytes(codePoint);
    // A value above 0x10FFFF has no encoding; it is skipped and still counts as success.
    if (length == 0) {
        return true;
    }
    if (!ByteArrayUtils::EnsureCapacity(buffer, offset, length)) {
        return false;
    }
    // Taken after EnsureCapacity, since a vector that grows moves its storage.
    uint8_t* out = buffer.data() + offset;
    switch (length) {
    case 1:
        out[0] = static_cast<uint8_t>(codePoint);
        break;
    case 2:
        out[0] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        break;
    case 3:
        // The lead byte takes the top four bits and the other two take six each: U+20AC becomes
        // 0xE2 0x82 0xAC.
        out[0] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        break;
    default:
        out[0] = static_cast<uint8_t>(0xF0 | (codePoint >> 18));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        break;
    }
    offset += length;
    return true;
}

bool UTF8StringBuilder::AddString(std::span<const uint8_t> bytes)
{
    return AddSubstring(bytes, 0, static_cast<int32_t>(bytes.size()));
}

bool UTF8StringBuilder::AddSubstring(std::span<const uint8_t> bytes, int32_t length)
{
    return AddSubstring(bytes, 0, length);
}

// The range from start to start + length must lie within bytes. A zero or negative length appends
// nothing and succeeds.
bool UTF8StringBuilder::AddSubstring(std::span<const uint8_t> bytes, int32_t start, int32_t length)
{
    if (length <= 0) {
        return true;
    }
    if (!ByteArrayUtils::EnsureCapacity(buffer, offset, length)) {
        return false;
    }
    std::memcpy(buffer.data() + offset, bytes.subspan(static_cast<size_t>(start), static_cast<size_t>(length)).data(),
        static_cast<size_t>(length));
    offset += length;
    return true;
}

bool UTF8StringBuilder::AddPadding(uint8_t byte, int32_t count)
{
    if (count <= 0) {
        return true;
    }
    if (!ByteArrayUtils::EnsureCapacity(buffer, offset, count)) {
        return false;
    }
    std::memset(buffer.data() + offset, byte, static_cast<size_t>(count));
    offset += count;
    return true;
}

int32_t UTF8StringBuilder::GetNumberOfEncodedBytes(uint32_t codePoint)
{
    if (codePoint < 0x80) {
        return 1;
    }
    if (codePoint < 0x800) {
        return 2;
    }
    // Surrogate halves fall in this range and get three bytes like their neighbours, so 0xD800 is
    // written as 0xED 0xA0 0x80; rejecting them is left to the caller.
    if (codePoint <= 0xFFFF) {
        return 3;
    }
    if (codePoint <= 0x10FFFF) {
        return 4;
    }
    return 0;
}

} // namespace Quendle::Core::Internal::DoubleConversion
