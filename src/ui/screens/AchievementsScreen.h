#pragma once
// The achievements screen, "Menu/Achievements": the unlocked and completed achievements in
// two tabs, Normal and Secret, one row each under "ScrollRect/Content" (see
// AchievementsScreenItem.h), built whenever a tab is shown and destroyed when the screen is
// left. The secret "secret_edgy" is listed only once complete.
//
// Rows are the stored templates "Templates/AchievementSimple" (value and dictionary
// completion rows), "Templates/AchievementWordCompletion", "Templates/AchievementInitialLetter"
// and "Templates/AchievementAccents". The tabs are "Header/NormalButton" and
// "Header/SecretButton" (animator bool "on"; the selected one not interactable); their
// captions are the scene's "TextNormal" and "TextSecret", found by name when first needed,
// white for the selected tab and faded for the other. Each opening starts on Normal.
// Leaving the screen ends the new states (so badges show once), stores the states and
// flushes the save store. Opened over the results screen, it keeps that screen's back-key
// handling switched off until it closes. Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
class Text;
} // namespace Engine
class AchievementState;
class GameOverScreen;

class AchievementsScreen : public UISceneBase {
    ENGINE_COMPONENT(AchievementsScreen, "AchievementsScreen")

public:
    enum class AchievementsFilter : std::int32_t { Normal = 0, Secret = 1 };

    static constexpr std::string_view c_simpleTemplate = "Templates/AchievementSimple";
    static constexpr std::string_view c_wordTemplate = "Templates/AchievementWordCompletion";
    static constexpr std::string_view c_letterTemplate = "Templates/AchievementInitialLetter";
    static constexpr std::string_view c_accentsTemplate = "Templates/AchievementAccents";
    static constexpr std::string_view c_contentPath = "ScrollRect/Content";

    static void BindMembers(Engine::TypeBinder<AchievementsScreen>& binder);

    void OnScreenEntry();
    void OnScreenExit();
    void OnButtonPress_FilterNormal();
    void OnButtonPress_FilterSecret();
    void SetFilter(AchievementsFilter filter);
    void StripList();
    void PopulateScreen();

    void AddSimpleEntry(const std::shared_ptr<AchievementState>& state);
    void AddDictionaryCompletionEntry(const std::shared_ptr<AchievementState>& state);
    void AddInitialLetterEntry(const std::shared_ptr<AchievementState>& state);
    void AddAccentsVocalsEntry(const std::shared_ptr<AchievementState>& state);
    void AddWordCompletionEntry(const std::shared_ptr<AchievementState>& state);

    std::string m_simpleTemplate{c_simpleTemplate};
    std::string m_wordTemplate{c_wordTemplate};
    std::string m_letterTemplate{c_letterTemplate};
    std::string m_accentsTemplate{c_accentsTemplate};
    Engine::Handle<Engine::GameObject> container_object;
    Engine::Handle<Engine::GameObject> filter_normal;
    Engine::Handle<Engine::GameObject> filter_secret;
    Engine::Handle<Engine::Text> text_Normal;
    Engine::Handle<Engine::Text> text_Secret;
    AchievementsFilter current_filter = AchievementsFilter::Normal;

private:
    void FindNodes();
    // The results screen this one was opened over, kept from the back key until it closes.
    Engine::Handle<GameOverScreen> m_pausedResults;
    Engine::GameObject* AddEntry(const std::string& templateName, const std::shared_ptr<AchievementState>& state,
                                 bool dictionaryCompletion);
};
