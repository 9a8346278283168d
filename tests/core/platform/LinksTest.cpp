/*
 * Checks the web links the game hands out: more games, rating and customer support, along with the
 * form encoding and the host check behind them. A support link is built by letting the registered
 * providers fill one argument map in turn and then encoding it as a query after the support host.
 * The fixture replaces the global state this depends on, namely storage, data folder, resource
 * root, clock, providers and link configuration, and puts back or drops most of it afterwards. The
 * tests split and decode the query with helpers of their own, so the encoder is not checked
 * against itself.
 */
#include "core/config/ConfigManager.h"
#include "core/config/LinkConfig.h"
#include "core/config/ProjectConfig.h"
#include "core/platform/Links.h"
#include "core/platform/Parameters.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/assets/AssetTestFiles.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Core {
namespace {

// Runs the function it is given, so a test can decide in place what a provider adds, or make it
// throw.
class FakeProvider final : public ISupportInfoProvider {
public:
    explicit FakeProvider(std::function<void(SupportArgs&)> append) : m_append(std::move(append)) {}
    void AppendSupportArgs(SupportArgs& args) override { m_append(args); }

private:
    std::function<void(SupportArgs&)> m_append;
};

// Keeps the order and any duplicates, and leaves values encoded so that tests can check the exact
// escapes. "a=1&b" gives {a, 1} and {b, ""}.
std::vector<std::pair<std::string, std::string>> SplitQuery(std::string_view query)
{
    std::vector<std::pair<std::string, std::string>> fields;
    while (!query.empty()) {
        const std::size_t end = query.find('&');
        // For the last field end is npos, which substr takes as the rest of the text.
        const std::string_view field = query.substr(0, end);
        const std::size_t equals = field.find('=');
        fields.emplace_back(std::string(field.substr(0, equals)),
                            equals == std::string_view::npos ? std::string() : std::string(field.substr(equals + 1)));
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    }
    return fields;
}

// The inverse of the form encoding, written independently of it.
std::string FormDecode(std::string_view encoded)
{
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '+') {
            // An escape needs two characters after the percent sign; a shorter tail is copied as
            // it stands. "%C3%A9" becomes two bytes, which together are one UTF-8 letter.
            decoded += ' ';
        } else if (encoded[i] == '%' && i + 2 < encoded.size()) {
            decoded += static_cast<char>(std::stoi(std::string(encoded.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += encoded[i];
        }
    }
    return decoded;
}

// The authored identity (short name "QV") over an empty data folder, links to made-up
// hosts, the local time fixed at 5 March 2024 14:07 and only the default provider.
class LinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops an instance left by an earlier test before the data folder moves, so its contents
        // do not carry over.
        Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Links::ResetSupportInfoProviders();
        DefaultSupportInfoProvider::SetLocalClock([] {
            std::tm local{};
            // std::tm counts years from 1900 and months from zero, so 2 means March.
            local.tm_year = 2024 - 1900;
            local.tm_mon = 2;
            local.tm_mday = 5;
            local.tm_hour = 14;
            local.tm_min = 7;
            return local;
        });
        // The authored configuration is emptied first, leaving the made-up hosts as the ones the
        // links can use.
        ConfigManager::Instance()->Clear();
        ConfigManager::Instance()->SetConfig(std::make_shared<LinkConfig>("https://server.test", "https://help.test:8443"));
    }
    // Storage is disposed while the data folder still points at the temporary one, and the
    // override is lifted after that. The folder members themselves outlive this call.
    void TearDown() override
    {
        Links::ResetSupportInfoProviders();
        DefaultSupportInfoProvider::SetLocalClock({});
        Engine::DataAssets::Destroy(ConfigManager::Instance());
        Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }

    Engine::Testing::ResourceFolder m_resources;
    Engine::Testing::TempFolder m_data;
};

TEST_F(LinksTest, MoreGamesAndRatingUseTheConfiguredServerAndTheShortNameInLowerCase)
{
    // The lower-case "qv" in the expected links comes from this name, so a changed identity stops
    // the test here rather than as a puzzling link mismatch.
    ASSERT_EQ(ProjectConfig::Instance()->AppShortName(), "QV");
    ASSERT_EQ(Parameters::AppShortName(), "QV");
    EXPECT_EQ(Links::MoreGames(), "https://server.test/services/xpromo/moregames/play?games=qv");
    EXPECT_EQ(Links::RateGame(), "https://server.test/services/links/play/qv");
}

TEST_F(LinksTest, WithoutConfiguredHostsEveryLinkIsEmptyAndLogged)
{
    ConfigManager::Instance()->Clear();
    Engine::ConsoleCapture capture;
    EXPECT_EQ(Links::MoreGames(), "");
    EXPECT_EQ(Links::RateGame(), "");
    EXPECT_EQ(Links::CustomerSupport(), "");
    std::size_t errors = 0;
    // Filters on severity and text, so unrelated console lines do not disturb the count of one
    // error per link.
    for (const auto& line : capture.Lines()) {
        if (line.severity == Engine::ConsoleSeverity::Error && line.text.find("Links: no host") != std::string::npos)
            ++errors;
    }
    EXPECT_EQ(errors, 3u);
}

