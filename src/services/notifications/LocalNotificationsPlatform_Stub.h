#pragma once
// The local-notification platform where the device has no notification service: every
// call does nothing. Main thread only.

#include "services/notifications/ILocalNotificationsPlatform.h"

namespace Quendle::Notifications {

class LocalNotificationsPlatform_Stub final : public ILocalNotificationsPlatform {
public:
    void SetApplicationIconBadgeNumber(int32_t /*badge*/) override { }
    void CancelNotification(int32_t /*id*/) override { }
    void CancelAllNotifications() override { }
    void ScheduleNotification(const LocalNotification& /*notification*/) override { }
};

} // namespace Quendle::Notifications
