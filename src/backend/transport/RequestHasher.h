#pragma once
// The HMAC-SHA1 signer of request messages, keyed with the signing key shared with the
// backend.
//
// The key comes from the app secret S (n bytes) and a 16-byte mask M: key byte i is
// S[i] ^ M[i] for i below min(n, 16) and 0 from 16 up to n; the HMAC key is the ASCII text of
// those n bytes in lower-case hexadecimal (2n characters). The key text never leaves this
// object (it is not logged and has no accessor outside tests). Sign answers the 40
// lower-case hexadecimal digits of the HMAC-SHA1 of the bytes. Copyable; any thread.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class RequestHasher {
public:
    using Mask = std::array<std::uint8_t, 16>;

    RequestHasher(std::span<const std::uint8_t> secret, const Mask& mask);

    // The HMAC key text for (secret, mask).
    static std::string DeriveKeyText(std::span<const std::uint8_t> secret, const Mask& mask);
    // Empty when the digest cannot be made.
    std::string Sign(std::span<const std::uint8_t> message) const;

    static std::string ToLowerHex(std::span<const std::uint8_t> bytes);

private:
    std::string m_key;
};

} // namespace Quendle::Corvane
