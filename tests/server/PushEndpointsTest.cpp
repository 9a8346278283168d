/*
 * Follows a push from the inbox message that carries it to the device that asks for it. The friend
 * registers a token, the sender's Overtake stores messages with push texts, and PendingTexts
 * fetches what is waiting for a player and token. Fetching uses the pushes up, so the order and
 * number of these calls are part of what the tests check. A token has one holder at a time and is
 * refused with another player's session.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"

#include <vector>

namespace Zindle::Server::Testing {
namespace {

class Push : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        m_sender = CreateAndLogin("Ana");
        m_friend = CreateAndLogin("Bea");
        ASSERT_TRUE(m_store.Befriend(m_sender.id, m_friend.id));
    }

    static std::string TokenArgument(std::string_view token) { return "\"token\":" + JsonFields::Quoted(token); }

    // A failed ASSERT leaves this helper, not the test that called it; the test goes on with the
    // failure recorded.
    void Overtake(const std::string& text)
    {
        const std::string send = R"("content":null,"type":0,"user_id":)" + std::to_string(m_friend.id)
            + R"(,"expiry_days":2,"push_notification":{"title":"Zindle","message":)" + JsonFields::Quoted(text) + "}";
        ASSERT_EQ(ErrorCode(Call("/inbox/user_send_user_message", send, m_sender.session)), 0);
    }

    // Each call takes the returned pushes off the waiting list, so a second call is a new request
    // and not another look at the same answer. The texts are copied out of the parsed answer
    // before it goes away.
    std::vector<std::string> PendingTexts(const Player& player, std::string_view token)
    {
        std::vector<std::string> texts;
        auto answer = Call("/push/pending", TokenArgument(token), player.session);
        EXPECT_EQ(ErrorCode(answer), 0);
        simdjson::dom::array pushes;
        if (answer["pushes"].get(pushes) != simdjson::SUCCESS)
            return texts;
        for (auto push : pushes) {
            EXPECT_EQ(push["title"].get_string().value(), "Zindle");
            EXPECT_TRUE(push["deeplink"].error() == simdjson::NO_SUCH_FIELD);
            texts.emplace_back(push["message"].get_string().value());
        }
        return texts;
    }

    static constexpr std::string_view c_token = "device-token-0123456789abcdef";
    Player m_sender, m_friend;
};

TEST_F(Push, ARegisteredDeviceGetsEachNewPushOnce)
{
    // Sent before there is a token, so the new device must not receive it: registering starts from
    // that moment and skips the backlog.
    Overtake("before registering");
    ASSERT_EQ(ErrorCode(Call("/push/register", TokenArgument(c_token), m_friend.session)), 0);
    EXPECT_TRUE(PendingTexts(m_friend, c_token).empty());

    Overtake("Ana passed you with 42");
    Overtake("Ana passed you with 50");
    EXPECT_EQ(PendingTexts(m_friend, c_token), (std::vector<std::string>{"Ana passed you with 42", "Ana passed you with 50"}));
    EXPECT_TRUE(PendingTexts(m_friend, c_token).empty());

    // Registering the same token again hands nothing out twice.
    ASSERT_EQ(ErrorCode(Call("/push/register", TokenArgument(c_token), m_friend.session)), 0);
    Overtake("Ana passed you with 60");
    EXPECT_EQ(PendingTexts(m_friend, c_token), std::vector<std::string>{"Ana passed you with 60"});

    // Only the player's own token reads the player's pushes.
    EXPECT_EQ(ErrorCode(Call("/push/pending", TokenArgument(c_token), m_sender.session)), BackendErrors::Unknown);
    // This token was not registered by anyone, and it gets the same code as a token that belongs
    // to another player.
    EXPECT_EQ(ErrorCode(Call("/push/pending", TokenArgument("unregistered-token-000"), m_friend.session)),
              BackendErrors::Unknown);
}

TEST_F(Push, ALongBacklogComesTenAtATimeAndNothingIsLost)
{
    ASSERT_EQ(ErrorCode(Call("/push/register", TokenArgument(c_token), m_friend.session)), 0);
    std::vector<std::string> sent;
    // Twelve pushes against ten per answer: the calls below give 0 to 9, then 10 and 11, then
    // nothing, oldest first.
    for (int i = 0; i < 12; ++i) {
        sent.push_back("push " + std::to_string(i));
        Overtake(sent.back());
    }
    const std::vector<std::string> first = PendingTexts(m_friend, c_token);
    EXPECT_EQ(first, std::vector<std::string>(sent.begin(), sent.begin() + 10));
    EXPECT_EQ(PendingTexts(m_friend, c_token), std::vector<std::string>(sent.begin() + 10, sent.end()));
    EXPECT_TRUE(PendingTexts(m_friend, c_token).empty());
}

TEST_F(Push, MalformedTokensAndMissingSessionsAreRefused)
{
    // In order: no token at all, one too short, one of 129 characters, one with spaces, and a
    // number where text is needed. Both endpoints must refuse each of them.
    for (const std::string& argument : {std::string(), TokenArgument("short"), TokenArgument(std::string(129, 'a')),
                                        TokenArgument("token with spaces 0123"), std::string("\"token\":17")}) {
        EXPECT_EQ(ErrorCode(Call("/push/register", argument, m_friend.session)), BackendErrors::Unknown) << argument;
        EXPECT_EQ(ErrorCode(Call("/push/pending", argument, m_friend.session)), BackendErrors::Unknown) << argument;
    }
    EXPECT_NE(ErrorCode(Call("/push/register", TokenArgument(c_token))), 0);
}

TEST_F(Push, ATokenMovesToThePlayerWhoRegistersItLast)
{
    ASSERT_EQ(ErrorCode(Call("/push/register", TokenArgument(c_token), m_friend.session)), 0);
    ASSERT_EQ(ErrorCode(Call("/push/register", TokenArgument(c_token), m_sender.session)), 0);
    // The push is for Bea, whose token has moved to Ana. Bea can no longer ask with it, and Ana
    // must not be handed Bea's push.
    Overtake("to Bea");
    EXPECT_EQ(ErrorCode(Call("/push/pending", TokenArgument(c_token), m_friend.session)), BackendErrors::Unknown);
    EXPECT_TRUE(PendingTexts(m_sender, c_token).empty());
}

} // namespace
} // namespace Zindle::Server::Testing
