#pragma once
// A login provider's handler: obtains the provider's token for the login task machines.
//
// AuthenticateUser calls its callback exactly once with (true, token) or (false, anything),
// possibly before it returns. A handler whose provider reports the token invalid raises
// AuthTokenInvalidated through InvokeAuthInvalidated. A scene component, one per provider,
// listed on the authentication-service manager. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <functional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class AuthServiceHandler : public Engine::Component {
public:
    using Authenticated = std::function<void(bool successful, const std::string& token)>;

    virtual std::string_view AuthServiceName() const = 0;
    virtual void AuthenticateUser(bool presentUi, Authenticated onAuth) = 0;

    Engine::Event<const std::string&> AuthTokenInvalidated;

protected:
    void InvokeAuthInvalidated(const std::string& token)
    {
        if (AuthTokenInvalidated.Count() > 0)
            AuthTokenInvalidated.Raise(token);
    }
};

} // namespace Quendle::Corvane
