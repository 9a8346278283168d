#pragma once
// The backend's login provider "facebook": its token is the social network's access token.
//
// AuthenticateUser asks FacebookManager for a login (the player may be asked to sign in)
// and, once that login request completes, answers (whether the SDK holds a login, its
// current token or "") exactly once; the request's outcome itself is not examined. When
// the handler starts it passes every LoginInvalidated of the manager on as its
// AuthTokenInvalidated, so the backend logs out a user whose primary login is social.
// Listed with the scene's AuthServiceManager. A scene component; main thread only.

#include "backend/login/AuthServiceHandler.h"
#include "backend/login/User.h"
#include "engine/core/MethodRegistry.h"

namespace Quendle::Social {

class FacebookAuthHandler final : public Corvane::AuthServiceHandler {
    ENGINE_COMPONENT(FacebookAuthHandler, "Quendle.Social.FacebookAuthHandler")

public:
    static void BindMembers(Engine::TypeBinder<FacebookAuthHandler>&) {}

    std::string_view AuthServiceName() const override { return Corvane::AuthType::Facebook; }
    void AuthenticateUser(bool presentUi, Authenticated onAuth) override;

protected:
    void Start() override;
};

} // namespace Quendle::Social
