#pragma once
// Random sources.
//
// Random is the one seedable, main-thread generator the game draws from (shuffles,
// puzzle picks, tips). SecureRandom fills buffers from the operating system's
// cryptographic generator (nonces, journal bytes); tests may install a deterministic
// source in its place and must remove it again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace Engine {

class Random {
public:
    // Restarts the sequence; the generator starts from a time-based seed otherwise.
    static void Seed(std::uint32_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Uniform float in [0, 1).
    static float Value();
};

class SecureRandom {
public:
    using Source = std::function<void(std::span<std::uint8_t>)>;

    // Fills the buffer; false only when the system generator failed (the buffer is then zeroed).
    static bool Fill(std::span<std::uint8_t> out);
    // Installs a replacement source (tests); an empty source restores the system generator.
    static void SetSource(Source source);
};

} // namespace Engine
