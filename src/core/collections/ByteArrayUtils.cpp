/*
 * Grows, copies and compares byte buffers, checking sizes and ranges before touching the bytes.
 * EnsureCapacity picks a new length and leaves the resizing to FastResize, so a vector's size here
 * means the room available, not the bytes written. Equals validates both ranges first, then
 * compares them in the widest words that fit.
 */
#include "core/collections/ByteArrayUtils.h"

#include "engine/core/Console.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Quendle::Core {
namespace {

constexpr const char* c_maximumSizeMessage =
    "byte[] size reached maximum size of array(0x7FFFFFC7), can not write to single byte[]. "
    "See the documentation of the largest array the platform allows.";

// Reads through memcpy because the address may not be aligned for T, which a cast pointer would
// require.
template <typename T>
T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

} // namespace

bool ByteArrayUtils::EnsureCapacity(std::vector<uint8_t>& bytes, int32_t offset, int32_t appendLength)
{
    // Widened to 64 bits so that offset plus appendLength cannot overflow int32_t.
    const int64_t needed = static_cast<int64_t>(offset) + appendLength;
    const int64_t length = static_cast<int64_t>(bytes.size());
    if (length >= needed) {
        return true;
    }
    // An empty array that needs 10 bytes gets 256, which spares small buffers repeated growth.
    if (needed < c_minGrowLength) {
        FastResize(bytes, c_minGrowLength);
        return true;
    }
    // A single array cannot hold more; refusing here keeps the caller's bytes intact.
    if (length >= c_maxArrayLength || needed > c_maxArrayLength) {
        Engine::Console::Error(c_maximumSizeMessage);
        return false;
    }
    // From 256 bytes, a need of 300 gives 512 and a need of 1000 gives 1000. A doubling beyond the
    // int32_t maximum is replaced by c_maxArrayLength, which keeps the cast below in range.
    const int64_t doubled = 2 * length;
    const int64_t newSize = doubled > std::numeric_limits<int32_t>::max()
        ? c_maxArrayLength
        : std::max(doubled, needed);
    FastResize(bytes, static_cast<int32_t>(newSize));
    return true;
}

void ByteArrayUtils::FastResize(std::vector<uint8_t>& array, int32_t newSize)
{
    if (newSize < 0) {
        throw std::out_of_range("newSize");
    }
    if (array.size() != static_cast<size_t>(newSize)) {
        array.resize(static_cast<size_t>(newSize));
    }
}

std::vector<uint8_t> ByteArrayUtils::FastCloneWithResize(std::span<const uint8_t> src, int32_t newSize)
{
    if (newSize < 0) {
        throw std::out_of_range("newSize");
    }
    if (src.size() < static_cast<size_t>(newSize)) {
        throw std::invalid_argument("length < newSize");
    }
    // The checks above keep begin() + newSize within src.
    return std::vector<uint8_t>(src.begin(), src.begin() + newSize);
}

bool ByteArrayUtils::Equals(std::span<const uint8_t> xs, int32_t xsOffset, int32_t xsCount, std::span<const uint8_t> ys)
{
    return Equals(xs, xsOffset, xsCount, ys, 0, static_cast<int32_t>(ys.size()));
}

bool ByteArrayUtils::Equals(std::span<const uint8_t> xs, int32_t xsOffset, int32_t xsCount,
    std::span<const uint8_t> ys, int32_t ysOffset, int32_t ysCount)
{
    if (xsCount != ysCount) {
        return false;
    }
    const auto inside = [](std::span<const uint8_t> bytes, int32_t offset, int32_t count) {
        // The signs are tested before the casts, because a negative value would turn into a huge
        // size_t.
        return offset >= 0 && count >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(count) <= bytes.size();
    };
    if (!inside(xs, xsOffset, xsCount) || !inside(ys, ysOffset, ysCount)) {
        return false;
    }
    const uint8_t* x = xs.data() + xsOffset;
    const uint8_t* y = ys.data() + ysOffset;
    const int32_t count = xsCount;
    if (count >= 8) {
        // Whole words, then one last word that overlaps the previous one so that no byte
        // is compared on its own.
        for (int32_t i = 0; i + 8 <= count; i += 8) {
            if (Load<uint64_t>(x + i) != Load<uint64_t>(y + i)) {
                return false;
            }
        }
        // With 13 bytes the loop compares 0 to 7 and this compares 5 to 12; with 16 it merely
        // repeats the last word.
        return Load<uint64_t>(x + count - 8) == Load<uint64_t>(y + count - 8);
    }
    int32_t i = 0;
    // Here count is 0 to 7, so its bits select the loads: 7 compares bytes 0 to 3, then 4 and 5,
    // then 6.
    if (count & 4) {
        if (Load<uint32_t>(x) != Load<uint32_t>(y)) {
            return false;
        }
        i += 4;
    }
    if (count & 2) {
        if (Load<uint16_t>(x + i) != Load<uint16_t>(y + i)) {
            return false;
        }
        i += 2;
    }
    if (count & 1) {
        return x[i] == y[i];
    }
    // Reached when every selected load matched, and also when count is 0.
    return true;
}

} // namespace Quendle::Core
