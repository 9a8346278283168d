/*
 * Tests the command line switches in two stages: Parse only fills a PlatformOptions value, and
 * Apply then pushes that value into the process-wide data folder, reachability and URL opener.
 */
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformOptions.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/UrlOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Engine {
namespace {

using ::testing::ElementsAre;

TEST(PlatformOptionsTest, TakesItsSwitchesAndLeavesTheRest)
{
    const char* argv[] = {"zindle", "--frames", "3", "--offline", "--data-dir", "/tmp/a", "--headless"};
    // The count includes the program name, which is dropped and does not appear in remaining.
    const PlatformOptions options = PlatformOptions::Parse(7, argv);
    EXPECT_TRUE(options.offline);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.dataDirectory, std::filesystem::path("/tmp/a"));
    EXPECT_THAT(options.remaining, ElementsAre("--frames", "3"));
    EXPECT_TRUE(options.errors.empty());

    const std::string_view joined[] = {"--data-dir=/tmp/b"};
    EXPECT_EQ(PlatformOptions::Parse(joined).dataDirectory, std::filesystem::path("/tmp/b"));
    // A missing value and an empty one are treated alike: an error is recorded and no directory is
    // set.
    for (const std::string_view bad : {std::string_view("--data-dir"), std::string_view("--data-dir=")}) {
        const PlatformOptions parsed = PlatformOptions::Parse(std::span(&bad, 1));
        EXPECT_FALSE(parsed.dataDirectory.has_value()) << bad;
        EXPECT_THAT(parsed.errors, ElementsAre("--data-dir needs a path"));
    }
}

TEST(PlatformOptionsTest, ApplyConfiguresTheServices)
{
    const std::string_view arguments[] = {"--offline", "--headless", "--data-dir=/tmp/zindle-options"};
    PlatformOptions::Parse(arguments).Apply();
    EXPECT_EQ(DataFolder::Path(), std::filesystem::path("/tmp/zindle-options"));
    EXPECT_TRUE(Reachability::Instance().IsForcedOffline());
    EXPECT_FALSE(Reachability::Instance().IsConnected());
    EXPECT_TRUE(UrlOpener::IsHeadless());

    // Applying empty options turns both switches off again, so Apply sets them either way and does
    // not merely switch them on.
    PlatformOptions::Parse(std::span<const std::string_view>()).Apply();
    EXPECT_FALSE(Reachability::Instance().IsForcedOffline());
    EXPECT_FALSE(UrlOpener::IsHeadless());
    // Clears the folder override, which would otherwise carry over into later tests.
    DataFolder::SetOverride({});
}

} // namespace
} // namespace Engine
