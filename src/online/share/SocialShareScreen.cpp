/*
 * Shows share cards one at a time and turns the visible one into a picture for the share sheet or
 * the social network. OnScreenEntry fills the cards and builds a list of items; the current index
 * into that list drives the dots, the arrows and the texts. The share button starts Capture, which
 * reads the card back from the screen, writes it to a file and starts ShareTask to hand it over.
 * Sign-in leads to PostStep instead, where the social client takes the picture. Achievements and
 * the word have to be set before OnScreenEntry, since the list and the word card are built there.
 */
#include "online/share/SocialShareScreen.h"

#include "core/pools/FormatArg.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "engine/render/Viewport.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/round/GameOverScreen.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/share/ShareSettings.h"
#include "online/social/FacebookManager.h"
#include "online/share/ShareSheet_Desktop.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/flow/UIController.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

using Quendle::Core::FormatArg;
using Quendle::Localisation::ParameterList;
using Quendle::Localisation::UI::LocaliseText;
using Type = AchievementsModel::AchievementType;

constexpr std::string_view c_zone = "ScreenshotZone";
constexpr std::string_view c_dots = "OrsinDots";
// The system-language value of English.
constexpr int c_systemLanguageEnglish = 10;

// Null selects the desktop sheet in Sheet(). The pointer is not owned: whoever sets a sheet keeps
// it alive until it is replaced or set back to null.
IShareSheet* s_sheet = nullptr;

// The social client when the game has one (it is not made here).
Quendle::Social::FacebookManager* ExistingFacebookManager()
{
    const auto managers = Engine::GameObject::FindObjectsOfType<Quendle::Social::FacebookManager>();
    return managers.empty() ? nullptr : managers.front();
}

bool HasPublishPermission(const Quendle::Social::FacebookManager& facebook)
{
    const auto& granted = facebook.UserGrantedPermissions();
    return std::find(granted.begin(), granted.end(), SocialShareScreen::c_publishActionsPermission) != granted.end();
}

IShareSheet& Sheet()
{
    static ShareSheet_Desktop desktop;
    return s_sheet != nullptr ? *s_sheet : desktop;
}

// Null when the node or its text component is missing. Callers then skip that label, so a card
// lacking one still shows the rest.
Engine::Text* TextAt(Engine::GameObject& root, std::string_view path)
{
    Engine::GameObject* node = root.Find(path);
    return node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
}

void ShowKey(Engine::GameObject& root, std::string_view path, const std::string& key, std::optional<ParameterList> parameters)
{
    Engine::GameObject* node = root.Find(path);
    if (LocaliseText* text = node != nullptr ? node->GetComponent<LocaliseText>() : nullptr)
        text->SetText(key, std::move(parameters));
}

void SetActive(Engine::GameObject& root, std::string_view path, bool active)
{
    if (Engine::GameObject* node = root.Find(path))
        node->SetActive(active);
}

// Empty when there is no string table, so callers need no null test of their own.
std::string Translate(std::string_view id)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    return table != nullptr ? table->Translate(id) : std::string();
}

// In UTF-8, bytes from 0x80 up belong to multi-byte characters. Counting them as word characters
// keeps "caf" from matching inside "café".
bool WordCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_';
}

// Folds ASCII letters only; bytes of multi-byte characters pass unchanged, so "É" and "é" stay
// different. The cast to unsigned matters because tolower is undefined for negative char values
// other than EOF.
char Lower(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? static_cast<char>(std::tolower(byte)) : c;
}

} // namespace

void SocialShareScreen::BindMembers(Engine::TypeBinder<SocialShareScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonPress_Share", &SocialShareScreen::OnButtonPress_Share);
    binder.Method("OnButtonPress_Prev", &SocialShareScreen::OnButtonPress_Prev);
    binder.Method("OnButtonPress_Next", &SocialShareScreen::OnButtonPress_Next);
    binder.Method("OnSignInFinished", &SocialShareScreen::OnSignInFinished);
    binder.Method("EnableGameoverSceneComp", &SocialShareScreen::EnableGameoverSceneComp);
}

