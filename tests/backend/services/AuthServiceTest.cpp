/*
 * Tests the auth service in three ways. The live fixture runs it against a running test server and
 * waits for each operation. The second fixture uses a fake backend, where the test reads what was
 * sent and supplies the answers itself. The last test feeds JSON straight to the record types.
 * Both fixtures start a user service next to the auth service, since the logged-in user is shared
 * between the two.
 */
#include "backend/services/AuthService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"
#include "tests/support/SocialSignIn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane::Services::Auth {
namespace {

// Text that is not a JSON object fails the test but still gives an empty object, so the caller can
// go on without a null pointer. An ASSERT could not be used here, since the function returns a
// value.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_TRUE(value.AsObject()) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

// Gives the same values at each call, so that a login after a creation names the same player.
AppleGameCentreParams GameCentre()
{
    return {"https://keys.example/k", "com.example.app", "P1", 1700000000, "salt", "sig", "android"};
}

class AuthServiceLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported once, with its error.
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_auth);
        m_backend.StartServices();
    }

    ZindleTesting::LiveServices m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<AuthService> m_auth = std::make_shared<AuthService>();
};

// The steps build on each other: the login uses the token of the created account, and attaching
// and listing friends use the session of that login.
TEST_F(AuthServiceLiveTest, AccountsAreCreatedLoggedInAttachedAndListedAgainstTheServer)
{
    std::optional<Model::Account> created;
    bool createdOk = false;
    // The callback writes to locals by reference, so they must live until the operation has ended,
    // which Await sees to.
    auto create = m_auth->Create("ignored", "guid", [&](bool ok, const std::optional<Model::Account>& account) {
        createdOk = ok;
        created = account;
    });
    ASSERT_TRUE(m_backend.Await(create));
    ASSERT_TRUE(createdOk && created);
    ASSERT_TRUE(created->PrimaryAuthMethod);
    EXPECT_EQ(created->PrimaryAuthMethod->AuthType, "guid");
    // The login below has to use the token from the answer, not the "ignored" one passed to
    // Create.
    const std::string token = created->PrimaryAuthMethod->Token;
    EXPECT_FALSE(token.empty());

    // The session operations need a login through this service first.
    EXPECT_EQ(m_auth->Friends(), nullptr);

    auto login = m_auth->Login(token, "guid", "android");
    ASSERT_TRUE(m_backend.Await(login));
    ASSERT_TRUE(login->Data() && login->Data()->IsAuthenticated());
    EXPECT_EQ(login->Data()->Account.Id, created->Id);
    EXPECT_TRUE(login->Data()->LastSeen && login->Data()->FirstSeen);
    ASSERT_TRUE(m_auth->CurrentUser());
    EXPECT_EQ(m_users->CurrentUser(), m_auth->CurrentUser()) << "the user service shares the logged-in user";
    EXPECT_TRUE(m_users->IsCurrentUserAuthenticated());

    const std::string social = Zindle::Testing::SocialSignIn(m_backend.server, "Ada");
    ASSERT_FALSE(social.empty());
    auto attach = m_auth->Attach(social, "facebook");
    ASSERT_TRUE(m_backend.Await(attach));
    ASSERT_TRUE(attach->Data());
    EXPECT_EQ(attach->Data()->AuthType, "facebook");
    // The guid login the account was created with, plus the facebook one just attached.
    EXPECT_EQ(attach->Data()->Account.AuthMethods.size(), 2u);
    // Attaching hands out a session id, which the current user must take over for later calls.
    EXPECT_EQ(m_auth->CurrentUser()->SessionID, attach->Data()->SessionId);

    auto friends = m_auth->Friends();
    ASSERT_TRUE(m_backend.Await(friends));
    // Data that holds an empty list is a good answer, unlike no data at all, so the two are
    // checked apart.
    ASSERT_TRUE(friends->Data());
    EXPECT_TRUE(friends->Data()->empty());

    auto found = m_auth->FindUsers("odin1_id", "no-such-device");
    ASSERT_TRUE(m_backend.Await(found));
    ASSERT_TRUE(found->Data());
    EXPECT_TRUE(found->Data()->empty());

    // The games-service form logs in with the account it created.
    auto gcCreate = m_auth->Create(GameCentre());
    ASSERT_TRUE(m_backend.Await(gcCreate));
    ASSERT_TRUE(gcCreate->Data());
    auto gcLogin = m_auth->Login(GameCentre());
    ASSERT_TRUE(m_backend.Await(gcLogin));
    ASSERT_TRUE(gcLogin->Data());
    EXPECT_EQ(gcLogin->Data()->Account.Id, gcCreate->Data()->Id);
}

