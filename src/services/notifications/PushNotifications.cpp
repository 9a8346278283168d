/*
 * Picks a push platform once, forwards register and unregister calls to it, and passes its answers
 * on as events. Answers do not come back through the platform interface: they reach the receiver
 * component as messages, and the handlers added in Bind pick them up. The same component's Updated
 * event drives Poll. The receiver can vanish while the facade lives on, so it is held by handle
 * and bound anew when needed.
 */
#include "services/notifications/PushNotifications.h"

#include "core/config/ProjectConfig.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"
#include "services/notifications/PushNotificationsPlatform_Android.h"
#include "services/notifications/PushNotificationsPlatform_Desktop.h"
#include "services/notifications/PushNotificationsPlatform_Stub.h"

namespace Quendle::Notifications {
namespace {

// Tries the candidates in order: native plugin, desktop service, stub. A native platform whose
// plugin object could not be created is discarded on return. Only the stub takes the receiver
// itself; the others address it by name.
std::unique_ptr<IPushNotificationsPlatform> MakePlatform(PushNotificationsComponent* receiver)
{
    const std::string receiverName(PushNotificationsComponent::c_typeName);
    auto native = std::make_unique<PushNotificationsPlatform_Android>(
        receiverName, Core::ProjectConfig::Instance()->GooglePlayProjectIdentifier());
    if (native->HasNativeObject())
        return native;
    const std::filesystem::path folder = Engine::DataFolder::Path();
    if (std::unique_ptr<INotificationPresenter> service = MakeDesktopNotificationService(folder))
        return std::make_unique<PushNotificationsPlatform_Desktop>(receiverName, Engine::FileSystem(folder),
                                                                   std::move(service));
    Engine::Console::Info("No desktop notification service; push messages are off");
    auto stub = std::make_unique<PushNotificationsPlatform_Stub>();
    static_cast<void>(stub->Initialise(receiver));
    return stub;
}

} // namespace

PushNotifications& PushNotifications::Instance()
{
    // Held by pointer and never deleted, so the destructor does not run for this instance at
    // process exit, when the engine objects it would unbind from may be gone.
    static PushNotifications* s_instance = [] {
        PushNotificationsComponent* receiver = PushNotificationsComponent::Instance();
        return new PushNotifications(MakePlatform(receiver), receiver);
    }();
    return *s_instance;
}

// The platform must not be null, since calls go to it unchecked. The receiver may be null;
// EnsureReceiver then binds later.
PushNotifications::PushNotifications(std::unique_ptr<IPushNotificationsPlatform> platform,
                                     PushNotificationsComponent* receiver)
    : m_notificationsPlatform(std::move(platform))
{
    Engine::Console::Info("!!! PushNotifications");
    Engine::Console::Info("!!! PushNotifications Event Bindin");
    Bind(receiver);
}

PushNotifications::~PushNotifications()
{
    Unbind();
}

void PushNotifications::Bind(PushNotificationsComponent* receiver)
{
    if (receiver == nullptr)
        return;
    m_receiver = receiver;
    m_registeredToken = receiver->DeviceRegistered.Add([this](const std::string& token) { OnDeviceRegistered(token); });
    m_errorToken =
        receiver->DeviceRegistrationError.Add([this](const std::string& error) { OnDeviceRegistrationError(error); });
    m_updateToken = receiver->Updated.Add([this] { Poll(); });
}

void PushNotifications::Unbind()
{
    // When the component is gone its events went with it, so there is nothing to remove the
    // handlers from.
    if (PushNotificationsComponent* receiver = m_receiver.Get()) {
        receiver->DeviceRegistered.Remove(m_registeredToken);
        receiver->DeviceRegistrationError.Remove(m_errorToken);
        receiver->Updated.Remove(m_updateToken);
    }
    m_receiver = {};
}

// The handle is empty both before the first Bind and after the component is destroyed. In either
// case no handlers of ours remain, so binding again cannot subscribe twice.
void PushNotifications::EnsureReceiver()
{
    if (m_receiver.Get() == nullptr && Engine::Runtime::IsPlaying())
        Bind(PushNotificationsComponent::Instance());
}

void PushNotifications::RegisterDevice()
{
    Engine::Console::Info("!!!Register Device");
    // Must come before the platform call, or the answer would have no handler.
    EnsureReceiver();
    m_notificationsPlatform->RegisterDevice();
}

void PushNotifications::UnregisterDevice()
{
    m_notificationsPlatform->UnregisterDevice();
}

void PushNotifications::Poll()
{
    m_notificationsPlatform->Poll();
}

void PushNotifications::SetPlatform(std::unique_ptr<IPushNotificationsPlatform> platform)
{
    m_notificationsPlatform.reset();
    m_notificationsPlatform = std::move(platform);
    EnsureReceiver();
}

void PushNotifications::OnDeviceRegistered(const std::string& token)
{
    Engine::Console::Info("!!! Registration");
    // Stored before the event is raised, and even with no listeners, so a handler that reads
    // PushToken already sees the new token.
    m_pushToken = token;
    if (DeviceRegistered.Count() > 0) {
        // The line names the event, never the token.
        Engine::Console::Info("!!! DeviceRegistered(PushToken)");
        DeviceRegistered.Raise(*m_pushToken);
    }
}

void PushNotifications::OnDeviceRegistrationError(const std::string& error)
{
    Engine::Console::Info("!!! RegistrationError");
    if (DeviceRegistrationError.Count() > 0)
        DeviceRegistrationError.Raise(error);
}

} // namespace Quendle::Notifications
