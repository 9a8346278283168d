#pragma once
// A 128-bit hash value made of four 32-bit words, and its conversion from bytes.
//
// ByteArrayToHash128 reads four unsigned 32-bit little-endian words at offsets 0, 4, 8
// and 12 and makes the hash from them in that order; fewer than 16 bytes are an argument
// error (std::invalid_argument). Any thread.

#include <cstdint>
#include <span>

namespace Quendle::Core {

struct Hash128 {
    std::uint32_t u32_0 = 0;
    std::uint32_t u32_1 = 0;
    std::uint32_t u32_2 = 0;
    std::uint32_t u32_3 = 0;
    friend bool operator==(const Hash128&, const Hash128&) = default;
};

class HashUtils {
public:
    HashUtils() = delete;

    static Hash128 ByteArrayToHash128(std::span<const std::uint8_t> bytes);
};

} // namespace Quendle::Core
