#pragma once
// Keeps the stored backend login token unreadable at rest.
//
// Protect seals the token with AES-256-GCM under a key kept in the data folder's key file
// ("login.key", 32 random bytes, mode 0600, made on first use) and answers
// "enc1:" + base64(nonce | ciphertext | tag). Unprotect answers the token of such a value,
// none when it does not decrypt (another key, damage, a missing key file); a value without
// the prefix is an older plain token and is answered as it is. A key file that anyone else
// may read is tightened to 0600 before use. Failures are logged without the token. Any
// thread, one call at a time.

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Online {

class LoginTokenProtector {
public:
    LoginTokenProtector() = delete;

    static constexpr std::string_view c_prefix = "enc1:";
    static constexpr std::string_view c_keyFileName = "login.key";

    // None when no key can be made or kept.
    static std::optional<std::string> Protect(std::string_view token);
    static std::optional<std::string> Unprotect(std::string_view stored);
    static bool IsProtected(std::string_view stored) { return stored.starts_with(c_prefix); }
};

} // namespace Quendle::Online
