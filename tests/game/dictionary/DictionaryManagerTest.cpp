/*
 * Builds the dictionary from two small fixtures and checks the lists that come out. List 0 is
 * English, 1 Spanish and 2 both together, and the puzzle language decides which of them is
 * current. Configuration is adopted before a build, because the build applies it: overrides change
 * words, while removals touch the current list alone. The lists share their entry objects, so many
 * checks compare pointers to tell a shared entry from a copy.
 */
#include "game/dictionary/DictionaryManager.h"

#include "engine/core/Console.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ZindleTesting::Data;
using Strings = std::vector<std::string>;

class DictionaryManagerTest : public ZindleTesting::DictionaryScene {};

TEST_F(DictionaryManagerTest, BuildFillsTheThreeListsAndTakesAEPROutOfTheCurrentOneOnly)
{
    int reloads = 0;
    // The handler writes to a local variable by reference, so it is removed again before that
    // variable goes out of scope.
    const Engine::EventToken token = m_dictionary->EventDictionaryReloadedEvent.Add([&reloads] { ++reloads; });
    Build(Languages::English);
    EXPECT_EQ(reloads, 1);
    m_dictionary->EventDictionaryReloadedEvent.Remove(token);

    // The asset order is ALPY, AEPR, ADMN, LOOS. Removal puts the last entry into the gap, so LOOS
    // takes the place of "AEPR" and the order of a shortened list is not the asset's.
    EXPECT_EQ(Letters(m_dictionary->DictionaryWithId(0)), (Strings{"ALPY", "LOOS", "ADMN"}));
    EXPECT_EQ(Letters(m_dictionary->DictionaryWithId(1)), (Strings{"AHLO", "AEPR", "AEMÑ", "LOOS"}));
    EXPECT_EQ(Letters(m_dictionary->DictionaryWithId(2)),
              (Strings{"ALPY", "AEPR", "ADMN", "LOOS", "AHLO", "AEPR", "AEMÑ", "LOOS"}));
    // Compares addresses: Dictionary() hands out the current list itself, not a copy. An id
    // outside 0 to 2 gives an empty list.
    EXPECT_EQ(&m_dictionary->Dictionary(), &m_dictionary->DictionaryWithId(0));
    EXPECT_TRUE(m_dictionary->DictionaryWithId(3).empty());
    // The packaged asset is never changed.
    EXPECT_EQ(m_english->Entries.size(), 4u);
    // The lists hold clones, which is what lets overrides and progress be written without reaching
    // the asset.
    EXPECT_NE(m_dictionary->DictionaryWithId(0)[0], m_english->Entries[0]);
}

TEST_F(DictionaryManagerTest, ProhibitedWordsRemoveTheirWholeLetterSetWhateverTheirCase)
{
    // Each word is turned into its letter set, and that set is removed. ZZZZ matches nothing and
    // the trailing comma leaves an empty piece; neither disturbs the rest.
    Adopt(Data{{"ProhibitedWords", "mand,ñame,ZZZZ,"}});
    Build(Languages::English);
    // "mand" takes out the hidden word of its set too; "ñame" is not in the English list.
    EXPECT_EQ(Letters(m_dictionary->Dictionary()), (Strings{"ALPY", "LOOS"}));
    EXPECT_EQ(m_dictionary->DictionaryWithId(1).size(), 4u);

    // The second build starts from the assets again, so the English list has all four entries back
    // and the Spanish one now loses "AEPR" and "AEMÑ".
    Build(Languages::Spanish);
    EXPECT_EQ(Letters(m_dictionary->Dictionary()), (Strings{"AHLO", "LOOS"}));
    EXPECT_EQ(m_dictionary->DictionaryWithId(0).size(), 4u);
    // The key is upper case with sorted letters, and ñ is handled as one letter rather than as two
    // bytes.
    EXPECT_EQ(DictionaryManager::LetterSetKey("ñame"), "AEMÑ");
    EXPECT_EQ(DictionaryManager::LetterSetKey("play"), "ALPY");
}

