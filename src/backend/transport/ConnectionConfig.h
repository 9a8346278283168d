#pragma once
// The connection settings of the backend: the bootstrap address requests are posted to
// until a handshake names another, the app key sent as "key", and the app secret the
// signing key is made from (with the mask of the client's settings).
//
// Production() and QA() build the settings of the two servers from the game's configured
// values (Core::CorvaneConfig in ConfigManagerData); a development override of the address
// (the --server option or ZINDLE_SERVER, see SetServerOverride) replaces the production
// address. Each call makes a new object; the connection manager tells settings apart by
// object. The secret is never logged; ToString shows the name and the address only. A
// small value type held shared; main thread only.

#include "engine/assets/DataAsset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class ConnectionConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "ConnectionConfig";

    struct SpecialByteArray {
        std::vector<std::uint8_t> Bytes;
    };

    ConnectionConfig() = default;
    ConnectionConfig(std::string name, std::string serverURL, std::string appKey, std::vector<std::uint8_t> secret)
        : Name(std::move(name)), ServerURL(std::move(serverURL)), AppKey(std::move(appKey)), AppSecretBytes{std::move(secret)}
    {
    }

    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string Name;
    std::string ServerURL;
    std::string AppKey;
    SpecialByteArray AppSecretBytes;

    // Null when the game's configuration holds no usable backend settings.
    static std::shared_ptr<ConnectionConfig> Production();
    static std::shared_ptr<ConnectionConfig> QA();

    // A development address for the production settings (already checked with
    // ServerAddress::IsAcceptableOverride); empty removes it.
    static void SetServerOverride(std::string url);
    static const std::string& ServerOverride();
    // The hosts a handshake may name over https: those of the production and QA addresses
    // and of the override.
    static std::vector<std::string> ConfiguredHosts();
};

} // namespace Quendle::Corvane
