/*
 * Forwards registration to a plugin object and takes no answers itself: Initialise tells the
 * plugin where to send them, so it has to precede RegisterDevice.
 */
#include "services/notifications/PushNotificationsPlatform_Android.h"

#include "services/notifications/PushNotificationsComponent.h"

#include <utility>

namespace Quendle::Notifications {

PushNotificationsPlatform_Android::PushNotificationsPlatform_Android(std::string receiverName, std::string projectNumber,
                                                                     std::shared_ptr<Engine::INativeBridge> bridge)
    : m_projectNumber(std::move(projectNumber))
{
    // Without a bridge m_javaObject stays invalid, which HasNativeObject reports and the later
    // calls check.
    if (!bridge)
        return;
    m_javaObject = Engine::NativeObject::Create(c_className, {}, std::move(bridge));
    if (!m_javaObject.IsValid())
        return;
    // The receiver's name is needed only here and is not kept; the project number is, because each
    // RegisterDevice passes it again.
    static_cast<void>(m_javaObject.Call("Initialise", {receiverName, std::string(PushNotificationsComponent::DeviceRegisteredMessage),
                                                        std::string(PushNotificationsComponent::DeviceRegistrationErrorMessage)}));
}

void PushNotificationsPlatform_Android::RegisterDevice()
{
    if (m_javaObject.IsValid())
        static_cast<void>(m_javaObject.Call("RegisterDevice", {m_projectNumber}));
}

void PushNotificationsPlatform_Android::UnregisterDevice()
{
    if (m_javaObject.IsValid())
        static_cast<void>(m_javaObject.Call("UnregisterDevice", {}));
}

} // namespace Quendle::Notifications
