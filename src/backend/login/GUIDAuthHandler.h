#pragma once
// The guid provider's handler. The guid provider has no credential of its own, so it
// answers (true, "0") at once; the authenticate task puts the token the backend issued
// with the account in its place. Main thread only.

#include "backend/login/AuthServiceHandler.h"
#include "backend/login/User.h"
#include "engine/core/MethodRegistry.h"

namespace Quendle::Corvane {

class GUIDAuthHandler final : public AuthServiceHandler {
    ENGINE_COMPONENT(GUIDAuthHandler, "Quendle.Corvane.GUIDAuthHandler")

public:
    static void BindMembers(Engine::TypeBinder<GUIDAuthHandler>&) {}

    std::string_view AuthServiceName() const override { return AuthType::Guid; }
    void AuthenticateUser(bool, Authenticated onAuth) override { onAuth(true, "0"); }
};

} // namespace Quendle::Corvane
