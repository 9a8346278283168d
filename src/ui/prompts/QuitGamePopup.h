#pragma once
// The confirmation the main menu's back key opens: its confirm button ends the application
// through the platform's quit sequence (pause, focus lost, quit), so the game saves as it
// does whenever it is put away. Cancelling is a window-graph trigger of its own button.
// Main thread only; a scene component.

#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

class QuitGamePopup : public UISceneBase {
    ENGINE_COMPONENT(QuitGamePopup, "QuitGamePopup")

public:
    static void BindMembers(Engine::TypeBinder<QuitGamePopup>& binder);
    void OnQuit();
};
