#include "engine/assets/Resources.h"

#include "engine/core/Console.h"
#include "tests/engine/assets/AssetTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace Engine {
namespace {

struct NameCase {
    const char* name;
    bool valid;
};

TEST(ResourcesTest, NameShapes)
{
    const NameCase cases[] = {
        {"ProjectConfig", true},
        {"Data/strings_english", true},
        {"a/b/c.d", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"Data/../ProjectConfig", false},
        {"Data/..", false},
        {"a..b", false},
        {"Data\\strings", false},
        {"Data//strings", false},
        {"Data/", false},
        {"./ProjectConfig", false},
        {"Data/./x", false},
        {"Data/x\ny", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(Resources::IsValidName(c.name), c.valid) << "'" << c.name << "'";
    }
}

TEST(ResourcesTest, RefusedNameIsLoggedAndLoadsNothingEvenWhenTheFileExists)
{
    Testing::ResourceFolder folder;
    folder.Write("outside.txt", "secret");
    folder.Write("Data/x.txt", "inner");
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("Data/../outside"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, ConsoleSeverity::Warning);
    EXPECT_NE(capture.Lines()[0].text.find("refused"), std::string::npos);
}

TEST(ResourcesTest, NameFindsTheFileWhateverItsExtension)
{
    Testing::ResourceFolder folder;
    folder.Write("ProjectConfig.json", "{}");
    folder.Write("Data/strings_english.txt", "\xEF\xBB\xBFhello");
    folder.Write("Data/strings_english_more.txt", "other");
    folder.Write("plain", "no extension");

    EXPECT_EQ(Resources::LoadText("ProjectConfig"), "{}");
    EXPECT_EQ(Resources::LoadText("Data/strings_english"), "hello");
    EXPECT_EQ(Resources::LoadText("plain"), "no extension");
    const auto bytes = Resources::LoadBytes("Data/strings_english");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 8u);
    EXPECT_EQ((*bytes)[0], 0xEF);
}

TEST(ResourcesTest, MissingResourcesAndFoldersAnswerNoneWithAWarning)
{
    Testing::ResourceFolder folder;
    folder.Write("Data/strings.english.txt", "x");
    folder.Write("Data/sub/strings.txt", "x");
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("Missing"));
    EXPECT_FALSE(Resources::LoadText("Nowhere/Missing"));
    EXPECT_FALSE(Resources::LoadText("Data/strings"));
    EXPECT_FALSE(Resources::LoadText("Data/sub"));
    EXPECT_EQ(capture.Lines().size(), 4u);
    EXPECT_EQ(Resources::LoadText("Data/strings.english"), "x");
}

TEST(ResourcesTest, SeveralExtensionsPickTheFirstByFileNameAndSayIt)
{
    Testing::ResourceFolder folder;
    folder.Write("Same.xml", "xml");
    folder.Write("Same.json", "json");
    ConsoleCapture capture;
    EXPECT_EQ(Resources::LoadText("Same"), "json");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].text.find("several"), std::string::npos);
}

TEST(ResourcesTest, LinkLeadingOutOfTheRootIsRefused)
{
    Testing::ResourceFolder folder;
    Testing::TempFolder elsewhere;
    {
        std::ofstream(elsewhere.Path() / "secret.txt") << "secret";
    }
    std::filesystem::create_symlink(elsewhere.Path() / "secret.txt", folder.Path() / "Linked.txt");
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("Linked"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(ResourcesTest, NoRootFindsNothing)
{
    Testing::ResourceFolder folder;
    folder.Write("ProjectConfig.json", "{}");
    Resources::SetRoot({});
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::Find("ProjectConfig"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

} // namespace
} // namespace Engine
