#pragma once
// The sponsored-word campaign manager: a component placed in the scene on an object named
// "BrandCampaignManager", which may be absent. It starts without a campaign and nothing
// installs one yet, so it stays dormant: no words count and nothing is merged.
//
// num_campaign_words_spelled counts the campaign words made in the current round and is
// read by the results screen. LoadBrandCampaignStringTable merges the campaign's string
// table for the game string table's current language into that table: the language name
// is the current language with a leading "Data/strings_" removed, and the first campaign
// table of that name is merged (its rows replace keys already present). Without a campaign,
// without campaign tables, or without a table for the language it does nothing; a table
// whose text does not merge is logged and what merged before the bad row stays. Main thread
// only.

#include "engine/core/Component.h"
#include "services/promotion/BrandCampaignData.h"

#include <cstdint>
#include <memory>

namespace Data {
class StringTableData;
}

namespace Quendle::BrandCampaign {

class BrandCampaignManager final : public Engine::Component {
    ENGINE_COMPONENT(BrandCampaignManager, "Quendle.BrandCampaign.BrandCampaignManager")

public:
    // Over the game string table of the data registry.
    void LoadBrandCampaignStringTable();
    void LoadBrandCampaignStringTable(Data::StringTableData& stringTable);

    const std::shared_ptr<BrandCampaignData>& CampaignData() const { return campaign_data; }
    std::int32_t NumCampaignWordsSpelled() const { return num_campaign_words_spelled; }

    std::shared_ptr<BrandCampaignData> campaign_data;
    std::int32_t num_campaign_words_spelled = 0;
    // Debug: every spelled word counts as a campaign word (flipped on the debug screen).
    bool debug_all_words_are_sponsored = false;
};

} // namespace Quendle::BrandCampaign
