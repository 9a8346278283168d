/*
 * Tests remote configuration and device registration. The configuration part loads a test folder
 * into the service, asks for resources as a client holding various versions, and separately feeds
 * the loader broken folders it must refuse. The device part registers through signed calls and
 * then reads the store directly, since what matters is the row that was kept, not just the answer.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"
#include "server/src/RemoteConfig.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Zindle::Server::Testing {
namespace {

const std::string c_configDir = ZINDLE_SOURCE_DIR "/tests/server/data/config";
// Greater than the largest signed 32-bit value, 2147483647, so it is held and read back as
// unsigned.
constexpr std::uint32_t c_campaignCrc = 2312743176u;
constexpr std::string_view c_campaignHash = "0afe1be0cb6926e88a9662dc9cca076869337f81c9fd1ec8671c9cd6c2e0fbc1";

class RemoteConfiguration : public BackendFixture {
protected:
    RemoteConfig MakeConfig() override
    {
        RemoteConfig config;
        EXPECT_FALSE(RemoteConfig::Load(c_configDir, config));
        return config;
    }

    // heldVersions is pasted straight after the other arguments, so it must be empty or begin with
    // its own comma.
    simdjson::dom::element Get(std::string_view heldVersions)
    {
        return Call("/app_config/get", std::string(R"("app_version_num":0,"platform":"android")") + std::string(heldVersions));
    }
};

TEST_F(RemoteConfiguration, AFreshInstallGetsEveryResourceWithValuesAndPayload)
{
    auto resources = Get(R"(,"resource_versions":{})")["resources"];
    ASSERT_EQ(resources.get_array().size(), 2u);
    auto campaign = resources.at(0);
    EXPECT_EQ(campaign["resource_name"].get_string().value(), "BrandCampaign");
    EXPECT_EQ(campaign["resource_version"].get_string().value(), "7");
    EXPECT_EQ(campaign["key_values"]["Word"].get_string().value(), "ZINC");
    auto payload = campaign["payload"];
    EXPECT_EQ(payload["url"].get_string().value(), "http://127.0.0.1:4321/payloads/campaign.bin");
    EXPECT_EQ(payload["crc"].get_uint64().value(), c_campaignCrc);
    EXPECT_EQ(payload["hash"].get_string().value(), c_campaignHash);
    EXPECT_EQ(payload["id"].get_int64().value(), 12);
    EXPECT_EQ(payload["version"].get_int64().value(), 3);
    EXPECT_EQ(payload["alias"].get_string().value(), "campaign");
    EXPECT_EQ(payload["guid"].get_string().value().size(), 36u);
    EXPECT_EQ(resources.at(1)["key_values"]["MaxBonus"].get_string().value(), "12");

    // Without resource_versions (ask for everything) the answer is the same.
    EXPECT_EQ(Get("")["resources"].at(1)["key_values"]["MaxBonus"].get_string().value(), "12");
}

TEST_F(RemoteConfiguration, AHeldVersionIsNamedWithoutItsValuesButKeepsItsPayload)
{
    // BrandCampaign is held at its current version 7, so its values are left out. The held "1" for
    // Settings is not current, so its values come again. Gone names no configured resource and
    // adds nothing: the count stays 2.
    auto resources = Get(R"(,"resource_versions":{"BrandCampaign":"7","Settings":"1","Gone":"4"})")["resources"];
    ASSERT_EQ(resources.get_array().size(), 2u);
    EXPECT_EQ(resources.at(0)["key_values"].error(), simdjson::NO_SUCH_FIELD);
    EXPECT_EQ(resources.at(0)["payload"]["crc"].get_uint64().value(), c_campaignCrc);
    EXPECT_EQ(resources.at(1)["key_values"]["MaxBonus"].get_string().value(), "12");
}

TEST(RemoteConfigFolder, RefusesMalformedResourcesAndPayloadNamesThatLeaveTheFolder)
{
    const struct {
        const char* what;
        const char* resource;
    } cases[] = {
        {"no version", R"({"key_values":{}})"},
        {"a value that is no text", R"({"version":"1","key_values":{"a":1}})"},
        {"a payload outside the folder", R"({"version":"1","payload":{"file":"../server.json"}})"},
        {"a hidden payload name", R"({"version":"1","payload":{"file":".secret"}})"},
        {"a payload that is missing", R"({"version":"1","payload":{"file":"absent.bin"}})"},
        {"no JSON object", R"(["version"])"},
    };
    for (const auto& c : cases) {
        const auto dir = std::filesystem::temp_directory_path() / ("zindle-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "resources");
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before Load reads the file.
        std::ofstream(dir / "resources" / "R.json") << c.resource;
        RemoteConfig config;
        // Load returns something truthy on error. EXPECT lets the loop go on after a failure, so
        // the folder is still removed and later cases still run.
        EXPECT_TRUE(RemoteConfig::Load(dir.string(), config)) << c.what;
        std::filesystem::remove_all(dir);
    }
    EXPECT_TRUE(RemoteConfig::IsPlainFileName("campaign-2.bin"));
    EXPECT_FALSE(RemoteConfig::IsPlainFileName("a/b"));
    EXPECT_FALSE(RemoteConfig::IsPlainFileName(""));
}

using Devices = BackendFixture;

TEST_F(Devices, RegistrationIsStoredForTheCallerOnly)
{
    const Player player = CreateAndLogin();
    const std::string device = R"("device_id_type":"odin1_id","device_identifier":"udid-1","device_type":"phone",)"
                               R"("device":"Desk","os_version":"Linux 6","locale":"en_GB","carrier":"","security_score":0)";
    EXPECT_EQ(ErrorCode(Call("/device/set", device, player.session)), 0);
    EXPECT_EQ(ErrorCode(Call("/device/set", device, player.session)), 0);
    EXPECT_EQ(ErrorCode(Call("/device/set", device)), BackendErrors::InvalidSession);
    EXPECT_EQ(ErrorCode(Call("/device/set", R"("device_identifier":"")", player.session)), BackendErrors::Unknown);
    // Four registrations were tried: two identical good ones, one without a session and one with
    // an empty identifier. A single row shows that repeating a registration adds no second device
    // and that the empty identifier was not stored for this player.
    const auto devices = m_store.Devices(player.id);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].identifier, "udid-1");
    EXPECT_EQ(devices[0].deviceType, "phone");
    EXPECT_EQ(devices[0].locale, "en_GB");
}

} // namespace
} // namespace Zindle::Server::Testing