// Each name is that of a node directly below the screenshot zone, where Awake looks it up. A name
// without a node leaves its card handle empty, which the later code tests for.
const char* SocialShareScreen::CardNodeName(SocialShareItemType type)
{
    switch (type) {
    case SocialShareItemType::FindTheWord:
        return "FindTheWord";
    case SocialShareItemType::HighScore:
        return "HighScore";
    case SocialShareItemType::DictionaryCompletion:
        return "DictionaryCompletion";
    case SocialShareItemType::WordDefinition:
        return "WordDefinition";
    case SocialShareItemType::Achievement:
        return "Achievement";
    case SocialShareItemType::SecretAchievement:
        return "SecretAchievement";
    }
    return "";
}

void SocialShareScreen::SetShareSheet(IShareSheet* sheet) { s_sheet = sheet; }

void SocialShareScreen::Awake()
{
    UISceneBase::Awake();
    const auto card = [this](SocialShareItemType type) {
        return Engine::Handle<Engine::GameObject>(
            gameObject().Find(std::string(c_zone) + "/" + CardNodeName(type)));
    };
    option_find_the_word_object = card(SocialShareItemType::FindTheWord);
    option_high_score_object = card(SocialShareItemType::HighScore);
    option_achievement_object = card(SocialShareItemType::Achievement);
    option_secret_achievement = card(SocialShareItemType::SecretAchievement);
    option_dictionary_completion = card(SocialShareItemType::DictionaryCompletion);
    option_word_definition = card(SocialShareItemType::WordDefinition);
    // A zone that is already set is kept; the lookup by name is the fallback. CaptureRect measures
    // this node, so without it nothing can be captured or posted.
    if (m_screenShotZone.Get() == nullptr)
        m_screenShotZone = gameObject().Find(c_zone);
}

// ShareTask waits on this flag before it lets the next share through.
void SocialShareScreen::OnApplicationFocus(bool focus) { m_isFocus = focus; }

// Replaces the earlier list and keeps the given order, which becomes the order of the achievement
// cards. States that are null or lack data are dropped here, and that is why FillCards and
// ShowAchievementCard can dereference achievement_data without a test.
void SocialShareScreen::SetAchievements(const AchievementsManager::StateList& achievements)
{
    newly_complete_achievements.clear();
    for (const auto& state : achievements) {
        if (state != nullptr && state->achievement_data != nullptr)
            newly_complete_achievements.push_back(state);
    }
}

// Either pointer may be null; without a word the definition card shows blank texts.
void SocialShareScreen::SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                                 std::shared_ptr<DictionaryManager::SingleWord> word)
{
    current_entry = std::move(entry);
    current_word = std::move(word);
}

// Puts the example in quotes and colours each whole-word match, ignoring ASCII case but keeping
// the example's own spelling. For "A cat in a catalogue" and "cat" the first match is coloured;
// the second is followed by "a", a word character, and stays plain.
std::string SocialShareScreen::HighlightWord(std::string_view example, std::string_view word)
{
    static constexpr std::string_view c_open = "<color=gray>";
    static constexpr std::string_view c_close = "</color>";
    std::string out = "\"";
    std::size_t at = 0;
    // An empty word could match without moving `at` forward and the loop would not end, so it
    // skips the search and the example is only quoted.
    while (!word.empty() && at < example.size()) {
        std::size_t found = std::string_view::npos;
        // The bound keeps example[i + k] inside the text; a word longer than what is left finds
        // nothing.
        for (std::size_t i = at; i + word.size() <= example.size(); ++i) {
            bool same = true;
            for (std::size_t k = 0; k < word.size() && same; ++k)
                same = Lower(example[i + k]) == Lower(word[k]);
            // The neighbours are read from the whole example, not from `at`, so a match right
            // behind an earlier one is still judged by the character really before it.
            const bool startsWord = i == 0 || !WordCharacter(example[i - 1]);
            const bool endsWord = i + word.size() == example.size() || !WordCharacter(example[i + word.size()]);
            if (same && startsWord && endsWord) {
                found = i;
                break;
            }
        }
        if (found == std::string_view::npos)
            break;
        out.append(example.substr(at, found - at));
        out.append(c_open);
        out.append(example.substr(found, word.size()));
        out.append(c_close);
        // The search goes on behind the match, so coloured pieces do not overlap.
        at = found + word.size();
    }
    if (at < example.size())
        out.append(example.substr(at));
    out.push_back('"');
    return out;
}

