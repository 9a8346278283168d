/*
 * Reads the form's text fields afresh at every press, builds a notification or an id from them,
 * and passes it to the process-wide LocalNotifications instance. ReadText is the one place that
 * looks at a field, and ReadNumber parses what it returns, so an unset field and bad input both
 * end in a fallback value rather than an error. BindMembers publishes the fields and actions by
 * name, which is how other components can invoke an action.
 */
#include "services/notifications/LocalNotificationTest.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "services/notifications/LocalNotification.h"
#include "services/notifications/LocalNotifications.h"

#include <charconv>
#include <chrono>

namespace Quendle::Notifications {

void LocalNotificationTest::BindMembers(Engine::TypeBinder<LocalNotificationTest>& binder)
{
    binder.Field("Id", &LocalNotificationTest::Id);
    binder.Field("Icon", &LocalNotificationTest::Icon);
    binder.Field("Title", &LocalNotificationTest::Title);
    binder.Field("Message", &LocalNotificationTest::Message);
    binder.Field("Delay", &LocalNotificationTest::Delay);
    binder.Field("Badge", &LocalNotificationTest::Badge);
    binder.Field("IntentId", &LocalNotificationTest::IntentId);
    binder.Field("Channel", &LocalNotificationTest::Channel);
    binder.Method("ScheduleLocalNotificationTest", &LocalNotificationTest::ScheduleLocalNotificationTest);
    binder.Method("CancelOneLocalNotification", &LocalNotificationTest::CancelOneLocalNotification);
    binder.Method("CancelAllLocalNotifications", &LocalNotificationTest::CancelAllLocalNotifications);
}

std::string LocalNotificationTest::ReadText(const Engine::Handle<Engine::Text>& field)
{
    const Engine::Text* text = field.Get();
    return text != nullptr ? text->text() : std::string();
}

// Blanks are trimmed at both ends and the rest must be consumed whole: " +5 " gives 5, while "12x"
// stops at the x and "99999999999" overflows, so both give the fallback.
int32_t LocalNotificationTest::ReadNumber(const Engine::Handle<Engine::Text>& field, int32_t fallback)
{
    const std::string text = ReadText(field);
    std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // With no visible character both positions are npos, so this must return before they are used
    // as offsets.
    if (first == std::string::npos)
        return fallback;
    // from_chars accepts a minus but no plus, so the plus is skipped here. A lone "+" is left in
    // place and fails to parse.
    if (text[first] == '+' && first < last)
        ++first;
    int32_t value = 0;
    const char* end = text.data() + last + 1;
    const auto [ptr, error] = std::from_chars(text.data() + first, end, value);
    return error == std::errc() && ptr == end ? value : fallback;
}

void LocalNotificationTest::ScheduleLocalNotificationTest()
{
    Engine::Console::Info("LocalNotificationTest.ScheduleLocalNotificationTest()");
    LocalNotification::Builder builder;
    builder.SetID(ReadNumber(Id, 0));
    if (const std::string icon = ReadText(Icon); !icon.empty())
        builder.SetIcon(icon);
    // Unlike the icon, these texts are set even when empty. A zero or negative delay makes the
    // notification due at the platform's next poll.
    builder.SetTitle(ReadText(Title))
        .SetMessage(ReadText(Message))
        .SetScheduledTime(std::chrono::system_clock::now() + std::chrono::seconds(ReadNumber(Delay, 0)))
        .SetBadgeNumber(ReadNumber(Badge, 0))
        .SetAndroidNotificationIdentifier(ReadNumber(IntentId, -1))
        .SetAndroidChannel(ReadText(Channel));
    LocalNotifications::Instance().ScheduleNotification(builder.Build());
}

void LocalNotificationTest::CancelOneLocalNotification()
{
    Engine::Console::Info("LocalNotificationTest.CancelOneLocalNotification()");
    LocalNotifications::Instance().CancelNotification(ReadNumber(Id, 0));
}

void LocalNotificationTest::CancelAllLocalNotifications()
{
    Engine::Console::Info("LocalNotificationTest.CancelAllLocalNotifications()");
    LocalNotifications::Instance().CancelAllNotifications();
}

} // namespace Quendle::Notifications
