#pragma once
// The push-notification facade: one process-wide instance made on first use of Instance.
//
// Construction makes the receiver component (when the engine is playing) and the native
// platform for it. RegisterDevice writes the console line "!!!Register Device" and asks the
// platform; the answer arrives later through the receiver: a token is kept as PushToken (in
// memory only, sent nowhere) and raised as DeviceRegistered, an error is raised as
// DeviceRegistrationError and leaves PushToken as it was. The desktop has no push service,
// so there the call is only logged and nothing is ever delivered. Tests make their own
// facade over a platform of their choosing. Main thread only; not copyable.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "services/notifications/IPushNotificationsPlatform.h"
#include "services/notifications/PushNotificationsComponent.h"

#include <memory>
#include <optional>
#include <string>

namespace Quendle::Notifications {

class PushNotifications {
public:
    static PushNotifications& Instance();

    PushNotifications(std::unique_ptr<IPushNotificationsPlatform> platform, PushNotificationsComponent* receiver);
    ~PushNotifications();
    PushNotifications(const PushNotifications&) = delete;
    PushNotifications& operator=(const PushNotifications&) = delete;

    void RegisterDevice();
    const std::optional<std::string>& PushToken() const { return m_pushToken; }

    Engine::Event<const std::string&> DeviceRegistered;
    Engine::Event<const std::string&> DeviceRegistrationError;

private:
    void OnDeviceRegistered(const std::string& token);
    void OnDeviceRegistrationError(const std::string& error);

    std::unique_ptr<IPushNotificationsPlatform> m_notificationsPlatform;
    std::optional<std::string> m_pushToken;
    Engine::Handle<PushNotificationsComponent> m_receiver;
    Engine::EventToken m_registeredToken;
    Engine::EventToken m_errorToken;
};

} // namespace Quendle::Notifications
