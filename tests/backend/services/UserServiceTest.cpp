/*
 * Tests UserService and the task machines that chain its login calls, on a backend that notes each
 * request and replies only when the test says so. The fixture turns login changes into short texts
 * and drives the runtime by hand on a virtual clock. The rhythm is the same in the machine tests:
 * begin, step a frame, answer or fail the open request, and step again so that the machine sees
 * the result. UserTree and LoginAnswer build the answers.
 */
#include "backend/login/AuthServiceManager.h"
#include "backend/login/DeviceService.h"
#include "backend/login/GUIDAuthHandler.h"
#include "backend/login/ServerTaskMachine.h"
#include "backend/login/UserLoginTaskMachineFactory.h"
#include "backend/login/UserService.h"
#include "core/platform/Parameters.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "tests/backend/services/FakeBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

using Result = ServerTaskMachine::Result;

// Builds a user with one provider, marked as primary, whose provider id is "p" plus the id, so 12
// gives "p12". The texts go in unescaped and must not contain quotes.
std::string UserTree(std::int64_t id, std::string_view type, std::string_view token, std::string_view alias = "Ann")
{
    return R"({"id": )" + std::to_string(id) + R"(, "name": "n", "alias": ")" + std::string(alias) +
           R"(", "services": [{"type": ")" + std::string(type) + R"(", "id": "p)" + std::to_string(id) +
           R"(", "token": ")" + std::string(token) + R"(", "primary": true}]})";
}

// Puts the user and the session id under "login", the shape a login answer needs. The token inside
// is "tok" whatever the test sent.
std::string LoginAnswer(std::int64_t id, std::string_view type, std::string_view session = "S1")
{
    return R"({"login": {"user": )" + UserTree(id, type, "tok") + R"(, "session_id": ")" + std::string(session) + R"("}})";
}

// A provider that answers with a token of its own.
class TokenHandler final : public AuthServiceHandler {
    ENGINE_COMPONENT(TokenHandler, "Testing.TokenHandler")

public:
    static void BindMembers(Engine::TypeBinder<TokenHandler>&) {}
    // Must equal the "service" entry a test puts on the board, which is how the sign-in test asks
    // for this provider.
    std::string_view AuthServiceName() const override { return "facebook"; }
    // Answers inside the call, so the provider itself leaves nothing open for a test to wait on.
    void AuthenticateUser(bool, Authenticated onAuth) override { onAuth(true, "fb-token"); }
};

class UserServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_backend.AddService(m_users);
        m_backend.AddService(m_device);
        m_backend.StartServices();
        // A null user stands for a logout. Being added here, this listener also sees the logins a
        // test makes before adding its own.
        m_users->LoginChanged.Add([this](const std::shared_ptr<User>& user) {
            m_events.push_back(user ? "login " + std::to_string(user->CorvaneID) : "logout");
        });
    }
    // The clock moves before the step, so the step already runs at the new time, 20 ms later.
    void Frame()
    {
        m_clock->Advance(0.02);
        m_runtime.Step();
    }
    std::vector<std::string> Urls() const
    {
        std::vector<std::string> urls;
        for (const auto& call : m_backend.sent)
            urls.push_back(call.url);
        return urls;
    }
    // Begins `machine` as the game does and answers nothing yet.
    void Begin(const std::shared_ptr<ServerTaskMachine>& machine, std::optional<ServerTaskMachine::MetaData> board)
    {
        // Each finished machine adds one result to m_finished. The board comes in by value, so a
        // test can use the same one for a second machine.
        machine->Begin([this](ServerTaskMachine& done) { m_finished.push_back(done.TaskResult); }, std::move(board), true);
    }

    // Declared before the runtime that is built from it, as members are initialised in this order.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<DeviceService> m_device = std::make_shared<DeviceService>();
    std::vector<std::string> m_events;
    std::vector<Result> m_finished;
};

