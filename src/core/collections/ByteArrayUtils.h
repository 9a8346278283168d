#pragma once
// Growth, resizing and comparison of byte arrays for writers that append into a reused
// buffer.
//
// All functions are stateless and may be called from any thread on arrays the caller owns.
// Arrays never grow past c_maxArrayLength bytes: EnsureCapacity reports that as a failed
// value (with a console error) instead of growing. A negative size or a clone longer than
// its source is a programming error and throws. Arrays are never absent here: an empty
// array is just an array of length 0.

#include <cstdint>
#include <span>
#include <vector>

namespace Quendle::Core {

class ByteArrayUtils {
public:
    // The largest byte array the writers will grow to.
    static constexpr int32_t c_maxArrayLength = 0x7FFFFFC7;
    static constexpr int32_t c_minGrowLength = 256;

    // Makes room for appendLength more bytes after offset. Growth goes to at least 256
    // bytes, then by doubling (or straight to the size needed when that is larger); bytes
    // already written are kept. False, with the array unchanged, when the result would pass
    // c_maxArrayLength.
    [[nodiscard]] static bool EnsureCapacity(std::vector<uint8_t>& bytes, int32_t offset, int32_t appendLength);

    // Gives the array exactly newSize bytes: the first min(newSize, old length) are kept,
    // the rest are zero. Throws std::out_of_range naming "newSize" for a negative size.
    static void FastResize(std::vector<uint8_t>& array, int32_t newSize);

    // A new array holding the first newSize bytes of src. Throws std::out_of_range naming
    // "newSize" for a negative size and std::invalid_argument "length < newSize" when src is
    // shorter than newSize.
    static std::vector<uint8_t> FastCloneWithResize(std::span<const uint8_t> src, int32_t newSize);

    // Whether xs[xsOffset, xsOffset + xsCount) equals the whole of ys. A range that reaches
    // outside its array is unequal to anything.
    static bool Equals(std::span<const uint8_t> xs, int32_t xsOffset, int32_t xsCount, std::span<const uint8_t> ys);
    // Whether the two ranges hold the same bytes (two empty ranges are equal).
    static bool Equals(std::span<const uint8_t> xs, int32_t xsOffset, int32_t xsCount,
        std::span<const uint8_t> ys, int32_t ysOffset, int32_t ysCount);
};

} // namespace Quendle::Core
