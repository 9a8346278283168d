/*
 * Shows a list of debug switches and runs debug actions on the game's managers. The screen keeps
 * no copy of any switch: a toggle handler flips the value in the manager that owns it, then
 * RefreshButtonStates reads all values back through FlagOf and passes them to the button
 * animators. The other handlers collect words, reset the profile or work on watch records, and
 * leave the buttons as they are. Managers may be absent, in which case the action is skipped.
 */
#include "ui/screens/DebugScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/stats/WatchStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "services/promotion/BrandCampaignManager.h"
#include "ui/flow/UIController.h"
#include "ui/prompts/UpsellManager.h"

#include <string>

namespace {

using Quendle::BrandCampaign::BrandCampaignManager;

// Searches by name on each call instead of keeping a pointer, and returns null when the node or
// its component is absent, so each caller checks the result.
BrandCampaignManager* Campaign()
{
    Engine::GameObject* node = Engine::GameObject::FindObjectByName("BrandCampaignManager");
    return node != nullptr ? node->GetComponent<BrandCampaignManager>() : nullptr;
}

// The achievements check comes after the collecting so that it sees the new words. It runs even if
// there is no dictionary manager.
void CollectAll(int list)
{
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->DebugCollectAllWords(list);
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->DebugForceCheck();
}

// Same order as CollectAll: words first, then the forced check.
void CollectRandom(int amount, int list)
{
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->DebugCollectRandomWords(amount, list);
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->DebugForceCheck();
}

} // namespace

void DebugScreen::BindMembers(Engine::TypeBinder<DebugScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    // The bound name is a separate string, so renaming a method does not rename what it is bound
    // as.
    binder.Method("OnButtonClick_ToggleSlowGameTimer", &DebugScreen::OnButtonClick_ToggleSlowGameTimer);
    binder.Method("OnButtonClick_ToggleEasyBonuses", &DebugScreen::OnButtonClick_ToggleEasyBonuses);
    binder.Method("OnButtonClick_ToggleLOCDebug", &DebugScreen::OnButtonClick_ToggleLOCDebug);
    binder.Method("OnButtonClick_ToggleAchievementsDebug", &DebugScreen::OnButtonClick_ToggleAchievementsDebug);
    binder.Method("OnButtonClick_UseSpanishSpecialWords", &DebugScreen::OnButtonClick_UseSpanishSpecialWords);
    binder.Method("OnButtonClick_EnableDisableUpsellStat", &DebugScreen::OnButtonClick_EnableDisableUpsellStat);
    binder.Method("OnButtonClick_ToggleAllWordsBrandCampaign", &DebugScreen::OnButtonClick_ToggleAllWordsBrandCampaign);
    binder.Method("OnButtonClick_ToggleAllWordsLootsie", &DebugScreen::OnButtonClick_ToggleAllWordsLootsie);
    binder.Method("OnButtonClick_ResetProfile", &DebugScreen::OnButtonClick_ResetProfile);
    binder.Method("OnButtonClick_ResetAchievements", &DebugScreen::OnButtonClick_ResetAchievements);
    binder.Method("OnButtonClick_CollectAllWords", &DebugScreen::OnButtonClick_CollectAllWords);
    binder.Method("OnButtonClick_CollectAllWordsSP", &DebugScreen::OnButtonClick_CollectAllWordsSP);
    binder.Method("OnButtonClick_CollectRandomWords", &DebugScreen::OnButtonClick_CollectRandomWords);
    binder.Method("OnButtonClick_CollectRandomWordsSP", &DebugScreen::OnButtonClick_CollectRandomWordsSP);
    binder.Method("OnButtonClick_AddWatchGame", &DebugScreen::OnButtonClick_AddWatchGame);
    binder.Method("OnButtonClick_ProcessWatchGames", &DebugScreen::OnButtonClick_ProcessWatchGames);
}

// Started on every enable, so values changed elsewhere while the screen was off are picked up when
// it comes back.
void DebugScreen::OnEnable() { StartCoroutine(test()); }

Engine::Task DebugScreen::test()
{
    // Until the wait is over the toggles show whatever state their animators hold; the real values
    // are written only afterwards.
    co_await Engine::WaitForSeconds(0.05);
    RefreshButtonStates();
}

// The index is a position in c_items, so the cases must stay in the order of that list: inserting
// an item there shifts every case after it. A manager that does not exist reads as off.
bool DebugScreen::FlagOf(std::size_t index) const
{
    // Existence is asked first and Instance called only if the answer is yes; the handlers below
    // call Instance directly and test the pointer.
    const GameController* game = GameController::Exists() ? GameController::Instance() : nullptr;
    const UIController* ui = UIController::Exists() ? UIController::Instance() : nullptr;
    const DictionaryManager* dictionary = DictionaryManager::Exists() ? DictionaryManager::Instance() : nullptr;
    const UpsellManager* upsell = UpsellManager::Exists() ? UpsellManager::Instance() : nullptr;
    switch (index) {
    case 0: return game != nullptr && game->m_DebugSlowTimer;
    case 1: return game != nullptr && game->m_DebugEasyBonuses;
    case 2: return ui != nullptr && ui->IsLOCDebugModeEnabled();
    case 3: return ui != nullptr && ui->IsAchievementDebugModeEnabled();
    case 4: return dictionary != nullptr && dictionary->DebugSpanishSpecialWordsValue();
    // Cases 5 to 9 are list positions and differ from the numbers the upsell buttons send: the
    // push notification flag is 8 here but 4 in OnButtonClick_EnableDisableUpsellStat.
    case 5: return upsell != nullptr && upsell->DebugAlwaysShowKiipPoptart;
    case 6: return upsell != nullptr && upsell->DebugAlwaysShowInterstitial;
    case 7: return upsell != nullptr && upsell->DebugAlwaysShowRateGameUpsell;
    case 8: return upsell != nullptr && upsell->DebugAlwaysShowPushNotificationUpsell;
    case 9: return upsell != nullptr && upsell->DebugAlwaysShowFacebookConnectUpsell;
    case 10: {
        const BrandCampaignManager* campaign = Campaign();
        return campaign != nullptr && campaign->debug_all_words_are_sponsored;
    }
    default: return false;
    }
}

