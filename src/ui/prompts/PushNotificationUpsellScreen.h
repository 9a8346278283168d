#pragma once
// The push-notification opt-in after a game, "Menu/PushNotificationUpsell" (reached only
// through the debug switch). Entering it shows the question, with the third bullet of its
// panel ("Upsell/Panel/bullet_2", "Upsell/Panel/item_2") only on an English device, and
// records the play time it was shown at. Enabling registers the device for push messages
// through the notifications facade and thanks the player. Main thread only; a scene
// component.

#include "engine/core/MethodRegistry.h"
#include "ui/prompts/UpsellPromptScreen.h"

class PushNotificationUpsellScreen : public UpsellPromptScreen {
    ENGINE_COMPONENT(PushNotificationUpsellScreen, "PushNotificationUpsellScreen")

public:
    static void BindMembers(Engine::TypeBinder<PushNotificationUpsellScreen>& binder);

    void OnScreenEntry();
    void OnEnablePushNotifications();
    void ForceRegister();
};
