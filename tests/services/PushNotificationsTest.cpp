/*
 * Follows push registration from the facade down to the native plugin, and the plugin's answers
 * back up to the facade's events. The Android platform is tested against a bridge that records
 * native calls as text, while the facade is tested with a platform that just counts registrations.
 * Answers come in through the receiver component, whose object name and method names are handed to
 * the plugin at initialisation, so those names must agree on both sides.
 */
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/RecordingNativeBridge.h"
#include "services/notifications/PushNotifications.h"
#include "services/notifications/PushNotificationsComponent.h"
#include "services/notifications/PushNotificationsPlatform_Android.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Notifications {
namespace {

// Counts into an integer owned by the test, since the facade takes ownership of the platform
// itself. That integer must outlive the facade.
class CountingPlatform final : public IPushNotificationsPlatform {
public:
    explicit CountingPlatform(int& registrations) : m_registrations(registrations) {}
    void RegisterDevice() override { ++m_registrations; }
    void UnregisterDevice() override { }
    bool Enabled() const override { return true; }

private:
    int& m_registrations;
};

// Matches a whole line, so extra text before or after the expected message makes it fail.
bool HasLine(const Engine::ConsoleCapture& capture, const std::string& text)
{
    for (const std::string& line : capture.Texts()) {
        if (line == text)
            return true;
    }
    return false;
}

TEST(PushNotificationsPlatformTest, InitialisesThePluginForTheReceiverThenRegistersWithTheProjectNumber)
{
    auto bridge = std::make_shared<Engine::RecordingNativeBridge>();
    {
        // The inner scope destroys the platform before the held references are counted; the zero
        // below shows that its destructor gave them back.
        PushNotificationsPlatform_Android platform("PushNotificationsComponent", "1234", bridge);
        EXPECT_TRUE(platform.HasNativeObject());
        platform.RegisterDevice();
        const std::vector<std::string>& calls = bridge->Calls();
        ASSERT_EQ(calls.size(), 3u);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The rest of the line is left open.
        EXPECT_EQ(calls[0].rfind("NewObject com.quendle.notifications.PushNotifications", 0), 0u) << calls[0];
        EXPECT_EQ(calls[1].rfind("Call com.quendle.notifications.PushNotifications.Initialise(", 0), 0u) << calls[1];
        // The plugin is told which object and which two methods to call back; a renamed method
        // would leave its answers with nowhere to go.
        EXPECT_NE(calls[1].find("PushNotificationsComponent"), std::string::npos) << calls[1];
        EXPECT_NE(calls[1].find("OnPushNotificationsDeviceRegistered"), std::string::npos) << calls[1];
        EXPECT_NE(calls[1].find("OnPushNotificationsDeviceRegistrationError"), std::string::npos) << calls[1];
        EXPECT_EQ(calls[2].rfind("Call com.quendle.notifications.PushNotifications.RegisterDevice(", 0), 0u) << calls[2];
        EXPECT_NE(calls[2].find("1234"), std::string::npos) << calls[2];
    }
    EXPECT_EQ(bridge->HeldReferences(), 0u);
}

TEST(PushNotificationsPlatformTest, WithoutThePluginClassEveryCallDoesNothing)
{
    auto bridge = std::make_shared<Engine::RecordingNativeBridge>();
    // Has to come before the platform is built, because the constructor is where the native object
    // is created.
    bridge->MissingClass(PushNotificationsPlatform_Android::c_className);
    PushNotificationsPlatform_Android platform("PushNotificationsComponent", "1234", bridge);
    EXPECT_FALSE(platform.HasNativeObject());
    // Creation may itself record calls, so the count afterwards is compared instead of expecting
    // zero.
    const std::size_t callsAfterCreation = bridge->Calls().size();
    platform.RegisterDevice();
    EXPECT_EQ(bridge->Calls().size(), callsAfterCreation);
}

TEST(PushNotificationsTest, TheReceiversMessagesKeepTheTokenAndRaiseTheFacadesEvents)
{
    Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
    PushNotificationsComponent* receiver = PushNotificationsComponent::Instance();
    ASSERT_NE(receiver, nullptr);
    // This name must equal the one given to the plugin, which finds the receiver by it.
    EXPECT_EQ(receiver->gameObject().name(), "PushNotificationsComponent");

    int registrations = 0;
    Engine::ConsoleCapture capture;
    PushNotifications facade(std::make_unique<CountingPlatform>(registrations), receiver);
    facade.RegisterDevice();
    EXPECT_EQ(registrations, 1);
    EXPECT_TRUE(HasLine(capture, "!!!Register Device"));

    std::vector<std::string> tokens;
    std::vector<std::string> errors;
    facade.DeviceRegistered.Add([&tokens](const std::string& token) { tokens.push_back(token); });
    facade.DeviceRegistrationError.Add([&errors](const std::string& error) { errors.push_back(error); });

    receiver->OnPushNotificationsDeviceRegistered("token-1");
    receiver->OnPushNotificationsDeviceRegistrationError("no service");
    // The error came after the first token and must not clear it; only a new token replaces it.
    EXPECT_EQ(facade.PushToken(), "token-1");
    receiver->OnPushNotificationsDeviceRegistered("token-2");
    EXPECT_EQ(facade.PushToken(), "token-2");
    EXPECT_EQ(tokens, (std::vector<std::string>{"token-1", "token-2"}));
    EXPECT_EQ(errors, std::vector<std::string>{"no service"});
    EXPECT_TRUE(HasLine(capture, "PUSH ERROR: no service"));
    // The shared prefix covers both tokens: neither may appear anywhere in the console output,
    // even as part of a longer line.
    for (const std::string& line : capture.Texts())
        EXPECT_EQ(line.find("token-"), std::string::npos) << line;
}

} // namespace
} // namespace Quendle::Notifications
