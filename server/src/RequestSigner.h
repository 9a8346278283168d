#pragma once
// Derives the signing key the game and this server share, and signs or checks messages.
//
// Key bytes: K[i] = secret[i] XOR mask[i] for i below min(n, 16), 0 for 16 <= i < n (n is the
// secret's length). The HMAC-SHA1 key is the ASCII text of lower-case hex(K), 2n characters.
// A signature is the lower-case hex HMAC-SHA1 of the exact message bytes (40 characters).
// Immutable after construction, so one signer may be shared between threads. The key text
// is a secret: it is never logged.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Zindle::Server {

class RequestSigner {
public:
    RequestSigner(std::string_view secret, std::span<const std::uint8_t> mask);

    std::string Sign(std::string_view message) const;
    // Constant-time comparison with the signature of message; false for any other length.
    bool Verify(std::string_view message, std::string_view signature) const;

    // The derived HMAC key text (for the known-answer checks of the key derivation).
    const std::string& KeyText() const { return m_keyText; }

private:
    std::string m_keyText;
};

// Lower-case hexadecimal text of bytes.
std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace Zindle::Server
