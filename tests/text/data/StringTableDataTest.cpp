/*
 * Checks the string table against real files on disk: a test writes tab-separated strings into a
 * private resources folder, loads a table from them and compares lookups, console lines and entry
 * order. The fixture puts the default English file in place before a test body runs, so tests that
 * need other contents rewrite or remove the file and only then call Load(). Console captures are
 * opened or cleared just ahead of the calls whose messages are counted, because the tests compare
 * exact numbers of lines.
 */
#include "text/data/StringTableData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pools/FormatArg.h"
#include "engine/core/Console.h"
#include "tests/text/data/StringTableTestSupport.h"

namespace {

using Data::StringTableData;
using Quendle::Core::FormatArg;

// Every row serves a lookup case: a key with no value cell, an escaped line break, stored keys in
// lower case or with a leading blank, cells beyond the category, and formats that fail. Expected
// orders and indexes below follow the row order, so insert new rows with care.
constexpr std::string_view c_english =
    "Key\tValue\tCategory\r\n"
    "ID_HELLO\tHello\tgreeting\r\n"
    "ID_EMPTY\r\n"
    "ID_TWO_LINES\tFirst\\nSecond\tlayout\r\n"
    "id_lower\tnever found\tquirks\r\n"
    " ID_PADDED\tnever found either\tquirks\r\n"
    "ID_EXTRA\tvalue\tgreeting\tignored\tcells\r\n"
    "ID_COMBO\tSpeed bonus x{0}!\tround\r\n"
    "ID_TIME\t{0}:{1:D2}\tround\r\n"
    "ID_BROKEN\tOnly {0} and {1\tround\r\n"
    "ID_MISSING_ARG\tNeeds {0} and {1}\tround\r\n";

class StringTable : public testing::Test {
protected:
    // m_folder is already built when this body runs, so the file lands in the private folder and
    // not in the real resources.
    StringTable() { m_folder.WriteStrings("english", c_english); }

    StringTableTest::ResourceFolder m_folder;
};

TEST_F(StringTable, LooksIdsUpUpperCasedAndTrimmedAndReturnsUnknownIdsAsPassed)
{
    StringTableData table;
    table.Load();
    EXPECT_EQ(table.TextResource(), "Data/strings_english");

    // The id asked for is trimmed and upper-cased, but stored keys keep their spelling: "id_lower"
    // is looked up as "ID_LOWER", misses the stored "id_lower" and comes back as passed. A miss
    // returns the id untouched, so " Not There " keeps its blanks.
    const struct {
        std::string_view id;
        std::string expected;
    } cases[] = {
        {"ID_HELLO", "Hello"},
        {"  id_hello\t", "Hello"},
        {"ID_EMPTY", ""},
        {"ID_TWO_LINES", "First\nSecond"},
        {"ID_EXTRA", "value"},
        {"id_lower", "id_lower"},
        {"ID_LOWER", "ID_LOWER"},
        {"ID_PADDED", "ID_PADDED"},
        {" Not There ", " Not There "},
        {"   ", "   "},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.Translate(c.id), c.expected) << "id '" << c.id << "'";
    }
    // The third cell is the category and the keys come in file order; the two cells after it on
    // the ID_EXTRA row change nothing.
    EXPECT_EQ(table.GetKeys("greeting"), (std::vector<std::string>{"ID_HELLO", "ID_EXTRA"}));
    // The list holds one category per entry, not the distinct ones. ID_EMPTY, at index 1, has no
    // category cell and still takes a place with "".
    EXPECT_EQ(table.GetCategories().size(), table.Entries().Size());
    EXPECT_EQ(table.GetCategories()[1], "");
}

TEST_F(StringTable, ParameterisedLookupsFallBackToTheRawTextOnABadFormat)
{
    StringTableData table;
    table.Load();
    // Opened after Load(), so the counts below cover the formatting calls alone.
    Engine::ConsoleCapture console;
    const std::vector<FormatArg> one{FormatArg(3)};
    const std::vector<FormatArg> two{FormatArg(4), FormatArg(7)};

    EXPECT_EQ(table.TranslateWithParameter("id_combo", one), "Speed bonus x3!");
    EXPECT_EQ(table.TranslateWithParameter("ID_TIME", two), "4:07");
    // An unknown id is echoed first and then formatted like any text, which turns "ID_NOPE {0}"
    // into "ID_NOPE 3".
    EXPECT_EQ(table.TranslateWithParameter("ID_NOPE {0}", one), "ID_NOPE 3");
    EXPECT_TRUE(console.Texts().empty());

    // An unclosed brace and a missing argument end the same way: the raw text is returned and one
    // console line is written for each call.
    EXPECT_EQ(table.TranslateWithParameter("ID_BROKEN", two), "Only {0} and {1");
    EXPECT_EQ(table.TranslateWithParameter("ID_MISSING_ARG", one), "Needs {0} and {1}");
    const std::vector<std::string> lines = console.Texts();
    // A fatal check, because the lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Exception while formatting string id: ID_BROKEN, format string: Only {0} and {1, "
                            "parameter: [4, 7]"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("string id: ID_MISSING_ARG"), std::string::npos) << lines[1];
}