// Follows one session from login to logout. The friends fetch and the device registration are not
// asked for by the test; the login sets them off.
TEST_F(UserServiceTest, ALoginMakesTheAnsweredUserCurrentThenFetchesFriendsAndRegistersTheDevice)
{
    std::vector<std::string> order;
    const auto operation = m_users->Login(
        [&](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
            order.push_back("callback");
            EXPECT_TRUE(success);
            ASSERT_TRUE(user);
            EXPECT_EQ(user->SessionID, "S1");
        },
        "guid", "tok");
    // Added after Login was called but before it is answered, which is early enough to see the
    // event.
    m_users->LoginChanged.Add([&](const std::shared_ptr<User>&) { order.push_back("event"); });
    ASSERT_EQ(m_backend.sent.size(), 1u);
    EXPECT_EQ(m_backend.sent[0].url, "/user/login/login");
    // There is no session yet, so the login must not wait for one.
    EXPECT_FALSE(m_backend.sent[0].requiresSession);
    EXPECT_EQ(m_backend.Arguments(0), R"({"login":{"platform":"android","type":"guid","token":"tok"}})");
    m_backend.Answer(LoginAnswer(12, "guid"));
    EXPECT_TRUE(operation->IsComplete());
    // The caller of Login hears of the result before the listeners do.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "event"}));
    ASSERT_TRUE(m_users->CurrentUser());
    EXPECT_TRUE(m_users->IsCurrentUserAuthenticated());
    EXPECT_EQ(m_events, (std::vector<std::string>{"login 12"}));

    // The friends fetch and the device registration both run under the new session.
    ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/login", "/user/login/friendslist", "/device/set"}));
    EXPECT_EQ(m_backend.sent[1].session, "S1");
    EXPECT_EQ(m_backend.sent[2].session, "S1");
    // The identifier depends on the machine running the test, so only the fixed text before and
    // after it is compared.
    const std::string device = m_backend.Arguments(2);
    EXPECT_TRUE(device.starts_with(R"({"device_id_type":"odin1_id","device_identifier":")")) << device;
    EXPECT_NE(device.find(R"(,"security_score":0})"), std::string::npos) << device;
    EXPECT_FALSE(Core::Parameters::UDID().empty());

    bool friendsUpdated = false;
    m_users->FriendsUpdated.Add([&](const std::vector<UserService::UserPtr>&) { friendsUpdated = true; });
    // Request 1 is the friends fetch. The 5 in the list is skipped because it is not an object,
    // unlike the broken entry below.
    m_backend.Answer(1, R"({"friends": [)" + UserTree(13, "guid", "x") + R"(, 5]})");
    ASSERT_EQ(m_users->CurrentUserFriends().size(), 1u);
    EXPECT_TRUE(friendsUpdated);

    // One entry that does not load fails the whole fetch and keeps the old list.
    m_users->UpdateCurrentFriends();
    // Request 3 is this second fetch. The entry with id 15 is an object without name and alias, so
    // user 14 beside it is not taken either.
    m_backend.Answer(3, R"({"friends": [)" + UserTree(14, "guid", "x") + R"(, {"id": 15}]})");
    ASSERT_EQ(m_users->CurrentUserFriends().size(), 1u);
    EXPECT_EQ(m_users->CurrentUserFriends()[0]->CorvaneID, 13);

    m_users->Logout();
    EXPECT_FALSE(m_users->IsCurrentUserAuthenticated());
    EXPECT_EQ(m_events.back(), "logout");
}

// In turn: no primary provider, no session id, a list for "login", a text for the user, a session
// id that is a number, and an empty answer. In each case the callback still runs, with false and
// no user.
TEST_F(UserServiceTest, MalformedLoginAnswersFailAndChangeNothing)
{
    const char* answers[] = {
        R"({"login": {"user": {"id": 1, "name": "n", "alias": "a", "services": [{"type": "guid", "id": "g"}]}, "session_id": "S"}})",
        R"({"login": {"user": {"id": 1, "name": "n", "alias": "a"}}})",
        R"({"login": [1]})",
        R"({"login": {"user": "me", "session_id": "S"}})",
        R"({"login": {"user": {"id": 1, "name": "n", "alias": "a", "services": [{"type": "guid", "id": "g", "primary": 1}]}, "session_id": 7}})",
        "{}",
    };
    for (const char* answer : answers) {
        bool called = false;
        m_users->Login([&](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
            called = true;
            EXPECT_FALSE(success);
            EXPECT_FALSE(user);
        }, "guid", "t");
        m_backend.Answer(answer);
        EXPECT_TRUE(called) << answer;
    }
    // The same must hold for an error reported by the backend, here with no callback given.
    m_users->Login({}, "guid", "t");
    m_backend.Fail(Error::LoginFailed);
    EXPECT_FALSE(m_users->CurrentUser());
    // No event may have come from any of the attempts above.
    EXPECT_TRUE(m_events.empty());
}

TEST_F(UserServiceTest, CreatingNeverTouchesTheCurrentUserAndTheAliasNeedsItsAnswer)
{
    // Logs a user in first, so that there is a current user the creation could wrongly replace.
    m_users->Login({}, "guid", "tok");
    m_backend.Answer(LoginAnswer(12, "guid"));
    std::shared_ptr<User> created;
    m_users->CreateAnonymousUser([&](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
        EXPECT_TRUE(success);
        created = user;
    });
    const auto& create = m_backend.sent.back();
    EXPECT_EQ(create.url, "/user/login/create");
    // Although a session exists, the creation is sent without it.
    EXPECT_TRUE(create.session.empty());
    EXPECT_FALSE(create.requiresSession);
    EXPECT_EQ(m_backend.Arguments(m_backend.sent.size() - 1), R"({"login":{"type":"guid"}})");
    m_backend.Answer(m_backend.sent.size() - 1, R"({"user": )" + UserTree(40, "guid", "fresh") + "}");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->PrimaryToken(), "fresh");
    EXPECT_EQ(m_users->CurrentUser()->CorvaneID, 12);

    std::shared_ptr<User> seen;
    m_users->ChangeCurrentUserAlias("Bob", [&](bool success, std::shared_ptr<User> user, const std::optional<RequestStatus>&) {
        EXPECT_FALSE(success);
        seen = user;
    });
    // The answer has a name but no alias. That counts as a failure, the old alias stays, and the
    // callback still gets the current user.
    m_backend.Answer(m_backend.sent.size() - 1, R"({"name": "Bob"})");
    EXPECT_EQ(seen, m_users->CurrentUser());
    EXPECT_EQ(m_users->CurrentUser()->Alias, "Ann");
    m_users->ChangeCurrentUserAlias("Bob");
    m_backend.Answer(m_backend.sent.size() - 1, R"({"alias": "Bob"})");
    EXPECT_EQ(m_users->CurrentUser()->Alias, "Bob");
}

