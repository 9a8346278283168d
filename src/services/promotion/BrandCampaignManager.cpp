/*
 * Runs one sponsored-word campaign in two stages. Installing it (SetBrandCampaign) stores the
 * definition, resets the settings copied from the last one and hands the art to the renderer;
 * activating it (InitBrandCampaignData, on main-menu entry) copies words and settings into the
 * manager's own fields and subscribes to the round, results and audio events. Those events then
 * drive the count, the sound, the popup and the analytics. campaign_words separates the stages:
 * while it holds no words a menu entry tries to activate the campaign, and once it is filled
 * further entries change nothing. Replacing or removing a campaign goes through SetBrandCampaign
 * again.
 */
#include "services/promotion/BrandCampaignManager.h"

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "core/platform/Parameters.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/RuntimeArt.h"
#include "game/round/GameController.h"
#include "game/round/GameOverScreen.h"
#include "game/settings/RemoteConfigSettings.h"
#include "online/profile/ProfileManager.h"
#include "services/analytics/Analytics.h"
#include "services/promotion/CampaignBundle.h"
#include "services/promotion/QuendlePointsPopup.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "ui/audio/AudioController.h"
#include "ui/screens/MainMenuScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quendle::BrandCampaign {
namespace {

// A refusal or a failure is only logged, without the address, and the caller is not told of it.
void OpenLink(const std::string& link)
{
    const Engine::UrlOpenResult result = Engine::UrlOpener::Open(link);
    if (result == Engine::UrlOpenResult::Refused || result == Engine::UrlOpenResult::Failed)
        Engine::Console::Warning("BrandCampaignManager: the sponsor's link could not be opened");
}

} // namespace

// The strings are the names these methods are looked up by at run time, so a changed string breaks
// its users without a compile error.
void BrandCampaignManager::BindMembers(Engine::TypeBinder<BrandCampaignManager>& binder)
{
    binder.Method("OnBrandURLPressed", &BrandCampaignManager::OnBrandURLPressed);
    binder.Method("OnUpsellImagePressed", &BrandCampaignManager::OnUpsellImagePressed);
    binder.Method("LaunchCampaignUpsell", &BrandCampaignManager::LaunchCampaignUpsell);
}

// Searches the scene on each call and keeps nothing. Null covers both a missing object and an
// object without this component.
BrandCampaignManager* BrandCampaignManager::Find()
{
    Engine::GameObject* node = Engine::GameObject::FindObjectByName(c_objectName);
    return node != nullptr ? node->GetComponent<BrandCampaignManager>() : nullptr;
}

// The sprites are registered with RuntimeArt, outside this component, so they have to be removed
// by hand.
BrandCampaignManager::~BrandCampaignManager() { WithdrawArt(); }

void BrandCampaignManager::Start()
{
    // Sets the no-campaign state explicitly, since the declared defaults differ from it: the popup
    // spacing is declared as 0 but becomes -1 here, which means no popup.
    SetBrandCampaign(nullptr);
    // This event and the coroutine started below can both deliver a campaign; the coroutine holds
    // back if one is installed by the time its download ends.
    RemoteConfigSettings::OnRemoteConfigReceived().Add(*this, [this] { OnRemoteConfigReceived(); });
    MainMenuScreen::OnMainMenuEnter().Add(*this, [this] { OnMainMenuEnter(); });
    upsell_shown_this_loop = false;
    show_upsell_game_countdown = 1;
    StartCoroutine(RetrieveRemoteConfigCampaignData());
    num_campaign_words_spelled = 0;
}

// The list is emptied after the removal, so a second call removes nothing twice.
void BrandCampaignManager::WithdrawArt()
{
    for (const auto& [art, sprite] : m_artSprites)
        Engine::RuntimeArt::Remove(sprite);
    m_artSprites.clear();
}

// Searches in the order of the bundle, so the first piece wins if a name occurs twice.
std::string BrandCampaignManager::ArtSprite(std::string_view art) const
{
    for (const auto& [name, sprite] : m_artSprites) {
        if (name == art)
            return sprite;
    }
    return {};
}

