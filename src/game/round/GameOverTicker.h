#pragma once
// The results screen's ticker, on its "Ticker" node: after the intro it shows, in order of
// preference, the newly completed achievements (cycling until the player opens them), a
// move on the friends' leaderboard, the points needed to pass the friend in front, or a
// loading tip. Each mode sets a trigger of the ticker's own animator ("achievement",
// "leaderboard", "tip", "end"). Texts are localised widgets found by path below the
// ticker. Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "game/achievements/AchievementsManager.h"
#include "core/pools/FormatArg.h"
#include "engine/core/Component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

class GameOverTicker : public Engine::Component {
    ENGINE_COMPONENT(GameOverTicker, "GameOverTicker")

public:
    static void BindMembers(Engine::TypeBinder<GameOverTicker>& binder);

    void SetAchievements(const AchievementsManager::StateList& achievements);
    void StartTicker();
    void ShowNextAchievement();
    void ShowLeaderboardChange();
    void ShowLeaderboardDiff();
    void ShowTip();
    void SetUserOnLeaderboardNode(std::int64_t user_id);
    void OnAnimEvent_AchievementDisplayed();
    void OnButtonPress_ViewAchievements();
    void OnButtonPress_ViewLanguages();

    // The tip key for a tip number 1..10 ("ID_TIP_001" ...).
    static std::string TipKey(int number);

    bool new_achievement_callout = false;
    int new_achievement_index = 0;
    AchievementsManager::StateList newly_complete_achievements;
    // The "new" badge beside the achievement; "Achievement/NewBadge" unless set.
    Engine::Handle<Engine::GameObject> m_newBadge;

private:
    void SetTrigger(std::string_view trigger);
    void SetBubble(std::string key, std::vector<Quendle::Core::FormatArg> arguments);
    void SetMainFlow(std::string_view trigger);
};
