#pragma once
// The definition of one sponsored-word campaign, as far as the game reads it now: the
// campaign's own string tables by language. Each table holds text in the game's
// tab-separated string format under a language name (the part of a string-table resource
// name after "Data/strings_"). Nothing installs a campaign yet, so the manager stays
// dormant. Plain records, shared by the manager and whoever installs them.

#include <memory>
#include <string>
#include <vector>

namespace Quendle::BrandCampaign {

class BrandCampaignStringTable {
public:
    std::string language;
    std::string string_table;
};

class BrandCampaignStringTables {
public:
    std::vector<BrandCampaignStringTable> string_tables;
};

class BrandCampaignData {
public:
    // None when the campaign brings no texts of its own.
    std::shared_ptr<BrandCampaignStringTables> brand_campaign_string_tables;
};

} // namespace Quendle::BrandCampaign
