#pragma once
// Test scenes only: registers the device for push messages when it starts and shows the
// answer, the token in "Camera/Canvas/Panel/PushToken/Text" (and an error when it differs
// from the facade's PushToken) or the error text in "Camera/Canvas/Panel/Error". It puts
// the token on screen, so it belongs in no scene that ships. Main thread only; a scene
// component.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <string>
#include <string_view>

namespace Quendle::Notifications {

class PushNotificationTest final : public Engine::Component {
    ENGINE_COMPONENT(PushNotificationTest, "Quendle.Notifications.PushNotificationTest")

public:
    static constexpr std::string_view c_tokenPath = "Camera/Canvas/Panel/PushToken/Text";
    static constexpr std::string_view c_errorPath = "Camera/Canvas/Panel/Error";
    static constexpr std::string_view c_mismatchText =
        "Error: Push token received doesn't match the token that can be retreived";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDeviceRegistered(const std::string& token);
    void OnDeviceRegistrationError(const std::string& error);

    Engine::Handle<Engine::Text> m_tokenText;
    Engine::Handle<Engine::Text> m_errorText;
    Engine::EventToken m_registeredToken;
    Engine::EventToken m_errorToken;
};

} // namespace Quendle::Notifications
