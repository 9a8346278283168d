#pragma once
// The round screen component: receives the screen's button, drag and animation events
// and passes them to the GameController instance, and shows the puzzle-language tag once
// the new-user flow is complete. Sits on the root of the game screen; main thread only.

#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "ui/flow/UISceneBase.h"

class GameController;

class GameScreen : public UISceneBase {
    ENGINE_COMPONENT(GameScreen, "GameScreen")

public:
    GameScreen() = default;

    static void BindMembers(Engine::TypeBinder<GameScreen>& binder);

    void OnButtonPress_CrossLetter(int index);
    void OnButtonDrag_CrossLetter(int index);
    void OnButtonPress_WordLetter(int index);
    void OnButtonPress_Clear();
    void OnButtonDrag_Swipe();
    void OnButtonPress_Pause();
    void OnButtonPress_Quit();
    void OnButtonPress_QuitConfirm();
    void OnButtonPress_DebugAdvance();
    void OnButtonPress_DebugAdvanceBig();
    void OnAnimEvent_TriggerCrossLetterIntro(int index);
    void OnAnimEvent_GameStart();
    void OnAnimEvent_FinaliseGame();
    void OnAnimEvent_StartGameOverIntroAnim();
    void OnAnimEvent_GameOutroFinished();

    Engine::Text* LanguageText() const { return languageText.Get(); }

protected:
    void Start() override;
    void Update() override;

private:
    GameController* Controller();
    void ShowLanguageTag(bool shown);

    Engine::Handle<GameController> game_controller;
    Engine::Handle<Engine::Text> languageText;
};
