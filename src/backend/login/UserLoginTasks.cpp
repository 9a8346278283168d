/*
 * Implements the steps of the login flows on top of the user service and the provider handlers. A
 * task reads "user", "service" and "token" from the machine in Start, keeps the answer of its
 * asynchronous call in its own members, and publishes it in Finish, just before the next task
 * starts. Each Start calls the base Start first, since that sets Active and would otherwise
 * overwrite a decision made by a callback that answers at once, as the guid handler does. Missing
 * services or inputs become a Failure.
 */
#include "backend/login/UserLoginTasks.h"

#include "backend/login/AuthServiceHandler.h"
#include "backend/login/AuthServiceManager.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"

#include <utility>

namespace Quendle::Corvane {

std::shared_ptr<UserService> RegisteredUserService()
{
    const IOnlineServiceManager* services = CoreObjectManager::ServiceManager();
    return services != nullptr ? services->GetService<UserService>() : nullptr;
}

namespace {

// A callback into a task that runs only while the task's machine lives.
template <typename Task, typename Body>
auto WhileAlive(ServerTaskMachine& machine, Task* task, Body body)
{
    // The machine owns the task, so a living machine means the task pointer is valid. A machine
    // not held by a shared pointer gives an expired weak pointer from the start; owned records
    // that case, and the callback then always runs, so such a machine must outlive the call.
    std::weak_ptr<ServerTaskMachine> alive = machine.weak_from_this();
    const bool owned = !alive.expired();
    return [alive, owned, task, body = std::move(body)](auto&&... arguments) {
        if (owned && alive.expired())
            return;
        body(*task, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

void UserGetUserForAutoLoginTask::Start(ServerTaskMachine& machine)
{
    ServerTask::Start(machine);
    m_user.reset();
    m_status.reset();
    // Both the entry and the pointer in it are tested, because the blackboard may hold a null
    // user. A stored user spares the request for a new anonymous account.
    if (const auto* stored = machine.Meta<std::shared_ptr<User>>("user"); stored != nullptr && *stored) {
        m_user = *stored;
        CurrentState = State::Success;
        return;
    }
    const std::shared_ptr<UserService> users = RegisteredUserService();
    if (!users) {
        CurrentState = State::Failure;
        return;
    }
    users->CreateAnonymousUser(WhileAlive(
        machine, this,
        [](UserGetUserForAutoLoginTask& self, bool success, std::shared_ptr<User> user,
           const std::optional<RequestStatus>& status) {
            if (success)
                self.m_user = std::move(user);
            self.m_status = status;
            self.CurrentState = success ? State::Success : State::Failure;
        }));
}

void UserGetUserForAutoLoginTask::Finish(ServerTaskMachine& machine)
{
    ServerTask::Finish(machine);
    // Written even when empty, so that a status left by an earlier request is not taken for this
    // task's.
    machine.RelevantRequestStatus = m_status;
    if (!m_user)
        return;
    machine.MachineMetaData["user"] = m_user;
    // The primary provider replaces any "service" and "token" given to Begin; without a primary
    // both stay as they were.
    if (const UserAuthService* primary = m_user->PrimaryAuthService()) {
        machine.MachineMetaData["service"] = primary->Type.value_or("");
        machine.MachineMetaData["token"] = primary->Token.value_or("");
    }
}

void UserAuthTask::Start(ServerTaskMachine& machine)
{
    ServerTask::Start(machine);
    const auto* target = machine.Meta<std::shared_ptr<User>>("user");
    m_targetUser = target != nullptr ? *target : nullptr;
    m_serviceName = machine.MetaText("service");
    m_token.clear();
    // Without a named service the user's primary provider is used, and it is written back because
    // the login tasks read "service" from the blackboard and fail when it is empty.
    if (m_targetUser && m_serviceName.empty()) {
        m_serviceName = m_targetUser->PrimaryType();
        machine.MachineMetaData["service"] = m_serviceName;
    }
    AuthServiceManager* manager = AuthServiceManager::Instance();
    AuthServiceHandler* handler = manager != nullptr ? manager->GetAuthService(m_serviceName) : nullptr;
    if (handler == nullptr) {
        CurrentState = State::Failure;
        return;
    }
    handler->AuthenticateUser(true, WhileAlive(machine, this, [](UserAuthTask& self, bool successful, const std::string& token) {
        if (!successful || token.empty()) {
            self.CurrentState = State::Failure;
            return;
        }
        self.m_token = token;
        // The guid handler answers only the placeholder "0", which passes the empty check above.
        // For a guid user whose stored token is "abc", m_token goes from "0" to "abc".
        if (self.m_targetUser && self.m_targetUser->PrimaryType() == AuthType::Guid)
            self.m_token = self.m_targetUser->PrimaryToken();
        self.CurrentState = State::Success;
    }));
}

void UserAuthTask::Finish(ServerTaskMachine& machine)
{
    ServerTask::Finish(machine);
    // After a failure m_token is empty and the earlier "token" is kept. The request status is left
    // alone too, as this task sends no backend request of its own.
    if (!m_token.empty())
        machine.MachineMetaData["token"] = m_token;
}

void UserLoginTaskBase::Start(ServerTaskMachine& machine)
{
    ServerTask::Start(machine);
    m_user.reset();
    m_status.reset();
    const std::string token = machine.MetaText("token");
    m_serviceName = machine.MetaText("service");
    const std::shared_ptr<UserService> users = RegisteredUserService();
    // Failing here leaves m_status empty, so a UserLoginCheckTokenFailureTask started next finds
    // no status and fails as well.
    if (token.empty() || m_serviceName.empty() || !users) {
        CurrentState = State::Failure;
        return;
    }
    // The base handles input, answer and publishing, while DoLoginAction makes the actual request.
    // A status is kept only on failure; after a success Finish clears the machine's status.
    DoLoginAction(*users,
                  WhileAlive(machine, this,
                             [](UserLoginTaskBase& self, bool success, std::shared_ptr<User> user,
                                const std::optional<RequestStatus>& error) {
                                 if (success) {
                                     self.m_user = std::move(user);
                                     self.CurrentState = State::Success;
                                 } else {
                                     self.m_status = error;
                                     self.CurrentState = State::Failure;
                                 }
                             }),
                  m_serviceName, token);
}

void UserLoginTaskBase::Finish(ServerTaskMachine& machine)
{
    ServerTask::Finish(machine);
    machine.RelevantRequestStatus = m_status;
    // A failed attempt leaves the earlier "user" in place for the tasks that follow.
    if (m_user)
        machine.MachineMetaData["user"] = m_user;
}

void UserIsAnonymousUserLoggedIn::Start(ServerTaskMachine& machine)
{
    ServerTask::Start(machine);
    const std::shared_ptr<UserService> users = RegisteredUserService();
    const bool anonymous = users && users->CurrentUser() && users->CurrentUser()->IsAuthenticated() &&
                           users->CurrentUser()->IsAnonymous();
    // Decided within Start, so the machine follows the link at its next step. A guid user without
    // a session counts as a failure here.
    CurrentState = anonymous ? State::Success : State::Failure;
}

void UserLoginCheckTokenFailureTask::Start(ServerTaskMachine& machine)
{
    ServerTask::Start(machine);
    const std::optional<RequestStatus>& status = machine.RelevantRequestStatus;
    // Success means that the last request failed because of a provider token, which is the one
    // case where fetching a new token can help. Another error, or no status at all, gives Failure
    // and in the automatic login ends the flow.
    const bool tokenFailure = status && (status->CorvaneError == Error::InvalidFacebookToken ||
                                         status->CorvaneError == Error::InvalidGoogleToken);
    CurrentState = tokenFailure ? State::Success : State::Failure;
}

} // namespace Quendle::Corvane
