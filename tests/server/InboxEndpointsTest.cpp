/*
 * Sends inbox requests through the backend fixture, on the unversioned paths and on the v1.1 and
 * v1.2 ones, and checks who may send, list and mark a message. SetUp logs in two players and
 * befriends them, because a send to a player who is no friend is refused. A message goes out with
 * the sender's session, is listed with the friend's, and the listed id is then used to mark it
 * read. Expiry is checked to the second against c_start, and at its edge by moving m_now.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"

namespace Zindle::Server::Testing {
namespace {

class Inbox : public BackendFixture {
protected:
    void SetUp() override
    {
        BackendFixture::SetUp();
        m_sender = CreateAndLogin("Ana");
        m_friend = CreateAndLogin("Bea");
        // Without this friendship the sends in the first two tests would be answered with
        // MessagingRecipientInvalid, so a failure here ends the set-up.
        ASSERT_TRUE(m_store.Befriend(m_sender.id, m_friend.id));
    }

    Player m_sender, m_friend;
};

TEST_F(Inbox, TheOvertakeMessageWithPushReachesTheFriendsInbox)
{
    // What the game sends when it passes a friend on the board.
    const std::string send = R"("content":null,"type":0,"user_id":)" + std::to_string(m_friend.id)
        + R"(,"expiry_days":2,"push_notification":{"title":"Zindle","message":"Ana passed you with 42"})";
    ASSERT_EQ(ErrorCode(Call("/inbox/user_send_user_message", send, m_sender.session)), 0);

    auto messages = Call("/inbox/get", "", m_friend.session)["messages"];
    // The size is asserted first, because the value() calls below throw when the element is not
    // there.
    ASSERT_EQ(messages.get_array().size(), 1u);
    auto message = messages.at(0);
    const std::int64_t id = message["msg_id"].get_int64().value();
    EXPECT_GT(id, 0);
    EXPECT_EQ(message["type"].get_int64().value(), 0);
    // The expiry counts from the moment of sending: 2 * 86400 = 172800 seconds after c_start.
    EXPECT_EQ(message["expires"].get_int64().value(), c_start + 2 * 86400);
    EXPECT_FALSE(message["read"].get_bool().value());
    EXPECT_TRUE(message["data"].is_null());
    EXPECT_EQ(message["guid"].get_string().value().size(), 36u);
    EXPECT_EQ(Call("/inbox/get", "", m_sender.session)["messages"].get_array().size(), 0u);

    // The sender and the push texts are checked in the store; the answer above is not examined for
    // them.
    const auto stored = m_store.MessagesFor(m_friend.id, m_now);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].senderId, m_sender.id);
    EXPECT_EQ(stored[0].pushTitle, "Zindle");
    EXPECT_EQ(stored[0].pushMessage, "Ana passed you with 42");
    EXPECT_FALSE(stored[0].pushDeeplink);

    // Only the recipient can mark it read.
    EXPECT_EQ(ErrorCode(Call("/inbox/set_message_read", "\"id\":" + std::to_string(id), m_sender.session)),
              BackendErrors::MessagingInvalidMarkRead);
    EXPECT_EQ(ErrorCode(Call("/inbox/set_message_read", "\"id\":" + std::to_string(id), m_friend.session)), 0);
    EXPECT_TRUE(Call("/inbox/get", "", m_friend.session)["messages"].at(0)["read"].get_bool().value());

    // It expires after its two days.
    m_now += 2 * 86400 - 1;
    // The expiry second itself is too late: the message is listed at 172799 seconds and gone at
    // 172800.
    EXPECT_EQ(m_store.MessagesFor(m_friend.id, m_now).size(), 1u);
    m_now += 1;
    EXPECT_TRUE(m_store.MessagesFor(m_friend.id, m_now).empty());
}

TEST_F(Inbox, NewerVersionsSendWithMinutesAndListByRecipientType)
{
    const std::string send = R"("content":{"kind":"gift","n":[1,2]},"type":100,"user_id":)"
        + std::to_string(m_friend.id) + R"(,"expiry_mins":30)";
    ASSERT_EQ(ErrorCode(Call("/inbox/v1.1/send_message/user", send, m_sender.session)), 0);
    for (const char* path : {"/inbox/v1.1/get", "/inbox/v1.2/get"}) {
        // The list is split by recipient type. "app" and "alliance" must be present even when
        // empty, as reading the size of a missing array throws.
        auto inbox = Call(path, R"("platform":"android")", m_friend.session);
        EXPECT_EQ(inbox["app"].get_array().size(), 0u) << path;
        EXPECT_EQ(inbox["alliance"].get_array().size(), 0u) << path;
        ASSERT_EQ(inbox["user"].get_array().size(), 1u) << path;
        auto message = inbox["user"].at(0);
        EXPECT_EQ(message["type"].get_int64().value(), 100);
        EXPECT_EQ(message["expires"].get_int64().value(), c_start + 30 * 60);
        EXPECT_EQ(message["data"]["kind"].get_string().value(), "gift");
        EXPECT_EQ(message["data"]["n"].at(1).get_int64().value(), 2);
        EXPECT_GT(message["id"].get_int64().value(), 0);
    }
    const std::int64_t id = Call("/inbox/v1.1/get", "", m_friend.session)["user"].at(0)["id"].get_int64().value();
    EXPECT_EQ(ErrorCode(Call("/inbox/v1.1/set_read/user", "\"id\":" + std::to_string(id), m_friend.session)), 0);
    // Same id and session as the accepted call, but a message to a user must not be found under
    // the alliance path.
    EXPECT_EQ(ErrorCode(Call("/inbox/v1.1/set_read/alliance", "\"id\":" + std::to_string(id), m_friend.session)),
              BackendErrors::MessagingInvalidMarkRead);
}

TEST_F(Inbox, MessagesGoOnlyToExistingFriends)
{
    const Player stranger = CreateAndLogin("Cy");
    struct Case {
        const char* what;
        std::int64_t recipient;
        int code;
    };
    // An existing player who is no friend and an id that belongs to nobody get different codes.
    // 999999 must stay an id that none of the players made here receives.
    const Case cases[] = {
        {"a player who is no friend", stranger.id, BackendErrors::MessagingRecipientInvalid},
        {"oneself", m_sender.id, BackendErrors::MessagingRecipientInvalid},
        {"nobody", 999999, BackendErrors::MessagingRecipientNotExist},
    };
    for (const auto& c : cases) {
        const std::string send = R"("content":null,"type":0,"user_id":)" + std::to_string(c.recipient) + R"(,"expiry_days":2)";
        EXPECT_EQ(ErrorCode(Call("/inbox/user_send_user_message", send, m_sender.session)), c.code) << c.what;
    }
    EXPECT_EQ(Call("/inbox/get", "", stranger.session)["messages"].get_array().size(), 0u);
}

} // namespace
} // namespace Zindle::Server::Testing
