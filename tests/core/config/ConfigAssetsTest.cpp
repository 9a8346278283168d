/*
 * Checks how configuration assets are loaded from JSON resources, looked up by type and replaced.
 * Most tests write files into the fixture's resource folder, ask for the ProjectConfig or
 * ConfigManager instance and inspect what came back. Both instances stay held once loaded, so a
 * rewritten file is only seen after Destroy or Unload. The seal key tests follow a key from its
 * text to the save store, and the last test loads the project's own assets instead of written
 * ones.
 */
#include "core/config/BuildIdentity.h"
#include "core/config/ConfigManager.h"
#include "core/config/ProjectConfig.h"
#include "core/config/StorageConfig.h"
#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"
#include "engine/core/Console.h"
#include "storage/JournalSettings.h"
#include "tests/engine/assets/AssetTestFiles.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace Quendle::Core {
namespace {

class BaseSettings : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "TestBaseSettings";
    std::string_view TypeName() const override { return TYPE_NAME; }
    std::string id;

protected:
    void ReadFields(Engine::AssetFields& fields) override { fields.ReadString("id", id); }
};

// Inherits the id field and its reading but has its own dynamic type, which lets the tests tell an
// exact type match from an is-a match.
class DerivedSettings : public BaseSettings {
public:
    static constexpr std::string_view TYPE_NAME = "TestDerivedSettings";
    std::string_view TypeName() const override { return TYPE_NAME; }
};

std::shared_ptr<BaseSettings> MakeBase(std::string id)
{
    auto settings = std::make_shared<BaseSettings>();
    settings->id = std::move(id);
    return settings;
}

std::shared_ptr<DerivedSettings> MakeDerived(std::string id)
{
    auto settings = std::make_shared<DerivedSettings>();
    settings->id = std::move(id);
    return settings;
}

// Gives a marker for null and for an asset that is not a BaseSettings, so a failed lookup shows as
// a text mismatch instead of a null dereference.
std::string IdOf(const std::shared_ptr<Engine::DataAsset>& asset)
{
    auto settings = std::dynamic_pointer_cast<BaseSettings>(asset);
    return settings ? settings->id : "<none>";
}

// Each test starts with nothing held, so Instance reads the fixture's folder.
class ConfigAssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::DataAssetRegistry::Register<BaseSettings>();
        Engine::DataAssetRegistry::Register<DerivedSettings>();
        ForgetHeld();
    }
    void TearDown() override { ForgetHeld(); }

    // Instance loads or creates an asset when none is held, and that asset is then destroyed, so
    // nothing is held afterwards whatever came before. The capture takes the console lines this
    // can cause.
    static void ForgetHeld()
    {
        Engine::ConsoleCapture quiet;
        Engine::DataAssets::Destroy(ProjectConfig::Instance());
        Engine::DataAssets::Destroy(ConfigManager::Instance());
    }

    // As a member it exists before SetUp and until after TearDown, so both ForgetHeld calls run
    // while the folder is in place.
    Engine::Testing::ResourceFolder m_folder;
};

TEST_F(ConfigAssetsTest, MissingOrMistypedResourceGivesEmptyInstances)
{
    Engine::ConsoleCapture capture;
    auto project = ProjectConfig::Instance();
    ASSERT_TRUE(project);
    EXPECT_EQ(project->AppName(), "");
    EXPECT_EQ(project->BuildVersion(), "");
    EXPECT_TRUE(project->Configs.empty());
    EXPECT_FALSE(project->GetConfig<BaseSettings>());
    // The empty fallback is held too: a second call gives the same object, not another one.
    EXPECT_EQ(ProjectConfig::Instance(), project);
    EXPECT_TRUE(ConfigManager::Instance()->AllConfigs.empty());
    EXPECT_FALSE(capture.Lines().empty());

    ForgetHeld();
    // Two kinds of bad input: a file that declares another type than the one asked for, and a
    // right type whose list field holds a number.
    m_folder.Write("ProjectConfig.json", R"({"type": "ConfigManager", "fields": {}})");
    m_folder.Write("ConfigManagerData.json", R"({"type": "ConfigManager", "fields": {"AllConfigs": 3}})");
    EXPECT_EQ(ProjectConfig::Instance()->AppName(), "");
    // typeid reports the dynamic type only for a polymorphic object, so it is given a reference to
    // the asset and not the shared_ptr.
    const Engine::DataAsset& fallback = *ProjectConfig::Instance();
    EXPECT_EQ(typeid(fallback), typeid(ProjectConfig));
    EXPECT_TRUE(ConfigManager::Instance()->AllConfigs.empty());
}

