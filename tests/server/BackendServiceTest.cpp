/*
 * Checks the rules around a call's own work: signature, nonce, session lifetime, path lookup and
 * what may reach the log. Call signs a new body each time; where a test must send the same bytes
 * twice, or bytes that are wrong, it keeps the body and passes it to Handle itself. Refusals come
 * back as an error object whose code is compared, with the HTTP status checked where it matters.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"

namespace Zindle::Server::Testing {
namespace {

using Protocol = BackendFixture;

TEST_F(Protocol, HandshakeAnswersTheServersOwnAddressAndTimeItsClock)
{
    std::string_view address;
    ASSERT_EQ(Call("/handshake", "")["address"].get(address), simdjson::SUCCESS);
    EXPECT_EQ(address, "http://127.0.0.1:4321");
    std::int64_t utc = 0;
    ASSERT_EQ(Call("/time", "")["utc"].get(utc), simdjson::SUCCESS);
    EXPECT_EQ(utc, c_start);
}

TEST_F(Protocol, RefusesRequestsThatAreNotSignedByTheGameOrAreReplayed)
{
    // This envelope is built first but sent intact only after the loop, so its nonce must still be
    // unused once the bad bodies have gone in.
    const std::string message = m_client.Message("", "", m_client.NextNonce());
    const std::string good = m_client.Envelope(message);
    std::string tampered = good;
    // Turns the first "1.0" into "2.0": the length stays the same, but the signature was made over
    // the old text.
    tampered[tampered.find("1.0")] = '2';
    SignedClient stranger("otherkey", ExampleSecret(), ExampleMask());
    SignedClient wrongSecret("testkey", "not the secret", ExampleMask());
    const std::string noNonce = m_client.Envelope(R"({"app_version":"1.0"})");
    const std::string notObject = m_client.Envelope(R"(["nonce"])");

    struct Case {
        const char* what;
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"a flipped byte in the message", tampered, BackendErrors::Unknown},
        {"another application's key", stranger.Body(""), BackendErrors::Unknown},
        {"another secret", wrongSecret.Body(""), BackendErrors::Unknown},
        {"no nonce", noNonce, BackendErrors::Unknown},
        {"a message that is no object", notObject, BackendErrors::CodeBadJSON},
        {"an unsigned body", R"({"app_version":"1.0"})", BackendErrors::Unknown},
        {"no JSON at all", "hello", BackendErrors::CodeBadJSON},
        {"truncated JSON", good.substr(0, good.size() - 3), BackendErrors::CodeBadJSON},
        {"an empty body", "", BackendErrors::CodeBadJSON},
    };
    for (const auto& c : cases) {
        auto answer = Parse(m_service->Handle("/handshake", c.body));
        EXPECT_EQ(ErrorCode(answer), c.code) << c.what;
        // These refusals are still HTTP 200; the failure is told by the code in the body.
        EXPECT_EQ(m_lastStatus, 200) << c.what;
    }

    // The tampered copy did not use up the nonce; the genuine one does.
    EXPECT_EQ(ErrorCode(Parse(m_service->Handle("/handshake", good))), 0);
    auto replay = Parse(m_service->Handle("/handshake", good));
    EXPECT_EQ(ErrorCode(replay), BackendErrors::Unknown);
    std::string_view text;
    ASSERT_EQ(replay["error"]["message"].get(text), simdjson::SUCCESS);
    // Unknown is also the code for a wrong key or signature, so the text is what shows that the
    // nonce was the cause.
    EXPECT_NE(text.find("nonce"), std::string_view::npos);
}

TEST_F(Protocol, ANonceStaysUsedWhenTheRequestItCameWithFailed)
{
    const Player player = CreateAndLogin();
    // QV_Other is not among the fixture's leaderboards, so the first try gets past signature,
    // nonce and session and fails on the board. Sending the identical body again changes the code
    // to Unknown, which shows that the failed call spent the nonce.
    const std::string body = m_client.Body(R"("leaderboards":{"name":"QV_Other","score":5})", player.session);
    EXPECT_EQ(ErrorCode(Parse(m_service->Handle("/leaderboards/post", body))), BackendErrors::LeaderboardInvalid);
    EXPECT_EQ(ErrorCode(Parse(m_service->Handle("/leaderboards/post", body))), BackendErrors::Unknown);
}

TEST_F(Protocol, UnknownPathIs404WithAnErrorObject)
{
    auto answer = Parse(m_service->Handle("/no/such/path", m_client.Body("")));
    EXPECT_EQ(m_lastStatus, 404);
    EXPECT_EQ(ErrorCode(answer), BackendErrors::Unknown);
}

TEST_F(Protocol, SessionPathsNeedALiveSession)
{
    const Player player = CreateAndLogin();
    const std::string post = R"("leaderboards":{"name":"QV_Normal","score":5})";
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post)), BackendErrors::InvalidSession);
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, "0123")), BackendErrors::InvalidSession);
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, player.session)), 0);

    // Login happened at c_start with a lifetime of 600 seconds. At +599 the session still works
    // and at +600 it is expired, so the end is exclusive; the successful post at +599 does not
    // extend it.
    m_now += c_ttl - 1;
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, player.session)), 0);
    m_now += 1;
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, player.session)), BackendErrors::ExpiredSession);

    // Logging in again gives a new session; the old one stays expired.
    const std::string login = R"("login":{"platform":"android","type":"guid","token":)"
        + JsonFields::Quoted(player.token) + "}";
    std::string_view fresh;
    ASSERT_EQ(Call("/user/login/login", login)["login"]["session_id"].get(fresh), simdjson::SUCCESS);
    EXPECT_NE(fresh, player.session);
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, fresh)), 0);
    // The old session is still told apart from an unknown one: ExpiredSession, not the
    // InvalidSession that "0123" got.
    EXPECT_EQ(ErrorCode(Call("/leaderboards/post", post, player.session)), BackendErrors::ExpiredSession);
}

TEST_F(Protocol, LogsMessagesWithCredentialsMasked)
{
    const Player player = CreateAndLogin();
    // Calls Handle directly because Call returns just the parsed body, while the user id and the
    // logged message are fields of Answer.
    const Answer answer = m_service->Handle(
        "/user/login/login",
        m_client.Body(R"("login":{"platform":"android","type":"guid","token":)" + JsonFields::Quoted(player.token) + "}"));
    EXPECT_EQ(answer.userId, player.id);
    EXPECT_EQ(answer.loggedMessage.find(player.token), std::string::npos);
    EXPECT_NE(answer.loggedMessage.find(R"("token":"***")"), std::string::npos);

    const Answer post = m_service->Handle("/leaderboards/post",
                                          m_client.Body(R"("leaderboards":{"name":"QV_Normal","score":1})", player.session));
    EXPECT_EQ(post.loggedMessage.find(player.session), std::string::npos);
    EXPECT_NE(post.loggedMessage.find(R"("session_id":"***")"), std::string::npos);
    // Masking is by field: ordinary arguments such as the score stay readable in the log.
    EXPECT_NE(post.loggedMessage.find(R"("score":1)"), std::string::npos);
}

} // namespace
} // namespace Zindle::Server::Testing