// Takes a fraction, not a percentage: 0.125 gives "12.50%". Infinity and NaN are shown as "0.00%".
std::string SocialShareScreen::CompletionText(double fraction)
{
    const double percent = std::isfinite(fraction) ? fraction * 100.0 : 0.0;
    std::array<char, 64> buffer{};
    // to_chars ignores the locale, so the decimal mark is a point in each language. A number too
    // long for the 64 characters makes it fail and ends in the "0.00%" below.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), percent, std::chars_format::fixed, 2);
    if (result.ec != std::errc())
        return "0.00%";
    return std::string(buffer.data(), result.ptr) + "%";
}

// With a language override the string table's current language decides, and the fallback resource
// counts as English; without a table the answer is false. With no override the device's language
// decides.
bool SocialShareScreen::IsGameTextEnglish()
{
    if (Data::StringTableData::GetLanguageOverrideActive()) {
        const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
        return table != nullptr && (table->GetCurrentLanguage() == "english" ||
                                    table->GetCurrentLanguage() == Data::StringTableData::c_fallbackResource);
    }
    return Data::StringTableData::DeviceLanguage::Current().systemLanguage == c_systemLanguageEnglish;
}

// Capture writes to this path and ShareTask passes it to the sheet, so the two must agree. The
// name is reused, and each new capture replaces the last picture.
std::filesystem::path SocialShareScreen::ScreenshotPath() const
{
    return Engine::DataFolder::Path() / m_screenshotFolder / m_screenshotName;
}

void SocialShareScreen::OnScreenEntry()
{
    // Posting as a photo is for a player signed in to the social network.
    if (Engine::GameObject* photo = gameObject().Find("PhotoButton")) {
        const Quendle::Social::FacebookManager* facebook = ExistingFacebookManager();
        photo->SetActive(facebook != nullptr && facebook->IsLoggedIn());
    }
    // The order matters: FillCards builds the item list, BuildDots hangs a dot on each item, and
    // SetDisplayedItem needs both.
    FillCards();
    BuildDots();
    // The four fixed cards take indices 0 to 3, so 4 is the first new achievement. Adding or
    // removing a fixed card in FillCards shifts this number.
    SetDisplayedItem(newly_complete_achievements.empty() ? 0 : 4);
}

// Writes the texts of the four fixed cards, with zero or blank values when the object behind them
// is missing, then rebuilds the item list. Achievement cards are left to ShowAchievementCard,
// because several achievements can share one node.
void SocialShareScreen::FillCards()
{
    if (Engine::GameObject* card = option_high_score_object.Get()) {
        const OverallStatsTracker* stats = OverallStatsTracker::Instance();
        if (Engine::Text* value = TextAt(*card, "RightBox/Value"))
            value->SetText(std::to_string(stats != nullptr ? stats->StatHighScore() : 0));
    }
    if (Engine::GameObject* card = option_find_the_word_object.Get()) {
        const GameController* game = GameController::Instance();
        for (int i = 0; i < GameController::NumLetters; ++i) {
            if (Engine::Text* letter = TextAt(*card, "RightBox/ExampleWord/Letter" + std::to_string(i) + "/Text"))
                letter->SetText(game != nullptr ? game->GetLastEntryLetterOrder()[static_cast<std::size_t>(i)] : std::string());
        }
    }
    if (Engine::GameObject* card = option_word_definition.Get()) {
        const std::string letters = current_word ? current_word->letters : std::string();
        if (Engine::Text* value = TextAt(*card, "LeftBox/Value"))
            value->SetText(letters);
        if (Engine::Text* top = TextAt(*card, "RightBox/TopText"))
            top->SetText(current_word ? current_word->definition_en : std::string());
        if (Engine::Text* bottom = TextAt(*card, "RightBox/BottomText")) {
            // Colour marks of ours go around the word (the example is packaged data).
            bottom->SetRichText(true);
            bottom->SetText(current_word ? HighlightWord(current_word->example_en, letters) : std::string());
        }
    }
    if (Engine::GameObject* card = option_dictionary_completion.Get()) {
        const DictionaryManager* dictionary = DictionaryManager::Instance();
        if (Engine::Text* value = TextAt(*card, "RightBox/Value"))
            value->SetText(CompletionText(dictionary != nullptr ? dictionary->GetCompletionEn() : 0.0));
    }

    // Cleared first so that entering the screen again does not double the cards. The order of the
    // add calls below is the order of dots and arrows.
    social_share_items.clear();
    const auto add = [this](SocialShareItemType type, Engine::Handle<Engine::GameObject> node,
                            std::shared_ptr<AchievementState> data) {
        SocialShareItem item;
        item.type = type;
        item.data = std::move(data);
        item.container_object = node;
        social_share_items.push_back(std::move(item));
    };
    add(SocialShareItemType::FindTheWord, option_find_the_word_object, nullptr);
    add(SocialShareItemType::HighScore, option_high_score_object, nullptr);
    add(SocialShareItemType::DictionaryCompletion, option_dictionary_completion, nullptr);
    add(SocialShareItemType::WordDefinition, option_word_definition, nullptr);
    // Items of the same kind point to the same node, so each one carries its own state to be
    // written there when it is displayed.
    for (const auto& state : newly_complete_achievements) {
        const bool secret = state->achievement_data->type == Type::SecretCollection;
        add(secret ? SocialShareItemType::SecretAchievement : SocialShareItemType::Achievement,
            secret ? option_secret_achievement : option_achievement_object, state);
    }
}

