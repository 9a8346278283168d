#pragma once
// On the backend manager's node: when the scene starts, asks the manager to connect with the
// production server's settings (ConnectionConfig::Production(), which a development
// override of the address replaces; the QA settings are kept for builds that point at them,
// never used here). Without usable settings the manager logs the refusal and the game stays
// offline. Main thread only; a scene component.

#include "backend/transport/ConnectionConfig.h"
#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <memory>

namespace Quendle::Corvane {
class CorvaneManager;
}

class CorvaneServerSelector : public Engine::Component {
    ENGINE_COMPONENT(CorvaneServerSelector, "CorvaneServerSelector")

public:
    static void BindMembers(Engine::TypeBinder<CorvaneServerSelector>&) {}

    // Made from the configured values when the scene starts, unless set before.
    std::shared_ptr<Quendle::Corvane::ConnectionConfig> m_productionServer;
    std::shared_ptr<Quendle::Corvane::ConnectionConfig> m_qaServer;

protected:
    void Start() override;
};

// Remembers that the backend manager on its node has built its services (raised its
// Initialised); set once and never cleared. IsInitialised answers for the one instance in
// the scene (false when there is none).
class CorvaneInitialisationChecker : public Engine::Component {
    ENGINE_COMPONENT(CorvaneInitialisationChecker, "CorvaneInitialisationChecker")

public:
    static void BindMembers(Engine::TypeBinder<CorvaneInitialisationChecker>&) {}
    static bool IsInitialised();

    void OnCorvaneInitialised(Quendle::Corvane::CorvaneManager& manager);

    bool is_initialised = false;

protected:
    void Awake() override;
    void OnDestroy() override;
};
