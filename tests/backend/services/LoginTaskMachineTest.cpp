/*
 * Steps server task machines and checks how tasks start, decide, hand over and end, first with
 * scripted tasks and then with the login tasks. A machine is given its tasks, optional links
 * between them and a board of metadata, and Begin starts the first task. A later step, taken by
 * Update here or by the runner during a frame, finishes a decided task and then starts the linked
 * one or ends the machine with a result and a callback. Tasks pass values on to the callback
 * through the machine's metadata.
 */
#include "backend/login/AuthServiceManager.h"
#include "backend/login/GUIDAuthHandler.h"
#include "backend/login/ServerTaskMachine.h"
#include "backend/login/ServerTaskMachineRunner.h"
#include "backend/login/UserLoginTasks.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

// Decides when the test says so, or at once in Start; records what the machine did to it.
class ScriptedTask final : public ServerTask {
public:
    explicit ScriptedTask(std::vector<std::string>& log, std::string name, std::optional<State> decideInStart = {})
        : m_log(log), m_name(std::move(name)), m_decideInStart(decideInStart)
    {
    }
    void Start(ServerTaskMachine& machine) override
    {
        ServerTask::Start(machine);
        m_log.push_back("start " + m_name);
        // Written after the base Start, so nothing that call does to CurrentState can undo the
        // scripted decision.
        if (m_decideInStart)
            CurrentState = *m_decideInStart;
    }
    void Finish(ServerTaskMachine& machine) override
    {
        ServerTask::Finish(machine);
        m_log.push_back("finish " + m_name);
        // Each finishing task overwrites this entry, so the end callback can read which task
        // finished last.
        machine.MachineMetaData["last"] = m_name;
    }

private:
    // Borrowed from the fixture, so all tasks of a test write into one log and their order across
    // tasks shows.
    std::vector<std::string>& m_log;
    std::string m_name;
    std::optional<State> m_decideInStart;
};

class LoginTaskMachineTest : public testing::Test {
protected:
    void Frame()
    {
        // The runtime shares this clock, so time has to move before the step for the frame to see
        // 0.02 seconds pass.
        m_clock->Advance(0.02);
        m_runtime.Step();
    }

    // Declared before the runtime, whose initializer reads it; members are built in declaration
    // order.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::vector<std::string> m_log;
};

TEST_F(LoginTaskMachineTest, OneTransitionPerStepAndTheCallbackOnceAfterTheLastFinish)
{
    auto machine = std::make_shared<ServerTaskMachine>();
    ServerTask& first = machine->AddServerTask(std::make_unique<ScriptedTask>(m_log, "a", ServerTask::State::Failure));
    ServerTask& second = machine->AddServerTask(std::make_unique<ScriptedTask>(m_log, "b", ServerTask::State::Success));
    // The last argument is the task that follows a failure: "a" decides Failure and "b" still
    // runs. The null is the branch for success.
    ServerTaskMachine::LinkServerTask(first, nullptr, &second);
    int finished = 0;
    std::string lastSeen;
    // The final false leaves the machine out of the runner, so the Update calls below are its only
    // steps.
    machine->Begin(
        [&](ServerTaskMachine& done) {
            ++finished;
            lastSeen = done.MetaText("last");
        },
        std::nullopt, false);
    // Begin has already started "a", which decided at once, yet its finish waits for the first
    // Update.
    EXPECT_EQ(m_log, (std::vector<std::string>{"start a"}));
    machine->Update();
    EXPECT_EQ(m_log, (std::vector<std::string>{"start a", "finish a", "start b"}));
    // "b" decided Success inside its Start, but that decision is only acted on by the next Update,
    // so the machine has no result yet.
    EXPECT_EQ(machine->TaskResult, ServerTaskMachine::Result::Undetermined);
    machine->Update();
    EXPECT_EQ(machine->TaskResult, ServerTaskMachine::Result::Success);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(lastSeen, "b");
    // Updating an ended machine must change nothing; a second callback would make the count 2.
    machine->Update();
    EXPECT_EQ(finished, 1);
}

TEST_F(LoginTaskMachineTest, TheRunnerStepsMachinesBegunDuringItsWalkAndDropsEveryEndedOne)
{
    ServerTaskMachineRunner* runner = ServerTaskMachineRunner::Instance();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->gameObject().name(), ServerTaskMachineRunner::c_objectName);
    int callbacks = 0;
    auto follower = std::make_shared<ServerTaskMachine>();
    follower->AddServerTask(std::make_unique<ScriptedTask>(m_log, "f", ServerTask::State::Success));
    auto first = std::make_shared<ServerTaskMachine>();
    first->AddServerTask(std::make_unique<ScriptedTask>(m_log, "x", ServerTask::State::Success));
    auto second = std::make_shared<ServerTaskMachine>();
    second->AddServerTask(std::make_unique<ScriptedTask>(m_log, "y", ServerTask::State::Failure));
    first->Begin(
        [&](ServerTaskMachine&) {
            ++callbacks;
            // Begun from inside the runner's own walk, so the runner has to cope with its list
            // growing while it steps through it.
            follower->Begin([&](ServerTaskMachine&) { ++callbacks; }, std::nullopt, true);
        },
        std::nullopt, true);
    second->Begin([&](ServerTaskMachine&) { ++callbacks; }, std::nullopt, true);
    // Only first and second count here; the follower is not begun until the callback of first
    // runs.
    EXPECT_EQ(runner->RunningCount(), 2u);
    Frame();
    // x and y ended, f was begun by x's callback and stepped in the same walk.
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(runner->RunningCount(), 0u);
    EXPECT_EQ(second->TaskResult, ServerTaskMachine::Result::Failure);
    // If an ended machine had stayed with the runner, this extra frame could step it again and
    // raise the count above 3.
    Frame();
    EXPECT_EQ(callbacks, 3);
}