void SocialShareScreen::BuildDots()
{
    Engine::GameObject* container = orsin_dots_container.Get();
    if (container == nullptr) {
        container = gameObject().Find(c_dots);
        orsin_dots_container = container;
    }
    if (container == nullptr)
        return;
    // The loop ends only if Destroy takes the child out of the container at once; a delayed
    // removal would keep ChildCount above zero.
    while (container->ChildCount() > 0)
        Engine::Destroy(container->Child(container->ChildCount() - 1));
    for (SocialShareItem& item : social_share_items) {
        Engine::GameObject* dot = ScreenTemplates::Instantiate(c_dotTemplate, *container);
        // When the template cannot be made, the remaining items keep empty dot handles, which
        // SetDisplayedItem passes over.
        if (dot == nullptr)
            break;
        dot->transform().localScale = {1.0f, 1.0f, 1.0f};
        Engine::GameObject* full = dot->Find("Full");
        if (full != nullptr)
            full->SetActive(false);
        // What is stored is the "Full" child, not the dot: switching it marks the current card
        // while the dot itself stays visible.
        item.orsin_dot = full;
    }
}

// Makes one item the current card. An index outside the list is logged and leaves the present card
// as it is; an empty list is ignored.
void SocialShareScreen::SetDisplayedItem(int index)
{
    if (social_share_items.empty())
        return;
    if (index < 0 || index >= static_cast<int>(social_share_items.size())) {
        Engine::Console::Warning("SocialShareScreen: no card " + std::to_string(index));
        return;
    }
    currently_displayed_item = index;
    // Every card node is hidden before one is shown. Going by nodes and not by the previous item
    // works on the first call too, when there is no previous card to hide.
    for (const auto* card : {&option_find_the_word_object, &option_high_score_object, &option_achievement_object,
                             &option_secret_achievement, &option_dictionary_completion, &option_word_definition}) {
        if (Engine::GameObject* node = card->Get())
            node->SetActive(false);
    }
    for (const SocialShareItem& item : social_share_items) {
        if (Engine::GameObject* dot = item.orsin_dot.Get())
            dot->SetActive(false);
    }
    const SocialShareItem& item = social_share_items[static_cast<std::size_t>(index)];
    if (Engine::GameObject* dot = item.orsin_dot.Get())
        dot->SetActive(true);
    Engine::GameObject* node = item.container_object.Get();
    // The index and dot are already updated here, so the arrows can still move past an item that
    // has no node.
    if (node == nullptr)
        return;
    node->SetActive(true);
    if (item.data != nullptr && (item.type == SocialShareItemType::Achievement ||
                                 item.type == SocialShareItemType::SecretAchievement))
        ShowAchievementCard(*node, *item.data, item.type == SocialShareItemType::SecretAchievement);
}

