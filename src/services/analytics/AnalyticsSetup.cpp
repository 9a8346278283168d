/*
 * Assembles the analytics object and links the outbox to the frame loop. Build creates one game
 * object and puts the storage, the hub with its three providers and the uplink driver on it. The
 * driver creates its uplink in Awake and gives it one step per Update, which is what moves stored
 * events towards the server.
 */
#include "services/analytics/AnalyticsSetup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/WebClient.h"
#include "services/analytics/AmazonAnalyticsProvider.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/EngineAnalyticsProvider.h"
#include "services/analytics/KVSAnalyticsStorage.h"
#include "services/analytics/QuendleAnalyticsProvider.h"

namespace Quendle::Analytics {

void AnalyticsUplinkDriver::Awake()
{
    // The uplink keeps references to the outbox and the web client, so both must outlive this
    // component.
    m_uplink = std::make_unique<AnalyticsUplink>(AnalyticsOutbox::Instance(), Engine::Net::WebClient::Instance(),
                                                 &AnalyticsUplink::GameTarget,
                                                 [] { return Engine::Time::realtimeSinceStartup(); });
}

void AnalyticsUplinkDriver::Update()
{
    // Does nothing until Awake has created the uplink.
    if (m_uplink)
        m_uplink->Update();
}

void AnalyticsSetup::Build()
{
    // Keeps a repeated call from adding a second hub, and with it a second driver working on the
    // same outbox.
    if (Analytics::Exists())
        return;
    Engine::GameObject& object = Engine::GameObject::Create("Analytics");
    object.AddComponent<KVSAnalyticsStorage>();
    Analytics& hub = object.AddComponent<Analytics>();
    hub.AddProvider(std::make_shared<QuendleAnalyticsProvider>());
    hub.AddProvider(std::make_shared<EngineAnalyticsProvider>());
    // The development analytics application; these name the stand-in service's records
    // and are no credentials.
    auto cloud = std::make_shared<AmazonAnalyticsProvider>();
    // All four names are filled in before AddProvider, so the hub is never handed a
    // half-configured provider.
    cloud->MobileAnalyticsApplicationIdentifier = "zindle-dev-analytics";
    cloud->IdentityPoolIdentifier = "us-east-1:zindle-dev-pool";
    cloud->UnauthenticatedRole = "zindle-dev-unauthenticated";
    cloud->AuthenticatedRole = "zindle-dev-authenticated";
    hub.AddProvider(cloud);
    object.AddComponent<AnalyticsUplinkDriver>();
}

} // namespace Quendle::Analytics
