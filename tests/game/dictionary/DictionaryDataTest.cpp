/*
 * Checks the dictionary's data types apart from the manager: reading them from JSON, the
 * difficulty an entry derives from its words, and the questions an entry answers about them. The
 * loading tests go through fixtures or JSON text, while the others build words in memory with
 * MakeWord. Classification and progress together decide most answers, so the same entry is asked
 * again as words are added and their progress changes.
 */
#include "game/dictionary/DictionaryData.h"

#include "engine/assets/DataAssets.h"
#include "engine/core/Console.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Entry = DictionaryModel::DictionaryEntry;
using Word = DictionaryModel::SingleWord;
using Classification = DictionaryModel::WordClassification;

// The two plain numbers are difficulty first and rarity second. The defaults describe a word that
// is neither found nor viewed.
std::shared_ptr<Word> MakeWord(std::string letters, Classification classification, int difficulty, int rarity,
                               int spellCount = 0, bool viewed = false)
{
    auto word = std::make_shared<Word>();
    word->letters = std::move(letters);
    word->classification = classification;
    word->difficulty = difficulty;
    word->rarity = rarity;
    word->spell_count = spellCount;
    word->definition_viewed = viewed;
    return word;
}

TEST(DictionaryDataTest, FixtureLoadsEveryField)
{
    const std::shared_ptr<DictionaryAsset> english = ZindleTesting::LoadFixture("game/dictionary_fixture.json");
    ASSERT_TRUE(english);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(english->Entries.size(), 4u);
    const Entry& play = *english->Entries[0];
    EXPECT_EQ(play.letters, "ALPY");
    EXPECT_EQ(play.difficulty, 35);
    ASSERT_EQ(play.words.size(), 1u);
    const Word& word = *play.words[0];
    EXPECT_EQ(word.letters, "PLAY");
    EXPECT_EQ(word.rarity, -5);
    EXPECT_EQ(word.categories, std::vector<std::string>{"act"});
    EXPECT_EQ(word.translation, "JUGAR");
    EXPECT_EQ(word.example_en, "the children like to play");
    EXPECT_EQ(word.language, ProfileManager::PuzzleLanguages::English);
    EXPECT_EQ(english->Entries[2]->words[0]->classification, Classification::Hidden);
    EXPECT_EQ(english->Entries[1]->words[0]->categories, (std::vector<std::string>{"food", "plant"}));

    const std::shared_ptr<DictionaryAsset> spanish = ZindleTesting::LoadFixture("game/dictionary_fixture_spanish.json");
    ASSERT_TRUE(spanish);
    EXPECT_EQ(spanish->Entries[2]->letters, "AEMÑ");
    EXPECT_EQ(spanish->Entries[2]->words[0]->letters, "ÑAME");
    // Every fixture entry carries the difficulty its words give.
    for (const auto* asset : {english.get(), spanish.get()}) {
        for (const auto& entry : asset->Entries) {
            // The copy has its own difficulty but shares the word objects, so the recalculation
            // leaves the loaded value in place for the comparison. "ALPY" gives 35 both times.
            Entry copy = *entry;
            copy.CalculateDifficulty();
            EXPECT_EQ(copy.difficulty, entry->difficulty) << entry->letters;
        }
    }
}

TEST(DictionaryDataTest, FaultyElementsAreDroppedAndForeignElementsFailTheAsset)
{
    // The type names in the JSON must be registered before Parse can turn them into objects.
    DictionaryAsset::RegisterAssetTypes();
    Engine::ConsoleCapture console;
    // Classification 7 and language 9 are out of range, and null is no word at all. Each costs
    // only its own element, so YALP with the valid language 2 is the one word left.
    const std::string badWord = R"({"type": "DictionaryAsset", "fields": {"Entries": [
        {"type": "DictionaryManager+DictionaryEntry", "fields": {"letters": "ALPY", "words": [
          {"type": "DictionaryManager+SingleWord", "fields": {"letters": "PLAY", "classification": 7}},
          {"type": "DictionaryManager+SingleWord", "fields": {"letters": "PALY", "language": 9}},
          null,
          {"type": "DictionaryManager+SingleWord", "fields": {"letters": "YALP", "language": 2}}]}}]}})";
    const auto asset = std::dynamic_pointer_cast<DictionaryAsset>(Engine::DataAssets::Parse(badWord, "bad word"));
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->Entries.size(), 1u);
    ASSERT_EQ(asset->Entries[0]->words.size(), 1u);
    EXPECT_EQ(asset->Entries[0]->words[0]->letters, "YALP");

    // A word where an entry belongs is a different matter from a bad value: the element has the
    // wrong type, and the whole asset is refused. JSON that breaks off is refused as well.
    const std::string foreign = R"({"type": "DictionaryAsset", "fields": {"Entries": [
        {"type": "DictionaryManager+SingleWord", "fields": {"letters": "PLAY"}}]}})";
    EXPECT_FALSE(Engine::DataAssets::Parse(foreign, "foreign"));
    EXPECT_FALSE(Engine::DataAssets::Parse("{\"type\": \"DictionaryAsset\", \"fields\": {\"Entries\": [", "cut"));
}

