#pragma once
// Push registration through the native plugin class
// "com.quendle.notifications.PushNotifications".
//
// Construction creates the plugin object and calls its "Initialise" with the receiver
// object's name and the two message names the plugin answers with. When the class is
// missing (the desktop has no push service) the platform stays inert: every call does
// nothing and no answer ever comes. "RegisterDevice" passes the app's push project number;
// "UnregisterDevice" takes no argument.
// Deleting the platform releases the plugin object. Main thread only; not copyable.

#include "engine/platform/NativeBridge.h"
#include "engine/platform/NativeObject.h"
#include "services/notifications/IPushNotificationsPlatform.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Notifications {

class PushNotificationsPlatform_Android final : public IPushNotificationsPlatform {
public:
    static constexpr std::string_view c_className = "com.quendle.notifications.PushNotifications";

    PushNotificationsPlatform_Android(std::string receiverName, std::string projectNumber,
                                      std::shared_ptr<Engine::INativeBridge> bridge = Engine::NativeBridge::Current());
    PushNotificationsPlatform_Android(const PushNotificationsPlatform_Android&) = delete;
    PushNotificationsPlatform_Android& operator=(const PushNotificationsPlatform_Android&) = delete;

    void RegisterDevice() override;
    void UnregisterDevice() override;
    // True, as on the device; an inert platform still says so.
    bool Enabled() const override { return true; }
    bool HasNativeObject() const { return m_javaObject.IsValid(); }

private:
    std::string m_projectNumber;
    Engine::NativeObject m_javaObject;
};

} // namespace Quendle::Notifications
