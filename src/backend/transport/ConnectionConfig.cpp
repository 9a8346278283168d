/*
 * Builds the connection settings for the production and QA servers from the configured app
 * settings, and lists the hosts they name. An override address shared by the whole process
 * replaces the production address while it is not empty; QA ignores it.
 */
#include "backend/transport/ConnectionConfig.h"

#include "backend/transport/ServerAddress.h"
#include "core/config/CorvaneConfig.h"

namespace Quendle::Corvane {
namespace {

// Created on first use, so code running during static initialisation can already reach it.
std::string& Override()
{
    static std::string url;
    return url;
}

std::shared_ptr<ConnectionConfig> Make(std::string name, const std::string& address)
{
    // An override alone is not enough: the key and secret come from the settings, so without
    // complete ones the result is null.
    const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
    if (!settings || !settings->IsComplete() || address.empty())
        return nullptr;
    return std::make_shared<ConnectionConfig>(std::move(name), address, settings->AppKey(), settings->AppSecret());
}

} // namespace

std::shared_ptr<ConnectionConfig> ConnectionConfig::Production()
{
    const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
    const std::string address = !Override().empty() ? Override() : settings ? settings->ProductionServerURL() : std::string();
    return Make("ConnectionConfig_Production", address);
}

std::shared_ptr<ConnectionConfig> ConnectionConfig::QA()
{
    const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
    return Make("ConnectionConfig_QA", settings ? settings->QAServerURL() : std::string());
}

void ConnectionConfig::SetServerOverride(std::string url) { Override() = std::move(url); }

const std::string& ConnectionConfig::ServerOverride() { return Override(); }

std::vector<std::string> ConnectionConfig::ConfiguredHosts()
{
    std::vector<std::string> hosts;
    const auto add = [&hosts](const std::string& url) {
        // An address that does not parse is skipped, and a host named twice is listed twice.
        if (const std::optional<ServerAddress::Parts> parts = ServerAddress::Parse(url))
            hosts.push_back(parts->host);
    };
    if (const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured()) {
        add(settings->ProductionServerURL());
        add(settings->QAServerURL());
    }
    add(Override());
    return hosts;
}

} // namespace Quendle::Corvane
