#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "services/promotion/BrandCampaignManager.h"
#include "text/data/StringTableData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::BrandCampaign {
namespace {

// A Spanish device's string table with one game text, and a manager in a playing scene.
class BrandCampaignManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ConsoleCapture quiet;
        m_table = std::make_unique<Data::StringTableData>(Data::StringTableData::DeviceLanguage{"es", "es_ES", 34});
        ASSERT_EQ(m_table->GetCurrentLanguage(), "Data/strings_spanish");
        ASSERT_TRUE(m_table->AddToCurrentStringTable("Strings\nGAME_TITLE\tPalabras\tmenu\n").Ok());
    }

    static std::shared_ptr<BrandCampaignData> Campaign()
    {
        auto campaign = std::make_shared<BrandCampaignData>();
        campaign->brand_campaign_string_tables = std::make_shared<BrandCampaignStringTables>();
        campaign->brand_campaign_string_tables->string_tables = {
            {"english", "Strings\nBRAND_TITLE\tBrought to you by\tbrand\n"},
            {"spanish", "Strings\nBRAND_TITLE\tPatrocinado por\tbrand\nGAME_TITLE\tPalabras de marca\tbrand\n"},
            {"spanish", "Strings\nBRAND_TITLE\tsecond table\tbrand\n"},
        };
        return campaign;
    }

    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    BrandCampaignManager& m_manager =
        Engine::GameObject::Create("BrandCampaignManager").AddComponent<BrandCampaignManager>();
    std::unique_ptr<Data::StringTableData> m_table;
};

TEST_F(BrandCampaignManagerTest, DormantWithoutACampaign)
{
    EXPECT_EQ(m_manager.NumCampaignWordsSpelled(), 0);
    EXPECT_EQ(m_manager.CampaignData(), nullptr);
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "BRAND_TITLE");

    m_manager.campaign_data = std::make_shared<BrandCampaignData>();
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras");
}

TEST_F(BrandCampaignManagerTest, MergesTheFirstTableOfTheCurrentLanguageOverTheGameTexts)
{
    m_manager.campaign_data = Campaign();
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "Patrocinado por");
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras de marca");
}

TEST_F(BrandCampaignManagerTest, NoTableForTheLanguageMergesNothing)
{
    auto campaign = Campaign();
    campaign->brand_campaign_string_tables->string_tables.erase(
        campaign->brand_campaign_string_tables->string_tables.begin() + 1,
        campaign->brand_campaign_string_tables->string_tables.end());
    m_manager.campaign_data = campaign;
    m_manager.LoadBrandCampaignStringTable(*m_table);
    EXPECT_EQ(m_table->Translate("BRAND_TITLE"), "BRAND_TITLE");
    EXPECT_EQ(m_table->Translate("GAME_TITLE"), "Palabras");
}

} // namespace
} // namespace Quendle::BrandCampaign
