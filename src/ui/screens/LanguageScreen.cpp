/*
 * Shows the profile's two language choices on the screen's buttons and writes a tapped choice
 * back. OnScreenEntry finds the button animators and must run before a selection can be shown.
 * Each tap goes through SetPuzzle or SetDefinition, which stores the value and then calls
 * UpdateSelectionButtons, so the buttons are always drawn from the profile and not from the tap.
 */
#include "ui/screens/LanguageScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/round/GameOverScreen.h"
#include "online/profile/ProfileManager.h"
#include "ui/flow/UIController.h"


namespace {

// Null when the node or its animator is missing; Select and the speed loop skip such a button.
Engine::Animator* GraphAt(Engine::GameObject& screen, std::string_view path)
{
    Engine::GameObject* node = screen.Find(path);
    return node != nullptr ? node->GetComponent<Engine::Animator>() : nullptr;
}

// "on" and the button's state: the selected one is disabled.
void Select(Engine::Animator* graph, bool selected)
{
    if (graph == nullptr)
        return;
    graph->SetBool("on", selected);
    if (Engine::Button* button = graph->gameObject().GetComponent<Engine::Button>())
        button->SetInteractable(!selected);
}

} // namespace

void LanguageScreen::BindMembers(Engine::TypeBinder<LanguageScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonClick_SetPuzzleToEnglish", &LanguageScreen::OnButtonClick_SetPuzzleToEnglish);
    binder.Method("OnButtonClick_SetPuzzleToSpanish", &LanguageScreen::OnButtonClick_SetPuzzleToSpanish);
    binder.Method("OnButtonClick_SetPuzzleToEngSpa", &LanguageScreen::OnButtonClick_SetPuzzleToEngSpa);
    binder.Method("OnButtonClick_SetAppToEnglish", &LanguageScreen::OnButtonClick_SetAppToEnglish);
    binder.Method("OnButtonClick_SetAppToSpanish", &LanguageScreen::OnButtonClick_SetAppToSpanish);
    binder.Method("EnableGameoverSceneComp", &LanguageScreen::EnableGameoverSceneComp);
}

void LanguageScreen::OnScreenEntry()
{
    // Looked up again on each entry, so the handles refer to the buttons as they are now.
    puzzle_language_english = GraphAt(gameObject(), c_puzzleEnglish);
    puzzle_language_spanish = GraphAt(gameObject(), c_puzzleSpanish);
    puzzle_language_english_spanish = GraphAt(gameObject(), c_puzzleBoth);
    app_language_english = GraphAt(gameObject(), c_appEnglish);
    app_language_spanish = GraphAt(gameObject(), c_appSpanish);
    UpdateSelectionButtons(true);
}

// The speed stays on the animators until the next call, so a tap after entry has to set it back to
// 1.
void LanguageScreen::SetInstantaneousButtonAnimations(bool isInstantaneous)
{
    for (const auto* graph : {&puzzle_language_english, &puzzle_language_spanish, &puzzle_language_english_spanish,
                              &app_language_english, &app_language_spanish}) {
        if (Engine::Animator* animator = graph->Get())
            animator->SetSpeed(isInstantaneous ? 10.0f : 1.0f);
    }
}

void LanguageScreen::UpdateSelectionButtons(bool isInstantaneous)
{
    // Set before "on" changes, so the transitions that follow already run at the chosen speed.
    SetInstantaneousButtonAnimations(isInstantaneous);
    // A manager set on this screen takes precedence over the global instance. With neither, both
    // languages show as English.
    const ProfileManager* profile = profile_manager != nullptr ? profile_manager : ProfileManager::Instance();
    using Languages = ProfileManager::PuzzleLanguages;
    const Languages puzzle = profile != nullptr ? profile->GetPuzzleLanguage() : Languages::English;
    const Languages definition = profile != nullptr ? profile->GetDefinitionLanguage() : Languages::English;
    Select(puzzle_language_english.Get(), puzzle == Languages::English);
    Select(puzzle_language_spanish.Get(), puzzle == Languages::Spanish);
    Select(puzzle_language_english_spanish.Get(), puzzle == Languages::Both);
    // There is no button here for Both, so with that value neither is selected and both stay
    // enabled.
    Select(app_language_english.Get(), definition == Languages::English);
    Select(app_language_spanish.Get(), definition == Languages::Spanish);
}

void LanguageScreen::SetPuzzle(int language)
{
    if (ProfileManager* profile = profile_manager != nullptr ? profile_manager : ProfileManager::Instance())
        profile->SetPuzzleLanguage(static_cast<ProfileManager::PuzzleLanguages>(language));
    // Runs even when no profile took the value; the buttons then show the English default again.
    UpdateSelectionButtons(false);
}

void LanguageScreen::SetDefinition(int language)
{
    if (ProfileManager* profile = profile_manager != nullptr ? profile_manager : ProfileManager::Instance())
        profile->SetDefinitionLanguage(static_cast<ProfileManager::PuzzleLanguages>(language));
    UpdateSelectionButtons(false);
}

// The numbers are cast straight to PuzzleLanguages, so 1, 2 and 3 must remain the enum's values
// for English, Spanish and Both.
void LanguageScreen::OnButtonClick_SetPuzzleToEnglish() { SetPuzzle(1); }
void LanguageScreen::OnButtonClick_SetPuzzleToSpanish() { SetPuzzle(2); }
void LanguageScreen::OnButtonClick_SetPuzzleToEngSpa() { SetPuzzle(3); }
void LanguageScreen::OnButtonClick_SetAppToEnglish() { SetDefinition(1); }
void LanguageScreen::OnButtonClick_SetAppToSpanish() { SetDefinition(2); }

void LanguageScreen::EnableGameoverSceneComp()
{
    // Each step of the search passes null along, so without a controller, node or component
    // nothing happens.
    const UIController* ui = ui_controller != nullptr ? ui_controller : UIController::Instance();
    Engine::GameObject* node = ui != nullptr ? ui->gameObject().Find(UIController::c_gameOverScreenPath) : nullptr;
    if (GameOverScreen* results = node != nullptr ? node->GetComponent<GameOverScreen>() : nullptr)
        results->SetEnabled(true);
}
