#pragma once
// The results screen: made from its template for every finished round by the window flow,
// which calls OnScreenEntry on it. It shows an example word of the set the player left
// unsolved, counts the score up over m_ScoreCountdownPeriod, offers the word's definition,
// and on Continue saves the profile and lets a post-game prompt or an advert come before
// the main menu, by the fixed priorities of the remote settings.
//
// Nodes are found by path below the screen's own node ("Score/ScoreMask/Value",
// "ExampleWord/Letter0/Text", ...); a missing node leaves its step with nothing to do. The
// screen's own animator (on its node) takes the triggers "to_score", "to_high_score",
// "to_suspended", "to_unsuspended" and "to_outro"; its clips call the animation events
// below by name. Main thread only; a scene component.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "ui/flow/UISceneBase.h"

#include <memory>
#include <string_view>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine

class GameOverScreen : public UISceneBase {
    ENGINE_COMPONENT(GameOverScreen, "GameOverScreen")

public:
    static constexpr float m_ScoreCountdownPeriod = 0.3f;

    static void BindMembers(Engine::TypeBinder<GameOverScreen>& binder);

    void OnScreenEntry();
    void OnAnimEvent_Suspend();
    void OnAnimEvent_Resume();
    void OnAnimEvent_StartScoreCountUp();
    void OnAnimEvent_EndScoreCountUp();
    void OnAnimEvent_LetterBubble();
    void OnAnimEvent_IntroFinished();
    void OnAnimEvent_OutroFinished();
    void OnButtonPress_Definition();
    void OnButtonPress_Continue();
    // Opens the share screen over the results (which wait meanwhile).
    void OnButtonPress_Share();
    // A prompt, the reward pop-up or an interstitial, by priority; true when one was shown.
    bool TryShowUpsellKiipOrAdvert();

    // The count-up's text as it is shown at `timer` seconds left of the period.
    static int CountUpValue(int target, float timer);

    Engine::Handle<Engine::Text> score_value_text;
    float score_countdown_timer = 0.0f;
    int target_score = 0;
    AchievementsManager::StateList newly_complete_achievements;
    std::shared_ptr<DictionaryManager::DictionaryEntry> last_entry;
    std::shared_ptr<DictionaryManager::SingleWord> example_word;

    static Engine::Event<Engine::GameObject&>& OnGameOverScreenEntryEvent();
    static Engine::Event<>& OnUpsellAvailableEvent();

protected:
    void Update() override;

private:
    void SetScreenTrigger(std::string_view trigger);
    void SetMainFlow(std::string_view trigger);
    void ShowScore(int value);
};

// Sits on the results screen's object: enables the screen component when it starts, so the
// template can keep the screen disabled until the whole tree exists.
class GameOverChecker : public Engine::Component {
    ENGINE_COMPONENT(GameOverChecker, "GameOverChecker")

public:
    static void BindMembers(Engine::TypeBinder<GameOverChecker>&) {}

protected:
    void Start() override;
};
