#pragma once
// The backend manager as start-up meets it: a scene component that owns the service
// registry and the server connection and publishes both through CoreObjectManager while it
// lives. When it starts it builds its services (the remote configuration first), raises
// Initialised, then starts them.
//
// The game does not speak to a live server yet: the connection never becomes ready, and the
// remote-configuration service answers every request for the latest configuration with
// "nothing new" on the next frame, so the game runs on its built-in and stored settings.
// Connect records the server it was asked for. Main thread only; a scene component.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/IRequestManager.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class CorvaneManager : public Engine::Component {
    ENGINE_COMPONENT(CorvaneManager, "Quendle.Corvane.CorvaneManager")

public:
    CorvaneManager();
    ~CorvaneManager() override;

    static void BindMembers(Engine::TypeBinder<CorvaneManager>&) {}

    void Connect(std::string_view server);
    const std::string& RequestedServer() const noexcept { return m_requestedServer; }
    bool IsInitialised() const noexcept { return m_initialised; }
    IOnlineServiceManager& Services() noexcept;
    IRequestManager& Connection() noexcept;

    Engine::Event<CorvaneManager&> Initialised;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    class Registry;
    class OfflineConnection;

    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<OfflineConnection> m_connection;
    std::string m_requestedServer;
    bool m_initialised = false;
};

} // namespace Quendle::Corvane
