/*
 * Drives the desktop push platform through its facade against a fake backend and a virtual clock,
 * so every request, answer and interval is set by the test. A device registers once a signed-in
 * player and a ready connection exist, then polls every 30 s with the same token, and each
 * notification it shows lands in a list the fixture owns. The tests change the player, the
 * readiness or the answer and then step a frame, because the platform reacts to such changes only
 * when the runtime steps. The last two cover the choice of the stub and the cleaning of texts.
 */
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "services/notifications/PushNotifications.h"
#include "services/notifications/PushNotificationsComponent.h"
#include "services/notifications/PushNotificationsPlatform_Desktop.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Notifications {
namespace {

// Writes into a list owned by the fixture, since the presenter itself is handed over to the
// platform and tests cannot reach it afterwards.
class CollectingPresenter final : public INotificationPresenter {
public:
    explicit CollectingPresenter(std::vector<LocalNotification>& shown) : m_shown(shown) {}
    void Show(const LocalNotification& notification) override { m_shown.push_back(notification); }

private:
    std::vector<LocalNotification>& m_shown;
};

// The message is inserted without escaping, so it must not contain quotes, backslashes or control
// characters.
std::string Push(std::int64_t id, const std::string& message)
{
    return R"({"msg_id":)" + std::to_string(id) + R"(,"title":"Zindle","message":")" + message + "\"}";
}

class PushPlatformTest : public testing::Test {
protected:
    PushPlatformTest()
    {
        PushBackendAccess access;
        access.connection = [this]() -> Corvane::IRequestManager* { return &m_backend; };
        // Reads m_player at each call, so assigning the member is all a test does to sign a player
        // in or switch to another.
        access.signedInUser = [this]() -> std::shared_ptr<const Corvane::User> { return m_player; };
        auto platform = std::make_unique<PushNotificationsPlatform_Desktop>(
            std::string(PushNotificationsComponent::c_typeName), Engine::FileSystem(m_folder.Path()),
            std::make_unique<CollectingPresenter>(m_shown), std::move(access));
        // The pointer is taken before ownership moves to the facade. It is valid for as long as
        // the facade keeps this platform.
        m_platform = platform.get();
        m_facade = std::make_unique<PushNotifications>(std::move(platform), PushNotificationsComponent::Instance());
        m_facade->DeviceRegistered.Add([this](const std::string& token) { m_tokens.push_back(token); });
        m_facade->DeviceRegistrationError.Add([this](const std::string& error) { m_errors.push_back(error); });
    }

    static std::shared_ptr<Corvane::User> Player(std::int64_t id, std::string session)
    {
        auto player = std::make_shared<Corvane::User>();
        player->CorvaneID = id;
        player->SessionID = std::move(session);
        return player;
    }
    void Frame(double seconds = 0.05)
    {
        m_clock->Advance(seconds);
        m_runtime.Step();
    }
    // Registers the device for player 7 and answers the registration.
    void Registered()
    {
        m_player = Player(7, "session-7");
        m_facade->RegisterDevice();
        ASSERT_EQ(m_backend.OpenCount(), 1u);
        ASSERT_EQ(m_backend.sent.back().url, "/push/register");
        m_backend.Answer("{}");
        Frame();
        ASSERT_EQ(m_tokens.size(), 1u);
    }
    // Lets an interval pass and answers the query that follows with `answer`.
    void Query(const std::string& answer)
    {
        // Exactly one interval, so one query must be open afterwards. A call still unanswered from
        // before would also make the count wrong.
        Frame(30.0);
        ASSERT_EQ(m_backend.OpenCount(), 1u);
        ASSERT_EQ(m_backend.sent.back().url, "/push/pending");
        m_backend.Answer(answer);
    }
    std::vector<std::string> ShownMessages() const
    {
        std::vector<std::string> messages;
        for (const LocalNotification& notification : m_shown)
            messages.push_back(notification.Message.value_or("?"));
        return messages;
    }

    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    Engine::Testing::TempFolder m_folder;
    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<Corvane::User> m_player;
    std::vector<LocalNotification> m_shown;
    std::vector<std::string> m_tokens;
    std::vector<std::string> m_errors;
    PushNotificationsPlatform_Desktop* m_platform = nullptr;
    // Declared last and so destroyed first, while the backend, the player and the list its
    // platform refers to still exist.
    std::unique_ptr<PushNotifications> m_facade;
};

