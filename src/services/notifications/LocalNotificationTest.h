#pragma once
// The test scenes' local-notification form: text fields Id, Icon, Title, Message, Delay
// (seconds), Badge, IntentId and Channel, and three actions for its buttons.
//
// ScheduleLocalNotificationTest schedules a notification built from the form at the local
// time now plus Delay, with the icon only when the Icon field is not empty;
// CancelOneLocalNotification cancels the id in Id; CancelAllLocalNotifications cancels
// every notification. Each action first logs its name. Number fields that do not read as
// whole numbers count as 0, except IntentId, which then stays -1 (the notification's id is
// used on the device). A missing field reads as empty. Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>

namespace Quendle::Notifications {

class LocalNotificationTest final : public Engine::Component {
    ENGINE_COMPONENT(LocalNotificationTest, "Quendle.Notifications.LocalNotificationTest")

public:
    static void BindMembers(Engine::TypeBinder<LocalNotificationTest>& binder);

    void ScheduleLocalNotificationTest();
    void CancelOneLocalNotification();
    void CancelAllLocalNotifications();

    // A field's text as a 32-bit whole number (surrounding blanks allowed), else `fallback`.
    static int32_t ReadNumber(const Engine::Handle<Engine::Text>& field, int32_t fallback);

    Engine::Handle<Engine::Text> Id;
    Engine::Handle<Engine::Text> Icon;
    Engine::Handle<Engine::Text> Title;
    Engine::Handle<Engine::Text> Message;
    Engine::Handle<Engine::Text> Delay;
    Engine::Handle<Engine::Text> Badge;
    Engine::Handle<Engine::Text> IntentId;
    Engine::Handle<Engine::Text> Channel;

private:
    static std::string ReadText(const Engine::Handle<Engine::Text>& field);
};

} // namespace Quendle::Notifications
