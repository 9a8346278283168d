#pragma once
// Test scenes only: when it starts with m_runTest set, it keeps its object across scene
// loads and has the LocalNotificationTest on the same object schedule its notification
// after m_testAfterXSeconds seconds of game time. Must stay off (the default) in any scene
// that ships. Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <cstdint>

namespace Quendle::Notifications {

class NotificationsTester final : public Engine::Component {
    ENGINE_COMPONENT(NotificationsTester, "Quendle.Notifications.NotificationsTester")

public:
    static void BindMembers(Engine::TypeBinder<NotificationsTester>& binder);

    void Start() override;

    bool m_runTest = false;
    int32_t m_testAfterXSeconds = 5;
};

} // namespace Quendle::Notifications