void DebugScreen::RefreshButtonStates()
{
    for (std::size_t i = 0; i < c_items.size(); ++i) {
        // Each item's name doubles as its node name under the scroll content. An item without that
        // node or without an animator is passed over and the rest still refresh.
        Engine::GameObject* node = gameObject().Find("ScrollRect/Content/" + std::string(c_items[i]) + "/ToggleButton");
        if (Engine::Animator* graph = node != nullptr ? node->GetComponent<Engine::Animator>() : nullptr)
            graph->SetBool("on", FlagOf(i));
    }
}

void DebugScreen::OnButtonClick_ToggleSlowGameTimer()
{
    // Without a game controller nothing flips, and the refresh below then shows the switch as off.
    if (GameController* game = GameController::Instance())
        game->m_DebugSlowTimer = !game->m_DebugSlowTimer;
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_ToggleEasyBonuses()
{
    if (GameController* game = GameController::Instance())
        game->m_DebugEasyBonuses = !game->m_DebugEasyBonuses;
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_ToggleLOCDebug()
{
    // The mode is switched by the controller's own method, not by writing a field; the refresh
    // must follow it, as it reads the mode back from there.
    if (UIController* ui = UIController::Instance())
        ui->ToggleLOCDebugMode();
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_ToggleAchievementsDebug()
{
    if (UIController* ui = UIController::Instance())
        ui->ToggleAchievementDebugMode();
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_UseSpanishSpecialWords()
{
    // There is no toggle call for this one, so the current value is read, inverted and set.
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->SetDebugSpanishSpecialWords(!dictionary->DebugSpanishSpecialWordsValue());
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_EnableDisableUpsellStat(int index)
{
    if (UpsellManager* upsell = UpsellManager::Instance()) {
        bool* flag = nullptr;
        // Picks the flag first so that the flip is written once. For example, index 5 selects the
        // Facebook connect flag, shown as item 9. Index 3, like any number without a case, selects
        // nothing and changes no flag.
        switch (index) {
        case 0: flag = &upsell->DebugAlwaysShowKiipPoptart; break;
        case 1: flag = &upsell->DebugAlwaysShowInterstitial; break;
        case 2: flag = &upsell->DebugAlwaysShowRateGameUpsell; break;
        case 4: flag = &upsell->DebugAlwaysShowPushNotificationUpsell; break;
        case 5: flag = &upsell->DebugAlwaysShowFacebookConnectUpsell; break;
        default: break;
        }
        if (flag != nullptr)
            *flag = !*flag;
    }
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_ToggleAllWordsBrandCampaign()
{
    // The flag lives on the campaign component, the same one FlagOf reads for item 10.
    if (BrandCampaignManager* campaign = Campaign())
        campaign->debug_all_words_are_sponsored = !campaign->debug_all_words_are_sponsored;
    RefreshButtonStates();
}

void DebugScreen::OnButtonClick_ResetProfile()
{
    // The inherited pointer is preferred, with the singleton as fallback.
    if (ProfileManager* profile = profile_manager != nullptr ? profile_manager : ProfileManager::Instance())
        profile->ResetProfile();
    // The banner sizing is refreshed after the reset, so it works from the state the reset leaves
    // behind.
    if (UIController* ui = UIController::Instance())
        ui->RefreshBannerAdSizing();
}

// The plain handlers pass list 0 and the SP ones list 1; the random ones also hand on the amount
// they are called with.
void DebugScreen::OnButtonClick_CollectAllWords() { CollectAll(0); }
void DebugScreen::OnButtonClick_CollectAllWordsSP() { CollectAll(1); }
void DebugScreen::OnButtonClick_CollectRandomWords(int amount) { CollectRandom(amount, 0); }
void DebugScreen::OnButtonClick_CollectRandomWordsSP(int amount) { CollectRandom(amount, 1); }

void DebugScreen::OnButtonClick_AddWatchGame()
{
    // Creates one debug record per press and does not process it; that is left to the next
    // handler, so several can be added first.
    if (WatchStatsTracker* watch = WatchStatsTracker::Instance())
        watch->DebugCreateDebugWatchGameRecord();
}

void DebugScreen::OnButtonClick_ProcessWatchGames()
{
    if (WatchStatsTracker* watch = WatchStatsTracker::Instance())
        watch->ProcessWatchGameRecords();
}
