/*
 * Gives scenes their common back-key handling and thin forwarding calls to the UI controller and
 * the audio controller. Start caches the singletons, and most calls fall back to Instance when the
 * cached pointer is still null, so they also work before Start. Each frame Update polls the back
 * key and turns a press into clicks on the back buttons of this scene.
 */
#include "ui/flow/UISceneBase.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "online/profile/ProfileManager.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/BackKey.h"
#include "ui/flow/UIController.h"

namespace {

// Walks up the parent chain, so an object counts as being under itself.
bool IsUnder(const Engine::GameObject& object, const Engine::GameObject& root)
{
    for (const Engine::GameObject* node = &object; node != nullptr; node = node->parent()) {
        if (node == &root)
            return true;
    }
    return false;
}

} // namespace

void UISceneBase::Start()
{
    ui_controller = UIController::Instance();
    audio_controller = AudioController::Instance();
    profile_manager = ProfileManager::Instance();
}

void UISceneBase::Update()
{
    if (Quendle::UI::BackKey::WentDown())
        HandleBackButton();
}

// An active input shield swallows the key press, which is not remembered for later.
void UISceneBase::HandleBackButton()
{
    const UIController* controller = ui_controller != nullptr ? ui_controller : UIController::Instance();
    if (controller != nullptr && controller->IsInputShieldActive())
        return;
    // The tag search is not limited to this scene's nodes, hence the ancestry test. Every matching
    // button is clicked, not just the first.
    for (Engine::GameObject* back : Engine::GameObject::FindGameObjectsWithTag(c_commonBackTag)) {
        if (!back->activeSelf() || !IsUnder(*back, gameObject()))
            continue;
        // A click as a tap delivers it, to every click receiver on the button's node, so a
        // button driven through a pointer-event relay answers as well.
        if (Engine::Button* button = back->GetComponent<Engine::Button>())
            Engine::EventSystem::SendClick(button->gameObject());
    }
}

void UISceneBase::SetMainFlowTrigger(std::string_view trigger)
{
    UIController* controller = ui_controller != nullptr ? ui_controller : UIController::Instance();
    if (controller != nullptr)
        controller->SetMainFlowTrigger(trigger);
}

namespace {

// Lets the click sounds work before Start has filled the cache.
AudioController* Audio(AudioController* cached) { return cached != nullptr ? cached : AudioController::Instance(); }

} // namespace

void UISceneBase::PlayAudio_MenuClick()
{
    if (AudioController* audio = Audio(audio_controller))
        audio->PlayMenuButtonClick();
}

void UISceneBase::PlayAudio_BackClick()
{
    if (AudioController* audio = Audio(audio_controller))
        audio->PlayBackButtonClick();
}

void UISceneBase::PlayAudio_LetterClick()
{
    if (AudioController* audio = Audio(audio_controller))
        audio->PlayLetterClick();
}

void UISceneBase::SetStatisticsFilter_LastGame()
{
    if (UIController* controller = ui_controller != nullptr ? ui_controller : UIController::Instance())
        controller->SetStatisticsFilter_LastGame();
}

void UISceneBase::SetStatisticsFilter_Overall()
{
    if (UIController* controller = ui_controller != nullptr ? ui_controller : UIController::Instance())
        controller->SetStatisticsFilter_Overall();
}
