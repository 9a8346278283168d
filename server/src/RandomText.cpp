/*
 * Draws bytes from OpenSSL's random generator and spells them in hexadecimal, 32 bytes for a token
 * and 16 for a GUID, ending the process if the generator fails.
 */
#include "server/src/RandomText.h"

#include "server/src/RequestSigner.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace Zindle::Server {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> RandomBytes()
{
    std::array<std::uint8_t, N> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        // Without a working random source no credential may be issued at all.
        std::abort();
    }
    return bytes;
}

} // namespace

std::string RandomText::Token()
{
    return HexText(RandomBytes<32>());
}

std::string RandomText::Guid()
{
    auto bytes = RandomBytes<16>();
    // Sets the version 4 and variant bits of a random UUID: 0xa7 in byte 6 becomes 0x47, and 0xff
    // in byte 8 becomes 0xbf.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
    const std::string hex = HexText(bytes);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-"
        + hex.substr(20);
}

} // namespace Zindle::Server
