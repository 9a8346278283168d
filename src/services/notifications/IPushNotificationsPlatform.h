#pragma once
// The platform's push-notification service as the facade uses it. RegisterDevice asks it
// to register the device; the answer comes later as a message to the receiver object.
// Enabled tells whether a service is there at all. Released by deleting it. Main thread
// only.

namespace Quendle::Notifications {

class IPushNotificationsPlatform {
public:
    virtual ~IPushNotificationsPlatform() = default;
    virtual void RegisterDevice() = 0;
    virtual bool Enabled() const = 0;
};

} // namespace Quendle::Notifications
