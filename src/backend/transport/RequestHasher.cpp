/*
 * Signs message bytes with a key text that is derived once, in the constructor, and kept for every
 * later signature. Both the key text and the digest go through the same hexadecimal writer.
 */
#include "backend/transport/RequestHasher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <vector>

namespace Quendle::Corvane {

RequestHasher::RequestHasher(std::span<const std::uint8_t> secret, const Mask& mask)
    : m_key(DeriveKeyText(secret, mask))
{
}

std::string RequestHasher::DeriveKeyText(std::span<const std::uint8_t> secret, const Mask& mask)
{
    std::vector<std::uint8_t> key(secret.size(), 0);
    // With a 20-byte secret, 16 bytes are masked and the last 4 stay 0, giving 40 characters of
    // key text.
    const std::size_t masked = std::min(secret.size(), mask.size());
    for (std::size_t i = 0; i < masked; ++i)
        key[i] = static_cast<std::uint8_t>(secret[i] ^ mask[i]);
    return ToLowerHex(key);
}

std::string RequestHasher::Sign(std::span<const std::uint8_t> message) const
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // An empty span may hold a null pointer, so HMAC gets the address of a real byte with length
    // 0.
    static const unsigned char c_empty = 0;
    const unsigned char* data = message.empty() ? &c_empty : message.data();
    if (HMAC(EVP_sha1(), m_key.data(), static_cast<int>(m_key.size()), data, message.size(), digest.data(), &length) ==
            nullptr ||
        length != 20)
        return {};
    return ToLowerHex(std::span<const std::uint8_t>(digest.data(), length));
}

std::string RequestHasher::ToLowerHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char c_hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High half first: 0xAF becomes "af".
        text += c_hex[byte >> 4];
        text += c_hex[byte & 0x0F];
    }
    return text;
}

} // namespace Quendle::Corvane
