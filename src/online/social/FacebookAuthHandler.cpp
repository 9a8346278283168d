/*
 * Links the backend's login to FacebookManager in both directions: login requests go out through
 * it, and its invalidated logins come back as this handler's own event.
 */
#include "online/social/FacebookAuthHandler.h"

#include "online/social/FacebookManager.h"

namespace Quendle::Social {

void FacebookAuthHandler::Start()
{
    FacebookManager* manager = FacebookManager::Instance();
    // The manager must exist by now, as Start subscribes only here.
    if (manager == nullptr)
        return;
    Engine::Handle<FacebookAuthHandler> self(this);
    manager->LoginInvalidated.Add(*this, [self](const std::string& token) {
        if (FacebookAuthHandler* handler = self.Get())
            handler->InvokeAuthInvalidated(token);
    });
}

void FacebookAuthHandler::AuthenticateUser(bool, Authenticated onAuth)
{
    FacebookManager* manager = FacebookManager::Instance();
    if (manager == nullptr) {
        onAuth(false, std::string());
        return;
    }
    // The login may finish after the manager is gone, so the callback holds a handle and answers
    // false when it no longer resolves.
    Engine::Handle<FacebookManager> held(*manager);
    manager->Login([held, onAuth = std::move(onAuth)](FacebookRequest*) {
        FacebookManager* live = held.Get();
        if (live == nullptr) {
            onAuth(false, std::string());
            return;
        }
        const std::optional<FacebookAccessToken> token = live->Sdk().CurrentAccessToken();
        onAuth(live->Sdk().IsLoggedIn(), token ? token->TokenString : std::string());
    });
}

} // namespace Quendle::Social