TEST_F(PushPlatformTest, RegistersOnceAPlayerIsSignedInThenAsksOneCallAtATimeEveryInterval)
{
    // Registration is asked for before anyone is signed in. The request is remembered: a player
    // with an empty session and then a connection that is not ready both hold it back without an
    // error.
    m_facade->RegisterDevice();
    m_player = Player(7, "");
    Frame();
    m_backend.ready = false;
    m_player = Player(7, "session-7");
    Frame();
    EXPECT_TRUE(m_backend.sent.empty()) << "nothing is sent before a signed-in player and a ready connection";

    m_backend.ready = true;
    Frame();
    // A second frame with the call still open must not send the registration again.
    Frame();
    ASSERT_EQ(m_backend.sent.size(), 1u);
    EXPECT_EQ(m_backend.sent[0].url, "/push/register");
    EXPECT_EQ(m_backend.sent[0].session, "session-7");
    const std::string arguments = m_backend.Arguments(0);
    m_backend.Answer("{}");
    Frame();
    ASSERT_EQ(m_tokens.size(), 1u);
    EXPECT_EQ(arguments, R"({"token":")" + m_tokens[0] + "\"}");
    EXPECT_EQ(m_facade->PushToken(), m_tokens[0]);
    EXPECT_EQ(m_platform->RegisteredUserID(), 7);

    // 29 s after the registration nothing is sent, and one more second completes the 30 s
    // interval.
    Frame(29.0);
    EXPECT_EQ(m_backend.sent.size(), 1u);
    Frame(1.0);
    ASSERT_EQ(m_backend.sent.size(), 2u);
    EXPECT_EQ(m_backend.sent[1].url, "/push/pending");
    EXPECT_EQ(m_backend.Arguments(1), arguments);
    // Two intervals pass while the query is unanswered, and no second one is sent beside it.
    Frame(60.0);
    EXPECT_EQ(m_backend.sent.size(), 2u) << "one call at a time";
    m_backend.Answer(R"({"pushes":[]})");

    // Another player signs in on this device: it is registered for them.
    m_player = Player(8, "session-8");
    Frame();
    ASSERT_EQ(m_backend.sent.size(), 3u);
    EXPECT_EQ(m_backend.sent[2].url, "/push/register");
    EXPECT_EQ(m_backend.sent[2].session, "session-8");
    m_backend.Answer("{}");
    Frame();
    EXPECT_EQ(m_platform->RegisteredUserID(), 8);

    // After unregistering, two intervals pass without a request.
    m_facade->UnregisterDevice();
    Frame(60.0);
    EXPECT_EQ(m_backend.sent.size(), 3u);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(PushPlatformTest, TheServersAnswersAreCheckedAndBounded)
{
    Registered();
    Engine::ConsoleCapture capture;
    struct Case {
        std::string answer;
        std::vector<std::string> shown;
        bool warned;
    };
    std::string twelve;
    // Twelve valid pushes with ids 100 to 111, two more than one answer may show.
    for (int id = 100; id < 112; ++id)
        twelve += (twelve.empty() ? "" : ",") + Push(id, "n" + std::to_string(id));
    // The cases run in order on one registered device, and the ids already shown carry over: id 2
    // appears in two answers but is shown once. In the mixed answer a bare number, a text id, a
    // numeric title, a missing message and a negative id are skipped with a warning, while the
    // entry with id 10 still gets through. Of the twelve pushes the first ten are shown and a
    // warning is logged. A text of 300 characters is cut to 240 without one.
    const Case cases[] = {
        {R"({})", {}, true},
        {R"({"pushes":"many"})", {}, true},
        {"{\"pushes\":[" + Push(1, "one") + "," + Push(2, "two") + "]}", {"one", "two"}, false},
        // Already shown ones are not shown again.
        {"{\"pushes\":[" + Push(2, "two") + "," + Push(3, "three") + "]}", {"three"}, false},
        {R"({"pushes":[7,{"msg_id":"4","title":"Zindle","message":"x"},{"msg_id":5,"title":1,"message":"x"},)"
         R"({"msg_id":6,"title":"Zindle"},{"msg_id":-9,"title":"Zindle","message":"x"},)"
             + Push(10, "good") + "]}",
         {"good"}, true},
        {"{\"pushes\":[" + twelve + "]}",
         {"n100", "n101", "n102", "n103", "n104", "n105", "n106", "n107", "n108", "n109"}, true},
        {"{\"pushes\":[" + Push(200, std::string(300, 'w')) + "]}", {std::string(240, 'w')}, false},
    };
    for (const Case& c : cases) {
        m_shown.clear();
        capture.Clear();
        Query(c.answer);
        EXPECT_EQ(ShownMessages(), c.shown) << c.answer;
        bool warned = false;
        for (const Engine::ConsoleCapture::Line& line : capture.Lines())
            warned = warned || line.severity == Engine::ConsoleSeverity::Warning;
        EXPECT_EQ(warned, c.warned) << c.answer;
        for (const LocalNotification& notification : m_shown) {
            EXPECT_EQ(notification.Title, "Zindle");
            EXPECT_FALSE(notification.DeepLink);
        }
    }
}