TEST_F(DictionaryManagerTest, OverridesChangeOnlyAnExactlySpelledWordAndRecalculateItsEntry)
{
    // Words and values are paired by position: PLAY with 40, mand with 90, ZZZZ with 1 and SOLO
    // with " x". Spaces around a number are accepted, so " -70 " counts for MAND.
    Adopt(Data{{"WordDifficultyOverrideList", "PLAY,mand,ZZZZ,SOLO"},
               {"WordDifficultyOverrideValueList", "40,90,1, x"},
               {"WordRarityOverrideList", "MAND,SOLO"},
               {"WordRarityOverrideValueList", " -70 "}});
    Engine::ConsoleCapture console;
    Build(Languages::English);
    const auto play = m_dictionary->GetSpecificDictionaryEntry("PLAY", false);
    ASSERT_TRUE(play);
    EXPECT_EQ(play->words[0]->difficulty, 40);
    // 50 to start with, the new difficulty 40, the fixture's rarity -5, and 10 off for one Normal
    // word, which makes 75.
    EXPECT_EQ(play->difficulty, 50 + 40 - 5 - 10);
    const auto mand = m_dictionary->GetDictionaryEntryWithBaseWord("ADMN", 0);
    ASSERT_TRUE(mand);
    // The lower-case override found the set but not the word; the rarity one sank it below 0.
    EXPECT_EQ(mand->words[1]->difficulty, 6);
    EXPECT_EQ(mand->words[1]->rarity, -70);
    // 50 + 6 - 70 - 10 is -24, which is held at 0.
    EXPECT_EQ(mand->difficulty, 0);
    // " x" is no whole number and the rarity list is too short for SOLO: both keep their values.
    const auto solo = m_dictionary->GetDictionaryEntryWithBaseWord("LOOS", 0);
    EXPECT_EQ(solo->words[0]->difficulty, 3);
    EXPECT_EQ(solo->words[0]->rarity, 3);
    EXPECT_EQ(solo->difficulty, 46);
    const auto lines = console.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const auto& line) {
        return line.severity == Engine::ConsoleSeverity::Warning && line.text.find("SOLO") != std::string::npos;
    }));
}

TEST_F(DictionaryManagerTest, ACombinedBuildSharesOverridesButNotRemovals)
{
    Adopt(Data{{"WordDifficultyOverrideList", "PLAY"}, {"WordDifficultyOverrideValueList", "20"},
               {"ProhibitedWords", "HOLA"}});
    Build(Languages::Both);
    // The override shows up in the English list although the combined one is current, while HOLA's
    // set is gone from the combined list only.
    EXPECT_EQ(m_dictionary->DictionaryWithId(0)[0]->words[0]->difficulty, 20);
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("AHLO", 1)->letters, "AHLO");
    EXPECT_FALSE(m_dictionary->GetDictionaryEntryWithBaseWord("AHLO", 2));
    EXPECT_EQ(m_dictionary->DictionaryWithId(0).size(), 4u);
}

TEST_F(DictionaryManagerTest, EveryBuildMakesFreshEntriesAndTheCombinedListFollowsTheLatest)
{
    Build(Languages::English);
    // A copy, not a reference: it keeps the old entries alive through the rebuild, so a new entry
    // cannot land on an old address and pass for the same object.
    const DictionaryManager::EntryList first = m_dictionary->DictionaryWithId(2);
    m_dictionary->ReloadDictionaryWithConfig();
    const DictionaryManager::EntryList& english = m_dictionary->DictionaryWithId(0);
    const DictionaryManager::EntryList& spanish = m_dictionary->DictionaryWithId(1);
    const DictionaryManager::EntryList& combined = m_dictionary->DictionaryWithId(2);
    // English entries (in asset order, "AEPR" still there) and then the Spanish ones.
    ASSERT_EQ(combined.size(), 8u);
    for (const auto& entry : english) {
        // Searched by pointer instead of compared in order, because the removal of "AEPR" has
        // reordered the English list.
        EXPECT_NE(std::find(combined.begin(), combined.begin() + 4, entry), combined.begin() + 4) << entry->letters;
    }
    // The Spanish list lost nothing, so the same objects must follow in the same order.
    EXPECT_TRUE(std::equal(spanish.begin(), spanish.end(), combined.begin() + 4));
    for (const auto& entry : combined) {
        EXPECT_EQ(std::find(first.begin(), first.end(), entry), first.end());
    }
}

