/*
 * Turns the packaged definitions into a list of live states and moves those states from locked to
 * unlocked to complete. Load fills the definition and state lists in the same order. The boot,
 * game-end and translation checks then run over the states through one repeating loop, and the
 * queries, flag changes and texts read what the loop left. Changes stay in memory until Save or
 * SaveUnique writes them. Initialise must run before a check can find anything, because with empty
 * lists every loop here does nothing.
 */
#include "game/achievements/AchievementsManager.h"

#include "core/platform/PlatformUtility.h"
#include "core/pools/FormatArg.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/Handle.h"
#include "game/achievements/AchievementDataReader.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Quendle::Core::FormatArg;
using Languages = ProfileManager::PuzzleLanguages;

// The parameters of an achievement's body text, by type.
std::vector<FormatArg> TextParameters(const AchievementsModel::AchievementData& data)
{
    using Type = AchievementsModel::AchievementType;
    // DictionaryCompletion stores its target in hundredths, and dividing by a float keeps the
    // fraction: 250 becomes 2.5, where integer division would give 2. The order within each list
    // is the order of the text's placeholders.
    switch (data.type) {
    case Type::AverageScore:
        return {FormatArg(data.integer_data), FormatArg(AchievementsManager::c_averageScoreGames)};
    case Type::DictionaryCompletion:
        return {FormatArg(static_cast<float>(data.integer_data) / 100.0f)};
    case Type::WordCompletion:
        return {FormatArg(data.integer_data), FormatArg(data.string_data)};
    default:
        return {FormatArg(data.integer_data)};
    }
}

// Returns a reference into `data`, so the definition must outlive the use of the key.
const std::string& TextKey(const AchievementsModel::AchievementData& data, bool complete)
{
    return complete ? data.complete_string_id : data.incomplete_string_id;
}

} // namespace

// ---- Life ----

void AchievementsManager::Start()
{
    // The handler captures `this`, so the token is kept for OnDestroy to unsubscribe with. Without
    // a dictionary the token stays empty and there is nothing to remove later.
    if (DictionaryManager* dictionary = DictionaryManager::Instance()) {
        m_dictionaryReloadedToken = dictionary->EventDictionaryReloadedEvent.Add([this] { OnDictionaryReloaded(); });
    }
}

void AchievementsManager::OnDestroy()
{
    // The subscription has to go before this component does, or a later dictionary build would
    // call into a destroyed object. Exists is asked first because the dictionary may already be
    // gone at shutdown.
    if (m_dictionaryReloadedToken && DictionaryManager::Exists()) {
        DictionaryManager::Instance()->EventDictionaryReloadedEvent.Remove(m_dictionaryReloadedToken);
    }
    m_dictionaryReloadedToken = {};
    Quendle::Core::Singleton<AchievementsManager>::OnDestroy();
}

void AchievementsManager::Initialise()
{
    // The order matters: the check needs the loaded states, and signing in comes last so that its
    // callbacks push progress that has already been computed.
    Load();
    BootCheck();
    SocialAuthenticate();
}

// Replaces both lists without saving first, so unlock states come back as the store last had them.
// A screen still holding an earlier state keeps it alive, but that object is no longer in the list
// and later checks don't reach it.
void AchievementsManager::Load()
{
    const std::optional<std::string> text = Engine::Resources::LoadText(c_resourceName);
    if (text) {
        achievements_data = AchievementDataReader::Read(*text, c_resourceName).definitions;
    } else {
        Engine::Console::Error("Achievements: the resource '" + std::string(c_resourceName) +
                               "' is missing; no achievements are defined");
        achievements_data.clear();
    }

    // The new states are built aside and moved in when complete, one per definition and in
    // definition order, which is the order the checks and listings follow.
    StateList states;
    states.reserve(achievements_data.size());
    for (const std::shared_ptr<const AchievementData>& definition : achievements_data) {
        auto state = std::make_shared<AchievementState>(definition);
        state->Init();
        state->Load();
        states.push_back(std::move(state));
    }
    achievement_states = std::move(states);
    CheckPrerequisites();
}