TEST_F(ConfigAssetsTest, ProjectConfigReadsItsFieldsAndTellsExactTypeFromSubtype)
{
    // The null entry keeps its slot, giving a size of 3. The derived entry stands before the base
    // one, which is what separates the two kinds of lookup below.
    m_folder.Write("ProjectConfig.json", R"({"type": "ProjectConfig", "fields": {
        "m_appName": "App", "m_appShortName": "AP", "m_buildNumber": "12", "m_buildTime": "2024-01-02 03:04",
        "m_buildBundleIdentifier": "com.example.app", "m_buildVersion": "1.2.3",
        "m_iTunesApplicationIdentifier": "id9", "m_googlePlayProjectIdentifier": "gp7",
        "Configs": [
            null,
            {"type": "TestDerivedSettings", "fields": {"id": "derived"}},
            {"type": "TestBaseSettings", "fields": {"id": "base"}}
        ]}})");
    auto project = ProjectConfig::Instance();
    EXPECT_EQ(project->AppName(), "App");
    EXPECT_EQ(project->AppShortName(), "AP");
    EXPECT_EQ(project->BuildNumber(), "12");
    EXPECT_EQ(project->BuildTime(), "2024-01-02 03:04");
    EXPECT_EQ(project->BuildBundleIdentifier(), "com.example.app");
    EXPECT_EQ(project->BuildVersion(), "1.2.3");
    EXPECT_EQ(project->iTunesApplicationIdentifier(), "id9");
    EXPECT_EQ(project->GooglePlayProjectIdentifier(), "gp7");
    ASSERT_EQ(project->Configs.size(), 3u);

    // Passing a type asks for an exact match, so BaseSettings skips the derived entry in front of
    // it. The template form takes the first entry that is a T, so the same question answers
    // "derived".
    EXPECT_EQ(IdOf(project->GetConfig(typeid(BaseSettings))), "base");
    EXPECT_EQ(IdOf(project->GetConfig(typeid(DerivedSettings))), "derived");
    EXPECT_EQ(project->GetConfig(typeid(ProjectConfig)), nullptr);
    EXPECT_EQ(IdOf(project->GetConfig<BaseSettings>()), "derived");
    EXPECT_EQ(IdOf(project->GetConfig<DerivedSettings>()), "derived");
}

TEST_F(ConfigAssetsTest, InstanceKeepsTheLoadedAssetUntilTheEngineUnloadsIt)
{
    m_folder.Write("ProjectConfig.json", R"({"type": "ProjectConfig", "fields": {"m_appName": "First"}})");
    auto first = ProjectConfig::Instance();
    m_folder.Write("ProjectConfig.json", R"({"type": "ProjectConfig", "fields": {"m_appName": "Second"}})");
    EXPECT_EQ(ProjectConfig::Instance()->AppName(), "First");
    // After Unload the next Instance reads the file again. The pointer in first still owns the old
    // object, which keeps its old values.
    Engine::DataAssets::Unload(ProjectConfig::ASSET_NAME);
    EXPECT_EQ(ProjectConfig::Instance()->AppName(), "Second");
    EXPECT_EQ(first->AppName(), "First");
}

TEST_F(ConfigAssetsTest, ConfigManagerAnswersTheFirstEntryThatIsAT)
{
    m_folder.Write("ConfigManagerData.json", R"({"type": "ConfigManager", "fields": {"AllConfigs": [
        {"type": "TestBaseSettings", "fields": {"id": "one"}},
        {"type": "TestDerivedSettings", "fields": {"id": "two"}},
        {"type": "TestDerivedSettings", "fields": {"id": "three"}}
    ]}})");
    auto manager = ConfigManager::Instance();
    EXPECT_EQ(IdOf(manager->GetConfig<BaseSettings>()), "one");
    EXPECT_EQ(IdOf(manager->GetConfig<DerivedSettings>()), "two");
    EXPECT_FALSE(manager->GetConfig<Storage::StorageConfig>());

    // The destroyed entry keeps its slot in the list, so GetConfig has to pass over it to reach
    // the next match.
    Engine::DataAssets::Destroy(manager->AllConfigs[1]);
    EXPECT_EQ(IdOf(manager->GetConfig<DerivedSettings>()), "three");
}

TEST_F(ConfigAssetsTest, SetConfigReplacesTheSameTypeDropsDeadSlotsAndAppends)
{
    ConfigManager manager;
    auto dead = MakeBase("dead");
    manager.AllConfigs = {MakeBase("old base"), nullptr, MakeDerived("derived"), dead};
    // The last slot still holds a non-null pointer, so SetConfig has to recognise a destroyed
    // asset as well as a null one.
    Engine::DataAssets::Destroy(dead);

    // Of the four slots only "derived" survives: "old base" has the same exact type, and the null
    // and destroyed slots are dropped. A DerivedSettings does not count as a BaseSettings here.
    // The new entry goes to the end, not into the old one's place.
    manager.SetConfig(MakeBase("new base"));
    ASSERT_EQ(manager.AllConfigs.size(), 2u);
    EXPECT_EQ(IdOf(manager.AllConfigs[0]), "derived");
    EXPECT_EQ(IdOf(manager.AllConfigs[1]), "new base");

    manager.SetConfig(MakeDerived("new derived"));
    ASSERT_EQ(manager.AllConfigs.size(), 2u);
    EXPECT_EQ(IdOf(manager.AllConfigs[0]), "new base");
    EXPECT_EQ(IdOf(manager.AllConfigs[1]), "new derived");

    Engine::ConsoleCapture capture;
    // Null leaves the list as it was and reports one console line.
    manager.SetConfig(nullptr);
    EXPECT_EQ(manager.AllConfigs.size(), 2u);
    EXPECT_EQ(capture.Lines().size(), 1u);

    manager.Clear();
    EXPECT_TRUE(manager.AllConfigs.empty());
}

