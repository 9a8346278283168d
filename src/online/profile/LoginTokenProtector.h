#pragma once
// Keeps the stored backend login token unreadable at rest.
//
// Protect seals the token with AES-256-GCM and answers "enc1:" + base64(nonce | ciphertext |
// tag). The key (32 random bytes, made on first use) lives in the desktop's keyring (the
// Secret Service, LoginKeyStore) when one answers within c_keyStoreTimeoutSeconds; without
// one (no session bus, headless runs) in the data folder's key file ("login.key", mode
// 0600), with one warning. A key file already there stays the key. The keyring is asked
// once a run, on a thread of its own, so only the first use can wait, and never longer than
// the time-out. Unprotect answers the token of such a value under either key, none when it
// does not decrypt (another key, damage, no key); a value without the prefix is an older
// plain token and is answered as it is. A key file that anyone else may read is tightened
// to 0600 before use. Failures are logged without the token. Any thread, one call at a time.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Online {

class LoginKeyStore;

class LoginTokenProtector {
public:
    LoginTokenProtector() = delete;

    static constexpr std::string_view c_prefix = "enc1:";
    static constexpr std::string_view c_keyFileName = "login.key";
    static constexpr double c_keyStoreTimeoutSeconds = 2.0;

    // Another keyring (tests); none puts the desktop's Secret Service back. Forgets what
    // the keyring said before.
    static void SetKeyStore(std::shared_ptr<LoginKeyStore> store, double timeoutSeconds = c_keyStoreTimeoutSeconds);

    // None when no key can be made or kept.
    static std::optional<std::string> Protect(std::string_view token);
    static std::optional<std::string> Unprotect(std::string_view stored);
    static bool IsProtected(std::string_view stored) { return stored.starts_with(c_prefix); }
};

} // namespace Quendle::Online