// Runs the stored removers and then drops them, which makes a call without subscriptions harmless.
void BrandCampaignManager::UnsubscribeGameHooks()
{
    for (const auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

// Old subscriptions go first, so a repeated call cannot make one word count twice. Each source
// that exists leaves one remover, which holds copies of its event tokens, in m_unsubscribe.
void BrandCampaignManager::SubscribeGameHooks()
{
    UnsubscribeGameHooks();
    if (GameController::Exists()) {
        // A handle and not a plain pointer: the remover may run after the controller is gone, and
        // it then finds null and does nothing.
        Engine::Handle<GameController> game(GameController::Instance());
        const Engine::EventToken start = game->OnGameStartEvent.Add(*this, [this] { OnGameStart(); });
        const Engine::EventToken word =
            game->OnWordSpelledEvent.Add(*this, [this](const std::string& spelled) { OnWordSpelled(spelled); });
        m_unsubscribe.emplace_back([game, start, word] {
            if (GameController* controller = game.Get()) {
                controller->OnGameStartEvent.Remove(start);
                controller->OnWordSpelledEvent.Remove(word);
            }
        });
    }
    // These events belong to the class and not to one screen, so their remover needs no handle and
    // no existence test.
    const Engine::EventToken entry =
        GameOverScreen::OnGameOverScreenEntryEvent().Add(*this, [this](Engine::GameObject& screen) { OnGameOverScreenEntry(screen); });
    const Engine::EventToken upsell = GameOverScreen::OnUpsellAvailableEvent().Add(*this, [this] { OnUpsellAvailable(); });
    m_unsubscribe.emplace_back([entry, upsell] {
        GameOverScreen::OnGameOverScreenEntryEvent().Remove(entry);
        GameOverScreen::OnUpsellAvailableEvent().Remove(upsell);
    });
    if (AudioController::Exists()) {
        Engine::Handle<AudioController> audio(AudioController::Instance());
        const Engine::EventToken started = audio->OnBrandCampaignResultsMusicStarted.Add(*this, [this] { OnResultsMusicStarted(); });
        const Engine::EventToken stopped = audio->OnBrandCampaignResultsMusicStopped.Add(*this, [this] { OnResultsMusicStopped(); });
        m_unsubscribe.emplace_back([audio, started, stopped] {
            if (AudioController* player = audio.Get()) {
                player->OnBrandCampaignResultsMusicStarted.Remove(started);
                player->OnBrandCampaignResultsMusicStopped.Remove(stopped);
            }
        });
    }
}

// Installs a definition, or removes the present one when given null. Everything the previous
// campaign set in these fields is undone first, so its words, sounds, art and spacing cannot carry
// over. The new campaign stays inactive until InitBrandCampaignData runs.
void BrandCampaignManager::SetBrandCampaign(std::shared_ptr<BrandCampaignData> data)
{
    // From here on the manager no longer hears rounds or results screens; only an activation
    // subscribes again.
    UnsubscribeGameHooks();
    WithdrawArt();
    campaign_data = std::move(data);
    // An empty list, where InitBrandCampaignData may leave an absent one; IsActive treats both as
    // inactive.
    campaign_words = std::vector<std::string>();
    campaign_word_spelled_clip.reset();
    // -1 switches the popup off, as OnUpsellAvailable returns at once on it.
    num_games_between_campaign_upsell = -1;
    num_games_between_campaign_upsell_multiplier = 1.0f;
    num_games_between_campaign_upsell_max = 10;
    if (AudioController::Exists())
        AudioController::Instance()->brand_campaign_results_music.reset();
    only_show_upsell_once = false;
    num_campaign_words_spelled = 0;
    num_lootsie_points_per_word = 1;
    results_banner_background_colour = BrandCampaignData::c_defaultBannerColour;
    if (campaign_data) {
        // Each pair keeps the bundle's name for a piece beside the sprite name the renderer gave
        // it, which is what ArtSprite looks through.
        for (const auto& [name, bytes] : campaign_data->art)
            m_artSprites.emplace_back(name, Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Svg, bytes));
        Engine::Console::Info("BrandCampaignManager: installed the campaign " + campaign_data->analytics_campaign_id);
    }
}

// Brings the installed campaign in line with the configuration: a missing payload or a refused
// bundle removes it, an unchanged digest leaves it running and a new digest replaces it. A null
// service counts as a missing resource.
void BrandCampaignManager::SetCampaignDataFromRemoteConfig(Corvane::RemoteConfigService* service)
{
    const std::shared_ptr<Corvane::RemoteConfigResource> resource =
        service != nullptr ? service->GetResource(campaign_remote_config_name) : nullptr;
    if (!resource || resource->PayloadLoadedState() != Corvane::RemoteConfigResource::PayloadState::Downloaded) {
        if (campaign_data)
            SetBrandCampaign(nullptr);
        return;
    }
    const CampaignBundle::Result read = CampaignBundle::Read(*resource);
    if (!read.data) {
        Engine::Console::Warning("BrandCampaignManager: the campaign " + resource->Version() + " was refused (" +
                                 read.error + "); no campaign runs");
        if (campaign_data)
            SetBrandCampaign(nullptr);
        return;
    }
    // The same bytes were delivered again. Installing them once more would clear the active words
    // and the subscriptions, and the campaign would pause until the next menu entry.
    if (campaign_data && campaign_data->digest == read.data->digest)
        return;
    SetBrandCampaign(read.data);
}

// Looks once a frame, without a time limit, for the service manager and its configuration service,
// then asks for the payloads and waits for the download to end.
Engine::Task BrandCampaignManager::RetrieveRemoteConfigCampaignData()
{
    // Shared ownership held by the coroutine keeps the service alive across the waits below.
    std::shared_ptr<Corvane::RemoteConfigService> service;
    while (!service) {
        if (Corvane::IOnlineServiceManager* services = Corvane::CoreObjectManager::ServiceManager())
            service = services->GetService<Corvane::RemoteConfigService>();
        if (!service)
            co_await Engine::NextFrame();
    }
    const std::shared_ptr<Corvane::AsyncCorvaneOperation<bool>> operation = service->DownloadConfigPayloads(nullptr);
    if (!operation)
        co_return;
    co_await *operation;
    // Three things must hold: the operation succeeded, its own answer is true, and
    // OnRemoteConfigReceived has not installed a campaign during the wait.
    if (operation->IsSuccessful() && operation->Data() && !campaign_data)
        SetCampaignDataFromRemoteConfig(service.get());
}

// Unlike the coroutine, this also replaces or removes a campaign that is already installed.
// Without a service manager it passes null on, which removes the campaign.
void BrandCampaignManager::OnRemoteConfigReceived()
{
    Corvane::IOnlineServiceManager* services = Corvane::CoreObjectManager::ServiceManager();
    const std::shared_ptr<Corvane::RemoteConfigService> service =
        services != nullptr ? services->GetService<Corvane::RemoteConfigService>() : nullptr;
    SetCampaignDataFromRemoteConfig(service.get());
}

void BrandCampaignManager::OnMainMenuEnter() { InitBrandCampaignData(); }

// Turns the installed definition into running state. It is called on each menu entry but takes
// effect once for an installed campaign, because IsActive stops it afterwards. A second copy would
// undo the popup spacing that OnUpsellAvailable has changed since.
void BrandCampaignManager::InitBrandCampaignData()
{
    if (!campaign_data || campaign_data->campaign_words.empty())
        return;
    if (campaign_data->disabled_by_no_ads) {
        // Only a known profile with adverts disabled stops the campaign; without a profile it goes
        // ahead.
        const ProfileManager* profile = ProfileManager::Instance();
        if (profile != nullptr && profile->GetAdvertsDisabled())
            return;
    }
    if (IsActive())
        return;
    // A copy: the definition keeps its own list.
    std::vector<std::string> words;
    for (const std::string& word : campaign_data->campaign_words) {
        // Counts characters and not bytes: "CAFÉ" takes five bytes in UTF-8 but has four
        // characters and is kept, while "HOUSE" is dropped.
        if (CampaignBundle::CharacterCount(word) == 4)
            words.push_back(word);
    }
    // With no usable word the list becomes absent, IsActive stays false and no event is
    // subscribed.
    if (words.empty()) {
        campaign_words.reset();
        return;
    }
    campaign_words = std::move(words);
    // Lets the popup open after the first game: the results screen lowers this to 0, and
    // OnUpsellAvailable wants 0 or less.
    show_upsell_game_countdown = 1;
    campaign_word_spelled_clip.reset();
    // Without a name the clip stays empty, and OnWordSpelled then counts words silently.
    if (!campaign_data->campaign_word_spelled_audio_clip.empty())
        campaign_word_spelled_clip = Engine::AudioClip::Load(campaign_data->campaign_word_spelled_audio_clip);
    if (AudioController::Exists()) {
        // The audio controller holds the results music, so the clip is handed over to it; an empty
        // name clears the clip it held.
        AudioController::Instance()->brand_campaign_results_music =
            campaign_data->campaign_results_music_clip.empty()
                ? std::nullopt
                : Engine::AudioClip::Load(campaign_data->campaign_results_music_clip);
    }
    // OnUpsellAvailable changes the spacing as popups are shown, so it works on this copy and the
    // shared definition keeps its configured value.
    num_games_between_campaign_upsell = campaign_data->num_games_between_campaign_upsell;
    num_games_between_campaign_upsell_multiplier = campaign_data->num_games_between_campaign_upsell_multiplier;
    num_games_between_campaign_upsell_max = campaign_data->num_games_between_campaign_upsell_max;
    only_show_upsell_once = campaign_data->only_show_campaign_upsell_once;
    num_lootsie_points_per_word = campaign_data->num_lootsie_points_per_word;
    results_banner_background_colour = campaign_data->results_banner_background_colour;
    if (campaign_word_spelled_clip) {
        // The audio source is made once and reused by later campaigns; only its clip is changed.
        if (!campaign_word_spelled_audio)
            campaign_word_spelled_audio = std::make_unique<Engine::AudioSource>();
        campaign_word_spelled_audio->SetClip(campaign_word_spelled_clip);
        campaign_word_spelled_audio->SetVolume(1.0f);
    }
    // The texts are merged before the events are subscribed, so the popup's keys are in the table
    // before an event can open it.
    LoadBrandCampaignStringTable();
    SubscribeGameHooks();
}

void BrandCampaignManager::LoadBrandCampaignStringTable()
{
    if (!campaign_data || !campaign_data->brand_campaign_string_tables)
        return;
    if (Data::StringTableData* stringTable = Data::Database::Instance().GetData<Data::StringTableData>())
        LoadBrandCampaignStringTable(*stringTable);
}

// Merges only the table whose name equals the game's current language. If none does, nothing is
// added and no other language stands in.
void BrandCampaignManager::LoadBrandCampaignStringTable(Data::StringTableData& stringTable)
{
    if (!campaign_data || !campaign_data->brand_campaign_string_tables)
        return;
    std::string language = stringTable.GetCurrentLanguage();
    // Tables in the bundle are named without the resource prefix, so it is cut off before
    // comparing: "Data/strings_en" becomes "en".
    if (std::string_view(language).starts_with(Data::StringTableData::c_resourcePrefix))
        language.erase(0, Data::StringTableData::c_resourcePrefix.size());
    for (const BrandCampaignStringTable& table : campaign_data->brand_campaign_string_tables->string_tables) {
        if (table.language != language)
            continue;
        const Data::StringTableData::LoadResult result = stringTable.AddToCurrentStringTable(table.string_table);
        if (!result.Ok())
            Engine::Console::Warning("BrandCampaignManager: the campaign texts for '" + language
                                     + "' did not merge completely");
        // The first table of the language is the one used; a later one of the same name is not
        // looked at.
        return;
    }
}

// Sends one event of a fixed shape with all values as text, and does nothing without a campaign or
// analytics. extra_keys and extra_values are paired by position.
void BrandCampaignManager::SendAnalyticsEvent(std::string_view screen_name, std::string_view impression_type,
                                              std::string_view placement, bool is_ui_element, int converted,
                                              float impression_seconds, const std::vector<std::string>& extra_keys,
                                              const std::vector<std::string>& extra_values)
{
    if (!campaign_data || !Analytics::Analytics::Exists())
        return;
    char seconds[32] = "null";
    // The exact comparison works because callers without a duration pass the literal -1.0f. Other
    // values get two decimals, so 12.5 is sent as "12.50".
    if (impression_seconds != -1.0f)
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(impression_seconds));
    Analytics::AnalyticEvent event = Analytics::Analytics::Event(std::string(c_eventName), false);
    event.AddString("Brand", campaign_data->analytics_brand_name);
    event.AddString("Campaign ID", campaign_data->analytics_campaign_id);
    event.AddString("Converted", converted == -1 ? std::string("null") : std::to_string(converted));
    event.AddString("Impression Type", impression_type);
    event.AddString("Impression Seconds", std::string(seconds));
    event.AddString("Impression Count", is_ui_element ? "1" : "null");
    event.AddString("Placement", placement);
    event.AddString("App Version", Core::Parameters::AppVersion());
    event.AddString("Screen", screen_name);
    // Lists of unequal length cannot be paired, so the extras are left out as a whole while the
    // event itself is still sent.
    if (extra_keys.size() == extra_values.size()) {
        for (std::size_t i = 0; i < extra_keys.size(); ++i)
            event.AddString(extra_keys[i], extra_values[i]);
    }
    Analytics::Analytics::Send(event);
}

