/*
 * When m_runTest is set, starts a delayed call to the scheduling action of a LocalNotificationTest
 * on the same object; without that component, the object is merely kept across scene loads.
 */
#include "services/notifications/NotificationsTester.h"

#include "engine/core/GameObject.h"
#include "services/notifications/LocalNotificationTest.h"

namespace Quendle::Notifications {

void NotificationsTester::BindMembers(Engine::TypeBinder<NotificationsTester>& binder)
{
    binder.Field("m_runTest", &NotificationsTester::m_runTest);
    binder.Field("m_testAfterXSeconds", &NotificationsTester::m_testAfterXSeconds);
}

void NotificationsTester::Start()
{
    if (!m_runTest)
        return;
    // The string must match the name bound in LocalNotificationTest::BindMembers.
    if (LocalNotificationTest* test = gameObject().GetComponent<LocalNotificationTest>())
        static_cast<void>(test->Invoke("ScheduleLocalNotificationTest", m_testAfterXSeconds));
    Engine::GameObject::DontDestroyOnLoad(gameObject());
}

} // namespace Quendle::Notifications
