/*
 * Drives the backend's user routes in process: creating, logging in, upgrading and attaching
 * accounts, then aliases and the friends list. A test writes its request arguments as a JSON
 * fragment, sends them through Call or m_service->Handle, and reads the answer with simdjson or
 * compares its error code. Players made by CreateAndLogin carry the id, token and session that
 * later requests present, while social tokens come from a network held by the fixture. Some tests
 * also go straight to m_store, to make friendships or to see what was written.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"
#include "tests/server/SocialFixture.h"

namespace Zindle::Server::Testing {
namespace {

// The network is a member here, so it is set up after the whole of BackendFixture and torn down
// before it.
class Users : public BackendFixture {
protected:
    // Makes the network account when the name is new and issues a token on each call, so two calls
    // for "Ann" give two tokens of one account.
    std::string SocialToken(const std::string& account) { return m_social.Token(account, m_now); }
    std::string SocialLogin(const std::string& account)
    {
        return R"("login":{"type":"facebook","token":)" + JsonFields::Quoted(SocialToken(account)) + "}";
    }

    SocialFixture m_social;
};

// Quoted supplies the quotes around its text, so the literals stop right after each colon. The
// result is one member, not a whole JSON object.
std::string LoginArguments(std::string_view type, std::string_view token)
{
    return R"("login":{"platform":"android","type":)" + JsonFields::Quoted(type) + R"(,"token":)"
        + JsonFields::Quoted(token) + "}";
}

TEST_F(Users, AnonymousAccountIsCreatedWithAFreshTokenAndLogsInWithIt)
{
    auto created = Call("/user/login/create", R"("login":{"type":"guid"})");
    auto user = created["user"];
    std::int64_t id = 0;
    std::string_view type, token, providerId;
    bool primary = false;
    ASSERT_EQ(user["id"].get(id), simdjson::SUCCESS);
    ASSERT_EQ(user["services"].at(0)["type"].get(type), simdjson::SUCCESS);
    ASSERT_EQ(user["services"].at(0)["token"].get(token), simdjson::SUCCESS);
    ASSERT_EQ(user["services"].at(0)["id"].get(providerId), simdjson::SUCCESS);
    ASSERT_EQ(user["services"].at(0)["primary"].get(primary), simdjson::SUCCESS);
    EXPECT_EQ(type, "guid");
    EXPECT_EQ(token.size(), 64u);
    EXPECT_TRUE(primary);
    std::string_view alias, name;
    ASSERT_EQ(user["alias"].get(alias), simdjson::SUCCESS);
    ASSERT_EQ(user["name"].get(name), simdjson::SUCCESS);
    // A simdjson string view is valid only while its parsed document is, so the token is copied
    // before the next Call.
    const std::string tokenText(token);

    auto login = Call("/user/login/login", LoginArguments("guid", tokenText));
    std::int64_t loggedId = 0;
    std::string_view session, echoed;
    ASSERT_EQ(login["login"]["user"]["id"].get(loggedId), simdjson::SUCCESS);
    ASSERT_EQ(login["login"]["session_id"].get(session), simdjson::SUCCESS);
    ASSERT_EQ(login["login"]["user"]["services"].at(0)["token"].get(echoed), simdjson::SUCCESS);
    EXPECT_EQ(loggedId, id);
    EXPECT_EQ(session.size(), 64u);
    EXPECT_EQ(echoed, tokenText);

    // The store keeps digests only: neither credential is in the file as it was issued.
    for (const char* query : {"SELECT token_digest FROM logins", "SELECT digest FROM sessions"}) {
        Statement& statement = m_store.Db().Prepare(query);
        // Without a row the inequalities below would prove nothing. Both columns are compared with
        // both credentials.
        ASSERT_TRUE(statement.Step());
        EXPECT_NE(statement.Text(0), tokenText);
        EXPECT_NE(statement.Text(0), session);
        statement.Reset();
    }
}

TEST_F(Users, RefusedLoginsAndCreations)
{
    const Player player = CreateAndLogin();
    struct Case {
        const char* what;
        std::string path;
        std::string arguments;
        int code;
    };
    // The code depends on route and type: a missing token is LoginFailed for a guid login but
    // InvalidFacebookToken for a facebook creation. The second row sends a token that is good for
    // guid, so it is the type that makes it fail.
    const Case cases[] = {
        {"an unknown guid token", "/user/login/login", LoginArguments("guid", "nope"), BackendErrors::LoginFailed},
        {"the right token of another type", "/user/login/login", LoginArguments("facebook", player.token),
         BackendErrors::InvalidFacebookToken},
        {"no login object", "/user/login/login", R"("type":"guid")", BackendErrors::LoginFailed},
        {"no token", "/user/login/login", R"("login":{"type":"guid"})", BackendErrors::LoginFailed},
        {"a social account without a token", "/user/login/create", R"("login":{"type":"facebook"})",
         BackendErrors::InvalidFacebookToken},
        {"no type", "/user/login/create", R"("login":{})", BackendErrors::CreateAccountFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorCode(Call(c.path, c.arguments)), c.code) << c.what;
    }
}

TEST_F(Users, SocialAccountIsKnownByItsNetworkAccountAndCannotBeCreatedTwice)
{
    // Kept in a variable because the answer must echo this very token; another SocialToken call
    // would issue a new one.
    const std::string first = SocialToken("Ann");
    auto created = Call("/user/login/create", LoginArguments("facebook", first));
    ASSERT_EQ(ErrorCode(created), 0);
    std::string_view token, providerId;
    std::int64_t id = 0;
    ASSERT_EQ(created["user"]["services"].at(0)["token"].get(token), simdjson::SUCCESS);
    ASSERT_EQ(created["user"]["services"].at(0)["id"].get(providerId), simdjson::SUCCESS);
    ASSERT_EQ(created["user"]["id"].get(id), simdjson::SUCCESS);
    EXPECT_EQ(token, first);
    // The login's id is the player's id on the network, which leads to their friends and picture.
    EXPECT_EQ(providerId, m_social.Account("Ann").id);
    // SocialLogin issues a second token for Ann, so the refusal rests on her network account and
    // not on a repeated token.
    EXPECT_EQ(ErrorCode(Call("/user/login/create", SocialLogin("Ann"))), BackendErrors::CreateAccountFailed);
    // Any live token of the account signs in to the same user.
    std::int64_t again = 0;
    ASSERT_EQ(Call("/user/login/login", SocialLogin("Ann"))["login"]["user"]["id"].get(again), simdjson::SUCCESS);
    EXPECT_EQ(again, id);
    // Bob's network account is made by this call, so his token is accepted by the network. What he
    // lacks is a user on the backend, hence LoginFailed and not InvalidFacebookToken.
    EXPECT_EQ(ErrorCode(Call("/user/login/login", SocialLogin("Bob"))), BackendErrors::LoginFailed);
}

TEST_F(Users, AnonymousAccountUpgradesToASocialLoginKeepingItsIdAndSession)
{
    const Player player = CreateAndLogin();
    // The session tells which account to upgrade; the login object tells what it gains.
    auto upgraded = Call("/user/login/upgrade", SocialLogin("Cid"), player.session);
    ASSERT_EQ(ErrorCode(upgraded), 0);
    std::int64_t id = 0;
    std::string_view session;
    ASSERT_EQ(upgraded["login"]["user"]["id"].get(id), simdjson::SUCCESS);
    ASSERT_EQ(upgraded["login"]["session_id"].get(session), simdjson::SUCCESS);
    EXPECT_EQ(id, player.id);
    EXPECT_EQ(session, player.session);
    simdjson::dom::array services;
    ASSERT_EQ(upgraded["login"]["user"]["services"].get(services), simdjson::SUCCESS);
    std::string primaryType;
    // Looks for the entry marked primary so that the order of the services does not matter. If
    // none is marked, primaryType stays empty and the check below fails.
    for (auto service : services) {
        bool primary = false;
        if (service["primary"].get(primary) == simdjson::SUCCESS && primary) {
            primaryType = std::string(service["type"].get_string().value());
        }
    }
    EXPECT_EQ(primaryType, "facebook");

    // Now it is no longer anonymous; both logins lead to the same account.
    EXPECT_EQ(ErrorCode(Call("/user/login/upgrade", R"("login":{"type":"google","token":"g"})", player.session)),
              BackendErrors::UpgradeAccountFailed);
    std::int64_t viaGuid = 0;
    std::int64_t viaSocial = 0;
    ASSERT_EQ(Call("/user/login/login", LoginArguments("guid", player.token))["login"]["user"]["id"].get(viaGuid),
              simdjson::SUCCESS);
    // This is a newer token than the one used to upgrade, so the match is made through Cid's
    // network account.
    ASSERT_EQ(Call("/user/login/login", LoginArguments("facebook", SocialToken("Cid")))["login"]["user"]["id"].get(viaSocial),
              simdjson::SUCCESS);
    EXPECT_EQ(viaGuid, player.id);
    EXPECT_EQ(viaSocial, player.id);
}

TEST_F(Users, AttachAddsASecondLoginOnceAndAnswersBothForms)
{
    const Player player = CreateAndLogin();
    const Player other = CreateAndLogin();
    auto attached = Call("/user/login/attach", SocialLogin("Dee"), player.session);
    ASSERT_EQ(ErrorCode(attached), 0);
    std::string_view type;
    // The answer has two parts: "bind" names the service just attached, and "login" carries the
    // user it now belongs to.
    ASSERT_EQ(attached["bind"]["service_type"].get(type), simdjson::SUCCESS);
    EXPECT_EQ(type, "facebook");
    std::int64_t id = 0;
    ASSERT_EQ(attached["login"]["user"]["id"].get(id), simdjson::SUCCESS);
    EXPECT_EQ(id, player.id);
    // Eve is free to be attached, but this player already has a facebook login.
    EXPECT_EQ(ErrorCode(Call("/user/login/attach", SocialLogin("Eve"), player.session)),
              BackendErrors::BindFailed);
    // The reverse case: the other player has no facebook login, but Dee already belongs to the
    // first.
    EXPECT_EQ(ErrorCode(Call("/user/login/attach", SocialLogin("Dee"), other.session)),
              BackendErrors::BindFailed);
}

TEST_F(Users, AliasesWithQuotesAndNulsAreStoredAndReturnedAsText)
{
    // The second text gives its length, 10, because a plain C string would end at the NUL after
    // three characters. The third is split after \x91 because the "a" of "and" is a hex digit and
    // would be read as part of the escape.
    const std::string aliases[] = {
        std::string("O'Brien\"; DROP TABLE users; --"),
        std::string("nul\0inside", 10),
        std::string("\xc3\x91" "and\xc3\xba \xe2\x9c\x93"),
    };
    for (const auto& alias : aliases) {
        // A new pair in each round keeps the friends list and the board at one row, since the
        // reader has no other friend and posts no score.
        const Player player = CreateAndLogin(alias);
        const Player reader = CreateAndLogin();
        ASSERT_TRUE(m_store.Befriend(player.id, reader.id));
        auto friends = Call("/user/login/friendslist", "", reader.session);
        std::string_view read;
        ASSERT_EQ(friends["friends"].at(0)["alias"].get(read), simdjson::SUCCESS);
        EXPECT_EQ(read, alias);
        PostScore(player, 9);
        auto rows = FriendsBoard(reader);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows.at(0)["alias"].get(read), simdjson::SUCCESS);
        EXPECT_EQ(read, alias);
        EXPECT_EQ(m_store.FindUsersByAlias(alias), std::vector<std::int64_t>{player.id});
    }
    // Three aliases with a player and a reader each make 6 users, counted before the next one is
    // created.
    EXPECT_EQ(m_store.AllUsers().size(), 6u);

    const Player player = CreateAndLogin();
    // An empty alias and one of 65 characters are both refused with the general code.
    EXPECT_EQ(ErrorCode(Call("/user/alias", R"("alias":"")", player.session)), BackendErrors::Unknown);
    EXPECT_EQ(ErrorCode(Call("/user/alias", "\"alias\":\"" + std::string(65, 'a') + "\"", player.session)),
              BackendErrors::Unknown);
}

TEST_F(Users, FriendsListCarriesNoOtherPlayersTokens)
{
    const Player player = CreateAndLogin("Ana");
    const Player friendOfHers = CreateAndLogin("Bea");
    ASSERT_TRUE(m_store.Befriend(player.id, friendOfHers.id));
    // Handle is called directly to keep the raw body, which can then be searched as text wherever
    // a credential might sit.
    const Answer answer = m_service->Handle("/user/login/friendslist", m_client.Body("", player.session));
    EXPECT_EQ(answer.body.find(friendOfHers.token), std::string::npos);
    // Even the key must be absent, so a "token" field with an empty value would fail here.
    EXPECT_EQ(answer.body.find("token"), std::string::npos);
    EXPECT_EQ(answer.body.find(friendOfHers.session), std::string::npos);
    // The same answer is parsed to show that the friend really is listed; an empty body would pass
    // the searches above.
    auto parsed = Parse(answer);
    std::int64_t id = 0;
    ASSERT_EQ(parsed["friends"].at(0)["id"].get(id), simdjson::SUCCESS);
    EXPECT_EQ(id, friendOfHers.id);
    EXPECT_EQ(parsed["friends"].get_array().size(), 1u);
}

} // namespace
} // namespace Zindle::Server::Testing