TEST(DictionaryDataTest, DifficultyCountsNormalWordsAndNeverFallsBelowZero)
{
    struct Case {
        std::vector<std::shared_ptr<Word>> words;
        int expected;
    };
    // Each expected value is 50, plus difficulty and rarity of the Normal words, less 10 for each
    // of them, and at least 0. PEAR and REAP give 50 + 6 + 6 - 20 = 42. With DAMN hidden only MAND
    // counts: 50 + 12 - 10 = 52. AAAA and BBBB would give 50 - 50 - 10 - 20 = -30, which becomes
    // 0. Forbidden and Excluded words add nothing, so 50 stays.
    const Case cases[] = {
        {{}, 50},
        {{MakeWord("PEAR", Classification::Normal, 4, 2), MakeWord("REAP", Classification::Normal, 4, 2)}, 42},
        {{MakeWord("DAMN", Classification::Hidden, 90, 90), MakeWord("MAND", Classification::Normal, 6, 6)}, 52},
        {{MakeWord("AAAA", Classification::Normal, -30, -20), MakeWord("BBBB", Classification::Normal, -10, 0)}, 0},
        {{MakeWord("CCCC", Classification::Forbidden, -100, 0), MakeWord("DDDD", Classification::Excluded, 0, 0)}, 50},
    };
    for (const Case& c : cases) {
        Entry entry;
        entry.words = c.words;
        entry.CalculateDifficulty();
        EXPECT_EQ(entry.difficulty, c.expected);
    }
}

TEST(DictionaryDataTest, EntryQueriesFollowTheWordClassifications)
{
    Entry entry;
    // With no words, "only edgy" and "collected" hold because nothing speaks against them, and the
    // random pick has nothing to return but null.
    EXPECT_TRUE(entry.OnlyContainsEdgy());
    EXPECT_TRUE(entry.GetCollected());
    EXPECT_FALSE(entry.GetRandomWordNonEdgy());

    // A found Hidden word counts as unlocked but not as new, although its definition is unread. As
    // the entry has nothing else, the least obscure pick falls back to it.
    entry.words = {MakeWord("DAMN", Classification::Hidden, 0, 0, 3, false)};
    EXPECT_TRUE(entry.ContainsEdgy());
    EXPECT_TRUE(entry.OnlyContainsEdgy());
    EXPECT_TRUE(entry.ContainsUnlocked());
    EXPECT_FALSE(entry.ContainsNew());
    EXPECT_EQ(entry.GetLeastObscureWordNonEdgy()->letters, "DAMN");

    entry.words.push_back(MakeWord("MAND", Classification::Normal, 0, 9, 1, false));
    entry.words.push_back(MakeWord("NMAD", Classification::Normal, 0, 2, 0, false));
    EXPECT_FALSE(entry.OnlyContainsEdgy());
    EXPECT_TRUE(entry.ContainsNew());
    EXPECT_FALSE(entry.GetCollected());
    EXPECT_EQ(entry.GetWordCountNormal(), 2);
    EXPECT_EQ(entry.GetWord("MAND"), entry.words[1]);
    EXPECT_FALSE(entry.GetWord("mand"));
    // DAMN has the lowest rarity, 0, so it would win if Hidden words were not passed over; NMAD
    // with 2 then beats MAND with 9. Twenty seeds make it unlikely that a random pick which could
    // return DAMN goes unnoticed.
    for (int seed = 0; seed < 20; ++seed) {
        Engine::Random::Seed(static_cast<std::uint32_t>(seed));
        EXPECT_EQ(entry.GetLeastObscureWordNonEdgy()->letters, "NMAD");
        EXPECT_NE(entry.GetRandomWordNonEdgy()->letters, "DAMN");
    }
    // Both Normal words are now found, so the entry is collected. MAND has been viewed, but NMAD
    // has just become found and unread, so something is still new.
    entry.words[2]->spell_count = 1;
    entry.words[1]->definition_viewed = true;
    EXPECT_TRUE(entry.GetCollected());
    EXPECT_TRUE(entry.ContainsNew());

    const std::shared_ptr<Entry> copy = entry.Clone();
    // A clone has word objects of its own, so progress written to one side does not reach the
    // other.
    EXPECT_NE(copy->words[0], entry.words[0]);
    EXPECT_EQ(copy->words[0]->letters, "DAMN");
}

} // namespace
