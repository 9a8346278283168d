#pragma once
// The definition of one sponsored-word campaign: who sponsors it (for analytics), the
// sponsored words, the texts of its results banner and popup (keys of the campaign's own
// string tables, merged into the game's), its links, art and sounds, and the spacing of its
// popup.
//
// Campaigns arrive as data (CampaignBundle reads them); art is named by the name it has in
// the bundle (drawn through the manager while the campaign is installed) and sounds by the
// game's packaged clip names. Every text is plain text, shown
// as such. Plain records, shared by the manager, the banner, the popup and the reader.

#include "engine/ui/Colour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::BrandCampaign {

class BrandCampaignStringTable {
public:
    // A string-table language name: the part of its resource name after "Data/strings_".
    std::string language;
    // Text in the game's tab-separated string-table format.
    std::string string_table;
};

class BrandCampaignStringTables {
public:
    std::vector<BrandCampaignStringTable> string_tables;
};

class BrandCampaignData {
public:
    static constexpr Engine::Colour c_defaultBannerColour{0.784f, 0.259f, 0.208f, 1.0f};

    std::string analytics_brand_name;
    std::string analytics_campaign_id;
    bool disabled_by_no_ads = false;
    bool requires_lootsie = false;
    bool only_show_campaign_upsell_once = false;
    bool override_lootsie_achievement_banner = false;
    std::int32_t num_lootsie_points_per_word = 1;
    // None when the campaign brings no texts of its own.
    std::shared_ptr<BrandCampaignStringTables> brand_campaign_string_tables;
    // Clip names (empty: none).
    std::string campaign_word_spelled_audio_clip;
    std::string campaign_results_music_clip;
    // Names of art in `art` (empty: none).
    std::string results_banner_image;
    std::string bonus_lootsie_points_string_key;
    std::string results_banner_branded_title_string_key;
    std::string results_banner_branded_subtext_string_key;
    std::string results_banner_url_display_string;
    std::string results_banner_url;
    std::string results_banner_branded_link_info_string_key;
    Engine::Colour results_banner_background_colour = c_defaultBannerColour;
    std::string campaign_upsell_popup_image;
    std::int32_t num_games_between_campaign_upsell = -1;
    float num_games_between_campaign_upsell_multiplier = 1.0f;
    std::int32_t num_games_between_campaign_upsell_max = 10;
    std::string upsell_popup_title_string_key;
    std::string upsell_popup_title_non_lootsie_string_key;
    std::string upsell_popup_bubble_string_key;
    std::string upsell_popup_bubble_non_lootsie_string_key;
    std::string upsell_popup_word_subtext_string_key;
    std::string upsell_popup_word_subtext_non_lootsie_string_key;
    std::string upsell_popup_url;
    std::vector<std::string> campaign_words;

    // Art the campaign brought: its name -> SVG bytes.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> art;
    // The bundle's digest (lower-case SHA-256 hex), telling one delivery from another.
    std::string digest;
};

} // namespace Quendle::BrandCampaign
