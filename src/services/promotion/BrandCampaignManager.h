#pragma once
// The sponsored-word campaign manager: a component placed in the scene on an object named
// "BrandCampaignManager" (the results screen and the debug screen look it up by that name).
//
// It starts without a campaign. The backend's remote configuration brings one: the
// resource "BrandCampaign" with its downloaded payload, read by CampaignBundle (verified
// and bounded; a bundle that is refused is logged and leaves the manager without a
// campaign). Without the resource, or without its payload, any campaign is removed, so the
// manager stays dormant: no word counts, no banner, no popup, no campaign analytics. An
// installed campaign becomes active at the next main-menu entry: its four-letter words
// (others are dropped, from a copy) count when made in a round (upper case, as the round's
// letters are), each playing the sponsor's sound when effects are on, the results screen
// plays its music, the results banner shows the count, and its popup opens every few games
// by its spacing. Its string tables merge into the game's string table, where the banner
// and the popup find their texts. Campaign art is handed to the renderer (RuntimeArt) while
// the campaign is installed. Every campaign event goes to analytics as "Ad Campaign Event".
// Links open only through the safe link opener. Main thread only; a scene component.

#include "backend/services/AsyncCorvaneOperation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "engine/ui/Colour.h"
#include "services/promotion/BrandCampaignData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Data {
class StringTableData;
}
namespace Engine {
class GameObject;
}
namespace Quendle::Corvane {
class RemoteConfigService;
}

namespace Quendle::BrandCampaign {

class QuendlePointsPopup;

class BrandCampaignManager final : public Engine::Component {
    ENGINE_COMPONENT(BrandCampaignManager, "Quendle.BrandCampaign.BrandCampaignManager")

public:
    static constexpr std::string_view c_objectName = "BrandCampaignManager";
    static constexpr std::string_view campaign_object_name = "BrandCampaignData";
    static constexpr std::string_view c_eventName = "Ad Campaign Event";

    static void BindMembers(Engine::TypeBinder<BrandCampaignManager>& binder);

    // The manager on the scene's "BrandCampaignManager" object, or null.
    static BrandCampaignManager* Find();

    void SetBrandCampaign(std::shared_ptr<BrandCampaignData> data);
    void SetCampaignDataFromRemoteConfig(Corvane::RemoteConfigService* service);
    Engine::Task RetrieveRemoteConfigCampaignData();
    void InitBrandCampaignData();
    // Over the game string table of the data registry.
    void LoadBrandCampaignStringTable();
    void LoadBrandCampaignStringTable(Data::StringTableData& stringTable);
    // `converted` -1 and `impression_seconds` -1 are sent as "null".
    void SendAnalyticsEvent(std::string_view screen_name, std::string_view impression_type, std::string_view placement,
                            bool is_ui_element, int converted, float impression_seconds,
                            const std::vector<std::string>& extra_keys = {},
                            const std::vector<std::string>& extra_values = {});
    void LaunchCampaignUpsell();
    void OnBrandURLPressed();
    void OnUpsellImagePressed();

    void OnRemoteConfigReceived();
    void OnMainMenuEnter();
    void OnGameStart();
    void OnWordSpelled(const std::string& word);
    void OnGameOverScreenEntry(Engine::GameObject& screen);
    void OnUpsellAvailable();
    void OnResultsMusicStarted();
    void OnResultsMusicStopped();

    const std::shared_ptr<BrandCampaignData>& CampaignData() const { return campaign_data; }
    std::int32_t NumCampaignWordsSpelled() const { return num_campaign_words_spelled; }
    std::int32_t NumLootsiePointsPerWord() const { return num_lootsie_points_per_word; }
    Engine::Colour ResultsBannerBackgroundColour() const { return results_banner_background_colour; }
    // Whether the installed campaign is active (its words are counted).
    bool IsActive() const { return campaign_words.has_value() && !campaign_words->empty(); }
    // The sprite that draws the installed campaign's art of that name; empty for none.
    std::string ArtSprite(std::string_view art) const;
    std::int32_t ShowUpsellGameCountdown() const { return show_upsell_game_countdown; }
    std::int32_t NumGamesBetweenCampaignUpsell() const { return num_games_between_campaign_upsell; }

    std::shared_ptr<BrandCampaignData> campaign_data;
    std::string campaign_remote_config_name = "BrandCampaign";
    Engine::Handle<QuendlePointsPopup> campaign_upsell;
    bool upsell_shown_this_loop = false;
    bool only_show_upsell_once = false;
    std::int32_t num_games_between_campaign_upsell = 0;
    float num_games_between_campaign_upsell_multiplier = 1.0f;
    std::int32_t num_games_between_campaign_upsell_max = 10;
    std::int32_t show_upsell_game_countdown = -1;
    std::int32_t num_lootsie_points_per_word = 1;
    Engine::Colour results_banner_background_colour = BrandCampaignData::c_defaultBannerColour;
    std::unique_ptr<Engine::AudioSource> campaign_word_spelled_audio;
    std::optional<Engine::AudioClip> campaign_word_spelled_clip;
    std::optional<std::vector<std::string>> campaign_words;
    std::int32_t num_campaign_words_spelled = 0;
    double results_music_start_time = -1.0;
    // Debug: every spelled word counts as a campaign word (flipped on the debug screen).
    bool debug_all_words_are_sponsored = false;

    ~BrandCampaignManager() override;

protected:
    void Start() override;

private:
    void UnsubscribeGameHooks();
    void SubscribeGameHooks();
    void WithdrawArt();

    std::vector<std::function<void()>> m_unsubscribe;
    // The campaign's art name -> its run-time sprite.
    std::vector<std::pair<std::string, std::string>> m_artSprites;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quendle::BrandCampaign
