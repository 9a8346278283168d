#pragma once
// The platform's local-notification service as the facade uses it: schedule a
// notification for its time, cancel one by id or all of them, set the app icon's badge.
// Poll gives a platform that shows notifications itself (the desktop) a chance to show
// those that are due; the device's own service needs none. Released by deleting it. Main
// thread only.

#include "services/notifications/LocalNotification.h"

#include <cstdint>

namespace Quendle::Notifications {

class ILocalNotificationsPlatform {
public:
    virtual ~ILocalNotificationsPlatform() = default;
    virtual void SetApplicationIconBadgeNumber(int32_t badge) = 0;
    virtual void CancelNotification(int32_t id) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void ScheduleNotification(const LocalNotification& notification) = 0;
    virtual void Poll() { }
};

} // namespace Quendle::Notifications
