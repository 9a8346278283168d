/*
 * Reports success without using or keeping the component, so a null one is accepted too.
 */
#include "services/notifications/PushNotificationsPlatform_Stub.h"

namespace Quendle::Notifications {

bool PushNotificationsPlatform_Stub::Initialise(PushNotificationsComponent* /*component*/)
{
    return true;
}

} // namespace Quendle::Notifications