TEST_F(UserServiceTest, TheAutomaticLoginWithAStoredUserLogsInWithItsStoredLogin)
{
    const auto machine = UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    ServerTaskMachine::MetaData board;
    // The "user" entry decides the path: with it the machine goes straight to the login, without
    // it an account is created first.
    board["user"] = std::make_shared<User>("guid", "p12", "stored-token");
    Begin(machine, board);
    EXPECT_TRUE(m_backend.sent.empty()) << "the stored user is decided in Start, left on the next step";
    Frame();
    ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/login"}));
    EXPECT_EQ(m_backend.Arguments(0), R"({"login":{"platform":"android","type":"guid","token":"stored-token"}})");
    m_backend.Answer(LoginAnswer(12, "guid"));
    // The answer alone does not end the machine; the result is picked up on the next step.
    EXPECT_TRUE(m_finished.empty());
    Frame();
    EXPECT_EQ(m_finished, (std::vector<Result>{Result::Success}));
    // The machine leaves the logged-in user under the same key, now with its session, which is
    // where the caller fetches it.
    const auto* user = machine->Meta<std::shared_ptr<User>>("user");
    ASSERT_TRUE(user && *user);
    EXPECT_EQ((*user)->SessionID, "S1");
    EXPECT_FALSE(machine->RelevantRequestStatus);
}

TEST_F(UserServiceTest, WithoutAStoredUserAnAccountIsMadeFirstAndItsFailureEndsTheLogin)
{
    // No frame is needed here: with no stored user the creation goes out from Begin itself.
    Begin(UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth(), std::nullopt);
    ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/create"}));
    m_backend.Answer(R"({"user": )" + UserTree(40, "guid", "fresh") + "}");
    Frame();
    ASSERT_EQ(m_backend.sent.size(), 2u);
    // The token of the new account, not one from the board, is used for the login that follows.
    EXPECT_EQ(m_backend.Arguments(1), R"({"login":{"platform":"android","type":"guid","token":"fresh"}})");

    // A second machine, begun while the login of the first is still unanswered. It is judged by
    // its own TaskResult because m_finished collects the results of both.
    const auto failing = UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    Begin(failing, std::nullopt);
    m_backend.Fail(Error::CreateAccountFailed);
    m_backend.Fail(Error::CreateAccountFailed);
    Frame();
    EXPECT_EQ(failing->TaskResult, Result::Failure);
    // The status of the failed creation is kept on the machine, so the caller can tell why the
    // login ended.
    ASSERT_TRUE(failing->RelevantRequestStatus);
    EXPECT_EQ(failing->RelevantRequestStatus->CorvaneError, Error::CreateAccountFailed);
}

