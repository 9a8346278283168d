/*
 * Drives the notification test components as a scene would and checks what they leave behind. The
 * local form parses its text fields and schedules through the LocalNotifications facade, whose
 * desktop platform keeps the pending entries in a JSON file that Pending reads back. The tester
 * fires the same form after a delay, and the push harness shows a token or an error in scene
 * texts. The facades are process-wide, so the suite shares one data folder, and the push test puts
 * the stub platform back at the end.
 */
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/NativeMessages.h"
#include "services/notifications/LocalNotificationTest.h"
#include "services/notifications/LocalNotifications.h"
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"
#include "services/notifications/NotificationsTester.h"
#include "services/notifications/PushNotificationTest.h"
#include "services/notifications/PushNotifications.h"
#include "services/notifications/PushNotificationsPlatform_Stub.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace Quendle::Notifications {
namespace {

// The scheduled notifications as the desktop keeps them.
Core::JSONValue Pending(const std::filesystem::path& folder)
{
    // With no file the stream yields empty text, and the result then has no array. Tests use that
    // to tell "nothing was ever scheduled" from an empty list.
    std::ifstream in(folder / LocalNotificationsPlatform_Desktop::c_fileName, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Core::JSON::Deserialise(std::string_view(text));
}

class HarnessTest : public testing::Test {
protected:
    // The game's local-notification facade is made once per process, in the folder of the
    // first test that uses it, so the suite keeps one folder and empties it for each test.
    static void SetUpTestSuite() { s_folder = new Engine::Testing::TempFolder(); }
    static void TearDownTestSuite()
    {
        // Freed by hand because the pointer is static; it is nulled so that a repeated run of the
        // suite starts clean.
        delete s_folder;
        s_folder = nullptr;
    }
    HarnessTest()
    {
        // The override has to come before the first use of Instance, which settles the folder.
        // Cancelling then drops entries held by the facade, and removing the file afterwards
        // brings back the state in which Pending finds no array.
        Engine::DataFolder::SetOverride(s_folder->Path());
        LocalNotifications::Instance().CancelAllNotifications();
        std::filesystem::remove(s_folder->Path() / LocalNotificationsPlatform_Desktop::c_fileName);
    }
    ~HarnessTest() override { Engine::DataFolder::SetOverride({}); }

    Engine::Text& Field(const std::string& name, const std::string& text)
    {
        Engine::Text& field = Engine::GameObject::Create(name).AddComponent<Engine::Text>();
        field.SetText(text);
        return field;
    }
    // Fills the form as typed text, since parsing is what is being tested. The badge "two" and the
    // empty icon are deliberate: they should come out as 0 and null. The delay is in seconds.
    LocalNotificationTest& Form(Engine::GameObject& object, const std::string& id, const std::string& intentId)
    {
        auto& form = object.AddComponent<LocalNotificationTest>();
        form.Id = &Field("Id", id);
        form.Icon = &Field("Icon", "");
        form.Title = &Field("Title", "Come back");
        form.Message = &Field("Message", "Four letters wait");
        form.Delay = &Field("Delay", "600");
        form.Badge = &Field("Badge", "two");
        form.IntentId = &Field("IntentId", intentId);
        form.Channel = &Field("Channel", "daily");
        return form;
    }

    static inline Engine::Testing::TempFolder* s_folder = nullptr;
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
};

TEST_F(HarnessTest, TheFormSchedulesAndCancelsWhatItsFieldsSay)
{
    Engine::ConsoleCapture capture;
    Engine::GameObject& object = Engine::GameObject::Create("LocalNotificationTest");
    // The spaces around 12 are accepted, while an intent id that is no number turns into -1.
    LocalNotificationTest& form = Form(object, " 12 ", "not a number");
    form.ScheduleLocalNotificationTest();
    // "x13" is not searched for digits: the id becomes 0, not 13. The negative intent id is valid
    // and kept as it is.
    form.Id.Get()->SetText("x13");
    form.IntentId.Get()->SetText("-4");
    form.ScheduleLocalNotificationTest();

    const Core::JSONValue pending = Pending(s_folder->Path());
    ASSERT_NE(pending.AsArray(), nullptr);
    ASSERT_EQ(pending.AsArray()->size(), 2u);
    const Core::JSONObject& first = *(*pending.AsArray())[0].AsObject();
    const Core::JSONObject& second = *(*pending.AsArray())[1].AsObject();
    EXPECT_EQ(*first.Find("id")->AsInt64(), 12);
    EXPECT_EQ(*first.Find("platform_id")->AsInt64(), -1);
    EXPECT_EQ(*first.Find("badge")->AsInt64(), 0);
    EXPECT_TRUE(first.Find("icon")->IsNull());
    EXPECT_EQ(*first.Find("channel")->AsString(), "daily");
    EXPECT_EQ(*second.Find("id")->AsInt64(), 0);
    EXPECT_EQ(*second.Find("platform_id")->AsInt64(), -4);
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    // 600 seconds are 600'000 ms. The fire time follows the system clock, not the virtual one, and
    // a minute of tolerance absorbs slow runs.
    EXPECT_NEAR(static_cast<double>(*first.Find("fire_ms")->AsInt64()), static_cast<double>(now + 600'000), 60'000.0);

    form.Id.Get()->SetText("12");
    // Removes the entry with id 12 and leaves the one stored under 0.
    form.CancelOneLocalNotification();
    EXPECT_EQ(Pending(s_folder->Path()).AsArray()->size(), 1u);
    form.CancelAllLocalNotifications();
    EXPECT_TRUE(Pending(s_folder->Path()).AsArray()->empty());

    const std::vector<std::string> lines = capture.Texts();
    for (const char* action : {"LocalNotificationTest.ScheduleLocalNotificationTest()",
                               "LocalNotificationTest.CancelOneLocalNotification()",
                               "LocalNotificationTest.CancelAllLocalNotifications()"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), action), lines.end()) << action;
}

TEST_F(HarnessTest, TheTesterSchedulesAfterItsDelayOnlyWhenAskedTo)
{
    // The order matters: the false run leaves no file, so the true run can still expect a missing
    // array before its delay is over. Reversed, the file from the first run would break that
    // check.
    for (const bool run : {false, true}) {
        Engine::GameObject& object = Engine::GameObject::Create("NotificationsTester");
        Form(object, run ? "1" : "2", "");
        auto& tester = object.AddComponent<NotificationsTester>();
        tester.m_runTest = run;
        tester.m_testAfterXSeconds = 3;
        auto play = [this](double seconds) {
            for (double played = 0.0; played < seconds; played += 0.1) {
                m_clock->Advance(0.1);
                m_runtime.Step();
            }
        };
        // Gives the new component a frame before the timed play begins.
        m_runtime.Step();
        // 2.5 seconds fall short of the 3 second delay; the further second below takes it to about
        // 3.5.
        play(2.5);
        EXPECT_EQ(Pending(s_folder->Path()).AsArray(), nullptr);
        play(1.0);
        // The object is expected to survive scene changes only when the test is really to run.
        EXPECT_EQ(object.IsPersistent(), run);
        const Core::JSONValue pending = Pending(s_folder->Path());
        EXPECT_EQ(pending.AsArray() != nullptr && pending.AsArray()->size() == 1, run);
    }
}

// Answers each registration at once through the receiver, as the device's plugin does.
class AnsweringPlatform final : public IPushNotificationsPlatform {
public:
    explicit AnsweringPlatform(std::string method, std::string argument)
        : m_method(std::move(method)), m_argument(std::move(argument)) {}
    void RegisterDevice() override
    {
        // The message names the receiving component type, then the method and its argument, so the
        // answer goes through the native message path instead of a direct call.
        Engine::NativeMessages::Post({std::string(PushNotificationsComponent::c_typeName), m_method, m_argument});
    }
    void UnregisterDevice() override {}
    bool Enabled() const override { return true; }

private:
    std::string m_method;
    std::string m_argument;
};

TEST_F(HarnessTest, ThePushTestShowsTheTokenOrTheError)
{
    // Returns the new child, so calls can be nested to build a path such as
    // Camera/Canvas/Panel/PushToken/Text.
    auto child = [](Engine::GameObject& parent, const std::string& name) -> Engine::GameObject& {
        Engine::GameObject& made = Engine::GameObject::Create(name);
        made.SetParent(&parent);
        return made;
    };
    // The harness is handed no pointers to these texts and has to find them in the scene, so the
    // names and the nesting must stay as they are.
    Engine::GameObject& panel = child(child(Engine::GameObject::Create("Camera"), "Canvas"), "Panel");
    Engine::Text& token = child(child(panel, "PushToken"), "Text").AddComponent<Engine::Text>();
    Engine::Text& error = child(panel, "Error").AddComponent<Engine::Text>();
    PushNotifications& push = PushNotifications::Instance();
    struct Case {
        std::string method;
        std::string argument;
        std::string token;
        std::string error;
    } cases[] = {
        {std::string(PushNotificationsComponent::DeviceRegisteredMessage), "token-abc", "token-abc", ""},
        {std::string(PushNotificationsComponent::DeviceRegistrationErrorMessage), "no service", "", "no service"},
    };
    for (const Case& c : cases) {
        // Both texts are blanked for each case; otherwise "token-abc" from the first would still
        // be showing when the second expects an empty token.
        token.SetText("");
        error.SetText("");
        // The answering platform is installed before the harness exists, so that it is the one to
        // receive the registration. The facade takes ownership of it.
        push.SetPlatform(std::make_unique<AnsweringPlatform>(c.method, c.argument));
        Engine::GameObject& harness = Engine::GameObject::Create("PushNotificationTest");
        harness.AddComponent<PushNotificationTest>();
        // Two frames pass before the texts are read, leaving time for the harness to register and
        // for the posted answer to be delivered.
        m_runtime.Step();
        m_runtime.Step();
        EXPECT_EQ(token.text(), c.token);
        EXPECT_EQ(error.text(), c.error);
        // Removed before the next case, so that an old harness does not react to the new answer.
        Engine::DestroyImmediate(harness);
    }
    // The facade outlives this test, so the answering platform must not stay behind for others.
    push.SetPlatform(std::make_unique<PushNotificationsPlatform_Stub>());
}

} // namespace
} // namespace Quendle::Notifications