TEST_F(StringTable, RepeatedKeyStopsTheLoadButAnOverlayReplaces)
{
    // Load() stops at the second ID_A: the first text and ID_B, read before it, stay, while ID_C
    // after it is never reached and so echoes its id.
    m_folder.WriteStrings("english", "Key\tValue\nID_A\tfirst\nID_B\tbee\nID_A\tsecond\nID_C\tsea\n");
    StringTableData table;
    Engine::ConsoleCapture console;
    table.Load();
    EXPECT_EQ(table.Translate("ID_A"), "first");
    EXPECT_EQ(table.Translate("ID_B"), "bee");
    EXPECT_EQ(table.Translate("ID_C"), "ID_C");
    const std::vector<std::string> lines = console.Texts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Key exists twice in string table! ID_A"), std::string::npos) << lines[0];

    // The same repeat is no error in an overlay. The last text wins, so ID_A goes from "first" to
    // "second", and reading carries on to ID_C.
    const StringTableData::LoadResult merged =
        table.AddToCurrentStringTable("Key\tValue\nID_A\tfirst\nID_B\tcampaign bee\nID_A\tsecond\nID_C\tsea\n");
    EXPECT_TRUE(merged.Ok());
    EXPECT_EQ(table.Translate("ID_A"), "second");
    EXPECT_EQ(table.Translate("ID_B"), "campaign bee");
    EXPECT_EQ(table.Translate("ID_C"), "sea");
    // Replaced keys keep their place; new ones follow.
    std::vector<std::string> order;
    for (const auto& item : table.Entries().Items()) {
        order.push_back(item.first);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ID_A", "ID_B", "ID_C"}));

    // The next load drops the overlay.
    m_folder.WriteStrings("english", "Key\tValue\nID_A\tplain\n");
    table.Load();
    EXPECT_EQ(table.Translate("ID_B"), "ID_B");
}

TEST_F(StringTable, UnpackagedLanguagesShowEnglishAndUnknownNamesAreRefused)
{
    // Replaces the English answer the fixture gave; the folder's destructor clears the override
    // again, so nothing carries over to later tests.
    Data::StringTableData::DeviceLanguage::SetOverride(Data::StringTableData::DeviceLanguage{"fr", "fr_FR", 14});
    Engine::ConsoleCapture console;
    StringTableData table;
    table.Load();
    // The table keeps reporting French even though its texts come from the English file.
    EXPECT_EQ(table.GetCurrentLanguage(), "Data/strings_french");
    EXPECT_EQ(table.Translate("ID_HELLO"), "Hello");
    const std::vector<std::string> lines = console.Texts();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Data/strings_french is not packaged; showing Data/strings_english") != std::string::npos;
    }));

    m_folder.WriteStrings("spanish", "Key\tValue\nID_HELLO\tHola\n");
    // The static lookup reads the named language without a loaded table and normalises the id in
    // the same way.
    EXPECT_EQ(StringTableData::TranslateInLanguage("spanish", " id_hello "), "Hola");
    EXPECT_EQ(StringTableData::TranslateInLanguage("spanish", "ID_ELSE"), "ID_ELSE");
    // Drops the lines of the French load, so the single line counted below is the refusal.
    console.Clear();
    EXPECT_EQ(StringTableData::TranslateInLanguage("../english", "ID_HELLO"), "ID_HELLO");
    ASSERT_EQ(console.Texts().size(), 1u);
    EXPECT_NE(console.Texts()[0].find("Refused string table for unknown language ../english"), std::string::npos);
    const std::vector<FormatArg> args{FormatArg("x")};
    EXPECT_EQ(StringTableData::TranslateInLanguageWithParameter("english", "ID_BROKEN", args), "Only {0} and {1");
}

TEST_F(StringTable, MissingEnglishLeavesAnEmptyTableThatShowsIds)
{
    // Root() is the private folder while the fixture lives, so this deletes only the copy written
    // by the constructor.
    std::filesystem::remove(Engine::Resources::Root() / "Data" / "strings_english.tsv");
    Engine::ConsoleCapture console;
    StringTableData table;
    table.Load();
    EXPECT_EQ(table.Entries().Size(), 0u);
    EXPECT_EQ(table.Translate("ID_HELLO"), "ID_HELLO");
    EXPECT_FALSE(console.Texts().empty());
}

} // namespace