// Fills a card node that other achievements may have used before, so the stars are set both on and
// off instead of relying on their last state. The state must have achievement_data, which
// SetAchievements ensures.
void SocialShareScreen::ShowAchievementCard(Engine::GameObject& card, const AchievementState& state, bool secret)
{
    const AchievementsModel::AchievementData& data = *state.achievement_data;
    if (secret) {
        ShowKey(card, "RightBox/AchievementName", data.name_string_id, std::nullopt);
        ShowKey(card, "RightBox/AchievementDescription", data.complete_string_id, std::nullopt);
    } else {
        // Tiers 0 and 1 put an empty text into the name; tier 2 puts in "2".
        const std::string tier = data.tier <= 1 ? std::string() : std::to_string(data.tier);
        ShowKey(card, "RightBox/AchievementName", data.name_string_id, ParameterList{FormatArg(std::string(tier))});
        std::optional<ParameterList> arguments;
        // The description's arguments depend on the type. For DictionaryCompletion the integer
        // holds hundredths, so 250 is passed as 2.5; AverageScore adds a fixed 5 as its second
        // argument, and WordCompletion adds its string.
        switch (data.type) {
        case Type::AverageScore:
            arguments = ParameterList{FormatArg(data.integer_data), FormatArg(5)};
            break;
        case Type::DictionaryCompletion:
            arguments = ParameterList{FormatArg(static_cast<double>(data.integer_data) / 100.0)};
            break;
        case Type::WordCompletion:
            arguments = ParameterList{FormatArg(data.integer_data), FormatArg(std::string(data.string_data))};
            break;
        default:
            arguments = ParameterList{FormatArg(data.integer_data)};
            break;
        }
        ShowKey(card, "RightBox/AchievementDescription", data.complete_string_id, std::move(arguments));
        SetActive(card, "RightBox/stars/star1", true);
        // Tier 0 shows a single star. Otherwise three stars are shown, a fourth only when max_tier
        // is above 3, and the "on" parts follow the tier: tier 2 of 3 has star2 on, star3 visible
        // but off, and star4 hidden.
        if (data.tier == 0) {
            for (const char* star : {"RightBox/stars/star2", "RightBox/stars/star3", "RightBox/stars/star4"})
                SetActive(card, star, false);
        } else {
            SetActive(card, "RightBox/stars/star2", true);
            SetActive(card, "RightBox/stars/star3", true);
            SetActive(card, "RightBox/stars/star4", data.max_tier > 3);
            SetActive(card, "RightBox/stars/star2/on", data.tier > 1);
            SetActive(card, "RightBox/stars/star3/on", data.tier > 2);
            SetActive(card, "RightBox/stars/star4/on", data.tier > 3);
        }
    }
    // Applies to secret and ordinary achievements alike: one of the two left-hand nodes is shown
    // and the other hidden.
    const bool english = IsGameTextEnglish();
    SetActive(card, "LeftBox/English", english);
    SetActive(card, "LeftBox/International", !english);
}

void SocialShareScreen::OnButtonPress_Next()
{
    if (social_share_items.empty())
        return;
    // Wraps round at the end: with four items, index 3 leads to 0.
    const int next = currently_displayed_item + 1;
    SetDisplayedItem(next >= static_cast<int>(social_share_items.size()) ? 0 : next);
}

void SocialShareScreen::OnButtonPress_Prev()
{
    if (social_share_items.empty())
        return;
    // Wraps the other way: with four items, index 0 leads to 3.
    const int previous = currently_displayed_item - 1;
    SetDisplayedItem(previous < 0 ? static_cast<int>(social_share_items.size()) - 1 : previous);
}

// Picks both messages by the displayed card's type. Only the find-the-word and high-score cards
// have translated texts; the others get an empty generic message and the bare tag.
void SocialShareScreen::ChooseTexts()
{
    // This start value covers an index outside the list, which then takes the last branch like an
    // achievement.
    SocialShareItemType type = SocialShareItemType::Achievement;
    if (currently_displayed_item >= 0 && currently_displayed_item < static_cast<int>(social_share_items.size()))
        type = social_share_items[static_cast<std::size_t>(currently_displayed_item)].type;
    if (type == SocialShareItemType::FindTheWord) {
        m_shareMessageGeneric = Translate("ID_FACEBOOK_SHARE_IMAGE_MESSAGE_2");
        m_shareMessageTwitter = Translate("ID_TWITTER_SHARE_IMAGE_MESSAGE_2");
    } else if (type == SocialShareItemType::HighScore) {
        m_shareMessageGeneric = Translate("ID_FACEBOOK_SHARE_IMAGE_MESSAGE");
        m_shareMessageTwitter = Translate("ID_TWITTER_SHARE_IMAGE_MESSAGE");
    } else {
        m_shareMessageGeneric.clear();
        m_shareMessageTwitter = "#Zindle";
    }
}

