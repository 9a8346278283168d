/*
 * Checks that a dictionary survives encoding and decoding unchanged, and that damaged bytes are
 * refused with a message naming the cause. Small helpers read and patch header and record fields
 * by offset in a copy of one encoded fixture; a patched copy mostly gets a new checksum, so that
 * the check under test is the one that answers. A second fixture writes encoded files to a
 * temporary folder and lets the dictionary load them by resource name. That one switches the
 * global resource roots, so it puts them back and unloads the assets after its test.
 */
#include "game/dictionary/DictionaryBinary.h"

#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "game/dictionary/DictionaryBinaryFormat.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace Format = DictionaryBinaryFormat;
using Bytes = std::vector<std::uint8_t>;

// Every value of an asset, one line per word, for comparisons that show what differs.
std::string Describe(const DictionaryAsset& asset)
{
    std::string out;
    for (const auto& entry : asset.Entries) {
        out += entry->letters + " " + std::to_string(entry->difficulty) + " " + std::to_string(entry->fail_count) + "\n";
        for (const auto& word : entry->words) {
            out += "  " + word->letters + " " + std::to_string(word->difficulty) + " " + std::to_string(word->rarity) +
                   " " + std::to_string(static_cast<int>(word->classification)) + " [";
            for (const std::string& category : word->categories) {
                out += category + ";";
            }
            out += "] " + word->translation + "|" + word->definition_en + "|" + word->example_en + "|" +
                   word->definition_es + "|" + word->example_es + " " +
                   std::to_string(static_cast<int>(word->language)) + " " + std::to_string(word->spell_count) + " " +
                   (word->definition_viewed ? "viewed" : "new") + "\n";
        }
    }
    return out;
}

// Reads four bytes with the lowest first, so 05 00 00 00 gives 5. Each byte is widened before its
// shift, since a signed int cannot hold a top byte of 0x80 or more moved up by 24 bits. All four
// bytes from `at` must lie inside the buffer.
std::uint32_t U32(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void SetU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    Format::SetU32(bytes, at, value);
}

// Recomputes the checksum, so a change reaches the structural checks behind it.
void Reseal(Bytes& bytes)
{
    // The sum runs from c_checksummedFrom to the end, so this has to follow the last change to
    // those bytes. The buffer must be at least c_checksummedFrom long, or the unsigned subtraction
    // wraps; the cases that shorten the buffer leave the checksum alone.
    SetU32(bytes, Format::c_checksumOffset,
           Format::Checksum(bytes.data() + Format::c_checksummedFrom, bytes.size() - Format::c_checksummedFrom));
}

std::size_t WordsAt(const Bytes& bytes)
{
    // Offset 16 holds the entry count, and the word records start right behind the last entry. For
    // the four Spanish entries that is c_headerSize + 4 * c_entrySize.
    return Format::c_headerSize + U32(bytes, 16) * Format::c_entrySize;
}

std::size_t PoolAt(const Bytes& bytes)
{
    // The text pool is the last section and offset 28 holds its size, so its start is counted back
    // from the end.
    return bytes.size() - U32(bytes, 28);
}

class DictionaryBinaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_spanish = ZindleTesting::LoadFixture("game/dictionary_fixture_spanish.json");
        // A fatal failure here leaves SetUp before the null pointer is dereferenced, and also
        // keeps the test body from running.
        ASSERT_TRUE(m_spanish);
        m_bytes = DictionaryBinary::Encode(*m_spanish);
    }

    std::shared_ptr<DictionaryAsset> m_spanish;
    Bytes m_bytes;
};

