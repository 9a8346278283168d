#pragma once
// The achievements: their definitions, one state per definition, and the checks that
// unlock and complete them.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). Load reads the definitions from the packaged XML "achievements" and makes a fresh
// state for each, with its dictionary references and its stored unlock state; earlier
// states and their progress are dropped. Every dictionary build reloads and runs the boot
// check (the component subscribes when it starts). The three checks (boot, end of game,
// translation look) share one loop: a completion pass over the states, then an unlock pass,
// repeated until a whole round changes nothing, so a chain of prerequisites can complete
// in one call. Completions send the "Achievement" analytics event; progress goes to the
// platform games service while its user is signed in.
//
// Missing or unreadable definitions are logged and leave no achievements; a prerequisite
// naming no definition is logged at load and never counts as complete. States are shared
// with the screens that list them. Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "game/achievements/AchievementState.h"
#include "game/achievements/AchievementsModel.h"
#include "game/achievements/GamesService.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class AchievementsManager : public Quendle::Core::Singleton<AchievementsManager>, public AchievementsModel {
    ENGINE_COMPONENT(AchievementsManager, "AchievementsManager")

public:
    using DefinitionList = std::vector<std::shared_ptr<const AchievementData>>;
    using StateList = std::vector<std::shared_ptr<AchievementState>>;

    static constexpr std::string_view c_resourceName = "achievements";
    // The secret collection whose Hidden words count too.
    static constexpr std::string_view EdgyAchievementID = "secret_edgy";
    // AverageScore texts name the number of games the rolling average covers.
    static constexpr int c_averageScoreGames = 5;

    // Boot step, after the dictionary and the profile: Load, BootCheck, SocialAuthenticate.
    void Initialise();
    void Load();
    void OnDictionaryReloaded();

    // Full check of every unlocked state, plus the curious counters of every curious state.
    void BootCheck();
    void Recheck() { BootCheck(); }
    void DebugForceCheck() { BootCheck(); }
    // Incremental check after a finished game; then pushes every state while signed in.
    void OnGameEnd();
    // Counts a look at a word in the other language ("EnSp", "SpEn", or empty from the
    // dictionary screen) and checks the curious achievements of that kind.
    void OnTranslationCheck(std::string_view BtnLanguage);

    void Save() const;
    void SaveUnique(const AchievementState& state) const;
    // Every state becomes Locked; nothing is stored and the progress stays.
    void Reset();

    std::shared_ptr<const AchievementData> GetAchievement(std::string_view id) const;
    std::shared_ptr<AchievementState> GetAchievementState(std::string_view id) const;
    // The listed achievements: unlocked and complete ones with this secret flag, a
    // completed lower tier giving way to a later one of the same type.
    StateList GetUnlockedAndCompleteAchievements(bool secret) const;
    StateList GetNewlyCompleteAchievements() const;
    bool ShouldShowCallouts() const;
    void SetNewlyCompleteFlagsToNotified();
    void ClearNewlyUnlockedFlags();
    void ClearNewlyCompleteFlags();

    // The achievement's body text before or after completion, in the game string table's
    // current language or in the named one.
    std::string LocalisedAchievementString(const AchievementData& achievementData, bool complete) const;
    static std::string LocalisedAchievementString(std::string_view languageName, const AchievementData& achievementData,
                                                  bool complete);

    // Signs in to the platform games service (on the mobile platforms only); once signed
    // in and its list loaded, every state is pushed.
    void SocialAuthenticate();
    void SocialAuthenticateCallback(bool success);
    void SocialLoadAchievementsCallback(const std::vector<GamesService::ServiceAchievement>& achievements);

    DefinitionList achievements_data;
    StateList achievement_states;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // Logs every prerequisite that names no definition.
    void CheckPrerequisites() const;
    // The shared loop: `completion` runs on each state in list order, then the unlock pass;
    // repeated until nothing changes. True when anything changed.
    template <class CompletionRule>
    bool RunCheckLoop(const CompletionRule& completion);
    void PushStatesToSocial(const std::vector<AchievementType>& types) const;

    Engine::EventToken m_dictionaryReloadedToken;
};
