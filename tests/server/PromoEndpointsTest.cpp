/*
 * Checks that a campaign joins the remote configuration only when it is named, and that the admin
 * command reads and sets the promo switch. The first test works on a RemoteConfig in process,
 * loaded from the server's config folder; the second starts a server and runs admin commands
 * beside it.
 */
#include "server/src/PromoEndpoints.h"

#include "server/src/RemoteConfig.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Zindle::Server {
namespace {

const std::string c_configDir = ZINDLE_SERVER_CONFIG_DIR;

// The pointer leads into the config's own list, so look it up again after a call that adds
// resources. Null means there is no resource of that name.
const ConfigResource* Find(const RemoteConfig& config, const std::string& name)
{
    const auto& resources = config.Resources();
    const auto found = std::find_if(resources.begin(), resources.end(),
                                    [&](const ConfigResource& resource) { return resource.name == name; });
    return found != resources.end() ? &*found : nullptr;
}

std::string Value(const ConfigResource& resource, const std::string& key)
{
    for (const auto& [name, value] : resource.keyValues) {
        if (name == key)
            return value;
    }
    return {};
}

TEST(PromoEndpointsTest, TheTestCampaignIsServedOnlyWhenAskedAndDeclaresItsOwnPayload)
{
    RemoteConfig config;
    // A result that tests false means success here, for Load and AddCampaign alike.
    ASSERT_FALSE(RemoteConfig::Load(c_configDir, config));
    EXPECT_EQ(Find(config, "BrandCampaign"), nullptr);
    ASSERT_FALSE(PromoEndpoints::AddCampaign(c_configDir, "", config));
    EXPECT_EQ(Find(config, "BrandCampaign"), nullptr);

    ASSERT_FALSE(PromoEndpoints::AddCampaign(c_configDir, "test", config));
    const ConfigResource* campaign = Find(config, "BrandCampaign");
    ASSERT_NE(campaign, nullptr);
    ASSERT_TRUE(campaign->payload);
    EXPECT_NE(Find(config, "Settings"), nullptr);
    // What the game checks before reading the bundle: the size and digest the resource declares.
    EXPECT_EQ(Value(*campaign, "bundle_size"), std::to_string(campaign->payload->bytes.size()));
    EXPECT_EQ(Value(*campaign, "bundle_sha256"), campaign->payload->hash);

    // An unknown name, one that climbs out of the folder and one with a space must each give an
    // error.
    for (const char* bad : {"nosuch", "../test", "te st"}) {
        RemoteConfig other;
        EXPECT_TRUE(PromoEndpoints::AddCampaign(c_configDir, bad, other)) << bad;
    }
}

TEST(PromoEndpointsTest, TheSwitchIsSetBesideARunningServerAndBadArgumentsAreRefused)
{
    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    EXPECT_EQ(server.RunAdmin({"promo"}).output, "promo up\n");
    const auto set = server.RunAdmin({"promo", "down"});
    EXPECT_EQ(set.exitCode, 0);
    EXPECT_EQ(set.output, "promo down\n");
    EXPECT_EQ(server.RunAdmin({"promo"}).output, "promo down\n");
    // Bad arguments, whether an unknown word or one too many, end with exit code 2.
    EXPECT_EQ(server.RunAdmin({"promo", "sideways"}).exitCode, 2);
    EXPECT_EQ(server.RunAdmin({"promo", "up", "fail"}).exitCode, 2);
}

} // namespace
} // namespace Zindle::Server
