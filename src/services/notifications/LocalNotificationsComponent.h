#pragma once
// The scene's place for the local-notification service. It has nothing of its own to do:
// creation, start and destruction do nothing. Main thread only.

#include "engine/core/Component.h"

namespace Quendle::Notifications {

class LocalNotificationsComponent final : public Engine::Component {
    ENGINE_COMPONENT(LocalNotificationsComponent, "Quendle.Notifications.LocalNotificationsComponent")
};

} // namespace Quendle::Notifications