TEST_F(AuthServiceLiveTest, RefusedCallsCompleteWithNoneAndKeepTheCurrentUser)
{
    struct Case {
        const char* name;
        // The calls are wrapped so that each is sent only when its turn comes in the loop.
        std::function<AuthService::Operation<Model::AuthResult>()> call;
    };
    const Case cases[] = {
        {"unknown token", [&] { return m_auth->Login("no-such-token", "guid", "android"); }},
        {"unknown facebook login", [&] { return m_auth->Login("fb-unknown", "facebook", "android"); }},
        {"unknown games-service login", [&] { return m_auth->Login(GameCentre()); }},
    };
    for (const Case& c : cases) {
        auto operation = c.call();
        ASSERT_TRUE(m_backend.Await(operation)) << c.name;
        EXPECT_FALSE(operation->IsSuccessful()) << c.name;
        EXPECT_FALSE(operation->Data()) << c.name;
        // A status on the request shows that the call was really sent and refused by the server; a
        // failed argument check would have returned a null operation instead.
        ASSERT_TRUE(operation->Request() && operation->Request()->Status()) << c.name;
        EXPECT_EQ(operation->Request()->Status()->CorvaneError, Error::LoginFailed) << c.name;
    }
    EXPECT_FALSE(m_auth->CurrentUser());

    // An upgrade of an account whose primary login is not guid is refused by the server.
    // A social login the network does not know is refused before any account is made.
    auto madeUp = m_auth->Create("fb-2", "facebook");
    ASSERT_TRUE(m_backend.Await(madeUp));
    EXPECT_FALSE(madeUp->Data());
    EXPECT_EQ(madeUp->Request()->Status()->CorvaneError, Error::CreateAccountFailed);

    const std::string bo = Zindle::Testing::SocialSignIn(m_backend.server, "Bo");
    const std::string cy = Zindle::Testing::SocialSignIn(m_backend.server, "Cy");
    ASSERT_FALSE(bo.empty() || cy.empty());
    // Creating the account with a facebook login makes that its primary one, which is what the
    // upgrade further down is refused for.
    auto fb = m_auth->Create(bo, "facebook");
    ASSERT_TRUE(m_backend.Await(fb) && fb->Data());
    auto login = m_auth->Login(bo, "facebook", "android");
    ASSERT_TRUE(m_backend.Await(login) && login->Data());
    const auto before = m_auth->CurrentUser();
    // Starts true, so that the false checked below can only have come from the callback.
    bool success = true;
    auto upgrade = m_auth->Upgrade(cy, [&](bool ok, const std::optional<Model::AuthResult>&) { success = ok; });
    ASSERT_TRUE(m_backend.Await(upgrade));
    EXPECT_FALSE(success);
    EXPECT_EQ(upgrade->Request()->Status()->CorvaneError, Error::UpgradeAccountFailed);
    // The refused upgrade must leave the very same user in place, not just an equal one.
    EXPECT_EQ(m_auth->CurrentUser(), before);
}

// Works without a server: requests collect in the fake backend's `sent` list until the test
// answers them.
class AuthServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_backend.AddService(m_users);
        m_backend.AddService(m_auth);
        m_backend.StartServices();
    }
    // Gives the tests a session by answering a login with a complete record. The ASSERT leaves
    // only this helper when it fails, not the calling test.
    void LogIn()
    {
        m_auth->Login("t", "guid", "android");
        m_backend.Answer(R"({"login": {"user": {"id": 7, "name": "n", "alias": "a", "hasapp": true, "services": []},
                            "session_id": "S7"}})");
        ASSERT_TRUE(m_auth->CurrentUser());
    }

    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<AuthService> m_auth = std::make_shared<AuthService>();
};

