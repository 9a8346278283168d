/*
 * Resolves a login provider's name to its handler and turns a handler's token invalidation into a
 * backend logout. Start hooks each listed handler's event; the hook passes the provider's name and
 * the token to OnAuthInvalidated, which tells the manager's own listeners first and then decides
 * on the logout. The login tasks reach handlers through Instance and GetAuthService.
 */
#include "backend/login/AuthServiceManager.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "engine/core/GameObject.h"

namespace Quendle::Corvane {

AuthServiceManager* AuthServiceManager::Instance()
{
    if (AuthServiceManager* held = s_instance.Get())
        return held;
    // A manager already in the scene is preferred because it can carry a handler list; on a newly
    // made one GetAuthService answers null until AddHandler has been called.
    const std::vector<AuthServiceManager*> found = Engine::GameObject::FindObjectsOfType<AuthServiceManager>();
    AuthServiceManager* manager = !found.empty()
                                      ? found.front()
                                      : &Engine::GameObject::Create(std::string(c_objectName)).AddComponent<AuthServiceManager>();
    s_instance = Engine::Handle<AuthServiceManager>(*manager);
    return manager;
}

AuthServiceHandler* AuthServiceManager::GetAuthService(std::string_view serviceName) const
{
    for (const Engine::Handle<AuthServiceHandler>& handle : m_handlers) {
        AuthServiceHandler* handler = handle.Get();
        if (handler != nullptr && handler->AuthServiceName() == serviceName)
            return handler;
    }
    return nullptr;
}

void AuthServiceManager::Start()
{
    for (const Engine::Handle<AuthServiceHandler>& handle : m_handlers) {
        AuthServiceHandler* handler = handle.Get();
        if (handler == nullptr)
            continue;
        // The callback keeps a handle instead of the raw pointer and resolves it when the event
        // fires, so an invalidation whose handler no longer resolves is dropped.
        Engine::Handle<AuthServiceHandler> source = handle;
        handler->AuthTokenInvalidated.Add(*this, [this, source](const std::string& token) {
            if (AuthServiceHandler* live = source.Get())
                OnAuthInvalidated(std::string(live->AuthServiceName()), token);
        });
    }
}

void AuthServiceManager::OnAuthInvalidated(const std::string& authServiceName, const std::string& authToken)
{
    if (AuthTokenInvalidated.Count() > 0)
        AuthTokenInvalidated.Raise(authServiceName, authToken);
    const IOnlineServiceManager* services = CoreObjectManager::ServiceManager();
    const std::shared_ptr<UserService> users = services != nullptr ? services->GetService<UserService>() : nullptr;
    // Only the primary provider decides: with a "guid" primary, an invalid "facebook" token is
    // announced above but causes no logout here.
    if (users && users->CurrentUser() && users->CurrentUser()->PrimaryType() == authServiceName)
        users->Logout();
}

} // namespace Quendle::Corvane
