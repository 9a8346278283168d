#pragma once
// A holder of the key that seals the stored login token, outside the save's folder.
//
// Lookup answers the key's text when the holder has one, none when it has none; `reachable`
// tells whether the holder answered at all. Store keeps a key's text; false when it could
// not. Either may block (a desktop keyring over D-Bus may wait for its daemon or for the
// player to unlock it), so callers bound them with a time-out. Any thread.
//
// SecretServiceKeyStore keeps it in the desktop's Secret Service (libsecret), under the
// attributes {"application": "zindle", "purpose": "login-token-key", "folder": the data
// folder}. It is reachable only with a session bus (DBUS_SESSION_BUS_ADDRESS set) and
// unless ZINDLE_SECRET_SERVICE is "off" (the test runs set it, so no test touches the
// desktop's keyring).

#include <optional>
#include <string>

namespace Quendle::Online {

class LoginKeyStore {
public:
    virtual ~LoginKeyStore() = default;
    virtual std::optional<std::string> Lookup(bool& reachable) = 0;
    virtual bool Store(const std::string& keyText) = 0;
};

class SecretServiceKeyStore final : public LoginKeyStore {
public:
    explicit SecretServiceKeyStore(std::string folder) : m_folder(std::move(folder)) {}

    static bool Available();
    std::optional<std::string> Lookup(bool& reachable) override;
    bool Store(const std::string& keyText) override;

private:
    std::string m_folder;
};

} // namespace Quendle::Online
