#pragma once
// The share screen, "Menu/SocialShare": a carousel of cards about the game just played
// (find the word, high score, dictionary completion, a word's definition, and one card per
// achievement completed in that game) with a page dot per card, previous and next buttons
// that wrap around, and a share button that captures the card area at the end of the frame
// into the share picture and hands it with a text to the platform's share sheet. A player
// signed in to the social network also gets the photo post button (OnSignInFinished): it
// asks for the publishing permission when not granted, then posts the card area as a
// photo with the share message and link, and leaves the screen once the picture is taken.
//
// The results screen hands over its data (SetAchievements, SetEntry) when it is entered;
// the window flow calls OnScreenEntry. Cards are found under "ScreenshotZone/" by the names
// of SocialShareItemType, dots are made under "OrsinDots" from the stored template
// "Templates/ShareDot" (a node with a child "Full"), the captured area is "ScreenshotZone".
// The picture is written as "ShareScreenshot.png" (PNG data, matching its name and type)
// in the folder "Screenshots" of the data folder, replaced all at once; while a share sheet
// is open a second press replaces the picture but opens no second sheet. Main thread
// only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "engine/ui/Rect.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "ui/flow/UISceneBase.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
struct PixelImage;
} // namespace Engine

class IShareSheet;

class SocialShareScreen : public UISceneBase {
    ENGINE_COMPONENT(SocialShareScreen, "SocialShareScreen")

public:
    enum class SocialShareItemType : std::int32_t {
        FindTheWord = 0,
        HighScore = 1,
        DictionaryCompletion = 2,
        WordDefinition = 3,
        Achievement = 4,
        SecretAchievement = 5,
    };

    struct SocialShareItem {
        SocialShareItemType type = SocialShareItemType::FindTheWord;
        std::shared_ptr<AchievementState> data;
        Engine::Handle<Engine::GameObject> container_object;
        Engine::Handle<Engine::GameObject> orsin_dot;
    };

    static constexpr std::string_view c_publishActionsPermission = "publish_actions";
    static constexpr std::string_view m_screenshotFolder = "Screenshots";
    static constexpr std::string_view m_screenshotName = "ShareScreenshot.png";
    static constexpr std::string_view c_dotTemplate = "Templates/ShareDot";
    static constexpr std::string_view c_photoName = "Zindle.png";
    // Seconds after opening the share sheet before the return of focus counts.
    static constexpr double c_sheetSettleSeconds = 1.0;

    static void BindMembers(Engine::TypeBinder<SocialShareScreen>& binder);
    static const char* CardNodeName(SocialShareItemType type);

    void SetAchievements(const AchievementsManager::StateList& achievements);
    void SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                  std::shared_ptr<DictionaryManager::SingleWord> word);
    void OnScreenEntry();
    void SetDisplayedItem(int index);
    void OnButtonPress_Share();
    void OnButtonPress_Prev();
    void OnButtonPress_Next();
    void OnSignInFinished(bool success);
    void EnableGameoverSceneComp();
    void OnScreenShotTaken();

    // The example text with every whole-word occurrence of `word` (any case) greyed.
    static std::string HighlightWord(std::string_view example, std::string_view word);
    // A completion fraction as a percentage with two decimals ("12.34%").
    static std::string CompletionText(double fraction);
    // Whether the game's texts are in English (the debug language, else the device's).
    static bool IsGameTextEnglish();
    // The share sheet used (the desktop's unless a test gives another; not owned).
    static void SetShareSheet(IShareSheet* sheet);

    const std::vector<SocialShareItem>& Items() const noexcept { return social_share_items; }
    int DisplayedItem() const noexcept { return currently_displayed_item; }
    bool IsProcessing() const noexcept { return m_isProcessing; }
    const std::string& ShareMessageGeneric() const noexcept { return m_shareMessageGeneric; }
    const std::string& ShareMessageTwitter() const noexcept { return m_shareMessageTwitter; }
    std::filesystem::path ScreenshotPath() const;

    Engine::Handle<Engine::GameObject> orsin_dots_container;
    std::shared_ptr<DictionaryManager::DictionaryEntry> current_entry;
    std::shared_ptr<DictionaryManager::SingleWord> current_word;
    Engine::Handle<Engine::GameObject> m_screenShotZone;

protected:
    void Awake() override;
    void OnApplicationFocus(bool focus) override;

private:
    void FillCards();
    void BuildDots();
    void ShowAchievementCard(Engine::GameObject& card, const AchievementState& state, bool secret);
    void ChooseTexts();
    std::optional<Engine::Rect> CaptureRect() const;
    Engine::Task Capture();
    Engine::Task ShareTask();
    void PostStep();
    std::string PhotoMessage() const;

    Engine::Handle<Engine::GameObject> option_find_the_word_object;
    Engine::Handle<Engine::GameObject> option_high_score_object;
    Engine::Handle<Engine::GameObject> option_achievement_object;
    Engine::Handle<Engine::GameObject> option_secret_achievement;
    Engine::Handle<Engine::GameObject> option_dictionary_completion;
    Engine::Handle<Engine::GameObject> option_word_definition;
    bool m_isFocus = true;
    std::string m_shareSubject;
    std::string m_shareMessageGeneric;
    std::string m_shareMessageTwitter;
    bool m_isProcessing = false;
    std::vector<SocialShareItem> social_share_items;
    int currently_displayed_item = 0;
    AchievementsManager::StateList newly_complete_achievements;
};