TEST_F(AuthServiceTest, ArgumentChecksSendNothingAndTheFirstFailingCheckWins)
{
    // Breaks two fields at once, the timestamp and the salt.
    auto noSalt = GameCentre();
    noSalt.Timestamp = 0;
    noSalt.Salt.clear();
    const GuidFacebookParams google("google", "tok", "android");
    // An unknown type can still be put into the parameters; it shows as an empty AuthType, and
    // Create then refuses it.
    EXPECT_FALSE(google.AuthType());
    bool called = false;
    // The generic second parameter lets one callback serve logins, accounts and lists alike.
    const auto refuse = [&](bool, const auto&) { called = true; };
    EXPECT_EQ(m_auth->Login("tok", "google", "android", refuse), nullptr);
    EXPECT_EQ(m_auth->Login("", "guid", "android", refuse), nullptr);
    EXPECT_EQ(m_auth->Login("tok", "guid", "", refuse), nullptr);
    EXPECT_EQ(m_auth->Create(google, refuse), nullptr);
    EXPECT_EQ(m_auth->Create(noSalt, refuse), nullptr);
    EXPECT_EQ(m_auth->FindUsers("odin1_id", "", refuse), nullptr);
    EXPECT_EQ(m_auth->FindUsers("", "udid", refuse), nullptr);
    // Session operations before a login through this service, even with a user service user.
    m_users->SetCurrentUserReference(std::make_shared<User>("guid", "g", "t"));
    EXPECT_EQ(m_auth->Upgrade("fb", refuse), nullptr);
    EXPECT_EQ(m_auth->Attach("fb", "facebook", refuse), nullptr);
    EXPECT_EQ(m_auth->Friends(refuse), nullptr);
    // A refused call returns null, sends nothing and does not run its callback, so the caller has
    // only the null to go by.
    EXPECT_TRUE(m_backend.sent.empty());
    EXPECT_FALSE(called);

    // The wire form of a games-service login.
    m_auth->Login(GameCentre());
    ASSERT_EQ(m_backend.sent.size(), 1u);
    EXPECT_EQ(m_backend.sent[0].url, "/user/v1/login");
    // Compared as exact text, so the order of the keys counts too. The platform stands beside the
    // payload, not inside it.
    EXPECT_EQ(m_backend.Arguments(0),
              R"({"type":"apple_game_centre","payload":{"public_key_url":"https://keys.example/k","bundle_id":"com.example.app",)"
              R"("player_id":"P1","timestamp":1700000000,"salt":"salt","signature":"sig"},"platform":"android"})");
}

TEST_F(AuthServiceTest, MalformedAnswersGiveNoRecordWhileTheCallbackReportsTheRequest)
{
    bool success = false;
    std::optional<Model::AuthResult> seen;
    auto login = m_auth->Login("t", "guid", "android", [&](bool ok, const std::optional<Model::AuthResult>& r) {
        success = ok;
        seen = r;
    });
    // The user record lacks "hasapp", so it can't be read. The callback still reports true,
    // because that flag speaks for the request and not for the record.
    m_backend.Answer(R"({"login": {"user": {"id": 7, "name": "n", "alias": "a", "services": []}, "session_id": "S"}})");
    EXPECT_TRUE(success);
    EXPECT_FALSE(seen);
    EXPECT_FALSE(login->Data());
    EXPECT_FALSE(m_auth->CurrentUser()) << "a record that does not read leaves no current user";

    LogIn();
    // The outer optional tells whether the callback ran, the inner one whether it was given a
    // list.
    std::optional<std::optional<AuthService::AccountList>> friends;
    m_auth->Friends([&](bool, const std::optional<AuthService::AccountList>& list) { friends = list; });
    m_backend.Answer(R"({"friends": [{"id": 1, "name": "n", "alias": "a", "hasapp": false, "services": []},
                                     {"id": 2, "name": "n", "hasapp": false, "services": []}]})");
    ASSERT_TRUE(friends);
    EXPECT_FALSE(*friends) << "one entry without an alias fails the whole list";
}