void AchievementsManager::CheckPrerequisites() const
{
    for (const std::shared_ptr<const AchievementData>& definition : achievements_data) {
        // An empty prerequisite means none is needed, so only a non-empty id that finds no
        // definition is logged. The state itself is not touched here.
        if (!definition->prerequisite.empty() && !GetAchievement(definition->prerequisite)) {
            Engine::Console::Error("Achievements: '" + definition->id + "' needs '" + definition->prerequisite +
                                   "', which is not defined; it stays locked");
        }
    }
}

// States hold dictionary objects found by Init, so a new dictionary build needs new states, not
// just another check. Progress is not stored, so BootCheck has to compute it again. The sign-in is
// not repeated.
void AchievementsManager::OnDictionaryReloaded()
{
    Load();
    BootCheck();
}

// ---- Checks ----

template <class CompletionRule>
bool AchievementsManager::RunCheckLoop(const CompletionRule& completion)
{
    // With A, B and C each requiring the one before, all locked and all targets met, round one
    // unlocks A, round two completes A and unlocks B, round three completes B and unlocks C, round
    // four completes C, and round five changes nothing and ends the loop. A rule must therefore
    // answer true only when it really changed a state; one that kept answering true would never
    // let the loop finish.
    bool anything = false;
    for (;;) {
        bool changed = false;
        for (const std::shared_ptr<AchievementState>& state : achievement_states) {
            // The rule is called on the left of `||` on purpose: the other way round, the first
            // change would short-circuit and skip the remaining states in this pass.
            changed = completion(*state) || changed;
        }
        // Runs after the completion pass so that a prerequisite completed in this round opens its
        // dependants at once. Complete states also get here, since IsUnlocked is false for them,
        // but only a Locked state can change.
        for (const std::shared_ptr<AchievementState>& state : achievement_states) {
            if (!state->IsUnlocked()) {
                changed = state->UpdateUnlockState() || changed;
            }
        }
        if (!changed) {
            return anything;
        }
        anything = true;
    }
}

void AchievementsManager::BootCheck()
{
    RunCheckLoop([](AchievementState& state) {
        bool changed = false;
        if (state.IsUnlocked()) {
            changed = state.UpdateCompletion(false);
        }
        // The curious check sits outside the IsUnlocked test, so it runs for locked and complete
        // curious states too. The trailing `|| changed` keeps the result of the first rule.
        const AchievementType type = state.achievement_data->type;
        if (type == AchievementType::CuriousEnSp) {
            changed = state.UpdateCompletionTranslationCheck(AchievementState::c_translationEnSp) || changed;
        } else if (type == AchievementType::CuriousSpEn) {
            changed = state.UpdateCompletionTranslationCheck(AchievementState::c_translationSpEn) || changed;
        }
        return changed;
    });
}

void AchievementsManager::OnGameEnd()
{
    // The IsUnlocked test comes first, so the rule is not run for locked or already complete
    // states. Pushing waits until the loop has settled, so an achievement completed by this game
    // is reported as complete.
    RunCheckLoop([](AchievementState& state) { return state.IsUnlocked() && state.UpdateCompletion(true); });
    if (GamesService::Current().IsSignedIn()) {
        for (const std::shared_ptr<AchievementState>& state : achievement_states) {
            state->PushToSocial();
        }
    }
}

