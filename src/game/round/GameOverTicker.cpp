/*
 * Chooses one message for the finished round, fills the matching nodes and then fires the animator
 * trigger that shows it. SetAchievements has to run before StartTicker, which reads the stored
 * list once to pick the mode. The achievement mode keeps itself going: ShowNextAchievement fires
 * its trigger, and the animation event handler answers by showing the next entry for as long as
 * the list has any. The leaderboard and tip modes fill their bubble once per call and are not
 * repeated from here. Missing nodes and most missing managers just skip their step.
 */
#include "game/round/GameOverTicker.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/round/GameController.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "online/profile/ProfileManager.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/flow/UIController.h"

#include <cstdio>
#include <string>

using Quendle::Localisation::UI::LocaliseText;

void GameOverTicker::BindMembers(Engine::TypeBinder<GameOverTicker>& binder)
{
    // Events reach these handlers by the quoted names, so renaming a C++ method must leave its
    // string matching what the clips and buttons use.
    binder.Method("OnAnimEvent_AchievementDisplayed", &GameOverTicker::OnAnimEvent_AchievementDisplayed);
    binder.Method("OnButtonPress_ViewAchievements", &GameOverTicker::OnButtonPress_ViewAchievements);
    binder.Method("OnButtonPress_ViewLanguages", &GameOverTicker::OnButtonPress_ViewLanguages);
}

// Pads the number to three digits, so 7 gives "ID_TIP_007" and 10 gives "ID_TIP_010".
std::string GameOverTicker::TipKey(int number)
{
    // Sixteen bytes hold any 32-bit int with its sign and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string("ID_TIP_") + digits;
}

void GameOverTicker::SetTrigger(std::string_view trigger)
{
    if (Engine::Animator* animator = gameObject().GetComponent<Engine::Animator>())
        animator->SetTrigger(trigger);
}

void GameOverTicker::SetMainFlow(std::string_view trigger)
{
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger(trigger);
}

// Sets the one text that all leaderboard notices share; each call replaces the previous notice.
// The arguments must follow the order the localised string expects.
void GameOverTicker::SetBubble(std::string key, std::vector<Quendle::Core::FormatArg> arguments)
{
    Engine::GameObject* node = gameObject().Find("Leaderboard/bubble/Text");
    if (LocaliseText* text = node != nullptr ? node->GetComponent<LocaliseText>() : nullptr)
        text->SetText(std::move(key), Quendle::Localisation::OwnArguments(arguments));
}

// Keeps its own copy of the list and raises the callout flag, even for an empty list. Nothing is
// displayed until StartTicker runs.
void GameOverTicker::SetAchievements(const AchievementsManager::StateList& achievements)
{
    newly_complete_achievements = achievements;
    new_achievement_callout = true;
}

void GameOverTicker::StartTicker()
{
    new_achievement_index = 0;
    if (!newly_complete_achievements.empty()) {
        ShowNextAchievement();
        return;
    }
    const ProfileManager* profile = ProfileManager::Instance();
    const LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    const GameController* game = GameController::Instance();
    // Both leaderboard modes need a signed-in player and no request still running; otherwise the
    // choice falls through to a tip.
    if (profile != nullptr && leaderboards != nullptr && profile->IsFacebookAuthenticated() &&
        !leaderboards->IsRequestActive()) {
        if (leaderboards->LeaderboardPositionChanged()) {
            ShowLeaderboardChange();
            return;
        }
        // In first place there is no friend in front to measure against, so a new high score there
        // ends in a tip.
        if (game != nullptr && game->IsNewHighScore() && !leaderboards->IsInFirstPlace()) {
            ShowLeaderboardDiff();
            return;
        }
    }
    ShowTip();
}

