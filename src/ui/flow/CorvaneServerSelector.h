#pragma once
// On the backend manager's node: when the scene starts, asks the manager to connect to the
// production server (the QA server is kept for builds that point at it, never used here).
// Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <string>

class CorvaneServerSelector : public Engine::Component {
    ENGINE_COMPONENT(CorvaneServerSelector, "CorvaneServerSelector")

public:
    static void BindMembers(Engine::TypeBinder<CorvaneServerSelector>& binder);

    // Names of the connection settings of the two servers.
    std::string m_productionServer = "ConnectionConfig_Production";
    std::string m_qaServer = "ConnectionConfig_QA";

protected:
    void Start() override;
};

// Remembers that the backend manager on its node has built its services.
class CorvaneInitialisationChecker : public Engine::Component {
    ENGINE_COMPONENT(CorvaneInitialisationChecker, "CorvaneInitialisationChecker")

public:
    static void BindMembers(Engine::TypeBinder<CorvaneInitialisationChecker>&) {}
    static bool IsInitialised();

    bool is_initialised = false;

protected:
    void Awake() override;
    void OnDestroy() override;
};
