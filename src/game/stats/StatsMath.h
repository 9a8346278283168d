#pragma once
// Arithmetic shared by the lifetime and the watch figures: the five-slot rolling window of
// scores, its mean, the average score and counters that saturate instead of wrapping (a
// damaged stored figure near the limit must not overflow). Stateless; any thread.

#include <array>
#include <cstdint>

class StatsMath {
public:
    static constexpr std::int32_t c_emptySlot = -1;
    using Window = std::array<std::int32_t, 5>;

    StatsMath() = delete;

    // One pass over the slots: an empty slot takes the score and the pass goes on; a filled
    // slot takes the next slot's value, and a filled last slot the score. A fresh window
    // becomes five copies of the first score; later scores shift it left by one.
    static void Push(Window& window, std::int32_t score);
    // Mean of the filled slots as a float; 0 when all are empty.
    static float Mean(const Window& window);
    // total / count as a float division; 0 when count is not positive.
    static float Average(std::int32_t total, std::int32_t count);
    static std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b);
};