TEST(AuthRecordsTest, RecordsReadStrictly)
{
    // The cases below show that a missing "primary" reads as false, while one of the wrong type
    // refuses the whole record. The token is required, and a number is not taken for the text id.
    const auto method = [](std::string_view json) { return Model::AuthMethod::Create(Tree(json)); };
    ASSERT_TRUE(method(R"({"id": "i", "type": "guid", "token": "t", "primary": false})"));
    EXPECT_FALSE(method(R"({"id": "i", "type": "guid", "token": "t", "primary": false})")->IsPrimaryMethod);
    EXPECT_TRUE(method(R"({"id": "i", "type": "guid", "token": "t", "primary": true})")->IsPrimaryMethod);
    EXPECT_FALSE(method(R"({"id": "i", "type": "guid", "token": "t"})")->IsPrimaryMethod);
    EXPECT_FALSE(method(R"({"id": "i", "type": "guid"})"));
    EXPECT_FALSE(method(R"({"id": "i", "type": "guid", "token": "t", "primary": "yes"})"));
    EXPECT_FALSE(method(R"({"id": 5, "type": "guid", "token": "t"})"));

    const auto account = [](std::string_view json) { return Model::Account::Create(Tree(json)); };
    // Only the first service is marked primary, so it must be the one that PrimaryAuthMethod
    // gives.
    const auto read = account(R"({"id": 3, "name": "n", "alias": "a", "hasapp": true, "services": [
        {"id": "1", "type": "guid", "token": "t1", "primary": true}, {"id": "2", "type": "facebook", "token": "t2"}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->AuthMethods.size(), 2u);
    ASSERT_TRUE(read->PrimaryAuthMethod);
    EXPECT_EQ(read->PrimaryAuthMethod->Id, "1");
    EXPECT_EQ(read->ToString().find("t1"), std::string::npos) << "tokens stay out of the text form";
    // The id is 2^32, one more than the largest unsigned 32-bit value.
    EXPECT_FALSE(account(R"({"id": 4294967296, "name": "n", "alias": "a", "hasapp": true, "services": []})"))
        << "an id outside 32 bits is refused";
    // A single entry that is not an object refuses the whole account instead of being skipped.
    EXPECT_FALSE(account(R"({"id": 3, "name": "n", "alias": "a", "hasapp": true, "services": [5]})"));

    // An empty session id still reads as a record, but one that is not authenticated. The missing
    // "last_seen" is left empty, without refusing the rest.
    const auto result = Model::AuthResult::Create(Tree(R"({"user": {"id": 3, "name": "n", "alias": "a", "hasapp": true,
        "services": []}, "session_id": "", "first_seen": "2026-01-02T03:04:05Z", "session_count": 4})"));
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->IsAuthenticated());
    EXPECT_FALSE(result->LastSeen);
    ASSERT_TRUE(result->FirstSeen);
    // The count is in seconds since 1970 in UTC: 1767312000 for the start of 2 January 2026, plus
    // 11045 for 03:04:05.
    EXPECT_EQ(result->FirstSeen->time_since_epoch().count(), 1767323045);
    EXPECT_EQ(result->SessionCount, 4);
    // A time may be missing, but one that is present and can't be read refuses the record.
    EXPECT_FALSE(Model::AuthResult::Create(Tree(R"({"user": {"id": 3, "name": "n", "alias": "a", "hasapp": true,
        "services": []}, "session_id": "S", "last_seen": "yesterday"})")));
    EXPECT_FALSE(Model::AttachResult::Create(Tree(R"({"user": {"id": 3, "name": "n", "alias": "a", "hasapp": true,
        "services": []}, "service_type": "facebook", "session_id": "S"})")));
}

} // namespace
} // namespace Quendle::Corvane::Services::Auth
