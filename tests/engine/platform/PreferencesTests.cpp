/*
 * Tests a typed key-value store kept in a JSON file inside a temporary folder. Setters change
 * memory only, Save writes the file and Reload goes back to what is on disk, so the tests compare
 * a live object with one freshly built on the same file. Bad input is met at two levels: an
 * unreadable file counts as empty, while a bad entry costs only itself. Both are reported on the
 * console, which the tests capture.
 */
#include "engine/core/Console.h"
#include "engine/platform/FileFaults.h"
#include "engine/platform/Preferences.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace Engine {
namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // Writes the file as the game would have left it: private to the user.
    void WriteRaw(std::string_view text)
    {
        const std::filesystem::path path = m_temp.Path() / "prefs.json";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the permissions change.
        std::ofstream(path, std::ios::binary) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }

    // Must be declared before m_files, which is initialised from its path.
    Testing::TempFolder m_temp;
    FileSystem m_files{m_temp.Path()};
};

TEST_F(PreferencesTest, ValuesSurviveSaveAndReload)
{
    {
        // Ends with the block, so the reads below can only be served from the saved file.
        Preferences preferences(m_files, "prefs.json");
        preferences.SetInt("Sessions", -42);
        preferences.SetFloat("Volume", 0.1f);
        // JSON has no number for NaN or infinity, so these two values show that the file format
        // stores them in some other way.
        preferences.SetFloat("Broken", std::numeric_limits<float>::quiet_NaN());
        preferences.SetFloat("Far", -std::numeric_limits<float>::infinity());
        // Puts a non-ASCII letter, quotes, a newline, a backslash and a control character through
        // the escaping in one string.
        preferences.SetString("Quendle.Localisation.CurrentLanguage", "Espa\xc3\xb1ol \"quoted\"\n\\\x01");
        preferences.SetBool("Debug/Enabled", true);
        preferences.SetInt("Gone", 1);
        preferences.DeleteKey("Gone");
        ASSERT_TRUE(preferences.Save());
    }
    Preferences preferences(m_files, "prefs.json");
    EXPECT_EQ(preferences.GetInt("Sessions"), -42);
    EXPECT_EQ(preferences.GetFloat("Volume"), 0.1f);
    // NaN is unequal to itself, so an equality check would fail even on a correct value.
    EXPECT_TRUE(std::isnan(preferences.GetFloat("Broken")));
    EXPECT_EQ(preferences.GetFloat("Far"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(preferences.GetString("Quendle.Localisation.CurrentLanguage"), "Espa\xc3\xb1ol \"quoted\"\n\\\x01");
    EXPECT_TRUE(preferences.GetBool("Debug/Enabled", false));
    EXPECT_FALSE(preferences.HasKey("Gone"));

    // A key read as another type gives the default; a string key can be absent (null).
    EXPECT_EQ(preferences.GetInt("Volume", 7), 7);
    EXPECT_EQ(preferences.GetString("Sessions", "none"), "none");
    EXPECT_FALSE(preferences.FindString("Missing").has_value());
    // Sessions holds -42; converting a nonzero integer to bool would give true, so false shows
    // that the default was used.
    EXPECT_FALSE(preferences.GetBool("Sessions", false));

    preferences.DeleteAll();
    ASSERT_TRUE(preferences.Save());
    // Reads the file again to show that the deletion reached the disk and not just memory.
    preferences.Reload();
    EXPECT_FALSE(preferences.HasKey("Sessions"));
}

TEST_F(PreferencesTest, UnsavedChangesAreNotWritten)
{
    Preferences first(m_files, "prefs.json");
    first.SetInt("Kept", 1);
    ASSERT_TRUE(first.Save());
    first.SetInt("Unsaved", 2);
    first.Reload();
    EXPECT_FALSE(first.HasKey("Unsaved"));
    EXPECT_EQ(first.GetInt("Kept"), 1);
}

TEST_F(PreferencesTest, DamagedFileIsLoggedAndReadsAsEmpty)
{
    // The binary case passes its length because it starts with a zero byte, which would otherwise
    // end the string at once.
    const struct {
        const char* name;
        std::string_view text;
    } cases[] = {
        {"truncated", "{\"A\": {\"int\": 1"},
        {"not an object", "[1, 2]"},
        {"binary", std::string_view("\x00\xff\x10", 3)},
        {"empty", ""},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        WriteRaw(damaged.text);
        // A new capture for each case keeps the expected count at one warning.
        ConsoleCapture console;
        Preferences preferences(m_files, "prefs.json");
        EXPECT_FALSE(preferences.HasKey("A"));
        ASSERT_EQ(console.Lines().size(), 1u);
        EXPECT_EQ(console.Lines()[0].severity, ConsoleSeverity::Warning);
        EXPECT_NE(console.Lines()[0].text.find("damaged"), std::string::npos) << console.Lines()[0].text;
    }
}

TEST_F(PreferencesTest, MalformedEntriesAreSkippedOthersKept)
{
    // Huge is beyond a 32-bit int, Two names two types, Wrong has a number where a string belongs,
    // and Plain has no type at all. These four give the four console lines expected at the end.
    WriteRaw(R"({"Good": {"int": 5}, "Huge": {"int": 99999999999}, "Two": {"int": 1, "float": 2},
                 "Wrong": {"string": 3}, "Plain": 4, "Hand": {"float": 2.5}})");
    ConsoleCapture console;
    Preferences preferences(m_files, "prefs.json");
    EXPECT_EQ(preferences.GetInt("Good"), 5);
    EXPECT_EQ(preferences.GetFloat("Hand"), 2.5f);
    for (const char* key : {"Huge", "Two", "Wrong", "Plain"}) {
        EXPECT_FALSE(preferences.HasKey(key)) << key;
    }
    EXPECT_EQ(console.Lines().size(), 4u);
}

TEST_F(PreferencesTest, RefusesInvalidUtf8AndKeepsTheFileOnFailedSave)
{
    Preferences preferences(m_files, "prefs.json");
    ConsoleCapture console;
    EXPECT_FALSE(preferences.SetString("Name", "\xff\xfe"));
    // Keys are checked like values: the byte c3 opens a two-byte UTF-8 sequence and nothing
    // follows it.
    EXPECT_FALSE(preferences.SetInt("\xc3", 1));
    EXPECT_EQ(console.Lines().size(), 2u);
    EXPECT_FALSE(preferences.HasKey("Name"));

    preferences.SetInt("Level", 1);
    ASSERT_TRUE(preferences.Save());
    FileFaultScope faults;
    preferences.SetInt("Level", 2);
    // Makes the next move fail, and only that one, since the second save succeeds within the same
    // fault scope.
    FileFaults::FailNext(FileOperation::Move);
    EXPECT_FALSE(preferences.Save());
    // Builds a separate object to look at the disk; the one being tested already holds 2 in
    // memory.
    EXPECT_EQ(Preferences(m_files, "prefs.json").GetInt("Level"), 1);
    // Still unsaved, so the next save writes it.
    ASSERT_TRUE(preferences.Save());
    EXPECT_EQ(Preferences(m_files, "prefs.json").GetInt("Level"), 2);
}

} // namespace
} // namespace Engine
