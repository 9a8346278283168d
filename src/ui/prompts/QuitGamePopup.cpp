/*
 * Registers the confirm action by name and turns its press into a log entry followed by a quit
 * request.
 */
#include "ui/prompts/QuitGamePopup.h"

#include "engine/core/Console.h"
#include "engine/platform/DesktopLifecycle.h"

void QuitGamePopup::BindMembers(Engine::TypeBinder<QuitGamePopup>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnQuit", &QuitGamePopup::OnQuit);
}

void QuitGamePopup::OnQuit()
{
    Engine::Console::Info("Quit confirmed.");
    Engine::DesktopLifecycle::RequestQuit();
}