void BrandCampaignManager::OnGameStart() { num_campaign_words_spelled = 0; }

void BrandCampaignManager::OnWordSpelled(const std::string& word)
{
    // The campaign's words went through the same UpperCase when they were read, so the match does
    // not depend on the case of the spelled word.
    const std::string upper = CampaignBundle::UpperCase(word);
    const bool sponsored =
        campaign_words && std::find(campaign_words->begin(), campaign_words->end(), upper) != campaign_words->end();
    if (!sponsored && !debug_all_words_are_sponsored)
        return;
    ++num_campaign_words_spelled;
    // The event carries the word as it was spelled, not the upper-case form used for the match.
    SendAnalyticsEvent("Game", "Brand Word Spelled", "Middle", true, -1, -1.0f, {"Spelled Word"}, {word});
    const bool effects = AudioController::Exists() && AudioController::Instance()->sfxEnabled;
    // The sound and its own event go together; when effects are off both are skipped, though the
    // word has already been counted.
    if (campaign_word_spelled_clip && campaign_word_spelled_audio && effects) {
        campaign_word_spelled_audio->Play();
        SendAnalyticsEvent("Game", "Brand Word Spelled SFX", "Audio", false, -1, -1.0f);
    }
}

void BrandCampaignManager::OnResultsMusicStarted() { results_music_start_time = Engine::Time::time(); }

