/*
 * Checks that the CorvaneConfig entry inside the ConfigManager asset loads only when its values
 * are well formed, and that the packaged entry is complete. Each table row writes a whole
 * ConfigManager file with one field changed, asks for the configured object and scans the console
 * for parts of the secrets. The held ConfigManager must be dropped between rows, or the next file
 * would not be read.
 */
#include "core/config/ConfigManager.h"
#include "core/config/CorvaneConfig.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "tests/engine/assets/AssetTestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

// Dropping the manager is enough, because CorvaneConfig is an entry in its list and is loaded with
// it.
void ForgetHeld()
{
    Engine::ConsoleCapture quiet;
    Engine::DataAssets::Destroy(ConfigManager::Instance());
}

TEST(CorvaneConfigTest, MalformedValuesAreRefusedWithoutEchoingSecrets)
{
    const std::map<std::string, std::string> good = {
        {"m_appKey", "k"},
        {"m_appSecret", "0a0b0c"},
        {"m_controlBytes", "00112233445566778899aabbccddeeff"},
        {"m_productionServerURL", "https://services.example"},
        {"m_qaServerURL", "https://qa.example"},
    };
    struct Case {
        const char* field;
        const char* value;
        bool loads;
    };
    // The first row repeats the good value and so proves the base set loads. The others each break
    // one rule: an odd digit count, letters outside hex, 2 control bytes instead of 16, plain
    // http, a path after the host, and a scheme that is not a web address.
    const Case cases[] = {
        {"m_appKey", "k", true},
        {"m_appSecret", "0a0b0", false},
        {"m_appSecret", "zz", false},
        {"m_controlBytes", "0011", false},
        {"m_productionServerURL", "http://services.example", false},
        {"m_qaServerURL", "https://qa.example/path", false},
        {"m_makerWebSiteURL", "javascript:alert(1)", false},
    };
    ForgetHeld();
    for (const Case& c : cases) {
        std::map<std::string, std::string> fields = good;
        // Replaces the good value, or adds the field when the base set lacks it, as with
        // m_makerWebSiteURL.
        fields[c.field] = c.value;
        std::string text;
        for (const auto& [key, value] : fields)
            text += (text.empty() ? "\"" : ", \"") + key + "\": \"" + value + "\"";
        Engine::Testing::ResourceFolder folder;
        folder.Write("ConfigManagerData.json",
                     R"({"type": "ConfigManager", "fields": {"AllConfigs": [{"type": "CorvaneConfig", "fields": {)" +
                         text + "}}]}}");
        Engine::ConsoleCapture capture;
        const auto config = CorvaneConfig::Configured();
        EXPECT_EQ(static_cast<bool>(config), c.loads) << c.field << "=" << c.value;
        if (config) {
            EXPECT_TRUE(config->IsComplete());
            EXPECT_EQ(config->AppSecret(), (std::vector<std::uint8_t>{0x0a, 0x0b, 0x0c}));
            EXPECT_EQ(config->ControlBytes()[15], 0xff);
        }
        // The first pattern is a prefix of both the good and the shortened secret; the second is
        // taken from the middle of the control bytes.
        for (const std::string& line : capture.Texts()) {
            EXPECT_EQ(line.find("0a0b0"), std::string::npos) << line;
            EXPECT_EQ(line.find("8899aa"), std::string::npos) << line;
        }
        ForgetHeld();
    }
}

TEST(CorvaneConfigTest, ThePackagedSettingsAreComplete)
{
    const auto previous = Engine::Resources::Root();
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    // Runs after SetRoot, so the next request loads from the packaged assets and not from
    // something held earlier.
    ForgetHeld();
    const auto config = CorvaneConfig::Configured();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->IsComplete());
    EXPECT_EQ(config->AppKey(), "zindle-dev");
    // The secret is held as decoded bytes, so it is turned back into text for the comparison.
    EXPECT_EQ(std::string(config->AppSecret().begin(), config->AppSecret().end()), "zindle-dev-secret-01");
    EXPECT_EQ(config->ProductionServerURL(), "https://services.corvane.example");
    EXPECT_EQ(config->QAServerURL(), "https://qa.services.corvane.example");
    ForgetHeld();
    Engine::Resources::SetRoot(previous);
}

} // namespace
} // namespace Quendle::Core