TEST_F(PushPlatformTest, ARefusedQueryRegistersAgainAndAFailedOneWaitsForTheNextInterval)
{
    Registered();
    Frame(30.0);
    // Completes the call with a failed status and no response, as opposed to an error sent by the
    // server. The device stays registered and simply asks again an interval later.
    m_backend.sent.back().request->Complete(Corvane::RequestStatus("no connection", -1), std::nullopt);
    Frame();
    EXPECT_EQ(m_backend.OpenCount(), 0u);
    Query(R"({"pushes":[]})");

    Frame(30.0);
    // Here the server itself refuses the token. The device registers again on the next frame
    // without waiting for the interval, and polling then resumes.
    m_backend.Fail(Corvane::Error::Unknown, "Unknown push token");
    Frame();
    ASSERT_EQ(m_backend.OpenCount(), 1u);
    EXPECT_EQ(m_backend.sent.back().url, "/push/register");
    m_backend.Answer("{}");
    Query(R"({"pushes":[)" + Push(5, "back") + "]}");
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"back"});
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(PushPlatformTest, ARefusedRegistrationIsAnErrorAndNothingMoreIsSent)
{
    m_player = Player(7, "session-7");
    m_facade->RegisterDevice();
    m_backend.Fail(Corvane::Error::InvalidSession, "Invalid\nsession");
    Frame();
    // The line break in the server's message becomes a space, so the error stays on one line.
    EXPECT_EQ(m_errors, std::vector<std::string>{"error 1100: Invalid session"});
    EXPECT_FALSE(m_facade->PushToken());
    Frame(120.0);
    EXPECT_EQ(m_backend.sent.size(), 1u);
}

TEST(PushNotificationsInstanceTest, WithoutANotificationServiceTheGameUsesTheStub)
{
    Engine::Testing::EnvironmentScope bus("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    PushNotifications& push = PushNotifications::Instance();
    // With no session bus address the facade reports push as disabled, and registering sends
    // nothing even after a frame.
    EXPECT_FALSE(push.Enabled());
    ZindleTesting::FakeBackend backend;
    push.RegisterDevice();
    runtime.Step();
    EXPECT_TRUE(backend.sent.empty());
}

TEST(PushPlainTextTest, OtherPlayersTextIsShownAsPlainBoundedText)
{
    // The limit counts characters, not bytes: three characters of the third-last-but-longer
    // accented text take four bytes, and a four-byte emoji fits a limit of 1. Line breaks and tabs
    // become spaces, while control characters, broken UTF-8 and the C1 control U+0085 vanish; the
    // no-break space U+00A0 stays. Literals are split after some escapes because a hex escape
    // would take in following hex digits, and the zero byte is added on its own because it would
    // end a literal early.
    struct Case {
        std::string text;
        std::size_t limit;
        std::string shown;
    } cases[] = {
        {"Ana passed you", 64, "Ana passed you"},
        {"line\nbreak\tand\rreturn", 64, "line break and return"},
        {std::string("bell\a nul") + '\0' + "end\x7f", 64, "bell nulend"},
        {"<b>bold</b> &amp;", 64, "<b>bold</b> &amp;"},
        {"\xc3\xb1" "and\xc3\xba", 3, "\xc3\xb1" "an"},
        {"ab\xc3\xb1", 3, "ab\xc3\xb1"},
        {"cut\xe2\x82", 64, "cut"},
        {"\xff\xfe" "ok\xc0\xaf", 64, "ok"},
        {"c1\xc2\x85" "gone\xc2\xa0kept", 64, "c1gone\xc2\xa0kept"},
        {"\xf0\x9f\x98\x80!", 1, "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PushNotificationsPlatform_Desktop::PlainText(c.text, c.limit), c.shown) << c.text;
}

} // namespace
} // namespace Quendle::Notifications
