/*
 * Adapts the question to the device language on entry, and on the enable button requests
 * registration and shows the thanks without looking at a result. ForceRegister skips the
 * notifications facade and reports to the profile directly.
 */
#include "ui/prompts/PushNotificationUpsellScreen.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "online/profile/ProfileManager.h"
#include "services/notifications/PushNotifications.h"
#include "text/localisation/LocalisationManager.h"
#include "ui/prompts/UpsellManager.h"

void PushNotificationUpsellScreen::BindMembers(Engine::TypeBinder<PushNotificationUpsellScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnEnablePushNotifications", &PushNotificationUpsellScreen::OnEnablePushNotifications);
    binder.Method("ForceRegister", &PushNotificationUpsellScreen::ForceRegister);
}

void PushNotificationUpsellScreen::OnScreenEntry()
{
    // Has to come first: it fills node_normal, which the bullet switch below reads.
    ShowQuestion();
    using Quendle::Localisation::LocalisationManager;
    const bool english = LocalisationManager::DeviceLanguage::Current().SystemLanguage ==
                         LocalisationManager::SystemLanguageFromCode("en", "");
    if (Engine::GameObject* question = node_normal.Get()) {
        // The dot and its label are switched as a pair. They are set on every entry, to shown as
        // well as hidden, so a changed device language takes effect the next time.
        for (const char* path : {"Panel/bullet_2", "Panel/item_2"}) {
            if (Engine::GameObject* node = question->Find(path))
                node->SetActive(english);
        }
    }
    if (UpsellManager* upsell = UpsellManager::Instance())
        upsell->SetPushNotificationsLater();
}

void PushNotificationUpsellScreen::OnEnablePushNotifications()
{
    Engine::Console::Info("!!! OnEnablePushNotifications");
    Quendle::Notifications::PushNotifications::Instance().RegisterDevice();
    ShowThanks();
}

void PushNotificationUpsellScreen::ForceRegister()
{
    Engine::Console::Info("!!! ForceRegister");
    if (ProfileManager::Exists())
        ProfileManager::Instance()->OnDeviceRegisteredForPushNotifications("");
}