// Shows the entry at new_achievement_index and then moves the index on, wrapping at the end: with
// two entries the calls show 0, 1, 0 and so on, and a single entry repeats.
void GameOverTicker::ShowNextAchievement()
{
    if (newly_complete_achievements.empty())
        return;
    // The list can be replaced by a shorter one without the index being reset, so the index is
    // brought back into range before use.
    if (new_achievement_index >= static_cast<int>(newly_complete_achievements.size()))
        new_achievement_index = 0;
    const auto& state = newly_complete_achievements[static_cast<std::size_t>(new_achievement_index)];
    const auto& data = *state->achievement_data;
    if (Engine::GameObject* node = gameObject().Find("Achievement/AchievementName")) {
        if (LocaliseText* name = node->GetComponent<LocaliseText>()) {
            // Tiers below 2 pass an empty argument, so the name carries no number; tier 2 passes
            // "2".
            const std::string tier = data.tier < 2 ? std::string() : std::to_string(data.tier);
            name->SetText(data.name_string_id, Quendle::Localisation::OwnArguments(
                                                   std::vector<Quendle::Core::FormatArg>{Quendle::Core::FormatArg(tier)}));
        }
    }
    // The first star is lit whatever the tier, the others up to the tier: tier 3 lights stars 1 to
    // 3 and turns star 4 off, which also undoes what the previous entry left.
    for (int star = 1; star <= 4; ++star) {
        if (Engine::GameObject* node = gameObject().Find("Achievement/stars/star" + std::to_string(star)))
            node->SetActive(star == 1 || data.tier >= star);
    }
    SetTrigger("achievement");
    // The assigned handle wins; the path lookup is the fallback and its result is not stored, so
    // it runs again on the next call.
    Engine::GameObject* badge = m_newBadge.Get();
    if (badge == nullptr)
        badge = gameObject().Find("Achievement/NewBadge");
    if (badge != nullptr && new_achievement_callout)
        badge->SetActive(true);
    ++new_achievement_index;
    if (new_achievement_index >= static_cast<int>(newly_complete_achievements.size()))
        new_achievement_index = 0;
}

// An empty list here means the player has opened the achievements since the last entry was shown,
// and that is how the cycle ends.
void GameOverTicker::OnAnimEvent_AchievementDisplayed()
{
    if (newly_complete_achievements.empty())
        SetTrigger("end");
    else
        ShowNextAchievement();
}

void GameOverTicker::OnButtonPress_ViewAchievements()
{
    Engine::GameObject* newBadge = gameObject().Find("AchievementButton/NewBadge");
    // Falls back to a search by object name, because the button need not sit below the ticker.
    if (newBadge == nullptr) {
        if (Engine::GameObject* button = Engine::GameObject::FindObjectByName("AchievementButton"))
            newBadge = button->Find("NewBadge");
    }
    // The badge takes the flag's value from before this press, so this has to come ahead of the
    // reset below.
    if (newBadge != nullptr)
        newBadge->SetActive(new_achievement_callout);
    newly_complete_achievements.clear();
    SetMainFlow("to_achievements");
    new_achievement_callout = false;
}

void GameOverTicker::OnButtonPress_ViewLanguages() { SetMainFlow("to_languages"); }

