/*
 * Checks what the account endpoints give away and how they refuse. Players come from the fixture's
 * CreateAndLogin, friendships and devices are written straight into m_store, and Call then sends a
 * path with arguments and an optional session and returns the parsed answer. Error code 0 stands
 * for success.
 */
#include "tests/server/BackendFixture.h"

#include <gtest/gtest.h>

namespace Zindle::Server::Testing {
namespace {

class AccountEndpointsTest : public BackendFixture {};

TEST_F(AccountEndpointsTest, AnswersCarryOnlyTheCallersOwnTokenAndFindAccountsByDevice)
{
    const Player ann = CreateAndLogin("Ann");
    const Player bob = CreateAndLogin("Bob");
    ASSERT_TRUE(m_store.Befriend(ann.id, bob.id));
    DeviceRecord device;
    device.idType = "odin1_id";
    device.identifier = "dev-1";
    m_store.SetDevice(bob.id, device, m_now);

    // The caller is known by the session alone, so the arguments stay empty.
    auto friends = Call("/user/v1/friends", "", ann.session);
    ASSERT_EQ(ErrorCode(friends), 0);
    std::int64_t id = 0;
    ASSERT_EQ(friends["friends"].at(0)["id"].get(id), simdjson::SUCCESS);
    EXPECT_EQ(id, bob.id);
    std::string_view token;
    // The read must succeed and give an empty text: the token field stays in the answer and only
    // its value is withheld.
    ASSERT_EQ(friends["friends"].at(0)["services"].at(0)["token"].get(token), simdjson::SUCCESS);
    EXPECT_EQ(token, "") << "a friend's login token is never handed out";

    // No session is passed: a device can be looked up before anyone has logged in, which makes the
    // empty token below matter more.
    auto found = Call("/user/v1/device/find", R"("device":{"id":"dev-1","type":"odin1_id"})");
    ASSERT_EQ(ErrorCode(found), 0);
    ASSERT_EQ(found["users"].at(0)["id"].get(id), simdjson::SUCCESS);
    EXPECT_EQ(id, bob.id);
    ASSERT_EQ(found["users"].at(0)["services"].at(0)["token"].get(token), simdjson::SUCCESS);
    EXPECT_EQ(token, "");

    // The login answers the caller's own token and the times in the one fixed format.
    auto login = Call("/user/v1/login", R"("type":"guid","payload":{"token":)" + JsonFields::Quoted(ann.token)
                                            + R"(},"platform":"android")");
    ASSERT_EQ(ErrorCode(login), 0);
    ASSERT_EQ(login["login"]["user"]["services"].at(0)["token"].get(token), simdjson::SUCCESS);
    EXPECT_EQ(token, ann.token);
    std::string_view seen;
    ASSERT_EQ(login["login"]["last_seen"].get(seen), simdjson::SUCCESS);
    EXPECT_EQ(seen, "2023-11-14T22:13:20Z");
}

TEST_F(AccountEndpointsTest, RefusalsAreErrorObjects)
{
    const Player ann = CreateAndLogin();
    // session tells whether the row is sent with Ann's session or with none.
    struct Case {
        const char* path;
        std::string arguments;
        bool session;
        std::int64_t code;
    };
    // The code follows the operation more than the cause: an unknown token, a missing platform and
    // an unmatched type all give 50001 on login. The second login row uses Ann's real token, so
    // the missing platform is its only flaw. The friends row gets 1100 for want of a session.
    const Case cases[] = {
        {"/user/v1/create", R"("type":"facebook","payload":{})", false, 50003},
        {"/user/v1/create", R"("type":"guid")", false, 50003},
        {"/user/v1/create", R"("type":"apple_game_centre","payload":{"player_id":"p","timestamp":0})", false, 50003},
        {"/user/v1/login", R"("type":"guid","payload":{"token":"nope"},"platform":"android")", false, 50001},
        {"/user/v1/login", R"("type":"guid","payload":{"token":")" + ann.token + "\"}", false, 50001},
        {"/user/v1/login", R"("type":"google","payload":{"token":"t"},"platform":"android")", false, 50001},
        {"/user/v1/attach", R"("type":"guid","payload":{"token":"t"})", true, 50002},
        {"/user/v1/upgrade", R"("type":"facebook","payload":{})", true, 50004},
        {"/user/v1/device/find", R"("device":{"id":""})", false, 1000},
        {"/user/v1/friends", "", false, 1100},
    };
    for (const Case& c : cases) {
        auto answer = Call(c.path, c.arguments, c.session ? std::string_view(ann.session) : std::string_view());
        EXPECT_EQ(ErrorCode(answer), c.code) << c.path << " " << c.arguments;
        // A refusal still travels with HTTP status 200; clients have to look for the error in the
        // body.
        EXPECT_EQ(m_lastStatus, 200);
    }
}

} // namespace
} // namespace Zindle::Server::Testing
