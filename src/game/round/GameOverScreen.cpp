/*
 * Fills the end-of-round screen from the finished round, counts the score up, and picks what
 * follows when the player continues. OnScreenEntry takes the entry, example word, new achievements
 * and score into members that the later handlers read, so it has to run before them. Animation
 * events then drive the sequence: one starts the countdown that Update turns into a rising number,
 * another ends it, and the intro's end starts the ticker. The buttons suspend the screen for a
 * popup, or start the outro and hand over to a promotion or the main menu. Missing singletons and
 * nodes skip their own step.
 */
#include "game/round/GameOverScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/round/GameOverTicker.h"
#include "game/settings/RemoteConfigSettings.h"
#include "online/profile/ProfileManager.h"
#include "online/share/SocialShareScreen.h"
#include "services/promotion/BrandCampaignManager.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"
#include "ui/prompts/UpsellManager.h"
#include "ui/screens/DefinitionPopup.h"

#include <algorithm>
#include <string>
#include <vector>

using Quendle::Localisation::UI::LocaliseText;

// The bound names are plain strings, separate from the C++ identifiers: renaming a method does not
// rename its binding, so whatever refers to a handler by name depends on these literals staying
// the same.
void GameOverScreen::BindMembers(Engine::TypeBinder<GameOverScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnAnimEvent_Suspend", &GameOverScreen::OnAnimEvent_Suspend);
    binder.Method("OnAnimEvent_Resume", &GameOverScreen::OnAnimEvent_Resume);
    binder.Method("OnAnimEvent_StartScoreCountUp", &GameOverScreen::OnAnimEvent_StartScoreCountUp);
    binder.Method("OnAnimEvent_EndScoreCountUp", &GameOverScreen::OnAnimEvent_EndScoreCountUp);
    binder.Method("OnAnimEvent_LetterBubble", &GameOverScreen::OnAnimEvent_LetterBubble);
    binder.Method("OnAnimEvent_IntroFinished", &GameOverScreen::OnAnimEvent_IntroFinished);
    binder.Method("OnAnimEvent_OutroFinished", &GameOverScreen::OnAnimEvent_OutroFinished);
    binder.Method("OnButtonPress_Definition", &GameOverScreen::OnButtonPress_Definition);
    binder.Method("OnButtonPress_Continue", &GameOverScreen::OnButtonPress_Continue);
    binder.Method("OnButtonPress_Share", &GameOverScreen::OnButtonPress_Share);
}

// The event is a function-local static, built on first call and shared by all instances. Listeners
// can therefore subscribe before a screen exists, and their subscriptions do not end with one.
Engine::Event<Engine::GameObject&>& GameOverScreen::OnGameOverScreenEntryEvent()
{
    static Engine::Event<Engine::GameObject&> event;
    return event;
}

Engine::Event<>& GameOverScreen::OnUpsellAvailableEvent()
{
    static Engine::Event<> event;
    return event;
}

// `timer` is the time left, not the time elapsed, so the value grows as it falls. With a quarter
// of the period left, a target of 40 shows 0.75 * 40 = 30. The cast drops fractions, and a timer
// at or below zero gives the exact target.
int GameOverScreen::CountUpValue(int target, float timer)
{
    if (timer <= 0.0f)
        return target;
    const float shown = (1.0f - timer / m_ScoreCountdownPeriod) * static_cast<float>(target);
    return static_cast<int>(shown);
}

void GameOverScreen::ShowScore(int value)
{
    if (Engine::Text* text = score_value_text.Get())
        text->SetText(std::to_string(value));
}

void GameOverScreen::SetScreenTrigger(std::string_view trigger)
{
    if (Engine::Animator* animator = gameObject().GetComponent<Engine::Animator>())
        animator->SetTrigger(trigger);
}

void GameOverScreen::SetMainFlow(std::string_view trigger)
{
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger(trigger);
}

