#include "services/notifications/PushNotifications.h"

#include "core/config/ProjectConfig.h"
#include "engine/core/Console.h"
#include "services/notifications/PushNotificationsPlatform_Android.h"

namespace Quendle::Notifications {

PushNotifications& PushNotifications::Instance()
{
    static PushNotifications* s_instance = [] {
        PushNotificationsComponent* receiver = PushNotificationsComponent::Instance();
        auto platform = std::make_unique<PushNotificationsPlatform_Android>(
            std::string(PushNotificationsComponent::c_typeName),
            Core::ProjectConfig::Instance()->GooglePlayProjectIdentifier());
        return new PushNotifications(std::move(platform), receiver);
    }();
    return *s_instance;
}

PushNotifications::PushNotifications(std::unique_ptr<IPushNotificationsPlatform> platform,
                                     PushNotificationsComponent* receiver)
    : m_notificationsPlatform(std::move(platform))
{
    Engine::Console::Info("!!! PushNotifications");
    Engine::Console::Info("!!! PushNotifications Event Bindin");
    if (receiver != nullptr) {
        m_receiver = receiver;
        m_registeredToken = receiver->DeviceRegistered.Add([this](const std::string& token) { OnDeviceRegistered(token); });
        m_errorToken =
            receiver->DeviceRegistrationError.Add([this](const std::string& error) { OnDeviceRegistrationError(error); });
    }
}

PushNotifications::~PushNotifications()
{
    if (PushNotificationsComponent* receiver = m_receiver.Get()) {
        receiver->DeviceRegistered.Remove(m_registeredToken);
        receiver->DeviceRegistrationError.Remove(m_errorToken);
    }
}

void PushNotifications::RegisterDevice()
{
    Engine::Console::Info("!!!Register Device");
    m_notificationsPlatform->RegisterDevice();
}

void PushNotifications::OnDeviceRegistered(const std::string& token)
{
    Engine::Console::Info("!!! Registration");
    m_pushToken = token;
    if (DeviceRegistered.Count() > 0) {
        // The line names the event, never the token.
        Engine::Console::Info("!!! DeviceRegistered(PushToken)");
        DeviceRegistered.Raise(*m_pushToken);
    }
}

void PushNotifications::OnDeviceRegistrationError(const std::string& error)
{
    Engine::Console::Info("!!! RegistrationError");
    if (DeviceRegistrationError.Count() > 0)
        DeviceRegistrationError.Raise(error);
}

} // namespace Quendle::Notifications
