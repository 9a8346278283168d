/*
 * Turns named native messages into typed events, and the engine's frame update into Updated. It
 * keeps no push state: the facade subscribes to all three events and does the rest.
 */
#include "services/notifications/PushNotificationsComponent.h"

#include "engine/core/Console.h"

namespace Quendle::Notifications {

void PushNotificationsComponent::BindMembers(Engine::TypeBinder<PushNotificationsComponent>& binder)
{
    // Both push platforms answer with these same constants, so a handler must stay bound under
    // each.
    binder.Method(std::string(DeviceRegisteredMessage), &PushNotificationsComponent::OnPushNotificationsDeviceRegistered);
    binder.Method(std::string(DeviceRegistrationErrorMessage),
                  &PushNotificationsComponent::OnPushNotificationsDeviceRegistrationError);
}

void PushNotificationsComponent::OnPushNotificationsDeviceRegistered(const std::string& token)
{
    DeviceRegistered.Raise(token);
}

void PushNotificationsComponent::OnPushNotificationsDeviceRegistrationError(const std::string& error)
{
    Engine::Console::Info("PUSH ERROR: " + error);
    DeviceRegistrationError.Raise(error);
}

void PushNotificationsComponent::Update()
{
    Updated.Raise();
}

} // namespace Quendle::Notifications