void GameOverScreen::OnScreenEntry()
{
    GameController* game = GameController::Instance();
    // Has to be looked up before ShowScore(0) further down, which writes through this handle and
    // does nothing while it is empty.
    if (Engine::GameObject* node = gameObject().Find("Score/ScoreMask/Value"))
        score_value_text = node->GetComponent<Engine::Text>();

    // Without a round both the entry and the example word are null; the steps below then show
    // blank letters and an empty label.
    last_entry = game != nullptr ? game->GetLastEntry() : nullptr;
    example_word = last_entry ? last_entry->GetLeastObscureWordNonEdgy() : nullptr;
    // The letters are upper-case ASCII or a two-byte Ñ; cut by code point, not by byte.
    {
        std::vector<std::string> points;
        const std::string letters = example_word ? example_word->letters : std::string();
        // The lead byte gives the length of each code point. "AÑOS" is five bytes: A takes one, Ñ
        // (lead 0xC3) takes two, O and S one each, which makes four pieces for the four letter
        // nodes.
        for (std::size_t at = 0; at < letters.size();) {
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(letters[at]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            points.push_back(letters.substr(at, length));
            at += length;
        }
        // Runs over the four nodes rather than the letters, so a node without a letter is cleared
        // instead of keeping its earlier text.
        for (int i = 0; i < 4; ++i) {
            Engine::GameObject* node = gameObject().Find("ExampleWord/Letter" + std::to_string(i) + "/Text");
            if (Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr)
                text->SetText(static_cast<std::size_t>(i) < points.size() ? points[static_cast<std::size_t>(i)]
                                                                          : std::string());
        }
    }

    if (Engine::GameObject* node = gameObject().Find("ExampleWord/LabelBottomMask/LabelBottom")) {
        if (LocaliseText* label = node->GetComponent<LocaliseText>()) {
            // The example word is itself one of the entry's words, so the label counts the rest: 5
            // words pass 4 as the parameter, 2 use the singular string, and 0 or 1 leave the label
            // empty.
            const std::size_t words = last_entry ? last_entry->words.size() : 0;
            if (words <= 1)
                label->SetText(std::string(), std::nullopt);
            else if (words == 2)
                label->SetText(std::string("ID_GAMEOVER_OR_ONE_OTHER_WORD"));
            else
                label->SetText("ID_GAMEOVER_OR_OTHER_WORDS",
                               Quendle::Localisation::ParameterList{static_cast<int>(words - 1)});
        }
    }

    AchievementsManager* achievements = AchievementsManager::Instance();
    // Kept in a member because the share screen, the saved moment and the ticker all use this
    // list, while Continue later marks achievements as notified.
    newly_complete_achievements = achievements != nullptr ? achievements->GetNewlyCompleteAchievements()
                                                          : AchievementsManager::StateList{};
    if (UIController* ui = UIController::Instance()) {
        Engine::GameObject* node = ui->gameObject().Find("Menu/SocialShare");
        if (SocialShareScreen* share = node != nullptr ? node->GetComponent<SocialShareScreen>() : nullptr) {
            // The share screen gets its data here, on entry; OnButtonPress_Share only triggers the
            // flow and passes nothing.
            share->SetAchievements(newly_complete_achievements);
            share->SetEntry(last_entry, example_word);
        }
    }

    target_score = game != nullptr ? game->GetScore() : 0;
    score_countdown_timer = 0.0f;
    ShowScore(0);

    ProfileManager* profile = ProfileManager::Instance();
    UpsellManager* upsell = UpsellManager::Instance();
    if (profile != nullptr && upsell != nullptr) {
        // The last achievement in the list names the moment. In release builds the debug branch
        // disappears and the final else attaches directly to this condition, so the chain must
        // stay valid with and without it.
        if (profile->ShouldShowKiip() && !newly_complete_achievements.empty() && achievements != nullptr) {
            const auto& last = newly_complete_achievements.back();
            upsell->SaveKiipMoment(achievements->LocalisedAchievementString(*last->achievement_data, true), 0);
        }
#ifndef NDEBUG
        else if (profile->ShouldShowKiip() && upsell->DebugAlwaysShowKiipPoptart) {
            upsell->SaveKiipMoment("Example Moment", 0);
        }
#endif
        else {
            // With nothing to offer this time, a moment kept from before is dropped, so that
            // TryShowUpsellKiipOrAdvert does not find it on Continue.
            upsell->DiscardAnyPoptart();
        }
    }

    // A missing round counts as an ordinary score.
    SetScreenTrigger(game != nullptr && game->IsNewHighScore() ? "to_high_score" : "to_score");

    if (Engine::GameObject* node = Engine::GameObject::FindObjectByName("BrandCampaignManager")) {
        const auto* campaign = node->GetComponent<Quendle::BrandCampaign::BrandCampaignManager>();
        if (campaign != nullptr && campaign->NumCampaignWordsSpelled() > 0) {
            if (AudioController* audio = AudioController::Instance())
                audio->PlayResultsMusic();
        }
    }

    // Raised last, so listeners receive a screen whose texts, score and achievements are already
    // set.
    OnGameOverScreenEntryEvent().Raise(gameObject());
}

void GameOverScreen::Update()
{
    // The last step may take the timer below zero; CountUpValue then answers the full target, and
    // later frames skip the block. The base update runs either way.
    if (score_countdown_timer > 0.0f) {
        score_countdown_timer -= Engine::Time::deltaTime();
        ShowScore(CountUpValue(target_score, score_countdown_timer));
    }
    UISceneBase::Update();
}

void GameOverScreen::OnAnimEvent_Suspend() { SetScreenTrigger("to_suspended"); }

void GameOverScreen::OnAnimEvent_Resume() { SetScreenTrigger("to_unsuspended"); }

void GameOverScreen::OnAnimEvent_StartScoreCountUp()
{
    // Setting the timer is what starts the count in Update; until then the screen shows the 0
    // written on entry.
    score_countdown_timer = m_ScoreCountdownPeriod;
    if (AudioController* audio = AudioController::Instance())
        audio->StartCountdownLoop();
}

void GameOverScreen::OnAnimEvent_EndScoreCountUp()
{
    // Stops the count even if time is left, so Update cannot overwrite the final score. The score
    // is shown before the audio check and so appears without sound too.
    score_countdown_timer = 0.0f;
    ShowScore(target_score);
    AudioController* audio = AudioController::Instance();
    if (audio == nullptr)
        return;
    // The loop ends before the result clip starts, so the two do not overlap.
    audio->EndCountdownLoop();
    const GameController* game = GameController::Instance();
    if (game != nullptr && game->IsNewHighScore())
        audio->PlayGameOverHighScoreClip();
    else
        audio->PlayGameOverScoreClip();
}

void GameOverScreen::OnAnimEvent_LetterBubble()
{
    if (AudioController* audio = AudioController::Instance())
        audio->PlayLetterBubble();
}

void GameOverScreen::OnAnimEvent_IntroFinished()
{
    if (UIController* ui = UIController::Instance())
        ui->OnAnimEvent_GameOverIntroFinished();
    if (Engine::GameObject* button = gameObject().Find("ExampleWord/Letter3/DefinitionButton")) {
        if (Engine::Animator* animator = button->GetComponent<Engine::Animator>())
            animator->SetTrigger("activate");
    }
    OnAnimEvent_LetterBubble();
    if (Engine::GameObject* node = gameObject().Find("Ticker")) {
        if (GameOverTicker* ticker = node->GetComponent<GameOverTicker>()) {
            // The ticker needs its list before it starts.
            ticker->SetAchievements(newly_complete_achievements);
            ticker->StartTicker();
        }
    }
}

void GameOverScreen::OnAnimEvent_OutroFinished()
{
    if (UIController* ui = UIController::Instance())
        ui->OnAnimEvent_DeactivateGameOverScreen();
}

void GameOverScreen::OnButtonPress_Definition()
{
    // Called directly here, not by an animation; OnAnimEvent_Resume sends the opposite trigger.
    OnAnimEvent_Suspend();
    if (UIController* ui = UIController::Instance()) {
        if (Engine::GameObject* popup = ui->gameObject().Find("Menu/DefinitionPopup")) {
            // The popup receives the entry before the flow trigger that opens it.
            if (DefinitionPopup* screen = popup->GetComponent<DefinitionPopup>())
                screen->SetEntry(last_entry, example_word);
        }
    }
    SetMainFlow("to_definitionPopup");
}

void GameOverScreen::OnButtonPress_Share()
{
    OnAnimEvent_Suspend();
    SetMainFlow("to_socialShare");
}

void GameOverScreen::OnButtonPress_Continue()
{
    // The flags change before the profile is saved, so the save runs with the achievements already
    // marked as notified.
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->SetNewlyCompleteFlagsToNotified();
    if (ProfileManager* profile = ProfileManager::Instance())
        profile->SaveProfile();
    SetScreenTrigger("to_outro");
    // The outro plays in both cases. When a promotion takes over, the main menu trigger and the
    // upsell event are both skipped.
    if (TryShowUpsellKiipOrAdvert())
        return;
    SetMainFlow("gameOver_to_mainMenu");
    OnUpsellAvailableEvent().Raise();
}

// Walks the configured priorities from the highest down to 1 and shows the first promotion that is
// ready. With Kiip 3, interstitial 2 and upsell 1, an unavailable Kiip passes the turn to the
// interstitial. Equal priorities go in the order of the checks, upsell first, and a priority of 0
// or less turns that promotion off. False means nothing was shown and the caller goes to the main
// menu.
bool GameOverScreen::TryShowUpsellKiipOrAdvert()
{
    if (!RemoteConfigSettings::Exists())
        return false;
    ProfileManager* profile = ProfileManager::Instance();
    UpsellManager* upsell = UpsellManager::Instance();
    const int highest = std::max({RemoteConfigSettings::AdvertPriority_Upsell, RemoteConfigSettings::AdvertPriority_Kiip,
                                  RemoteConfigSettings::AdvertPriority_Interstitial});
    for (int priority = highest; priority >= 1; --priority) {
        if (priority == RemoteConfigSettings::AdvertPriority_Upsell && upsell != nullptr && upsell->ShouldShowUpsell()) {
            upsell->ShowUpsell();
            return true;
        }
        if (priority == RemoteConfigSettings::AdvertPriority_Kiip && profile != nullptr && profile->ShouldShowKiip() &&
            upsell != nullptr && upsell->KiipPoptartAvailable()) {
            // Two triggers in sequence: the first leaves the game-over state, the second selects
            // the promotion. The interstitial below uses the same first step.
            SetMainFlow("gameOver_to_upsell");
            SetMainFlow("to_kiipPoptart");
            return true;
        }
        if (priority == RemoteConfigSettings::AdvertPriority_Interstitial && profile != nullptr &&
            profile->ShouldShowInterstitialAdvert()) {
            SetMainFlow("gameOver_to_upsell");
            SetMainFlow("to_interstitialAdvert");
            return true;
        }
    }
    return false;
}

// Enables the GameOverScreen on the same object once this component starts; an object without one
// is left alone.
void GameOverChecker::Start()
{
    if (GameOverScreen* screen = gameObject().GetComponent<GameOverScreen>())
        screen->SetEnabled(true);
}
