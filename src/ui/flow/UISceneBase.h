#pragma once
// The base of every screen component (the round screen, the results screen, ...).
//
// Its start-up step (Start, once before the screen's first frame) caches the flow
// controller, the audio player and the profile in ui_controller, audio_controller and
// profile_manager; they are null until then. Its per-frame step (Update, only while the
// screen is active) turns a back-key press into HandleBackButton. The base
// HandleBackButton does nothing while the flow's input shield is active; otherwise it
// delivers a pointer click to the button node of every active object tagged "Common
// Back" under this screen, all of them in the order found (every click receiver on that
// node gets it: the button, and a relay that drives a non-interactable one). Derived screens that replace Start or Update call the base
// step from theirs. The cached pointers are not owned. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <string_view>

class UIController;
class AudioController;
class ProfileManager;

class UISceneBase : public Engine::Component {
public:
    static constexpr std::string_view c_commonBackTag = "Common Back";

    // Bindings shared by every screen type, so authored buttons and clips reach them.
    template <typename U>
    static void BindMembers(Engine::TypeBinder<U>& binder)
    {
        binder.Method("SetMainFlowTrigger", &UISceneBase::SetMainFlowTrigger);
        binder.Method("PlayAudio_MenuClick", &UISceneBase::PlayAudio_MenuClick);
        binder.Method("PlayAudio_BackClick", &UISceneBase::PlayAudio_BackClick);
        binder.Method("PlayAudio_LetterClick", &UISceneBase::PlayAudio_LetterClick);
        binder.Method("DisableMainFlowAnimatorOnAnim", &UISceneBase::DisableMainFlowAnimatorOnAnim);
        binder.Method("SetStatisticsFilter_LastGame", &UISceneBase::SetStatisticsFilter_LastGame);
        binder.Method("SetStatisticsFilter_Overall", &UISceneBase::SetStatisticsFilter_Overall);
    }

    void SetMainFlowTrigger(std::string_view trigger);
    void PlayAudio_MenuClick();
    void PlayAudio_BackClick();
    void PlayAudio_LetterClick();
    // An animation-event target kept for the authored clips; does nothing.
    void DisableMainFlowAnimatorOnAnim() {}
    // The statistics screen's view, chosen from elsewhere (through the flow controller).
    void SetStatisticsFilter_LastGame();
    void SetStatisticsFilter_Overall();

    virtual void HandleBackButton();

    UIController* ui_controller = nullptr;
    AudioController* audio_controller = nullptr;
    ProfileManager* profile_manager = nullptr;

protected:
    UISceneBase() = default;

    void Start() override;
    void Update() override;
};