// The same failed login is played twice with different errors. After InvalidFacebookToken the
// machine authenticates with the provider and logs in again; after InvalidSession it gives up.
TEST_F(UserServiceTest, TheFullAutomaticLoginAuthenticatesAgainOnlyAfterAProviderTokenError)
{
    AuthServiceManager* manager = AuthServiceManager::Instance();
    // The stored user is of type guid, so authenticating again needs a handler for that provider.
    auto& guid = manager->gameObject().AddComponent<GUIDAuthHandler>();
    manager->AddHandler(guid);
    for (const Error error : {Error::InvalidFacebookToken, Error::InvalidSession}) {
        // Requests and results of the first round would otherwise be counted in the second.
        m_backend.sent.clear();
        m_finished.clear();
        const auto machine = UserLoginTaskMachineFactory::CreateAutoLogin();
        ServerTaskMachine::MetaData board;
        board["user"] = std::make_shared<User>("guid", "p12", "stored-token");
        Begin(machine, board);
        Frame();
        m_backend.Fail(error);
        // Several steps give a second login time to go out, so that its absence after
        // InvalidSession means something.
        for (int i = 0; i < 4; ++i)
            Frame();
        if (error == Error::InvalidFacebookToken) {
            ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/login", "/user/login/login"}));
            m_backend.Answer(LoginAnswer(12, "guid"));
            Frame();
            EXPECT_EQ(m_finished, (std::vector<Result>{Result::Success}));
        } else {
            EXPECT_EQ(Urls(), (std::vector<std::string>{"/user/login/login"}));
            EXPECT_EQ(m_finished, (std::vector<Result>{Result::Failure}));
        }
    }
}

// What follows the failed provider login depends on who is logged in: nobody leads to a new
// account, an anonymous user to an upgrade of that account.
TEST_F(UserServiceTest, SignInWithAProviderCreatesAnAccountOrUpgradesTheAnonymousOne)
{
    AuthServiceManager* manager = AuthServiceManager::Instance();
    auto& handler = manager->gameObject().AddComponent<TokenHandler>();
    manager->AddHandler(handler);
    ServerTaskMachine::MetaData board;
    // The provider is chosen by this name, the one TokenHandler returns.
    board["service"] = std::string("facebook");

    Begin(UserLoginTaskMachineFactory::CreateSignInWith(), board);
    Frame();
    // The login with the provider token is refused, which sends the machine on to the creation.
    m_backend.Fail(Error::LoginFailed);
    Frame();
    Frame();
    ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/login", "/user/login/create"}));
    // The creation reuses the token the handler gave and does not make up an account without a
    // provider.
    EXPECT_EQ(m_backend.Arguments(1), R"({"login":{"type":"facebook","token":"fb-token"}})");

    // With an anonymous account logged in the failed login upgrades it instead.
    m_backend.sent.clear();
    m_users->Login({}, "guid", "t");
    // The answered user has guid as its primary provider, which makes it the anonymous account
    // needed here.
    m_backend.Answer(LoginAnswer(12, "guid"));
    // Cleared once more, because this login also sent its own follow-up requests, which would show
    // up in the list compared below.
    m_backend.sent.clear();
    Begin(UserLoginTaskMachineFactory::CreateSignInWith(), board);
    Frame();
    m_backend.Fail(Error::LoginFailed);
    Frame();
    Frame();
    ASSERT_EQ(Urls(), (std::vector<std::string>{"/user/login/login", "/user/login/upgrade"}));
    // The upgrade has to run under the session of the anonymous account, since that is the account
    // it changes.
    EXPECT_EQ(m_backend.sent[1].session, "S1");
}

} // namespace
} // namespace Quendle::Corvane
