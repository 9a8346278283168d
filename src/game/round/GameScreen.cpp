/*
 * Turns the round screen's input and animation events into calls on the GameController, the
 * AudioController or the main UI flow. Handlers are found by the names registered in BindMembers,
 * and those that need the round go through Controller(), doing nothing when there is none. Start
 * looks up the language tag, the game-start event fills it in and begins the round, and Update
 * reveals it later if the new-user flow completes in the meantime.
 */
#include "game/round/GameScreen.h"

#include "engine/core/GameObject.h"
#include "game/round/GameController.h"
#include "online/profile/ProfileManager.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"

// The strings are the names that buttons and animation clips call, so a renamed method must keep
// its string or have its callers changed too. The base class's members are registered first.
void GameScreen::BindMembers(Engine::TypeBinder<GameScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonPress_CrossLetter", &GameScreen::OnButtonPress_CrossLetter);
    binder.Method("OnButtonDrag_CrossLetter", &GameScreen::OnButtonDrag_CrossLetter);
    binder.Method("OnButtonPress_WordLetter", &GameScreen::OnButtonPress_WordLetter);
    binder.Method("OnButtonPress_Clear", &GameScreen::OnButtonPress_Clear);
    binder.Method("OnButtonDrag_Swipe", &GameScreen::OnButtonDrag_Swipe);
    binder.Method("OnButtonPress_Pause", &GameScreen::OnButtonPress_Pause);
    binder.Method("OnButtonPress_Quit", &GameScreen::OnButtonPress_Quit);
    binder.Method("OnButtonPress_QuitConfirm", &GameScreen::OnButtonPress_QuitConfirm);
    binder.Method("OnButtonPress_DebugAdvance", &GameScreen::OnButtonPress_DebugAdvance);
    binder.Method("OnButtonPress_DebugAdvanceBig", &GameScreen::OnButtonPress_DebugAdvanceBig);
    binder.Method("OnAnimEvent_TriggerCrossLetterIntro", &GameScreen::OnAnimEvent_TriggerCrossLetterIntro);
    binder.Method("OnAnimEvent_GameStart", &GameScreen::OnAnimEvent_GameStart);
    binder.Method("OnAnimEvent_FinaliseGame", &GameScreen::OnAnimEvent_FinaliseGame);
    binder.Method("OnAnimEvent_StartGameOverIntroAnim", &GameScreen::OnAnimEvent_StartGameOverIntroAnim);
    binder.Method("OnAnimEvent_GameOutroFinished", &GameScreen::OnAnimEvent_GameOutroFinished);
}

// Looks the instance up again whenever the handle is empty, so events still work if the controller
// appears after Start. The result may be null, and callers check it.
GameController* GameScreen::Controller()
{
    if (!game_controller)
        game_controller = GameController::Instance();
    return game_controller.Get();
}

void GameScreen::Start()
{
    UISceneBase::Start();
    game_controller = GameController::Instance();
    // If the node is missing, the handle stays empty and the tag code elsewhere skips its work.
    if (Engine::GameObject* node = gameObject().Find("Score/Language"))
        languageText = node->GetComponent<Engine::Text>();
    // Clears a request to return to the main menu left from before, so that it cannot act on the
    // round now starting.
    if (UIController* ui = UIController::Instance())
        ui->ResetMainFlowTrigger("game_to_mainMenu");
}

void GameScreen::Update()
{
    UISceneBase::Update();
    Engine::Text* tag = languageText.Get();
    const ProfileManager* profile = ProfileManager::Instance();
    // Checked each frame because the flow can complete during a round. The activeSelf test keeps
    // SetActive from being called again once the tag is on.
    if (tag != nullptr && !tag->gameObject().activeSelf() && profile != nullptr && profile->GetNUFComplete())
        ShowLanguageTag(true);
}

void GameScreen::ShowLanguageTag(bool shown)
{
    if (Engine::Text* tag = languageText.Get())
        tag->gameObject().SetActive(shown);
}