TEST_F(LinksTest, SupportQueryTakesTheProvidersInRegistrationOrder)
{
    // This provider overwrites "locale", which the default provider has already set: the key keeps
    // its early place and takes the new value.
    Links::RegisterSupportInfoProvider(std::make_shared<FakeProvider>([](SupportArgs& args) {
        args.Set("locale", "en US");
        args.Set("note", "first");
    }));
    Links::RegisterSupportInfoProvider(std::make_shared<FakeProvider>([](SupportArgs& args) {
        // Sets "note" a second time, so the later value must win while the key stays ahead of
        // "currentid". The value mixes separators, a two-byte UTF-8 letter and a plus sign, which
        // all need escaping.
        args.Set("note", "a&b=c/\xC3\xA9+");
        args.Set("currentid", "7");
    }));

    const std::string link = Links::CustomerSupport();
    const std::string prefix = "https://help.test:8443?";
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
    const auto fields = SplitQuery(std::string_view(link).substr(prefix.size()));
    const std::vector<std::string> keys = {"os", "osversion", "device", "locale", "appname", "bundleversion",
                                           "datetime", "note", "currentid"};
    // Stops the test on a wrong count, since the checks below index fields directly.
    ASSERT_EQ(fields.size(), keys.size()) << link;
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(fields[i].first, keys[i]) << link;

    // These values depend on the machine, so they are decoded and compared with Parameters instead
    // of with fixed text.
    EXPECT_EQ(FormDecode(fields[0].second), Parameters::OS());
    EXPECT_EQ(FormDecode(fields[1].second), Parameters::OsVersion());
    EXPECT_EQ(FormDecode(fields[2].second), Parameters::DeviceName());
    EXPECT_EQ(fields[3].second, "en+US");
    EXPECT_EQ(fields[4].second, "QV");
    EXPECT_EQ(FormDecode(fields[5].second), Parameters::AppVersion());
    // The fixed clock reads "05-03-2024 14:07": the space turns into a plus and the colon into
    // %3A.
    EXPECT_EQ(fields[6].second, "05-03-2024+14%3A07");
    EXPECT_EQ(fields[7].second, "a%26b%3Dc%2F%C3%A9%2B");
    EXPECT_EQ(fields[8].second, "7");
}

TEST_F(LinksTest, EachSupportLinkStartsFromAnEmptyMap)
{
    int calls = 0;
    Links::RegisterSupportInfoProvider(std::make_shared<FakeProvider>([&calls](SupportArgs& args) {
        // Adds its key on the first call only; a map kept between links would show it again in the
        // second.
        if (++calls == 1)
            args.Set("once", "1");
    }));
    const std::string first = Links::CustomerSupport();
    const std::string second = Links::CustomerSupport();
    EXPECT_NE(first.find("&once=1"), std::string::npos) << first;
    EXPECT_EQ(second.find("once"), std::string::npos) << second;
    // The key was added last, so cutting it off must leave exactly the second link. This needs the
    // fixed clock, as both links carry the time.
    EXPECT_EQ(first.substr(0, first.find("&once=1")), second);
}

TEST_F(LinksTest, AFailingProviderMakesTheSupportLinkEmpty)
{
    Links::RegisterSupportInfoProvider(
        std::make_shared<FakeProvider>([](SupportArgs&) { throw std::runtime_error("no user service"); }));
    Engine::ConsoleCapture capture;
    // The exception does not leave CustomerSupport: the caller gets an empty link and the reason
    // goes to the console.
    EXPECT_EQ(Links::CustomerSupport(), "");
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines().back().text.find("no user service"), std::string::npos);
}

TEST(LinksFormEncodingTest, Cases)
{
    // A literal plus must be escaped because a bare one stands for a space. Text outside ASCII is
    // escaped byte by byte.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"a b", "a+b"},
        {"+", "%2B"},
        {"?&=#%", "%3F%26%3D%23%25"},
        {"\n\x7F", "%0A%7F"},
        {"\xC3\xB1", "%C3%B1"},
    };
    for (const auto& [value, encoded] : cases)
        EXPECT_EQ(Links::FormEncode(value), encoded) << value;
}

TEST(LinkConfigTest, OnlyBareHttpsAddressesAreHosts)
{
    // Accepted are the https scheme, a host and an optional port. A path, query, user name or
    // space makes the address unfit, as does an empty host.
    const std::pair<const char*, bool> cases[] = {
        {"https://help.test", true},
        {"https://help.test:8443", true},
        {"http://help.test", false},
        {"https://", false},
        {"https://help.test/path", false},
        {"https://help.test?x=1", false},
        {"https://user@help.test", false},
        {"https://help test", false},
        {"javascript:alert(1)", false},
    };
    for (const auto& [address, accepted] : cases)
        EXPECT_EQ(LinkConfig::IsBareHttpsAddress(address), accepted) << address;
}

TEST(LinkConfigTest, AuthoredHostsLoadFromTheConfigurationAssets)
{
    Engine::Testing::ResourceFolder folder;
    folder.Write("ConfigManagerData.json", R"({"type": "ConfigManager", "fields": {"AllConfigs": [
        {"type": "LinkConfig", "fields": {"m_serverURL": "https://server.test", "m_supportURL": "https://help.test"}},
        {"type": "LinkConfig", "fields": {"m_serverURL": "http://plain.test"}}]}})");
    Engine::ConsoleCapture capture;
    // Destroys the current manager so that the next use loads it from the file just written.
    Engine::DataAssets::Destroy(ConfigManager::Instance());
    const auto config = LinkConfig::Configured();
    ASSERT_TRUE(config);
    EXPECT_EQ(config->ServerURL(), "https://server.test");
    EXPECT_EQ(config->SupportURL(), "https://help.test");
    EXPECT_EQ(ConfigManager::Instance()->AllConfigs.size(), 2u);
    // A rejected entry keeps its place as null, so code that walks AllConfigs has to expect gaps.
    EXPECT_EQ(ConfigManager::Instance()->AllConfigs[1], nullptr);
    // Keeps the manager loaded from this temporary folder from reaching later tests.
    Engine::DataAssets::Destroy(ConfigManager::Instance());
}

} // namespace
} // namespace Quendle::Core