void AchievementsManager::OnTranslationCheck(std::string_view BtnLanguage)
{
    const ProfileManager* profile = ProfileManager::Instance();
    OverallStatsTracker* stats = OverallStatsTracker::Instance();
    if (profile == nullptr || stats == nullptr) {
        return;
    }
    // The language settings decide first, and the button's text can only fill in a missing pair.
    // With an English puzzle and English definitions, "EnSp" counts as an English look, while an
    // empty text leaves no pair and nothing is counted. A button text that doesn't fit the puzzle
    // language is ignored.
    const Languages puzzle = profile->GetPuzzleLanguage();
    const Languages definition = profile->GetDefinitionLanguage();

    std::optional<std::string_view> pair;
    if (puzzle == Languages::English && definition == Languages::Spanish) {
        pair = AchievementState::c_translationEnSp;
    } else if (puzzle == Languages::Spanish && definition == Languages::English) {
        pair = AchievementState::c_translationSpEn;
    }
    if (puzzle == Languages::English && BtnLanguage == AchievementState::c_translationEnSp) {
        pair = AchievementState::c_translationEnSp;
    } else if (puzzle == Languages::Spanish && BtnLanguage == AchievementState::c_translationSpEn) {
        pair = AchievementState::c_translationSpEn;
    }
    if (!pair) {
        return;
    }

    const bool englishPuzzle = *pair == AchievementState::c_translationEnSp;
    const AchievementType type = englishPuzzle ? AchievementType::CuriousEnSp : AchievementType::CuriousSpEn;
    // Counted once, before the loop: the check then includes this look, and repeated rounds cannot
    // count it again.
    if (englishPuzzle) {
        stats->SetCuriousEnSpAchievementCurrent(stats->CuriousEnSpAchievementCurrent() + 1);
    } else {
        stats->SetCuriousSpEnAchievementCurrent(stats->CuriousSpEnAchievementCurrent() + 1);
    }

    const std::string_view counted = *pair;
    // Only states of this type are checked for completion, but the unlock pass covers all of them.
    // An achievement of another type unlocked here waits for the next boot or game-end check to
    // complete.
    RunCheckLoop([type, counted](AchievementState& state) {
        return state.achievement_data->type == type && state.UpdateCompletionTranslationCheck(counted);
    });
    stats->SaveCurious();
    PushStatesToSocial({type});
}

void AchievementsManager::PushStatesToSocial(const std::vector<AchievementType>& types) const
{
    if (!GamesService::Current().IsSignedIn()) {
        return;
    }
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        if (std::find(types.begin(), types.end(), state->achievement_data->type) != types.end()) {
            state->PushToSocial();
        }
    }
}

// ---- Storage ----

void AchievementsManager::Save() const
{
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        state->Save();
    }
}

// Works for a state that is not in the list, such as a copy held by a screen, because the key
// comes from the state's own definition.
void AchievementsManager::SaveUnique(const AchievementState& state) const
{
    state.Save();
}

// The next check unlocks states without a prerequisite again, as NewlyUnlocked.
void AchievementsManager::Reset()
{
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        state->Reset();
    }
}

// ---- Queries and flags ----

std::shared_ptr<const AchievementsManager::AchievementData>
AchievementsManager::GetAchievement(std::string_view id) const
{
    // With duplicate ids the first definition in list order wins; an unknown id gives null.
    const auto found = std::find_if(achievements_data.begin(), achievements_data.end(),
                                    [id](const auto& definition) { return definition->id == id; });
    return found != achievements_data.end() ? *found : nullptr;
}

std::shared_ptr<AchievementState> AchievementsManager::GetAchievementState(std::string_view id) const
{
    const auto found = std::find_if(achievement_states.begin(), achievement_states.end(),
                                    [id](const auto& state) { return state->achievement_data->id == id; });
    return found != achievement_states.end() ? *found : nullptr;
}

AchievementsManager::StateList AchievementsManager::GetUnlockedAndCompleteAchievements(bool secret) const
{
    StateList listed;
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        const AchievementData& data = *state->achievement_data;
        if (data.secret != secret || state->unlock_state == AchievementState::UnlockState::Locked) {
            continue;
        }
        // For three tiers of one type with 1 and 2 complete and 3 unlocked, 2 replaces 1 and then
        // 3 replaces 2, leaving only 3. While 3 is locked it is skipped above, so 2 stays listed.
        // At most one entry is removed per state, and only an earlier one, so this relies on
        // definitions listing lower tiers first.
        const auto lowerTier = std::find_if(listed.begin(), listed.end(), [&data](const auto& shown) {
            return shown->IsComplete() && shown->achievement_data->type == data.type &&
                   shown->achievement_data->tier < data.tier;
        });
        if (lowerTier != listed.end()) {
            listed.erase(lowerTier);
        }
        listed.push_back(state);
    }
    return listed;
}