void GameScreen::OnButtonPress_CrossLetter(int index)
{
    if (GameController* controller = Controller())
        controller->HandleCrossLetterPress(index);
}

void GameScreen::OnButtonDrag_CrossLetter(int index)
{
    if (GameController* controller = Controller())
        controller->HandleCrossLetterDrag(index);
}

void GameScreen::OnButtonPress_WordLetter(int index)
{
    if (GameController* controller = Controller())
        controller->HandleWordLetterPress(index);
}

void GameScreen::OnButtonPress_Clear()
{
    if (GameController* controller = Controller())
        controller->HandleTapClear();
}

void GameScreen::OnButtonDrag_Swipe()
{
    if (GameController* controller = Controller())
        controller->HandleSwipeStart();
}

void GameScreen::OnButtonPress_Pause()
{
    // A toggle: the first press pauses and the next resumes. The flag lives in the controller, so
    // this screen keeps no pause state of its own.
    if (GameController* controller = Controller())
        controller->game_paused = !controller->game_paused;
}

void GameScreen::OnButtonPress_Quit()
{
    if (GameController* controller = Controller())
        controller->HandleQuit();
}

void GameScreen::OnButtonPress_QuitConfirm()
{
    if (GameController* controller = Controller())
        controller->HandleQuitConfirm();
}

void GameScreen::OnButtonPress_DebugAdvance()
{
    if (GameController* controller = Controller())
        controller->HandleDebugAdvance();
}

void GameScreen::OnButtonPress_DebugAdvanceBig()
{
    if (GameController* controller = Controller())
        controller->HandleDebugAdvanceBig();
}

void GameScreen::OnAnimEvent_TriggerCrossLetterIntro(int index)
{
    if (GameController* controller = Controller())
        controller->TriggerCrossLetterIntro(index);
    // Separate from the controller check, so the sound plays for each letter even when there is no
    // controller to animate it.
    if (AudioController* audio = AudioController::Instance())
        audio->PlayLetterBubble();
}

// Prepares the tag, then tells the main flow that setup is complete, and starts the round last, so
// the round begins with the screen ready.
void GameScreen::OnAnimEvent_GameStart()
{
    const ProfileManager* profile = ProfileManager::Instance();
    GameController* controller = Controller();
    // A missing profile counts as an unfinished new-user flow, which keeps the tag hidden.
    const bool nufComplete = profile != nullptr && profile->GetNUFComplete();
    const bool forced = controller != nullptr && controller->m_DebugForceNUF;
    ShowLanguageTag(nufComplete && !forced);
    // The text is set even while the tag is hidden, so it is already right when Update shows it. A
    // language outside the three cases leaves the old text.
    if (Engine::Text* tag = languageText.Get(); tag != nullptr && profile != nullptr) {
        switch (profile->GetPuzzleLanguage()) {
        case ProfileManager::PuzzleLanguages::English:
            tag->SetText("En");
            break;
        case ProfileManager::PuzzleLanguages::Spanish:
            tag->SetText("Es");
            break;
        case ProfileManager::PuzzleLanguages::Both:
            tag->SetText("En|Es");
            break;
        default:
            break;
        }
    }
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger("game_setup_complete");
    if (controller != nullptr)
        controller->StartGame();
}

void GameScreen::OnAnimEvent_FinaliseGame()
{
    if (GameController* controller = Controller())
        controller->FinaliseGame();
}

// The game screen's own animation decides when the results begin: this event moves the main flow
// on, with no call to the controller.
void GameScreen::OnAnimEvent_StartGameOverIntroAnim()
{
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger("game_to_gameOver");
}

void GameScreen::OnAnimEvent_GameOutroFinished()
{
    // Hands the switching-off to the UI controller, so this screen does not deactivate itself from
    // within its own animation event.
    if (UIController* ui = UIController::Instance())
        ui->OnAnimEvent_DeactivateGameScreen();
}