// Reports how long the music played: a start at 100.0 and a stop at 112.5 send "12.50". The start
// time doubles as a mark, where -1 means no music is being timed, so a stop without a start, or a
// second stop, sends nothing.
void BrandCampaignManager::OnResultsMusicStopped()
{
    if (results_music_start_time == -1.0)
        return;
    SendAnalyticsEvent("Results", "Brand Results Music", "Audio", false, -1,
                       static_cast<float>(Engine::Time::time() - results_music_start_time));
    results_music_start_time = -1.0;
}

// Each results screen counts as one finished game and allows one popup again. The countdown may
// fall below 0 while no popup opens.
void BrandCampaignManager::OnGameOverScreenEntry(Engine::GameObject&)
{
    upsell_shown_this_loop = false;
    --show_upsell_game_countdown;
}

// Opens the popup at most once for each results screen, when the countdown has run out, and then
// sets the next gap. With a spacing of 3, a multiplier of 1.5 and a maximum of 10, the gaps after
// the first popup are 5 (4.5 rounded up), 8 (7.5 rounded up) and then 10 (12 cut to the maximum).
void BrandCampaignManager::OnUpsellAvailable()
{
    if (!campaign_data || upsell_shown_this_loop || num_games_between_campaign_upsell == -1 ||
        show_upsell_game_countdown > 0)
        return;
    LaunchCampaignUpsell();
    upsell_shown_this_loop = true;
    // Rounding up lets small multipliers grow: 3 times 1.1 gives 4, where rounding down would stay
    // at 3 for good.
    const auto grown = static_cast<std::int32_t>(
        std::ceil(num_games_between_campaign_upsell_multiplier * static_cast<float>(num_games_between_campaign_upsell)));
    num_games_between_campaign_upsell = std::min(grown, num_games_between_campaign_upsell_max);
    show_upsell_game_countdown = num_games_between_campaign_upsell;
    // The -1 in the spacing keeps the test at the top from passing again while this campaign stays
    // active.
    if (only_show_upsell_once) {
        num_games_between_campaign_upsell = -1;
        show_upsell_game_countdown = -1;
    }
}

