/*
 * The window functions share one marker for a slot without a score, and the sums are widened to 64
 * bits before they are narrowed or divided.
 */
#include "game/stats/StatsMath.h"

#include <algorithm>
#include <limits>

void StatsMath::Push(Window& window, std::int32_t score)
{
    // Going forwards reads each next slot before it is overwritten: 10, 20, 30, 40, 50 with 60
    // becomes 20, 30, 40, 50, 60.
    for (std::size_t i = 0; i < window.size(); ++i) {
        if (window[i] == c_emptySlot)
            window[i] = score;
        else if (i + 1 < window.size())
            window[i] = window[i + 1];
        else
            window[i] = score;
    }
}

float StatsMath::Mean(const Window& window)
{
    std::int64_t total = 0;
    int filled = 0;
    for (const std::int32_t slot : window) {
        if (slot != c_emptySlot) {
            total += slot;
            ++filled;
        }
    }
    return filled == 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(filled);
}

float StatsMath::Average(std::int32_t total, std::int32_t count)
{
    return count > 0 ? static_cast<float>(total) / static_cast<float>(count) : 0.0f;
}

std::int32_t StatsMath::SaturatingAdd(std::int32_t a, std::int32_t b)
{
    // 2147483647 plus 1 is held exactly here, then clamped back to 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}