TEST_F(LoginTaskMachineTest, AGuidAccountAuthenticatesWithTheTokenTheBackendIssued)
{
    AuthServiceManager* manager = AuthServiceManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().name(), AuthServiceManager::c_objectName);
    auto machine = std::make_shared<ServerTaskMachine>();
    machine->AddServerTask(std::make_unique<UserAuthTask>());
    ServerTaskMachine::MetaData board;
    board["user"] = std::make_shared<User>("guid", "g-1", "issued-token");

    // No handler listed: the task fails.
    machine->Begin({}, board, false);
    machine->Update();
    EXPECT_EQ(machine->TaskResult, ServerTaskMachine::Result::Failure);

    // The same board now succeeds, so the listed handler is the only thing that separates this run
    // from the failed one.
    auto& guid = manager->gameObject().AddComponent<GUIDAuthHandler>();
    manager->AddHandler(guid);
    auto again = std::make_shared<ServerTaskMachine>();
    again->AddServerTask(std::make_unique<UserAuthTask>());
    again->Begin({}, board, false);
    again->Update();
    EXPECT_EQ(again->TaskResult, ServerTaskMachine::Result::Success);
    EXPECT_EQ(again->MetaText("service"), "guid");
    // The token is the one held by the user on the board, not the "0" that the handler gives when
    // asked directly in the next test.
    EXPECT_EQ(again->MetaText("token"), "issued-token");
}

TEST_F(LoginTaskMachineTest, TheFirstListedHandlerOfANameAnswersAndTheGuidHandlerAnswersAtOnce)
{
    AuthServiceManager* manager = AuthServiceManager::Instance();
    auto& a = manager->gameObject().AddComponent<GUIDAuthHandler>();
    auto& b = manager->gameObject().AddComponent<GUIDAuthHandler>();
    manager->AddHandler(a);
    manager->AddHandler(b);
    // Both handlers answer to "guid", so the address comparison is what tells that the earlier one
    // wins and the later one does not replace it.
    EXPECT_EQ(manager->GetAuthService("guid"), &a);
    EXPECT_EQ(manager->GetAuthService("facebook"), nullptr);
    bool answered = false;
    a.AuthenticateUser(false, [&](bool success, const std::string& token) {
        answered = success && token == "0";
    });
    // Checked without running a frame, because the callback has to run before AuthenticateUser
    // returns.
    EXPECT_TRUE(answered);
}

TEST_F(LoginTaskMachineTest, TheTokenCheckPassesOnlyForProviderTokenErrors)
{
    struct Case {
        std::optional<RequestStatus> status;
        ServerTaskMachine::Result result;
    } cases[] = {
        {RequestStatus(Error::InvalidFacebookToken, "", 200), ServerTaskMachine::Result::Success},
        {RequestStatus(Error::InvalidGoogleToken, "", 200), ServerTaskMachine::Result::Success},
        {RequestStatus(Error::InvalidSession, "", 200), ServerTaskMachine::Result::Failure},
        {std::nullopt, ServerTaskMachine::Result::Failure},
    };
    for (const Case& c : cases) {
        auto machine = std::make_shared<ServerTaskMachine>();
        machine->AddServerTask(std::make_unique<UserLoginCheckTokenFailureTask>());
        // Set before Begin, so the status is there whether the task looks at it in Start or in a
        // later step.
        machine->RelevantRequestStatus = c.status;
        machine->Begin({}, std::nullopt, false);
        machine->Update();
        EXPECT_EQ(machine->TaskResult, c.result);
    }
}

TEST_F(LoginTaskMachineTest, ALoginTaskWithoutTokenOrServiceFails)
{
    auto machine = std::make_shared<ServerTaskMachine>();
    machine->AddServerTask(std::make_unique<UserLoginTask>());
    ServerTaskMachine::MetaData board;
    // The board names a service but holds no token, and that alone is enough to fail the task.
    board["service"] = std::string("guid");
    machine->Begin({}, board, false);
    machine->Update();
    EXPECT_EQ(machine->TaskResult, ServerTaskMachine::Result::Failure);
    // A failure without a status is the same input as the nullopt row of the token check above,
    // which ends in Failure as well.
    EXPECT_FALSE(machine->RelevantRequestStatus);
}

} // namespace
} // namespace Quendle::Corvane