AchievementsManager::StateList AchievementsManager::GetNewlyCompleteAchievements() const
{
    StateList newlyComplete;
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        // Compares the exact value because IsNewlyComplete also accepts the notified state. After
        // SetNewlyCompleteFlagsToNotified this list is empty, yet ShouldShowCallouts stays true
        // until the flags are cleared.
        if (state->unlock_state == AchievementState::UnlockState::NewlyComplete) {
            newlyComplete.push_back(state);
        }
    }
    return newlyComplete;
}

bool AchievementsManager::ShouldShowCallouts() const
{
    return std::any_of(achievement_states.begin(), achievement_states.end(),
                       [](const auto& state) { return state->IsNewlyUnlocked() || state->IsNewlyComplete(); });
}

void AchievementsManager::SetNewlyCompleteFlagsToNotified()
{
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        if (state->IsNewlyComplete()) {
            state->SetNewlyCompleteNotified();
        }
    }
}

void AchievementsManager::ClearNewlyUnlockedFlags()
{
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        // The guard is essential, since ClearNewlyUnlocked sets Unlocked whatever the state was:
        // without it, locked achievements would open and complete ones would lose their
        // completion.
        if (state->IsNewlyUnlocked()) {
            state->ClearNewlyUnlocked();
        }
    }
}

void AchievementsManager::ClearNewlyCompleteFlags()
{
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        // Guarded for the same reason: ClearNewlyComplete would otherwise mark every achievement
        // complete.
        if (state->IsNewlyComplete()) {
            state->ClearNewlyComplete();
        }
    }
}

// ---- Texts ----

std::string AchievementsManager::LocalisedAchievementString(const AchievementData& achievementData,
                                                            bool complete) const
{
    const std::string& key = TextKey(achievementData, complete);
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    // Without a string table the caller gets the raw key, so the result is still something to
    // show.
    if (table == nullptr) {
        return key;
    }
    const std::vector<FormatArg> parameters = TextParameters(achievementData);
    return table->TranslateWithParameter(key, parameters);
}

std::string AchievementsManager::LocalisedAchievementString(std::string_view languageName,
                                                            const AchievementData& achievementData, bool complete)
{
    const std::vector<FormatArg> parameters = TextParameters(achievementData);
    return Data::StringTableData::TranslateInLanguageWithParameter(languageName, TextKey(achievementData, complete),
                                                                   parameters);
}

// ---- Platform games service ----

void AchievementsManager::SocialAuthenticate()
{
    using Platform = Quendle::Core::PlatformUtility::Platform;
    const Platform platform = Quendle::Core::PlatformUtility::GetActivePlatform();
    if (platform != Platform::Android && platform != Platform::iOS) {
        return;
    }
    // The answer may arrive after this component is destroyed, so the callback holds a handle
    // instead of `this` and does nothing when the handle gives no manager.
    const Engine::Handle<AchievementsManager> self(*this);
    GamesService::Current().Authenticate([self](bool success) {
        if (AchievementsManager* manager = self.Get()) {
            manager->SocialAuthenticateCallback(success);
        }
    });
}

void AchievementsManager::SocialAuthenticateCallback(bool success)
{
    if (!success) {
        return;
    }
    const Engine::Handle<AchievementsManager> self(*this);
    GamesService::Current().LoadAchievements([self](std::vector<GamesService::ServiceAchievement> achievements) {
        if (AchievementsManager* manager = self.Get()) {
            manager->SocialLoadAchievementsCallback(achievements);
        }
    });
}

void AchievementsManager::SocialLoadAchievementsCallback(
    const std::vector<GamesService::ServiceAchievement>& achievements)
{
    // Only the sign-in matters here: the service's own list is not read.
    static_cast<void>(achievements);
    // Sign-in is asked again because it may have ended while the list was loading.
    if (!GamesService::Current().IsSignedIn()) {
        return;
    }
    for (const std::shared_ptr<AchievementState>& state : achievement_states) {
        state->PushToSocial();
    }
}
