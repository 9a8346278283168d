/*
 * Turns a secret and a mask into a hexadecimal key text once, in the constructor, and uses that
 * text as the HMAC-SHA1 key of each signature. Verify does not decode the given signature: it
 * signs the message again through Sign and compares the two texts.
 */
#include "server/src/RequestSigner.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <vector>

namespace Zindle::Server {

std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char c_digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(c_digits[b >> 4]);
        text.push_back(c_digits[b & 0x0f]);
    }
    return text;
}

RequestSigner::RequestSigner(std::string_view secret, std::span<const std::uint8_t> mask)
{
    std::vector<std::uint8_t> key(secret.size(), 0);
    // A 20-byte secret with a 16-byte mask gets 16 mixed bytes and four zero bytes, so the key
    // text is 40 characters long and ends in eight zeros.
    const std::size_t mixed = std::min(secret.size(), std::min<std::size_t>(mask.size(), 16));
    for (std::size_t i = 0; i < mixed; ++i) {
        key[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(secret[i]) ^ mask[i]);
    }
    m_keyText = HexText(key);
}

std::string RequestSigner::Sign(std::string_view message) const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), m_keyText.data(), static_cast<int>(m_keyText.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return HexText(std::span<const std::uint8_t>(digest, length));
}

bool RequestSigner::Verify(std::string_view message, std::string_view signature) const
{
    const std::string expected = Sign(message);
    // The sizes are compared first because CRYPTO_memcmp reads expected.size() bytes from both
    // sides.
    return signature.size() == expected.size()
        && CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) == 0;
}

} // namespace Zindle::Server
