#pragma once
// The hosts of the outward links, authored as an entry of ConfigManagerData.
//
// m_serverURL is the backend service's production server and m_supportURL the
// customer-support page, each a bare "https://host" address (a port is allowed; no path,
// query or fragment). An authored value of another form is rejected, so the entry loads as
// none and the links it would make stay empty. Not open to debug overrides: a host that
// a local party could change would redirect the player. A small value type once loaded;
// main thread, like the ConfigManager that holds it.

#include "engine/assets/DataAsset.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Core {

class LinkConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "LinkConfig";

    LinkConfig() = default;
    LinkConfig(std::string serverURL, std::string supportURL)
        : m_serverURL(std::move(serverURL)), m_supportURL(std::move(supportURL))
    {
    }

    std::string_view TypeName() const override { return TYPE_NAME; }

    const std::string& ServerURL() const { return m_serverURL; }
    const std::string& SupportURL() const { return m_supportURL; }

    // The LinkConfig in ConfigManager::Instance(), or null when it lists none.
    static std::shared_ptr<LinkConfig> Configured();

    // True for "https://" followed by a host (and optional ":port") only.
    static bool IsBareHttpsAddress(std::string_view address);

protected:
    void ReadFields(Engine::AssetFields& fields) override;

private:
    std::string m_serverURL;
    std::string m_supportURL;
};

} // namespace Quendle::Core
