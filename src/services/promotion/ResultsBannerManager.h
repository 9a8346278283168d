#pragma once
// The sponsor banner on the results screen after a round in which sponsored words were
// made: filled from the campaign (title, the count of sponsored words, the link when the
// campaign has one, the sponsor's logo when it brought one, its colour), shown 1.5 s after
// the results screen opens, kept for the display length (5 s unless set) and then sent out
// with its trigger "ui_lootsie_banner_idle_to_out".
//
// The banner is the results screen's child "QuendlePointsBanner"; its elements are looked up
// by path under it at every results entry and each one is skipped when missing. The points
// programme's elements are always hidden. Texts are keys of the game's string table (where
// the campaign's texts are merged), shown as plain text; the link text is the campaign's
// display key, or the link itself when there is none. The display task stops when the
// results screen or the banner is gone (a results screen is made afresh for every round);
// one that is only hidden is waited for a frame, then the banner shows anyway. Campaign
// events go through the campaign manager. Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "engine/ui/Colour.h"

#include <string>
#include <string_view>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Quendle::BrandCampaign {

class BrandCampaignManager;

class ResultsBannerManager final : public Engine::Component {
    ENGINE_COMPONENT(ResultsBannerManager, "Quendle.BrandCampaign.ResultsBannerManager")

public:
    static constexpr Engine::Colour DEFAULT_RESULTS_BANNER_BACKGROUND_COLOUR{0.784f, 0.259f, 0.208f, 1.0f};
    static constexpr std::string_view c_bannerName = "QuendlePointsBanner";
    static constexpr std::string_view c_exitTrigger = "ui_lootsie_banner_idle_to_out";
    static constexpr double c_showDelay = 1.5;

    static void BindMembers(Engine::TypeBinder<ResultsBannerManager>&) {}

    void OnGameOverScreenEntry(Engine::GameObject& screen);
    void InitResultsBannerVariables();
    void PopulateResultsBanner();
    void PopulateBrandCampaignWithURLVersion();
    void PopulateBrandCampaignVersion();
    Engine::Task ShowResultsBanner();

    Engine::Handle<Engine::GameObject> game_over_screen;
    float results_banner_display_length = 5.0f;
    Engine::Colour background_colour = DEFAULT_RESULTS_BANNER_BACKGROUND_COLOUR;
    Engine::Handle<Engine::GameObject> results_banner;
    Engine::Handle<Engine::Image> background;
    Engine::Handle<Engine::Text> lootsie_points_earned_text;
    Engine::Handle<Engine::Text> campaign_points_earned_text;
    Engine::Handle<Engine::Text> lootsie_error_text;
    Engine::Handle<Engine::GameObject> daily_quendlepoints_limit_reached_text;
    Engine::Handle<Engine::GameObject> global_daily_quendlepoints_limit_reached_text;
    Engine::Handle<Engine::Text> brand_only_title_text;
    Engine::Handle<Engine::Text> brand_only_subtext;
    Engine::Handle<Engine::Text> brand_and_url_title_text;
    Engine::Handle<Engine::Text> brand_and_url_subtext;
    Engine::Handle<Engine::Text> brand_and_url_link_info_text;
    Engine::Handle<Engine::Text> brand_and_url_link_text;
    Engine::Handle<Engine::GameObject> quendle_points_logo;
    Engine::Handle<Engine::Image> brand_campaign_logo;
    Engine::Handle<Engine::GameObject> lootsie_marketplace_button;
    Engine::Handle<BrandCampaignManager> brand_campaign_manager;

protected:
    void Start() override;

private:
    BrandCampaignManager* Manager();
    void Show(const Engine::Handle<Engine::Text>& text, const std::string& value);

    Engine::CoroutineHandle m_display;
    bool m_linkBound = false;
};

} // namespace Quendle::BrandCampaign
