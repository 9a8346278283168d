/*
 * Ties a platform dialog to a listener object in the scene and turns its numeric answers into
 * ButtonPressed events. The constructor creates the listener and gives its name to the platform
 * side; an answer sent to that name reaches AlertViewEventsComponent, which calls OnResponseCode.
 * The Show overloads and ShowAlways all end in the same platform call.
 */
#include "core/platform/AlertView.h"

#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/AlertViewEventsComponent.h"
#include "core/platform/AlertViewPlatform_Android.h"
#include "engine/core/GameObject.h"

#include <optional>

namespace Quendle::Core {

AlertView::AlertView(Engine::GameObject& parentObject)
    : AlertView(parentObject, std::make_unique<Platform::AlertViewPlatform_Android>())
{
}

AlertView::AlertView(Engine::GameObject& parentObject, std::unique_ptr<Platform::IAlertViewPlatform> platform)
    : m_alertView(std::move(platform))
{
    // Counted before the name is built, so the second alert view listens as "AlertViewListener_2".
    // Answers are routed by name, which is why the number must differ per view.
    ++s_alertViewCount;
    Engine::GameObject& listener =
        Engine::GameObject::Create(std::string(c_listenerPrefix) + std::to_string(s_alertViewCount), &parentObject);
    auto& component = listener.AddComponent<Component::AlertViewEventsComponent>();
    component.SetAlertView(this);
    m_gameObject = listener;
    m_component = component;
    // Comes last so that the component is already attached and hooked to this view when the
    // platform side learns the name.
    m_alertView->Initialise(listener.name());
}

AlertView::~AlertView()
{
    // The scene owns the listener and may have destroyed it first, hence the check. The component
    // holds a raw pointer, which would dangle if it were not cleared here.
    if (Component::AlertViewEventsComponent* component = m_component.Get())
        component->SetAlertView(nullptr);
}

Engine::GameObject* AlertView::ListenerObject() const { return m_gameObject.Get(); }

int AlertView::AlertViewCategory()
{
    static const int s_category = Logging::ConsoleLog::CreateCategory("AlertView");
    return s_category;
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0)
{
    // An absent button is nullopt, not an empty string, which would count as a given text.
    m_alertView->Show(title, message, button0, std::nullopt, std::nullopt, false);
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0,
                     const std::string& button1)
{
    m_alertView->Show(title, message, button0, button1, std::nullopt, false);
}

void AlertView::Show(const std::string& title, const std::string& message, const std::string& button0,
                     const std::string& button1, const std::string& button2)
{
    m_alertView->Show(title, message, button0, button1, button2, false);
}

void AlertView::ShowAlways(const std::string& title, const std::string& message, const std::string& button0)
{
    m_alertView->Show(title, message, button0, std::nullopt, std::nullopt, true);
}

bool AlertView::IsVisible() { return m_alertView->IsVisible(); }

void AlertView::Hide() { m_alertView->Hide(); }

void AlertView::OnResponseCode(std::int32_t responseCode)
{
    // Code 2 raises ButtonPressed with 2; codes 3 and -1 raise nothing and are logged.
    if (responseCode >= 0 && responseCode <= 2) {
        ButtonPressed.Raise(responseCode);
        return;
    }
    Logging::Log::Info(AlertViewCategory(), "Unrecognised AlertView Response Code: {0}", responseCode);
}

} // namespace Quendle::Core
