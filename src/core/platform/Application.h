#pragma once
// The application's pause, focus and quit notifications as events anyone can follow.
//
// A process-wide service, created on first use (any static call below, removals included)
// as a scene object named "Application" that lives until the application ends. It relays
// the engine's notifications as they come, repeats included: paused true when the game
// goes to the background and false when it comes back, focus true when it gains input
// focus, and quit. Subscribers run in subscription order over a snapshot, so removing a
// callback during a notification does not change that notification; a throwing callback
// stops the later ones and reaches the engine. Removing an unknown token does nothing.
// Main thread only.

#include "core/singletons/SingletonBehaviour.h"
#include "engine/core/Event.h"

#include <functional>

namespace Quendle::Core {

class Application final : public SingletonBehaviour<Application> {
    ENGINE_COMPONENT(Application, "Quendle.Core.Application")

public:
    // Each Add answers an empty token when the service cannot be created (the runtime is
    // not playing).
    static Engine::EventToken AddApplicationPaused(std::function<void(bool paused)> callback);
    static void RemoveApplicationPaused(Engine::EventToken token);
    static Engine::EventToken AddApplicationFocused(std::function<void(bool hasFocus)> callback);
    static void RemoveApplicationFocused(Engine::EventToken token);
    static Engine::EventToken AddApplicationQuit(std::function<void()> callback);
    static void RemoveApplicationQuit(Engine::EventToken token);

protected:
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationQuit() override;

private:
    Engine::Event<bool> m_applicationPaused;
    Engine::Event<bool> m_applicationFocused;
    Engine::Event<> m_applicationQuit;
};

} // namespace Quendle::Core
