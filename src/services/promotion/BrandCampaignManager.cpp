#include "services/promotion/BrandCampaignManager.h"

#include "engine/core/Console.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

#include <string>
#include <string_view>

namespace Quendle::BrandCampaign {

void BrandCampaignManager::LoadBrandCampaignStringTable()
{
    if (!campaign_data || !campaign_data->brand_campaign_string_tables)
        return;
    if (Data::StringTableData* stringTable = Data::Database::Instance().GetData<Data::StringTableData>())
        LoadBrandCampaignStringTable(*stringTable);
}

void BrandCampaignManager::LoadBrandCampaignStringTable(Data::StringTableData& stringTable)
{
    if (!campaign_data || !campaign_data->brand_campaign_string_tables)
        return;
    std::string language = stringTable.GetCurrentLanguage();
    if (std::string_view(language).starts_with(Data::StringTableData::c_resourcePrefix))
        language.erase(0, Data::StringTableData::c_resourcePrefix.size());
    for (const BrandCampaignStringTable& table : campaign_data->brand_campaign_string_tables->string_tables) {
        if (table.language != language)
            continue;
        const Data::StringTableData::LoadResult result = stringTable.AddToCurrentStringTable(table.string_table);
        if (!result.Ok())
            Engine::Console::Warning("BrandCampaignManager: the campaign texts for '" + language
                                     + "' did not merge completely");
        return;
    }
}

} // namespace Quendle::BrandCampaign