TEST_F(DictionaryManagerTest, LookupsSearchTheRightList)
{
    Build(Languages::Spanish);
    EXPECT_EQ(m_dictionary->GetSpecificDictionaryEntry("PLAY", false)->letters, "ALPY");
    // A Spanish build leaves "AEPR" in the English list, yet PEAR is found only when the second
    // argument is true.
    EXPECT_FALSE(m_dictionary->GetSpecificDictionaryEntry("PEAR", false));
    EXPECT_EQ(m_dictionary->GetSpecificDictionaryEntry("PEAR", true)->letters, "AEPR");
    EXPECT_EQ(m_dictionary->GetSpecificDictionaryEntry("HOLA", false)->letters, "AHLO");
    EXPECT_FALSE(m_dictionary->GetSpecificDictionaryEntry("hola", false));
    // SOLO exists in both languages and PLAY only in English, so these two lines show that just
    // the current list is searched.
    EXPECT_EQ(m_dictionary->GetSpecificSingleWord("SOLO")->language, Languages::Spanish);
    EXPECT_FALSE(m_dictionary->GetSpecificSingleWord("PLAY"));
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("ALPY", 0)->words[0]->letters, "PLAY");
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("AEMÑ", 1)->words[0]->letters, "ÑAME");
    EXPECT_EQ(m_dictionary->GetRandomWord()->language, Languages::Spanish);
    EXPECT_EQ(DictionaryManager::GetDictionaryIdByLanguage(Languages::NotSet), 0);
    EXPECT_EQ(&m_dictionary->GetDictionaryByLanguage(Languages::Both), &m_dictionary->DictionaryWithId(2));
}

TEST_F(DictionaryManagerTest, CategorySearchTakesEitherHalfOfABilingualNameAndLogsItsSteps)
{
    Build(Languages::English);
    // Starts after Build, so that only the search's own lines are captured and can be compared
    // exactly, order included.
    Engine::ConsoleCapture console;
    // True searches the combined list, and the name is split at the underscore. PEAR matches
    // "food", PERA and ÑAME match "comida", and the result keeps the order of the list.
    const DictionaryManager::WordList food = m_dictionary->GetAllWordsInCategory("food_comida", true);
    Strings words;
    for (const auto& word : food) {
        words.push_back(word->letters);
    }
    EXPECT_EQ(words, (Strings{"PEAR", "PERA", "ÑAME"}));
    EXPECT_EQ(m_dictionary->category_bilingual, "comida");
    EXPECT_EQ(m_dictionary->category_list, (Strings{"food", "comida"}));
    Strings lines;
    for (const auto& line : console.Lines()) {
        lines.push_back(line.text);
    }
    EXPECT_EQ(lines, (Strings{"Achievement error: gameLanguageID2", "Achievement error: adding word foreach",
                              "Achievement error: adding word category normalPEAR",
                              "Achievement error: adding word category bilingualPERA",
                              "Achievement error: adding word category bilingualÑAME",
                              "Achievement error: we added a duplicate False"}));

    // REAP is in the set "AEPR", which the build took out of the current list.
    EXPECT_EQ(m_dictionary->GetAllWordsInCategory("act", false).size(), 1u);
    // A name without a second half must not leave the earlier "comida" behind.
    EXPECT_EQ(m_dictionary->category_bilingual, "");
    // With false only the current, English list is searched, and no word there carries the Spanish
    // category name.
    EXPECT_TRUE(m_dictionary->GetAllWordsInCategory("comida", false).empty());
}

} // namespace
