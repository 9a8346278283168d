#pragma once
// The push-notification facade: one process-wide instance made on first use of Instance.
//
// Construction binds to the receiver component (made on first use while the engine is
// playing) and takes the platform: the native plugin when the platform has one, else on
// the desktop the game server's push delivery shown through the desktop's notification
// service (PushNotificationsPlatform_Desktop), else, with no notification service, the
// stub. RegisterDevice writes the console line "!!!Register Device" and asks the platform;
// the answer arrives later through the receiver: a token is kept as PushToken (in memory
// only) and raised as DeviceRegistered, an error is raised as DeviceRegistrationError and
// leaves PushToken as it was. The receiver's frame update gives the platform its Poll.
// When the receiver is gone (its scene ended), the next call binds to a new one. Tests
// make their own facade, or give the instance a platform of their choosing. Main thread
// only; not copyable.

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
    void UnregisterDevice();
    bool Enabled() const { return m_notificationsPlatform->Enabled(); }
    const std::optional<std::string>& PushToken() const { return m_pushToken; }
    // The platform's turn in the frame; the receiver calls it once a frame.
    void Poll();
    // Replaces the platform (the old one is released first).
    void SetPlatform(std::unique_ptr<IPushNotificationsPlatform> platform);
    const IPushNotificationsPlatform& Platform() const { return *m_notificationsPlatform; }

    Engine::Event<const std::string&> DeviceRegistered;
    Engine::Event<const std::string&> DeviceRegistrationError;

private:
    void Bind(PushNotificationsComponent* receiver);
    void Unbind();
    void EnsureReceiver();
    void OnDeviceRegistered(const std::string& token);
    void OnDeviceRegistrationError(const std::string& error);

    std::unique_ptr<IPushNotificationsPlatform> m_notificationsPlatform;
    std::optional<std::string> m_pushToken;
    Engine::Handle<PushNotificationsComponent> m_receiver;
    Engine::EventToken m_registeredToken;
    Engine::EventToken m_errorToken;
    Engine::EventToken m_updateToken;
};

} // namespace Quendle::Notifications
