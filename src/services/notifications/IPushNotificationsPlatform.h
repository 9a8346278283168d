#pragma once
// The platform's push-notification service as the facade uses it. RegisterDevice asks it
// to register the device; the answer comes later as a message to the receiver object.
// UnregisterDevice asks it to stop delivering pushes to this device. Enabled tells whether
// a service is there at all. Poll gives a platform that works from the game's frame loop
// (the desktop) its turn once a frame; the device's own service needs none. Released by
// deleting it. Main thread only.

namespace Quendle::Notifications {

class IPushNotificationsPlatform {
public:
    virtual ~IPushNotificationsPlatform() = default;
    virtual void RegisterDevice() = 0;
    virtual void UnregisterDevice() = 0;
    virtual bool Enabled() const = 0;
    virtual void Poll() { }
};

} // namespace Quendle::Notifications