// Compares zero-based positions, where a smaller number is better and the shown place is the
// position plus one. Reaching the top is tested first, then friends passed, then friends who
// passed the player, so a gain is reported ahead of a loss.
void GameOverTicker::ShowLeaderboardChange()
{
    const LeaderboardManager* board = LeaderboardManager::Instance();
    const ProfileManager* profile = ProfileManager::Instance();
    if (board == nullptr)
        return;
    // Without a profile the picture is looked up for id 0.
    const std::int64_t self = profile != nullptr ? profile->GetUserID() : 0;
    const int previous = board->m_previousPlayerPosition;
    const int current = board->m_currentPlayerPosition;
    using Quendle::Core::FormatArg;
    const auto& overtaken = board->m_normalPlayersOvertakenByUser;
    const auto& overtook = board->m_normalPlayersWhoOvertookUser;
    if (current == 0 && previous > 0) {
        SetBubble("ID_LEADERBOARD_NOTICE_FIRST_PLACE", {});
        SetUserOnLeaderboardNode(self);
    } else if (overtaken && !overtaken->empty()) {
        // A single friend, or a list without a gain in position, is reported by naming the first
        // friend and showing that friend's picture.
        if (overtaken->size() == 1 || current >= previous) {
            const auto& first = overtaken->front();
            SetBubble("ID_LEADERBOARD_NOTICE_OVERTAKEN", {FormatArg(first.Alias)});
            SetUserOnLeaderboardNode(first.UserID);
        } else {
            // From position 5 to 2 this is 3 places up, shown as place 3.
            const int places = previous - current;
            if (places == 1)
                SetBubble("ID_LEADERBOARD_NOTICE_UP_PLACE", {FormatArg(current + 1)});
            else
                SetBubble("ID_LEADERBOARD_NOTICE_UP_PLACES", {FormatArg(places), FormatArg(current + 1)});
            SetUserOnLeaderboardNode(self);
        }
    } else if (overtook && !overtook->empty()) {
        // Mirrors the branch above for a loss: one friend, or no drop in position, names the
        // friend.
        if (overtook->size() == 1 || current <= previous) {
            const auto& first = overtook->front();
            SetBubble("ID_LEADERBOARD_NOTICE_BEEN_OVERTAKEN", {FormatArg(first.Alias)});
            SetUserOnLeaderboardNode(first.UserID);
        } else {
            // From position 2 to 4 this is 2 places down, shown as place 5.
            const int places = current - previous;
            if (places == 1)
                SetBubble("ID_LEADERBOARD_NOTICE_DOWN_PLACE", {FormatArg(current + 1)});
            else
                SetBubble("ID_LEADERBOARD_NOTICE_DOWN_PLACES", {FormatArg(places), FormatArg(current + 1)});
            SetUserOnLeaderboardNode(self);
        }
    }
    SetTrigger("leaderboard");
}

void GameOverTicker::ShowLeaderboardDiff()
{
    const LeaderboardManager* board = LeaderboardManager::Instance();
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    if (board == nullptr || !board->m_normalPlayerInFrontOfUser)
        return;
    const auto& front = *board->m_normalPlayerInFrontOfUser;
    // Missing statistics count as a high score of 0. A friend at 1250 against a best of 1200 gives
    // 50; a difference of exactly 1 uses the singular text, which takes only the alias.
    const std::int64_t difference = front.Score - (stats != nullptr ? stats->StatHighScore() : 0);
    using Quendle::Core::FormatArg;
    if (difference == 1)
        SetBubble("ID_LEADERBOARD_NOTICE_POINTS_DIFF_SINGULAR", {FormatArg(front.Alias)});
    else
        SetBubble("ID_LEADERBOARD_NOTICE_POINTS_DIFF", {FormatArg(difference), FormatArg(front.Alias)});
    SetUserOnLeaderboardNode(front.UserID);
    SetTrigger("leaderboard");
}

void GameOverTicker::ShowTip()
{
    UIController* ui = UIController::Instance();
    // The controller's index is raised by one to give the tip number; without a controller tip 1
    // is shown.
    const int number = (ui != nullptr ? ui->GetNextTipIndex() : 0) + 1;
    if (Engine::GameObject* node = gameObject().Find("Tip/Bubble/TipText")) {
        if (LocaliseText* text = node->GetComponent<LocaliseText>())
            text->SetText(TipKey(number));
    }
    SetTrigger("tip");
}

// Picture and backing are switched in opposition, so one shows exactly when the other is hidden.
// Calling it again for another user resets both.
void GameOverTicker::SetUserOnLeaderboardNode(std::int64_t userId)
{
    // The player's picture when it has arrived; until then the backing shows in its place.
    const ProfileImageManager* pictures = ProfileImageManager::Exists() ? ProfileImageManager::Instance() : nullptr;
    const std::optional<std::string> sprite =
        pictures != nullptr ? pictures->GetFacebookProfileImage(static_cast<double>(userId)) : std::nullopt;
    if (Engine::GameObject* picture = gameObject().Find("Leaderboard/bubble/Mask/ProfilePic")) {
        picture->SetActive(sprite.has_value());
        if (Engine::Image* image = sprite ? picture->GetComponent<Engine::Image>() : nullptr)
            image->SetSprite(*sprite);
    }
    if (Engine::GameObject* backing = gameObject().Find("Leaderboard/bubble/Mask/Backing"))
        backing->SetActive(!sprite.has_value());
}
