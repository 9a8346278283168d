/*
 * Subscribes to the push facade and mirrors each answer into two scene texts. Awake looks the
 * texts up, Start subscribes before it asks for registration so that an early answer is not lost,
 * and OnDestroy removes the handlers, which capture this.
 */
#include "services/notifications/PushNotificationTest.h"

#include "engine/core/GameObject.h"
#include "services/notifications/PushNotifications.h"

namespace Quendle::Notifications {
namespace {

// A path from the top of the scene: the first segment names a root object.
Engine::Text* FindText(std::string_view path)
{
    // "Camera/Canvas/Panel/Error" finds the root "Camera", then "Canvas/Panel/Error" below it. A
    // path without a slash names the root itself.
    const std::size_t slash = path.find('/');
    Engine::GameObject* root = Engine::GameObject::FindObjectByName(path.substr(0, slash));
    Engine::GameObject* node = root != nullptr && slash != std::string_view::npos ? root->Find(path.substr(slash + 1)) : root;
    return node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
}

} // namespace

void PushNotificationTest::Awake()
{
    m_tokenText = FindText(c_tokenPath);
    m_errorText = FindText(c_errorPath);
}

void PushNotificationTest::Start()
{
    PushNotifications& push = PushNotifications::Instance();
    m_registeredToken = push.DeviceRegistered.Add([this](const std::string& token) { OnDeviceRegistered(token); });
    m_errorToken = push.DeviceRegistrationError.Add([this](const std::string& error) { OnDeviceRegistrationError(error); });
    push.RegisterDevice();
}

void PushNotificationTest::OnDestroy()
{
    // Without a subscription there is nothing to undo, and Instance would otherwise build the
    // facade during teardown.
    if (m_registeredToken) {
        PushNotifications& push = PushNotifications::Instance();
        push.DeviceRegistered.Remove(m_registeredToken);
        push.DeviceRegistrationError.Remove(m_errorToken);
    }
}

void PushNotificationTest::OnDeviceRegistered(const std::string& token)
{
    if (Engine::Text* shown = m_tokenText.Get())
        shown->SetText(token);
    // The facade stores the token before it raises the event, so the two normally agree here.
    if (PushNotifications::Instance().PushToken() != token) {
        if (Engine::Text* error = m_errorText.Get())
            error->SetText(std::string(c_mismatchText));
    }
}

void PushNotificationTest::OnDeviceRegistrationError(const std::string& error)
{
    if (Engine::Text* shown = m_errorText.Get())
        shown->SetText(error);
}

} // namespace Quendle::Notifications