// Empty without a zone; Capture and PostStep both give up in that case.
std::optional<Engine::Rect> SocialShareScreen::CaptureRect() const
{
    const Engine::GameObject* zone = m_screenShotZone.Get();
    if (zone == nullptr)
        return std::nullopt;
    return Engine::RectTransform::ScreenRectOf(*zone);
}

void SocialShareScreen::OnButtonPress_Share()
{
    // The frame drawn now is the one read back: a window keeps it readable for us.
    if (Engine::Renderer* renderer = Engine::Renderer::Current())
        renderer->KeepNextFrame();
    // Started after the request above, because Capture waits for the end of the frame and then
    // reads that frame.
    StartCoroutine(Capture());
}

// Runs from the end of the frame to the written file. Each failure is logged and ends the
// coroutine before anything reaches the sheet.
Engine::Task SocialShareScreen::Capture()
{
    co_await Engine::WaitForEndOfFrame();
    Engine::Renderer* renderer = Engine::Renderer::Current();
    // An offscreen target draws only when asked (headless play draws no frame on its own);
    // the frame also sets the screen size the card's rectangle is measured in.
    if (renderer != nullptr && renderer->IsOffscreen())
        renderer->DrawFrame();
    const std::optional<Engine::Rect> area = CaptureRect();
    if (renderer == nullptr || !area) {
        Engine::Console::Error("SocialShareScreen: nothing to capture the card from");
        co_return;
    }
    // ReadScreen takes whole pixels, so position and size are each rounded to the nearest: an x of
    // 10.4 becomes 10 and a width of 99.6 becomes 100.
    const int x = static_cast<int>(std::lround(area->min.x));
    const int y = static_cast<int>(std::lround(area->min.y));
    const int width = static_cast<int>(std::lround(area->size.x));
    const int height = static_cast<int>(std::lround(area->size.y));
    std::optional<Engine::PixelImage> picture = renderer->ReadScreen(x, y, width, height, 3);

    // No wait lies between reading the screen and this call, so the texts belong to the card in
    // the picture even if the player moves on afterwards.
    ChooseTexts();
    Engine::Console::Info("sendingScreenShot");
    Engine::Console::Info("sendingScreenShot: " + m_shareMessageGeneric);

    // A failed read and a failed encoding both leave this empty, so the one test below covers
    // them.
    const std::optional<std::vector<std::uint8_t>> bytes =
        picture ? picture->Encode(Engine::ImageEncoding::Png) : std::nullopt;
    if (!bytes) {
        Engine::Console::Error("SocialShareScreen: the card could not be captured");
        co_return;
    }
    const std::filesystem::path file = ScreenshotPath();
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    // Limits the screenshot folder to its owner. Errors from this and the line above are not
    // tested here; a folder that could not be made shows up as a failed write below.
    std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all, error);
    if (!ShareSheet_Desktop::WriteAtomically(
            file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
        Engine::Console::Error("SocialShareScreen: cannot write the share picture " + file.string());
        co_return;
    }
    // While an earlier share is still settling, the new picture is written but no second hand-over
    // starts.
    if (!m_isProcessing)
        StartCoroutine(ShareTask());
}

Engine::Task SocialShareScreen::ShareTask()
{
    // Set before the first wait, so a Capture that finishes during the hand-over sees it. It is
    // cleared at the very end, after both waits.
    m_isProcessing = true;
    const std::string link = ShareSettings::ShareURL();
    // The space is added together with the link, so a text without a link has no trailing blank.
    const std::string text = link.empty() ? m_shareMessageTwitter : m_shareMessageTwitter + " " + link;
    Engine::Console::Info("SocialShareScreen: share link " + link);
    Engine::Console::Info("SocialShareScreen: share text " + m_shareMessageGeneric);
    // The result is not used, since the sheet logs its own failures; the waits below run either
    // way.
    Sheet().Share(ScreenshotPath(), "image/png", text);
    // The pause gives the focus time to leave the game. Without it m_isFocus could still be true
    // and the next wait would end at once.
    co_await Engine::WaitForSecondsRealtime(c_sheetSettleSeconds);
    co_await Engine::WaitUntil([this] { return m_isFocus; });
    m_isProcessing = false;
}

