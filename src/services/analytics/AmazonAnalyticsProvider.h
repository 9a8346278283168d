#pragma once
// The provider for the cloud mobile-analytics service. Its identifiers (account, app id,
// identity pool, roles, regions) are authored settings with no built-in account. The
// manager is made on the first focus change or send (the SDK's dispatcher component added
// to the hub's object first) and kept.
//
// Send: integers, floats, doubles and enumeration values become numeric metrics (doubles);
// text goes through AddEventString; flags and any other kind become a text attribute of
// their text form ("True"/"False"). AddEventString: an empty text is sent as " "; a text of
// at most 255 UTF-16 units is one attribute; a longer one is cut into pieces of 255 units
// named NAME0, NAME1, ... (a character outside the basic plane is never cut in half, so
// such a piece may hold 254 units). SetUserID does nothing. Main thread only.

#include "engine/core/Component.h"
#include "services/analytics/AnalyticsProvider.h"
#include "services/analytics/CloudAnalyticsManager.h"

#include <functional>
#include <map>
#include <string>

namespace Quendle::Analytics {

// The cloud SDK's main-thread dispatcher (its callbacks reach the game through it).
class CloudAnalyticsDispatcher final : public Engine::Component {
    ENGINE_COMPONENT(CloudAnalyticsDispatcher, "Quendle.Analytics.CloudAnalyticsDispatcher")
};

class AmazonAnalyticsProvider final : public AnalyticsProvider {
public:
    static constexpr std::size_t c_maxAttributeUnits = 255;
    using ManagerFactory = std::function<CloudAnalyticsManager&(const std::string& appId, const CloudCredentials&,
                                                                const std::string& region, const CloudAnalyticsConfig&)>;

    // Null: CloudAnalyticsManager::GetOrCreate.
    explicit AmazonAnalyticsProvider(ManagerFactory factory = nullptr);

    void ResumeSession() override;
    void PauseSession() override;
    void Send(const AnalyticEvent& analyticEvent) override;
    void SetUserID(const std::string&) override {}

    void CreateManagerIfNeeded();
    static void AddEventString(CloudCustomEvent* event, const std::string& name, const std::string& value);
    void AddAMAEventData(std::map<std::string, std::string>& data);

    std::string AccountIdentifier;
    std::string MobileAnalyticsApplicationIdentifier;
    std::string IdentityPoolIdentifier;
    std::string UnauthenticatedRole;
    std::string AuthenticatedRole;
    std::string CognitoRegion = "us-east-1";
    std::string MobileAnalyticsRegion = "us-east-1";

    CloudAnalyticsManager* Manager() const { return m_manager; }

private:
    ManagerFactory m_factory;
    CloudAnalyticsManager* m_manager = nullptr;
    std::string m_amaSessionPath;
    std::string m_amazonClientId;
};

} // namespace Quendle::Analytics
