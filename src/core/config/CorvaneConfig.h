#pragma once
// The backend client's settings, authored as an entry of ConfigManagerData: the app key sent
// with every signed request, the app secret and the 16 mask bytes the signing key is made
// from (both written as hexadecimal digits), the production and QA server addresses, the
// maker's web site (the link of the built-in upgrade alert) and the store's short-link host.
//
// The addresses are bare https addresses ("https://host", a port allowed); the secret is 1
// to 64 bytes, the mask exactly 16. A value of another form is rejected, so the entry loads
// as none and the game stays offline. The secret and the mask are never logged, not even
// when rejected. There are no built-in values: without this entry there is no backend. A
// small value type once loaded; main thread, like the ConfigManager that holds it.

#include "engine/assets/DataAsset.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core {

class CorvaneConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "CorvaneConfig";
    static constexpr std::size_t c_maxSecretBytes = 64;

    std::string_view TypeName() const override { return TYPE_NAME; }

    const std::string& AppKey() const { return m_appKey; }
    const std::vector<std::uint8_t>& AppSecret() const { return m_appSecret; }
    const std::array<std::uint8_t, 16>& ControlBytes() const { return m_controlBytes; }
    const std::string& ProductionServerURL() const { return m_productionServerURL; }
    const std::string& QAServerURL() const { return m_qaServerURL; }
    const std::string& MakerWebSiteURL() const { return m_makerWebSiteURL; }
    const std::string& StoreLinkHost() const { return m_storeLinkHost; }

    // Every setting is present (an entry without them connects nowhere).
    bool IsComplete() const;

    // The CorvaneConfig in ConfigManager::Instance(), or null when it lists none.
    static std::shared_ptr<CorvaneConfig> Configured();

protected:
    void ReadFields(Engine::AssetFields& fields) override;

private:
    std::string m_appKey;
    std::vector<std::uint8_t> m_appSecret;
    std::array<std::uint8_t, 16> m_controlBytes{};
    bool m_hasControlBytes = false;
    std::string m_productionServerURL;
    std::string m_qaServerURL;
    std::string m_makerWebSiteURL;
    std::string m_storeLinkHost;
};

} // namespace Quendle::Core