// The argument is ignored and the social client is asked for its login state instead. With the
// publish permission the post follows directly; otherwise it waits for the reply to the request.
void SocialShareScreen::OnSignInFinished(bool)
{
    Quendle::Social::FacebookManager* facebook = ExistingFacebookManager();
    if (facebook == nullptr || !facebook->IsLoggedIn())
        return;
    if (HasPublishPermission(*facebook)) {
        PostStep();
        return;
    }
    // The reply may arrive after this screen is gone, so the callback holds a handle and not
    // `this`. It does not look at the request's result, because PostStep tests the permission
    // again.
    Engine::Handle<SocialShareScreen> self(this);
    facebook->RequestPermissions({std::string(c_publishActionsPermission)}, [self](Quendle::Social::FacebookRequest*) {
        if (SocialShareScreen* screen = self.Get())
            screen->PostStep();
    });
}

// Checks everything anew, as it is also reached from a delayed callback. If login, permission,
// zone or renderer is missing it returns without a log line.
void SocialShareScreen::PostStep()
{
    Quendle::Social::FacebookManager* facebook = ExistingFacebookManager();
    Engine::Renderer* renderer = Engine::Renderer::Current();
    const std::optional<Engine::Rect> area = CaptureRect();
    if (facebook == nullptr || !facebook->IsLoggedIn() || !HasPublishPermission(*facebook) || !area || renderer == nullptr)
        return;
    // The card's rectangle in the frame's pixels, from the frame's top-left corner.
    const Engine::Viewport viewport = renderer->CurrentViewport();
    Quendle::Social::FacebookManager::ScreenRect rect;
    rect.x = viewport.x + static_cast<int>(std::lround(area->min.x));
    // The area counts y upwards from the bottom and the target rectangle downwards from the top.
    // With a viewport at y 0 and height 720, an area from y 100 with height 400 has its top edge
    // at 500, giving 720 - 500 = 220.
    rect.y = viewport.y + viewport.height - static_cast<int>(std::lround(area->min.y + area->size.y));
    rect.width = static_cast<int>(std::lround(area->size.x));
    rect.height = static_cast<int>(std::lround(area->size.y));
    // As with the permission request, a handle guards against the screen being destroyed before
    // the callback runs.
    Engine::Handle<SocialShareScreen> self(this);
    facebook->TakeScreenShotAndSendToFacebook(
        std::string(c_photoName), PhotoMessage(), rect,
        [self] {
            if (SocialShareScreen* screen = self.Get())
                screen->OnScreenShotTaken();
        },
        {});
}

// Unlike ChooseTexts, each card other than find-the-word uses the high-score message here, so
// achievement and word cards get a translated text too. An index outside the list counts as one of
// those.
std::string SocialShareScreen::PhotoMessage() const
{
    const bool findTheWord =
        currently_displayed_item >= 0 && currently_displayed_item < static_cast<int>(social_share_items.size()) &&
        social_share_items[static_cast<std::size_t>(currently_displayed_item)].type == SocialShareItemType::FindTheWord;
    return Translate(findTheWord ? "ID_FACEBOOK_SHARE_IMAGE_MESSAGE_2" : "ID_FACEBOOK_SHARE_IMAGE_MESSAGE") + " - " +
           ShareSettings::ShareURL();
}

// Run by the social client's callback from PostStep; it sends the main flow back from this screen,
// and does nothing when there is no UI controller.
void SocialShareScreen::OnScreenShotTaken()
{
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger("common_back");
}

// Handles whatever number of game over screens is found, so having none is no error.
void SocialShareScreen::EnableGameoverSceneComp()
{
    for (GameOverScreen* screen : Engine::GameObject::FindObjectsOfType<GameOverScreen>())
        screen->SetEnabled(true);
}
