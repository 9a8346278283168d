#pragma once
// The push platform where there is no notification service to show pushes on: every call
// does nothing, Enabled answers false and no answer ever reaches the receiver. Initialise
// accepts the receiver component and answers true. Main thread only.

#include "services/notifications/IPushNotificationsPlatform.h"

namespace Quendle::Notifications {

class PushNotificationsComponent;

class PushNotificationsPlatform_Stub final : public IPushNotificationsPlatform {
public:
    bool Initialise(PushNotificationsComponent* component);
    void RegisterDevice() override { }
    void UnregisterDevice() override { }
    bool Enabled() const override { return false; }
};

} // namespace Quendle::Notifications
