/*
 * Builds the login flows by choosing tasks and wiring their success and failure links. Straight
 * flows come from Linear, where each success leads to the next task and any failure ends the
 * machine; the two branching flows are linked by hand through task positions. A missing link is an
 * ending: the machine takes the outcome of the task that had none.
 */
#include "backend/login/UserLoginTaskMachineFactory.h"

#include "backend/login/UserLoginTasks.h"

#include <utility>
#include <vector>

namespace Quendle::Corvane {

namespace {

template <typename... Tasks>
std::vector<std::unique_ptr<ServerTask>> Make()
{
    // The fold pushes in the order of the template arguments, and the TaskAt indices below rely on
    // that order. Pushing one by one is needed because an initializer list cannot give up
    // move-only pointers.
    std::vector<std::unique_ptr<ServerTask>> tasks;
    (tasks.push_back(std::make_unique<Tasks>()), ...);
    return tasks;
}

template <typename... Tasks>
std::shared_ptr<ServerTaskMachine> Linear()
{
    auto machine = std::make_shared<ServerTaskMachine>();
    machine->AddLinearSuccessServerTasks(Make<Tasks...>());
    return machine;
}

} // namespace

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAutoLogin()
{
    auto machine = std::make_shared<ServerTaskMachine>();
    machine->AddServerTasks(Make<UserGetUserForAutoLoginTask, UserAuthTask, UserLoginTask, UserLoginCheckTokenFailureTask,
                                 UserLoginTask>());
    ServerTask& getUser = machine->TaskAt(0);
    ServerTask& authenticate = machine->TaskAt(1);
    ServerTask& login = machine->TaskAt(2);
    ServerTask& checkToken = machine->TaskAt(3);
    ServerTask& loginAgain = machine->TaskAt(4);
    // The run order differs from the list order: 0, then 2; if that login fails, 3 checks the
    // reason, 1 fetches a new token and 4 tries once more. The second login is a separate task
    // without links, so the flow cannot loop.
    ServerTaskMachine::LinkServerTask(getUser, &login, nullptr);
    ServerTaskMachine::LinkServerTask(login, nullptr, &checkToken);
    ServerTaskMachine::LinkServerTask(checkToken, &authenticate, nullptr);
    ServerTaskMachine::LinkServerTask(authenticate, &loginAgain, nullptr);
    return machine;
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth()
{
    return Linear<UserGetUserForAutoLoginTask, UserLoginTask>();
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateUpgrade()
{
    // The check comes first, so without an anonymous session the flow fails before a provider is
    // asked.
    return Linear<UserIsAnonymousUserLoggedIn, UserAuthTask, UserUpgradeUserTask>();
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateAttach()
{
    return Linear<UserAuthTask, UserAttachServiceTask>();
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateSimpleLogin()
{
    return Linear<UserAuthTask, UserLoginTask>();
}

std::shared_ptr<ServerTaskMachine> UserLoginTaskMachineFactory::CreateSignInWith()
{
    auto machine = std::make_shared<ServerTaskMachine>();
    machine->AddServerTasks(Make<UserAuthTask, UserLoginTask, UserIsAnonymousUserLoggedIn, UserUpgradeUserTask,
                                 UserLoginCreateAuthenticatedUserTask, UserLoginTask>());
    ServerTaskMachine::LinkServerTask(machine->TaskAt(0), &machine->TaskAt(1), nullptr);
    // A successful login ends the flow. A failed one asks whether an anonymous user is logged in:
    // if so, 3 upgrades that user and its outcome is final; if not, 4 creates an account and 5
    // logs in again.
    ServerTaskMachine::LinkServerTask(machine->TaskAt(1), nullptr, &machine->TaskAt(2));
    ServerTaskMachine::LinkServerTask(machine->TaskAt(2), &machine->TaskAt(3), &machine->TaskAt(4));
    ServerTaskMachine::LinkServerTask(machine->TaskAt(4), &machine->TaskAt(5), nullptr);
    return machine;
}

} // namespace Quendle::Corvane
