#pragma once
// The game's analytics object, as its scene authors it: the save-store storage, the hub
// with the in-house, engine and cloud providers, and the driver that delivers the outbox
// to the analytics server from the frame loop.

#include "engine/core/Component.h"
#include "services/analytics/AnalyticsUplink.h"

#include <memory>

namespace Quendle::Analytics {

class AnalyticsUplinkDriver final : public Engine::Component {
    ENGINE_COMPONENT(AnalyticsUplinkDriver, "Quendle.Analytics.AnalyticsUplinkDriver")

public:
    void Awake() override;
    void Update() override;

private:
    std::unique_ptr<AnalyticsUplink> m_uplink;
};

struct AnalyticsSetup {
    // Builds the object (persistent across scene loads); does nothing when a hub exists.
    static void Build();
};

} // namespace Quendle::Analytics
