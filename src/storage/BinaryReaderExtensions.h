#pragma once
// The variable-length 32-bit integer of the save file.
//
// The value, taken as unsigned, is cut into 7-bit groups written least significant first;
// every byte but the last has bit 7 set, so values below 128 take one byte and no value takes
// more than five. Stateless; any thread.

#include <cstdint>
#include <optional>
#include <vector>

namespace Quendle::Core::Storage {

class BinaryReaderExtensions {
public:
    // Appends the encoding of `value` and returns the number of bytes written (1 to 5).
    static int WriteCompressedInt32(std::vector<std::uint8_t>& writer, std::int32_t value)
    {
        std::uint32_t rest = static_cast<std::uint32_t>(value);
        int written = 1;
        while (rest >= 0x80) {
            writer.push_back(static_cast<std::uint8_t>(rest | 0x80));
            rest >>= 7;
            ++written;
        }
        writer.push_back(static_cast<std::uint8_t>(rest));
        return written;
    }

    // Reads at most five bytes from `nextByte` (a callable giving the next byte, or none at the
    // end of the input) and returns the value at the first byte with bit 7 clear. Gives 0 when
    // the fifth byte still has bit 7 set or the input ends first; bits beyond the 32nd are dropped.
    template <class NextByte>
    static std::int32_t ReadCompressedInt32(NextByte&& nextByte)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 5; ++i) {
            const std::optional<std::uint8_t> byte = nextByte();
            if (!byte) {
                return 0;
            }
            value |= static_cast<std::uint32_t>(*byte & 0x7F) << (7 * i);
            if ((*byte & 0x80) == 0) {
                return static_cast<std::int32_t>(value);
            }
        }
        return 0;
    }
};

} // namespace Quendle::Core::Storage
