/*
 * Passes each request on to the platform object it owns and adds only the console line for
 * scheduling. Instance wires up the desktop platform once and hooks its Poll to the start of each
 * frame, which is what makes waiting notifications appear during play.
 */
#include "services/notifications/LocalNotifications.h"

#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"

#include <utility>

namespace Quendle::Notifications {

LocalNotifications& LocalNotifications::Instance()
{
    // The facade is never deleted, so the pointer held by the frame handler stays valid until the
    // process ends. The handler is added only if a runtime exists at this first call.
    static LocalNotifications* s_instance = [] {
        const std::filesystem::path folder = Engine::DataFolder::Path();
        // Constructing the platform already loads the saved notifications and shows the overdue
        // ones, before the first frame polls.
        auto* facade = new LocalNotifications(std::make_unique<LocalNotificationsPlatform_Desktop>(
            folder, MakeDesktopNotificationPresenter(folder)));
        if (Engine::Runtime* runtime = Engine::Runtime::Current())
            static_cast<void>(runtime->AddFrameStartHandler([facade] { facade->Poll(); }));
        return facade;
    }();
    return *s_instance;
}

LocalNotifications::LocalNotifications(std::unique_ptr<ILocalNotificationsPlatform> platform)
    : m_localNotifications(std::move(platform))
{
}

void LocalNotifications::ScheduleNotification(const LocalNotification& notification)
{
    Engine::Console::Info("Scheduled notification " + notification.Title.value_or("") + ": "
                          + notification.Message.value_or(""));
    m_localNotifications->ScheduleNotification(notification);
}

void LocalNotifications::CancelNotification(int32_t id)
{
    m_localNotifications->CancelNotification(id);
}

void LocalNotifications::CancelAllNotifications()
{
    m_localNotifications->CancelAllNotifications();
}

void LocalNotifications::SetApplicationIconBadgeNumber(int32_t badge)
{
    m_localNotifications->SetApplicationIconBadgeNumber(badge);
}

std::optional<LocalNotification> LocalNotifications::GetNotification(int32_t /*id*/) const
{
    return std::nullopt;
}

void LocalNotifications::Poll()
{
    m_localNotifications->Poll();
}

} // namespace Quendle::Notifications
