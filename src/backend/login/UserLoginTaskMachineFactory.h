#pragma once
// The six ready-made login flows, each a new machine not yet begun. The game runs the
// automatic login without re-authentication and the sign-in with a named provider.
// Main thread only.

#include "backend/login/ServerTaskMachine.h"

#include <memory>

namespace Quendle::Corvane {

class UserLoginTaskMachineFactory {
public:
    UserLoginTaskMachineFactory() = delete;

    static std::shared_ptr<ServerTaskMachine> CreateAutoLogin();
    static std::shared_ptr<ServerTaskMachine> CreateAutoLoginNoReAuth();
    static std::shared_ptr<ServerTaskMachine> CreateUpgrade();
    static std::shared_ptr<ServerTaskMachine> CreateAttach();
    static std::shared_ptr<ServerTaskMachine> CreateSimpleLogin();
    static std::shared_ptr<ServerTaskMachine> CreateSignInWith();
};

} // namespace Quendle::Corvane
