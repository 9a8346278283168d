#pragma once
// In-place shuffles of a letter array and of a list, drawing from the shared engine random
// source (Engine::Random), so a seeded run deals the same order. Main thread (the random
// source is not synchronised).

#include "engine/core/Random.h"

#include <cstddef>
#include <span>
#include <utility>

class Utility {
public:
    Utility() = delete;

    // Swaps element i with a uniformly chosen element of [i, n), for i from the first on.
    template <typename T>
    static void ShuffleArray(std::span<T> items)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto j = static_cast<std::size_t>(
                Engine::Random::Range(static_cast<int>(i), static_cast<int>(items.size())));
            std::swap(items[i], items[j]);
        }
    }

    // The same walk over a list, reading its count afresh at every step.
    template <typename List>
    static void Shuffle(List& list)
    {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const auto j = static_cast<std::size_t>(
                Engine::Random::Range(static_cast<int>(i), static_cast<int>(list.size())));
            std::swap(list[i], list[j]);
        }
    }
};
