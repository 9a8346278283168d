/*
 * Tests how the string table picks its text file and Accept-Language header from the device
 * language, how platform language codes become numbers, and how the debug override changes
 * language at run time. A fake connection registers itself process-wide and records the headers it
 * is given. The override tests run whole sequences in child processes, which report success or
 * failure through their exit code, because the override outlives a single test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "services/promotion/BrandCampaignManager.h"
#include "tests/text/data/StringTableTestSupport.h"
#include "text/data/Database.h"
#include "core/platform/SystemLanguage.h"
#include "text/data/StringTableData.h"

namespace {

using Data::StringTableData;

// Registers its own address on construction and releases it on destruction, which is why it cannot
// be copied. It must exist before the table that is to hand it a header.
class FakeConnection : public Quendle::Corvane::IRequestManager {
public:
    float RequestTimeout() const override { return 15.0f; }
    void SetRequestTimeout(float) override {}
    void SendRequest(std::shared_ptr<Quendle::Corvane::Request>) override {}
    void UpdateRequests() override {}
    FakeConnection() { Quendle::Corvane::CoreObjectManager::SetServerConnection(this); }
    ~FakeConnection() override { Quendle::Corvane::CoreObjectManager::Release(this); }
    FakeConnection(const FakeConnection&) = delete;
    FakeConnection& operator=(const FakeConnection&) = delete;

    bool IsReady() const override { return true; }
    // Appends instead of overwriting, so tests can check how often a header was sent as well as
    // its text.
    void SetLanguageAcceptHeader(std::string_view content) override { headers.emplace_back(content); }

    std::vector<std::string> headers;
};

// One device language with the file and header expected for it. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct ChoiceCase {
    const char* name;
    StringTableData::DeviceLanguage device;
    const char* resource;
    const char* header;
};

class LanguageChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LanguageChoice, PicksTheFileAndHandsTheHeaderToTheConnection)
{
    const ChoiceCase& c = GetParam();
    FakeConnection connection;
    const StringTableData table(c.device);
    EXPECT_EQ(table.TextResource(), c.resource);
    // With no override set, the current language is the whole resource path; under an override it
    // is the bare name, such as "spanish".
    EXPECT_EQ(table.GetCurrentLanguage(), c.resource);
    // Comparing the whole list also fails when the header is sent twice or not at all.
    EXPECT_EQ(connection.headers, std::vector<std::string>{c.header});
}


// File and header are chosen separately: Thai reads the English file but still asks for "th". For
// the file, code and region count for more than the number: zh-CN with region TW and number 40
// gets traditional Chinese, while code "x" with the same 40 gets the English file and a zh-CN
// header. The device's language leads the header, then English at 0.7 and anything at 0.5. Mexican
// Spanish puts plain Spanish at 0.7 and moves English to 0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageChoice,
    testing::Values(
        ChoiceCase{"ZhHantInCapitals", {"ZH-HANT", "CN", 41}, "Data/strings_chinese_traditional",
                   "zh-TW,en;q=0.7,*;q=0.5"},
        ChoiceCase{"ZhCnWithTaiwanLocale", {"zh-CN", "TW", 40}, "Data/strings_chinese_traditional",
                   "zh-TW,en;q=0.7,*;q=0.5"},
        ChoiceCase{"ZhTw", {"zh-tw", "", 41}, "Data/strings_chinese_traditional", "zh-TW,en;q=0.7,*;q=0.5"},
        ChoiceCase{"ZhWithChinaLocale", {"zh", "CN", 40}, "Data/strings_chinese_simplified", "zh-CN,en;q=0.7,*;q=0.5"},
        ChoiceCase{"Malay", {"ms-MY", "MY", 42}, "Data/strings_malay", "ms,en;q=0.7,*;q=0.5"},
        ChoiceCase{"MexicanSpanish", {"es-mx", "MX", 34}, "Data/strings_mexican_spanish",
                   "es-MX,es;q=0.7,en;q=0.6,*;q=0.5"},
        ChoiceCase{"SpainSpanish", {"es-ES", "ES", 34}, "Data/strings_spanish", "es,en;q=0.7,*;q=0.5"},
        ChoiceCase{"BareSpanish", {"es", "", 34}, "Data/strings_spanish", "es,en;q=0.7,*;q=0.5"},
        ChoiceCase{"ThaiReadsEnglish", {"th", "TH", 36}, "Data/strings_english", "th,en;q=0.7,*;q=0.5"},
        ChoiceCase{"French", {"fr", "FR", 14}, "Data/strings_french", "fr,en;q=0.7,*;q=0.5"},
        ChoiceCase{"English", {"en", "US", 10}, "Data/strings_english", "en,*;q=0.5"},
        ChoiceCase{"CzechBelowTheTable", {"cs", "CZ", 7}, "Data/strings_english", "cs,en;q=0.7,*;q=0.5"},
        ChoiceCase{"EstonianInsideTheTable", {"et", "EE", 11}, "Data/strings_english", "et,en;q=0.7,*;q=0.5"},
        ChoiceCase{"Vietnamese", {"vi", "VN", 39}, "Data/strings_vietnamese", "vi,en;q=0.7,*;q=0.5"},
        ChoiceCase{"ChineseSimplifiedValueWithoutOverride", {"x", "", 40}, "Data/strings_english",
                   "zh-CN,en;q=0.7,*;q=0.5"},
        ChoiceCase{"UnknownValue", {"xx", "", 42}, "Data/strings_english", "en,*;q=0.5"},
        ChoiceCase{"OutsideTheEnumeration", {"xx", "", 99}, "Data/strings_english", "en,*;q=0.5"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(LanguageChoice, WithoutAConnectionTheTableIsStillMade)
{
    // Holds only if each earlier fake connection has released itself. If not, the test stops here,
    // as it would no longer show the case without a connection.
    ASSERT_EQ(Quendle::Corvane::CoreObjectManager::ServerConnection(), nullptr);
    const StringTableData table(StringTableData::DeviceLanguage{"es", "ES", 34});
    EXPECT_EQ(table.TextResource(), "Data/strings_spanish");
    EXPECT_EQ(table.AcceptLanguageHeader(), "es,en;q=0.7,*;q=0.5");
}

TEST(SystemLanguage, ReadsThePlatformLanguageCode)
{
    // Plain "zh" is settled by the locale: zh_TW and zh_HK give 41, zh_CN gives 40. Capitals make
    // no difference ("EN" gives 10), and an unknown code such as "xx" gives 42.
    const struct {
        const char* code;
        const char* locale;
        int expected;
    } cases[] = {
        {"es", "es_ES", 34}, {"EN", "en_GB", 10},   {"zh", "zh_TW", 41}, {"zh", "zh_HK", 41},
        {"zh", "zh_CN", 40}, {"zh-Hant", "", 41},   {"iw", "", 17},      {"nb", "nb_NO", 26},
        {"th", "th_TH", 36}, {"pt-BR", "pt_BR", 28}, {"xx", "", 42},      {"", "", 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Quendle::Core::SystemLanguage::FromLanguageCode(c.code, c.locale), c.expected)
            << c.code << " " << c.locale;
    }
}

// The debug override and the registry are process-wide and never reset, so each sequence
// runs in a child process of its own.
void ExpectLanguage(const StringTableData& table, const std::string& language, const char* step)
{
    // Runs in the child process, where the exit code is what the parent checks, so a mismatch is
    // printed to stderr and ends the child with 1.
    if (table.GetCurrentLanguage() != language) {
        std::cerr << step << ": current language " << table.GetCurrentLanguage() << ", expected " << language;
        std::exit(1);
    }
}

void RunNextSequence()
{
    StringTableTest::ResourceFolder folder;
    // Only English and Spanish files are written, so that the first step can show what happens to
    // a language without a file.
    folder.WriteStrings("english", "Key\tValue\nID_HELLO\tHello\n");
    folder.WriteStrings("spanish", "Key\tValue\nID_HELLO\tHola\n");
    FakeConnection connection;
    StringTableData::SetOverrideLanguage_Next();
    // This one reference serves every later step, so each override has to change this table in
    // place.
    StringTableData& table = *Data::Database::Instance().GetData<StringTableData>();
    ExpectLanguage(table, "chinese_simplified", "first next");
    // Chinese has no file here: the resource name is the Chinese one, yet the text comes from
    // English. The single header is still the English one, not one for the override.
    if (table.TextResource() != "Data/strings_chinese_simplified" || table.Translate("ID_HELLO") != "Hello"
        || connection.headers != std::vector<std::string>{"en,*;q=0.5"}) {
        std::cerr << "first next: " << table.TextResource() << " " << table.Translate("ID_HELLO");
        std::exit(1);
    }
    // With a campaign in the scene, the reload merges its texts for the new language again.
    const auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    auto& campaign = Engine::GameObject::Create("BrandCampaignManager")
                         .AddComponent<Quendle::BrandCampaign::BrandCampaignManager>();
    campaign.campaign_data = std::make_shared<Quendle::BrandCampaign::BrandCampaignData>();
    campaign.campaign_data->brand_campaign_string_tables =
        std::make_shared<Quendle::BrandCampaign::BrandCampaignStringTables>();
    // The campaign's table is named by language and holds the same tab-separated text as the
    // files. It is in place before the switch to Spanish, so the reload can pick it up.
    campaign.campaign_data->brand_campaign_string_tables->string_tables.push_back(
        {"spanish", "Key\tValue\nID_BRAND\tPalabra patrocinada\n"});
    StringTableData::SetOverrideLanguage("spanish");
    ExpectLanguage(table, "spanish", "spanish");
    // "Hola" shows the Spanish file was read, and the second text shows the campaign's table was
    // merged on top.
    if (table.Translate("ID_HELLO") != "Hola" || table.Translate("ID_BRAND") != "Palabra patrocinada"
        || !StringTableData::GetLanguageOverrideActive()) {
        std::cerr << "spanish: " << table.Translate("ID_HELLO") << " / " << table.Translate("ID_BRAND");
        std::exit(1);
    }
    // Vietnamese is the end of the list: next wraps round to English, and previous goes back from
    // English to Vietnamese.
    StringTableData::SetOverrideLanguage("vietnamese");
    StringTableData::SetOverrideLanguage_Next();
    ExpectLanguage(table, "english", "next from vietnamese");
    StringTableData::SetOverrideLanguage_Previous();
    ExpectLanguage(table, "vietnamese", "previous from english");
    // A name outside the list keeps the last listed file.
    StringTableData::SetOverrideLanguage("../../secret");
    ExpectLanguage(table, "../../secret", "unknown name");
    // The unknown name is reported as the current language but does not become part of a file
    // path. The header count is still 1 after all the switches, so no override sent another.
    if (table.TextResource() != "Data/strings_vietnamese" || connection.headers.size() != 1) {
        std::cerr << "unknown name loaded " << table.TextResource();
        std::exit(1);
    }
    // The parent expects an exit with code 0; simply returning would fail its test.
    std::exit(0);
}

// Needs a process where no override has been set, since it checks what previous does as the very
// first step. The name switches to Vietnamese although only an English file exists.
void RunPreviousSequence()
{
    StringTableTest::ResourceFolder folder;
    folder.WriteStrings("english", "Key\tValue\nID_HELLO\tHello\n");
    StringTableData::SetOverrideLanguage_Previous();
    ExpectLanguage(*Data::Database::Instance().GetData<StringTableData>(), "vietnamese", "first previous");
    std::exit(0);
}

TEST(DebugLanguageOverride, NextCyclesFromChineseAndWraps)
{
    EXPECT_EXIT(RunNextSequence(), testing::ExitedWithCode(0), "");
}

TEST(DebugLanguageOverride, FirstPreviousGoesToTheLastLanguage)
{
    EXPECT_EXIT(RunPreviousSequence(), testing::ExitedWithCode(0), "");
}

} // namespace