// Checks the popup and the campaign itself, since it can also be called by name through
// BindMembers, without the tests in OnUpsellAvailable.
void BrandCampaignManager::LaunchCampaignUpsell()
{
    QuendlePointsPopup* popup = campaign_upsell.Get();
    if (popup == nullptr || !campaign_data)
        return;
    if (!campaign_data->upsell_popup_title_string_key.empty())
        popup->SetTitle(campaign_data->upsell_popup_title_non_lootsie_string_key);
    popup->SetLargeImage(ArtSprite(campaign_data->campaign_upsell_popup_image));
    if (!campaign_data->upsell_popup_bubble_string_key.empty())
        popup->SetBubbleText(campaign_data->upsell_popup_bubble_non_lootsie_string_key, std::string(), false);
    if (campaign_words && !campaign_words->empty()) {
        // Every word alike likely.
        const int index = Engine::Random::Range(0, static_cast<int>(campaign_words->size()));
        popup->SetExampleWord((*campaign_words)[static_cast<std::size_t>(index)]);
        // The number passed is how many active words there are besides the example: with 8 words
        // it is "7".
        if (!campaign_data->upsell_popup_word_subtext_string_key.empty())
            popup->SetWordSubText(campaign_data->upsell_popup_word_subtext_non_lootsie_string_key,
                                  std::to_string(campaign_words->size() - 1));
    }
    popup->SetQuendlePointsSmallLogoVisible(false);
    popup->LaunchPopup();
    SendAnalyticsEvent("CampaignUpsellPopup", "Large Logo", "Top Middle", true, -1, -1.0f);
    // Converted 0 records that the link was offered; OnUpsellImagePressed sends the same event
    // with 1 when it is pressed.
    if (!campaign_data->upsell_popup_url.empty())
        SendAnalyticsEvent("CampaignUpsellPopup", "Image URL", "Top Middle", true, 0, -1.0f);
}

// Needs an installed campaign but not an active one.
void BrandCampaignManager::OnBrandURLPressed()
{
    if (campaign_data && !campaign_data->results_banner_url.empty())
        OpenLink(campaign_data->results_banner_url);
}

void BrandCampaignManager::OnUpsellImagePressed()
{
    if (!campaign_data || campaign_data->upsell_popup_url.empty())
        return;
    // Sent before the link is tried, so Converted 1 tells of a press and not of a page that
    // opened.
    SendAnalyticsEvent("CampaignUpsellPopup", "Image URL", "Top Middle", true, 1, -1.0f);
    OpenLink(campaign_data->upsell_popup_url);
}

} // namespace Quendle::BrandCampaign
