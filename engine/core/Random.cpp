/*
 * Draws game numbers from one Mersenne Twister, created on first use and not locked, and fills
 * byte buffers from OpenSSL unless a replacement source is installed behind a mutex.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

#include <openssl/rand.h>

namespace Engine {
namespace {

std::mt19937& Generator()
{
    static std::mt19937 generator(static_cast<std::uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

struct SecureSourceSlot {
    std::mutex mutex;
    SecureRandom::Source source;
};

SecureSourceSlot& SecureSlot()
{
    static SecureSourceSlot slot;
    return slot;
}

} // namespace

void Random::Seed(std::uint32_t seed)
{
    Generator().seed(seed);
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Both bounds of the distribution are inclusive, hence the minus one: Range(0, 3) draws 0, 1
    // or 2.
    std::uniform_int_distribution<int> distribution(minInclusive, maxExclusive - 1);
    return distribution(Generator());
}

float Random::Range(float minInclusive, float maxInclusive)
{
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    // Draw on a 24-bit lattice so that both ends can come out.
    const std::uint32_t step = std::uniform_int_distribution<std::uint32_t>(0, 1u << 24)(Generator());
    const float t = static_cast<float>(step) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

float Random::Value()
{
    // The largest step is one short of the divisor, so the result stays below 1; a float holds
    // each of these integers exactly.
    const std::uint32_t step = std::uniform_int_distribution<std::uint32_t>(0, (1u << 24) - 1)(Generator());
    return static_cast<float>(step) / static_cast<float>(1u << 24);
}

bool SecureRandom::Fill(std::span<std::uint8_t> out)
{
    SecureSourceSlot& slot = SecureSlot();
    {
        // The source runs with the lock held, so it must not call Fill or SetSource itself.
        std::lock_guard lock(slot.mutex);
        if (slot.source) {
            slot.source(out);
            return true;
        }
    }
    if (out.empty()) {
        return true;
    }
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
        std::memset(out.data(), 0, out.size());
        return false;
    }
    return true;
}

void SecureRandom::SetSource(Source source)
{
    SecureSourceSlot& slot = SecureSlot();
    std::lock_guard lock(slot.mutex);
    slot.source = std::move(source);
}

} // namespace Engine
