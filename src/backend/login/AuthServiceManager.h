#pragma once
// Finds the login provider's handler the login task machines ask for, and logs the backend
// user out when the provider of the user's primary login reports its token invalid.
//
// Instance answers the manager in the scene, or makes one on a new object named "Corvane
// Auth Service Manager" (with no handlers; not kept across scene loads). The handler list
// is scene data; when the manager starts it subscribes to each listed handler's
// invalidation (handlers added later are not). GetAuthService answers the first handler
// whose name equals the given one. A scene component. Main thread only.

#include "backend/login/AuthServiceHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class AuthServiceManager final : public Engine::Component {
    ENGINE_COMPONENT(AuthServiceManager, "Quendle.Corvane.AuthServiceManager")

public:
    static constexpr std::string_view c_objectName = "Corvane Auth Service Manager";

    static void BindMembers(Engine::TypeBinder<AuthServiceManager>&) {}

    static AuthServiceManager* Instance();

    void AddHandler(AuthServiceHandler& handler) { m_handlers.emplace_back(handler); }
    AuthServiceHandler* GetAuthService(std::string_view serviceName) const;
    void OnAuthInvalidated(const std::string& authServiceName, const std::string& authToken);

    Engine::Event<const std::string&, const std::string&> AuthTokenInvalidated;

protected:
    void Start() override;

private:
    static inline Engine::Handle<AuthServiceManager> s_instance;
    std::vector<Engine::Handle<AuthServiceHandler>> m_handlers;
};

} // namespace Quendle::Corvane