TEST_F(ConfigAssetsTest, SealKeyIsTwentyTwoHexDigitsAndNeverLogged)
{
    struct Case {
        const char* fields;
        bool loads;
        // Compared only when loads is true; refused rows are checked against the default key.
        Storage::StorageConfig::Key key;
    };
    const Storage::StorageConfig::Key other = {0xA0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0xFF};
    // Two digits make one byte, so 22 digits fill the 11 bytes of a key, in either letter case.
    // The refused rows have 24 or 21 digits, a letter outside hex, a leading sign, or a number
    // where text is needed. A missing field is not an error and gives the default.
    const Case cases[] = {
        {R"({})", true, Storage::StorageConfig::c_defaultSealKey},
        {R"({"m_sealKey": "A00102030405060708090aFf"})", false, {}},
        {R"({"m_sealKey": "a00102030405060708090aFf"})", false, {}},
        {R"({"m_sealKey": "a0010203040506070809ff"})", true, other},
        {R"({"m_sealKey": "A0010203040506070809FF"})", true, other},
        {R"({"m_sealKey": "a0010203040506070809f"})", false, {}},
        {R"({"m_sealKey": "g0010203040506070809ff"})", false, {}},
        {R"({"m_sealKey": "+0010203040506070809ff"})", false, {}},
        {R"({"m_sealKey": 5})", false, {}},
    };
    for (const Case& c : cases) {
        m_folder.Write("ConfigManagerData.json",
            std::string(R"({"type": "ConfigManager", "fields": {"AllConfigs": [{"type": "StorageConfig", "fields": )")
                + c.fields + "}]}}");
        Engine::ConsoleCapture capture;
        auto config = ConfigManager::Instance()->GetConfig<Storage::StorageConfig>();
        EXPECT_EQ(static_cast<bool>(config), c.loads) << c.fields;
        EXPECT_EQ(Storage::StorageConfig::ConfiguredSealKey(), c.loads ? c.key : Storage::StorageConfig::c_defaultSealKey)
            << c.fields;
        // Every key text in the table contains these digits, so finding them in a console line
        // means the value was echoed.
        for (const auto& line : capture.Texts()) {
            EXPECT_EQ(line.find("0809"), std::string::npos) << line;
        }
        // Without this the next row would still be answered by the instance loaded from this row's
        // file.
        ForgetHeld();
    }
}

TEST_F(ConfigAssetsTest, ConfiguredSealKeyReachesTheSaveStore)
{
    m_folder.Write("ConfigManagerData.json", R"({"type": "ConfigManager", "fields": {"AllConfigs": [
        {"type": "StorageConfig", "fields": {"m_sealKey": "000102030405060708090a"}}]}})");
    Storage::StorageConfig::ApplyToStore();
    const Storage::JournalSettings::SealKeyBytes expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(Storage::JournalSettings::SealKey(), expected);
    // The store's key outlives this test, so it is put back for the tests that run after it.
    Storage::JournalSettings::ResetSealKey();
}

TEST(AuthoredConfigTest, ProjectAssetsLoadCleanAndMatchTheBuild)
{
    Engine::Testing::ResourceFolder isolation;
    // Constructing the folder points the resource root at it, so the source tree's assets have to
    // be selected afterwards.
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    Engine::ConsoleCapture capture;
    Engine::DataAssets::Destroy(ProjectConfig::Instance());
    Engine::DataAssets::Destroy(ConfigManager::Instance());
    // The two Destroy calls above can load assets and report on the way. Dropping those lines
    // leaves only the loads below for the final check on the console.
    capture.Clear();

    auto project = ProjectConfig::Instance();
    EXPECT_EQ(project->AppName(), "Zindle");
    EXPECT_EQ(project->AppShortName(), "QV");
    EXPECT_EQ(project->BuildBundleIdentifier(), "com.quendle.qv.play");
    // Version and build number exist both in the asset and in the build, so changing one alone
    // fails here.
    EXPECT_EQ(project->BuildVersion(), BuildIdentity::Version());
    EXPECT_EQ(project->BuildNumber(), BuildIdentity::BuildNumber());

    auto storage = ConfigManager::Instance()->GetConfig<Storage::StorageConfig>();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->SealKey(), Storage::StorageConfig::c_defaultSealKey);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Texts().front();

    Engine::DataAssets::Destroy(project);
    Engine::DataAssets::Destroy(ConfigManager::Instance());
}

} // namespace
} // namespace Quendle::Core