TEST_F(DictionaryBinaryTest, BothFixturesComeBackWithEveryValue)
{
    const std::shared_ptr<DictionaryAsset> english = ZindleTesting::LoadFixture("game/dictionary_fixture.json");
    ASSERT_TRUE(english);
    // Progress values survive too, although the build always writes them at zero.
    english->Entries[1]->fail_count = 3;
    english->Entries[1]->words[1]->spell_count = 2;
    english->Entries[1]->words[1]->definition_viewed = true;
    for (const DictionaryAsset* asset : {english.get(), m_spanish.get()}) {
        const Bytes bytes = DictionaryBinary::Encode(*asset);
        std::string error;
        const std::shared_ptr<DictionaryAsset> decoded = DictionaryBinary::Decode(bytes, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(Describe(*decoded), Describe(*asset));
        // Encoding the decoded asset again must give the same bytes, which also catches a
        // difference that Describe does not print.
        EXPECT_EQ(DictionaryBinary::Encode(*decoded), bytes);
    }
    // An empty dictionary is a valid file of one header.
    std::string error;
    const auto empty = DictionaryBinary::Decode(DictionaryBinary::Encode(DictionaryAsset()), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->Entries.empty());
}

TEST_F(DictionaryBinaryTest, EveryDamageIsRefusedWithItsReason)
{
    const std::size_t words = WordsAt(m_bytes);
    // The third Spanish entry is "AEMÑ": five bytes, the last two one character.
    const std::size_t enyeEntry = Format::c_headerSize + 2 * Format::c_entrySize;
    // A, E and M take one byte each and Ñ takes two, hence 5. The assertion ties the offset to the
    // expected entry, so the case that sets the length to 4 really ends inside Ñ.
    ASSERT_EQ(U32(m_bytes, enyeEntry + 4), 5u);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        // Part of the expected message, enough to tell which check refused the bytes.
        const char* reason;
    };
    // Cases without Reseal are refused by the length, the file kind or the checksum. Losing the
    // last byte would also upset the section sizes, so its checksum message shows that the
    // checksum is compared first. The first text, "AHLO", is four bytes long; moved to pool size -
    // 1 it runs three bytes past the end. Taking one word from the first entry leaves the entries'
    // counts one short of the total. The captured offsets come from the intact bytes and stay
    // right, since the cases using them move no section.
    const Case cases[] = {
        {"empty", [](Bytes& b) { b.clear(); }, "shorter than a dictionary header"},
        {"a header cut short", [](Bytes& b) { b.resize(Format::c_headerSize - 1); }, "shorter than"},
        {"another kind of file", [](Bytes& b) { b[1] = 'J'; }, "not a binary dictionary"},
        {"a later format", [](Bytes& b) { SetU32(b, 8, 2); Reseal(b); }, "format version 2"},
        {"one bit flipped", [](Bytes& b) { b[b.size() / 2] ^= 0x10; }, "checksum"},
        {"the last byte lost", [](Bytes& b) { b.pop_back(); }, "checksum"},
        {"a byte too many", [](Bytes& b) { b.push_back(0); Reseal(b); }, "do not add up"},
        {"an entry count too high", [](Bytes& b) { SetU32(b, 16, U32(b, 16) + 1); Reseal(b); }, "do not add up"},
        {"a huge word count", [](Bytes& b) { SetU32(b, 20, 0xFFFFFFFFu); Reseal(b); }, "do not add up"},
        {"a text past the pool",
         [](Bytes& b) { SetU32(b, Format::c_headerSize, U32(b, 28) - 1); Reseal(b); }, "outside the text pool"},
        {"a text length past the pool",
         [](Bytes& b) { SetU32(b, Format::c_headerSize + 4, 0xFFFFFFFFu); Reseal(b); }, "outside the text pool"},
        {"a text ending inside a character",
         [&](Bytes& b) { SetU32(b, enyeEntry + 4, 4); Reseal(b); }, "cuts a character"},
        {"bytes that are not UTF-8", [](Bytes& b) { b[PoolAt(b)] = 0xFF; Reseal(b); }, "not UTF-8"},
        {"a classification of 4", [&](Bytes& b) { b[words + 16] = 4; Reseal(b); }, "classification"},
        {"a language of 7", [&](Bytes& b) { b[words + 17] = 7; Reseal(b); }, "language"},
        {"a viewed flag of 2", [&](Bytes& b) { b[words + 18] = 2; Reseal(b); }, "flags"},
        {"an entry with more words than there are",
         [](Bytes& b) { SetU32(b, Format::c_headerSize + 16, U32(b, 20) + 1); Reseal(b); }, "more words than"},
        {"a word nobody takes",
         [](Bytes& b) { SetU32(b, Format::c_headerSize + 16, U32(b, Format::c_headerSize + 16) - 1); Reseal(b); },
         "no entry takes"},
        {"more categories than there are",
         [&](Bytes& b) { SetU32(b, words + 24, 0x10000000u); Reseal(b); }, "more categories"},
    };
    for (const Case& c : cases) {
        Bytes damaged = m_bytes;
        c.damage(damaged);
        std::string error;
        EXPECT_FALSE(DictionaryBinary::Decode(damaged, error)) << c.name;
        // A refusal alone is not enough: the reason shows that the damage reached the check it was
        // made for and was not stopped by an earlier one.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

// Through the asset loader by name, as the game loads it: the binary form answers the
// resource name, and a damaged file is a logged fault and an empty list, not a crash.
class DictionaryBinaryLoadTest : public ZindleTesting::DictionaryScene {
protected:
    void TearDown() override
    {
        // Drops what was read from the temporary folder, so that no later test works with it, and
        // then returns to the roots captured when the fixture was constructed.
        Engine::DataAssets::UnloadAll();
        Engine::Resources::SetRoot(m_previousRoot);
        Engine::Resources::SetGeneratedRoot(m_previousGenerated);
        ZindleTesting::DictionaryScene::TearDown();
    }
    void Write(const std::string& name, const Bytes& bytes)
    {
        // The unnamed stream closes at the end of the statement, so the file is complete before a
        // loader opens it. Binary mode keeps bytes that look like line ends from being translated.
        std::ofstream(m_assets.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    Engine::Testing::TempFolder m_assets;
    std::filesystem::path m_previousRoot = Engine::Resources::Root();
    std::filesystem::path m_previousGenerated = Engine::Resources::GeneratedRoot();
};

TEST_F(DictionaryBinaryLoadTest, TheBinaryFormLoadsByNameAndADamagedOneBuildsAnEmptyList)
{
    Bytes english = DictionaryBinary::Encode(*m_english);
    // One flipped bit and no Reseal, so the stored checksum no longer fits. The Spanish file stays
    // intact, to show that one bad language does not take the other down.
    english[english.size() - 1] ^= 0x01;
    Write("dictionary_built_english.bin", english);
    Write("dictionary_built_spanish.bin", DictionaryBinary::Encode(*m_spanish));
    Engine::Resources::SetRoot({});
    Engine::Resources::SetGeneratedRoot(m_assets.Path());
    // The switch of roots and this unload both come before Initialise, so that the dictionaries
    // are read from the temporary folder.
    Engine::DataAssets::UnloadAll();

    // Has to start before Initialise, because the messages checked below are logged while it
    // loads.
    Engine::ConsoleCapture console;
    m_profile->SetPuzzleLanguage(Languages::Both);
    m_dictionary->Initialise();
    EXPECT_TRUE(m_dictionary->DictionaryWithId(0).empty());
    EXPECT_EQ(Letters(m_dictionary->DictionaryWithId(1)), Letters(m_spanish->Entries));
    const std::vector<std::string> lines = console.Texts();
    const auto logged = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("'dictionary_built_english' fails its checksum")) << testing::PrintToString(lines);
    EXPECT_TRUE(logged("the English dictionary did not load"));
}

} // namespace
