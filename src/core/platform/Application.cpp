/*
 * Relays the engine's pause, focus and quit callbacks to subscribers through three events held by
 * the single Application instance. The static functions reach that instance through Instance(),
 * which can be null, and the token from an Add is what the matching Remove takes.
 */
#include "core/platform/Application.h"

namespace Quendle::Core {

Engine::EventToken Application::AddApplicationPaused(std::function<void(bool paused)> callback)
{
    Application* instance = Instance();
    // Without an instance the callback is dropped, not queued, so a caller given an empty token
    // has to subscribe again later.
    return instance != nullptr ? instance->m_applicationPaused.Add(std::move(callback)) : Engine::EventToken{};
}

void Application::RemoveApplicationPaused(Engine::EventToken token)
{
    if (Application* instance = Instance()) {
        instance->m_applicationPaused.Remove(token);
    }
}

Engine::EventToken Application::AddApplicationFocused(std::function<void(bool hasFocus)> callback)
{
    Application* instance = Instance();
    return instance != nullptr ? instance->m_applicationFocused.Add(std::move(callback)) : Engine::EventToken{};
}

void Application::RemoveApplicationFocused(Engine::EventToken token)
{
    if (Application* instance = Instance()) {
        // Looks in the focus event alone; tokens from the pause or quit Add belong to their own
        // Remove.
        instance->m_applicationFocused.Remove(token);
    }
}

Engine::EventToken Application::AddApplicationQuit(std::function<void()> callback)
{
    Application* instance = Instance();
    return instance != nullptr ? instance->m_applicationQuit.Add(std::move(callback)) : Engine::EventToken{};
}

void Application::RemoveApplicationQuit(Engine::EventToken token)
{
    if (Application* instance = Instance()) {
        instance->m_applicationQuit.Remove(token);
    }
}

void Application::OnApplicationPause(bool paused)
{
    m_applicationPaused.Raise(paused);
}

void Application::OnApplicationFocus(bool hasFocus)
{
    m_applicationFocused.Raise(hasFocus);
}

void Application::OnApplicationQuit()
{
    // Subscribers run inside this call, before control returns to the engine.
    m_applicationQuit.Raise();
}

} // namespace Quendle::Core
