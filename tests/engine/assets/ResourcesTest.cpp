/*
 * Checks how a resource name without an extension becomes a file below the authored or the
 * generated root, and when it is refused. Tests write into temporary folders, load by name, and
 * count or search the captured console lines. The roots are shared by the whole process, so the
 * folder helpers set them on construction and put the earlier ones back on destruction. With both
 * set, the generated root answers only for what the authored one lacks.
 */
#include "engine/assets/Resources.h"

#include "engine/core/Console.h"
#include "tests/engine/assets/AssetTestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace Engine {
namespace {

struct NameCase {
    const char* name;
    bool valid;
};

TEST(ResourcesTest, NameShapes)
{
    // Parts are joined by single forward slashes. A dot inside a part is fine, as in "c.d", but
    // two dots in a row are refused anywhere, even in "a..b", which is no step to a parent folder.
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
    // As a plain path this would reach outside.txt, which exists within the root, so it is the
    // name check that turns it down.
    EXPECT_FALSE(Resources::LoadText("Data/../outside"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, ConsoleSeverity::Warning);
    EXPECT_NE(capture.Lines()[0].text.find("refused"), std::string::npos);
}

TEST(ResourcesTest, NameFindsTheFileWhateverItsExtension)
{
    Testing::ResourceFolder folder;
    folder.Write("ProjectConfig.json", "{}");
    // Begins with the three-byte UTF-8 mark. LoadText drops it and LoadBytes keeps it, hence 3 + 5
    // = 8 bytes below. The last escape ends at "h" because that is no hex digit; a text starting
    // with a to f would be drawn into it.
    folder.Write("Data/strings_english.txt", "\xEF\xBB\xBFhello");
    // Shares only a prefix with the file above, so it must not count as a second match.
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
    // Only the last extension is left off: strings.english.txt answers to "strings.english" and
    // not to "strings".
    EXPECT_FALSE(Resources::LoadText("Data/strings"));
    // A folder of that name exists, but a folder is not a resource.
    EXPECT_FALSE(Resources::LoadText("Data/sub"));
    EXPECT_EQ(capture.Lines().size(), 4u);
    EXPECT_EQ(Resources::LoadText("Data/strings.english"), "x");
}

TEST(ResourcesTest, SeveralExtensionsPickTheFirstByFileNameAndSayIt)
{
    Testing::ResourceFolder folder;
    // Written before the json file, so picking json cannot come from the order of creation.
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
    // The link has a valid name and lies inside the root; only its target is outside, so the check
    // has to follow the link.
    std::filesystem::create_symlink(elsewhere.Path() / "secret.txt", folder.Path() / "Linked.txt");
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("Linked"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(ResourcesTest, NoRootFindsNothing)
{
    Testing::ResourceFolder folder;
    folder.Write("ProjectConfig.json", "{}");
    // An empty path means no root. The fixture still restores the earlier one at the end.
    Resources::SetRoot({});
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::Find("ProjectConfig"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// Points the generated root at a folder of its own for one test, and restores it after.
class GeneratedFolder {
public:
    // The earlier root is read in the initialiser, before the body replaces it. Unlike
    // ResourceFolder, this leaves the asset cache alone.
    GeneratedFolder() : m_previous(Resources::GeneratedRoot()) { Resources::SetGeneratedRoot(m_folder.Path()); }
    ~GeneratedFolder() { Resources::SetGeneratedRoot(m_previous); }
    // A copy would restore the root a second time, at its own end of life.
    GeneratedFolder(const GeneratedFolder&) = delete;
    GeneratedFolder& operator=(const GeneratedFolder&) = delete;

    void Write(const std::filesystem::path& relativePath, std::string_view content) const
    {
        const std::filesystem::path file = m_folder.Path() / relativePath;
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps the bytes as given, with no newline translation on any platform.
        std::ofstream(file, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    const std::filesystem::path& Path() const { return m_folder.Path(); }

private:
    Testing::TempFolder m_folder;
    std::filesystem::path m_previous;
};

TEST(ResourcesTest, GeneratedRootAnswersOnlyWhatTheAuthoredRootLacks)
{
    Testing::ResourceFolder authored;
    GeneratedFolder generated;
    authored.Write("Both.json", "authored");
    generated.Write("Both.json", "generated");
    generated.Write("dictionary_built_english.json", "words");
    generated.Write("Data/strings_english.txt", "generated text");

    EXPECT_EQ(Resources::LoadText("Both"), "authored");
    EXPECT_EQ(Resources::LoadText("dictionary_built_english"), "words");
    EXPECT_EQ(Resources::LoadText("Data/strings_english"), "generated text");

    // Opened after the successful loads, so the single line counted below belongs to the miss.
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("Missing"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    // One warning names both roots, since both were searched.
    EXPECT_NE(capture.Lines()[0].text.find(authored.Path().string()), std::string::npos);
    EXPECT_NE(capture.Lines()[0].text.find(generated.Path().string()), std::string::npos);
}

TEST(ResourcesTest, GeneratedRootKeepsTheNameAndLinkChecks)
{
    Testing::ResourceFolder authored;
    GeneratedFolder generated;
    Testing::TempFolder elsewhere;
    {
        std::ofstream(elsewhere.Path() / "secret.txt") << "secret";
    }
    generated.Write("inner.txt", "inner");
    std::filesystem::create_symlink(elsewhere.Path() / "secret.txt", generated.Path() / "Linked.txt");
    ConsoleCapture capture;
    EXPECT_FALSE(Resources::LoadText("../inner"));
    EXPECT_FALSE(Resources::LoadText("Linked"));
    // One line for the refused name and one for the link.
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(ResourcesTest, GeneratedRootAloneIsEnough)
{
    Testing::ResourceFolder authored;
    GeneratedFolder generated;
    generated.Write("Only.json", "{}");
    // Clears the authored root that its fixture set, leaving the generated one to answer alone.
    Resources::SetRoot({});
    EXPECT_EQ(Resources::LoadText("Only"), "{}");
}

} // namespace
} // namespace Engine
