#pragma once
// A native alert dialog with a title, a message and up to three buttons; ButtonPressed
// reports the index of the button the player pressed (0, 1 or 2).
//
// Each alert view owns a listener object named "AlertViewListener_" + its number (1 for
// the first made in the process, numbers never reused), made as a child of the parent
// given to the constructor, with an AlertViewEventsComponent that receives the native
// answer "OnAlertResponse" on the main thread. The scene owns the listener; the alert view
// owns its platform side. Destroying the alert view unhooks its listener, so a late answer
// reaches nothing. Other response codes are only logged. Main thread only; not copyable.

#include "core/platform/IAlertViewPlatform.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Quendle::Core {

namespace Component {
class AlertViewEventsComponent;
}

class AlertView {
public:
    static constexpr std::string_view c_alertResponseMessage = "OnAlertResponse";
    static constexpr std::string_view c_listenerPrefix = "AlertViewListener_";

    explicit AlertView(Engine::GameObject& parentObject);
    // With another platform side (tests; the stub where there is no native dialog).
    AlertView(Engine::GameObject& parentObject, std::unique_ptr<Platform::IAlertViewPlatform> platform);
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    // The id of the "AlertView" log category, registered at first use.
    static int AlertViewCategory();
    // How many alert views were made in this process.
    static std::int32_t AlertViewCount() { return s_alertViewCount; }

    void Show(const std::string& title, const std::string& message, const std::string& button0);
    void Show(const std::string& title, const std::string& message, const std::string& button0,
              const std::string& button1);
    void Show(const std::string& title, const std::string& message, const std::string& button0,
              const std::string& button1, const std::string& button2);
    void ShowAlways(const std::string& title, const std::string& message, const std::string& button0);
    bool IsVisible();
    void Hide();

    // 0, 1 and 2 raise ButtonPressed; any other code is logged.
    void OnResponseCode(std::int32_t responseCode);

    Engine::GameObject* ListenerObject() const;

    Engine::Event<std::int32_t> ButtonPressed;

private:
    static inline std::int32_t s_alertViewCount = 0;

    std::unique_ptr<Platform::IAlertViewPlatform> m_alertView;
    Engine::Handle<Engine::GameObject> m_gameObject;
    Engine::Handle<Component::AlertViewEventsComponent> m_component;
};

} // namespace Quendle::Core
