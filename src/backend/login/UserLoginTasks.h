#pragma once
// The steps the login flows are made of.
//
// UserGetUserForAutoLoginTask: the stored user from the blackboard, or a new anonymous
// account; leaves "user", "service" and "token". UserAuthTask: asks the provider named in
// "service" (or the stored user's primary provider) for a token; for a guid account the
// token the backend issued stands in for the handler's answer. The login-action tasks log
// in, create an account for a provider, upgrade or attach with "service" and "token", and
// leave the answered user in "user". UserIsAnonymousUserLoggedIn and
// UserLoginCheckTokenFailureTask only decide. A task's callback from a service does nothing
// once its machine is gone. Main thread only.

#include "backend/login/ServerTask.h"
#include "backend/login/ServerTaskMachine.h"
#include "backend/login/User.h"
#include "backend/login/UserService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quendle::Corvane {

// The user service of the process-wide registry, or null.
std::shared_ptr<UserService> RegisteredUserService();

class UserGetUserForAutoLoginTask final : public ServerTask {
public:
    void Start(ServerTaskMachine& machine) override;
    void Finish(ServerTaskMachine& machine) override;

private:
    std::shared_ptr<User> m_user;
    std::optional<RequestStatus> m_status;
};

class UserAuthTask final : public ServerTask {
public:
    void Start(ServerTaskMachine& machine) override;
    void Finish(ServerTaskMachine& machine) override;

private:
    std::shared_ptr<User> m_targetUser;
    std::string m_serviceName;
    std::string m_token;
};

class UserLoginTaskBase : public ServerTask {
public:
    void Start(ServerTaskMachine& machine) override;
    void Finish(ServerTaskMachine& machine) override;

protected:
    virtual void DoLoginAction(UserService& users, UserService::UserServiceCallback callback, const std::string& service,
                               const std::string& token) = 0;

private:
    std::shared_ptr<User> m_user;
    std::string m_serviceName;
    std::optional<RequestStatus> m_status;
};

class UserLoginTask final : public UserLoginTaskBase {
protected:
    void DoLoginAction(UserService& users, UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override
    {
        users.Login(std::move(callback), service, token);
    }
};

class UserLoginCreateAuthenticatedUserTask final : public UserLoginTaskBase {
protected:
    void DoLoginAction(UserService& users, UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override
    {
        users.CreateAuthenticatedUser(std::move(callback), service, token);
    }
};

class UserUpgradeUserTask final : public UserLoginTaskBase {
protected:
    void DoLoginAction(UserService& users, UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override
    {
        users.UpgradeUser(std::move(callback), service, token);
    }
};

class UserAttachServiceTask final : public UserLoginTaskBase {
protected:
    void DoLoginAction(UserService& users, UserService::UserServiceCallback callback, const std::string& service,
                       const std::string& token) override
    {
        users.AttachService(std::move(callback), service, token);
    }
};

class UserIsAnonymousUserLoggedIn final : public ServerTask {
public:
    void Start(ServerTaskMachine& machine) override;
};

class UserLoginCheckTokenFailureTask final : public ServerTask {
public:
    void Start(ServerTaskMachine& machine) override;
};

} // namespace Quendle::Corvane
