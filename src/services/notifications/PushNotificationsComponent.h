#pragma once
// The scene object the native push plugin answers: created on first use as an object
// named after the type ("PushNotificationsComponent") and kept across scene loads.
//
// "OnPushNotificationsDeviceRegistered" carries the push token and raises DeviceRegistered;
// "OnPushNotificationsDeviceRegistrationError" carries an error text, logs "PUSH ERROR: "
// with it and raises DeviceRegistrationError. Each frame it raises Updated, which gives the
// push platform its turn. Main thread only.

#include "core/singletons/SingletonBehaviour.h"
#include "engine/core/Event.h"
#include "engine/core/MethodRegistry.h"

#include <string>
#include <string_view>

namespace Quendle::Notifications {

class PushNotificationsComponent final : public Core::SingletonBehaviour<PushNotificationsComponent> {
    ENGINE_COMPONENT(PushNotificationsComponent, "Quendle.Notifications.PushNotificationsComponent")

public:
    static constexpr std::string_view DeviceRegisteredMessage = "OnPushNotificationsDeviceRegistered";
    static constexpr std::string_view DeviceRegistrationErrorMessage = "OnPushNotificationsDeviceRegistrationError";

    static void BindMembers(Engine::TypeBinder<PushNotificationsComponent>& binder);

    void OnPushNotificationsDeviceRegistered(const std::string& token);
    void OnPushNotificationsDeviceRegistrationError(const std::string& error);

    void Update() override;

    Engine::Event<const std::string&> DeviceRegistered;
    Engine::Event<const std::string&> DeviceRegistrationError;
    Engine::Event<> Updated;
};

} // namespace Quendle::Notifications
