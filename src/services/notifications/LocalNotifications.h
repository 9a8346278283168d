#pragma once
// The local-notification facade: one process-wide instance made on first use of Instance.
//
// ScheduleNotification writes the console line "Scheduled notification <title>: <message>"
// and hands the notification to the platform; the cancels go to the platform by id (a
// notification's Identifier). GetNotification always answers none. On the desktop the
// instance uses LocalNotificationsPlatform_Desktop in the data folder and, when a runtime
// is running, polls it at the start of every frame, so a notification shows at its time
// while the game runs, and at the next start when its time passed while it did not. Tests
// make their own facade over a platform of their choosing. Main thread only; not copyable.

#include "services/notifications/ILocalNotificationsPlatform.h"
#include "services/notifications/LocalNotification.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Quendle::Notifications {

class LocalNotifications {
public:
    static LocalNotifications& Instance();

    explicit LocalNotifications(std::unique_ptr<ILocalNotificationsPlatform> platform);
    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

    void ScheduleNotification(const LocalNotification& notification);
    void CancelNotification(int32_t id);
    void CancelNotification(const LocalNotification& notification) { CancelNotification(notification.Identifier); }
    void CancelAllNotifications();
    void SetApplicationIconBadgeNumber(int32_t badge);
    std::optional<LocalNotification> GetNotification(int32_t id) const;
    void Poll();

private:
    std::unique_ptr<ILocalNotificationsPlatform> m_localNotifications;
};

} // namespace Quendle::Notifications
