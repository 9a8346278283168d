/*
 * Checks how progress is kept, restored and counted: how often a word was spelled, whether its
 * definition was viewed, and how often an entry was failed. Tests write to the live word and entry
 * objects, then save, rebuild, reset or load, and read the values back through the lists. Saved
 * progress goes through the global key-value store, and a build loads it from there. Words of the
 * same spelling in both languages share one stored record.
 */
#include "game/dictionary/DictionaryManager.h"

#include "storage/DictionaryValue.h"
#include "storage/KeyValueStorage.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Quendle::Core::Storage::DictionaryValue;
using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

class DictionaryProgressTest : public ZindleTesting::DictionaryScene {
protected:
    // Returns the live object of the first entry that has the word, so writing through it changes
    // the dictionary. A word missing from the list gives null, and the tests dereference the
    // result directly: after an English build, PEAR is no longer in list 0.
    std::shared_ptr<DictionaryModel::SingleWord> Word(int list, std::string_view letters) const
    {
        for (const auto& entry : m_dictionary->DictionaryWithId(list)) {
            if (auto word = entry->GetWord(letters)) {
                return word;
            }
        }
        return nullptr;
    }
};

TEST_F(DictionaryProgressTest, ProgressRoundTripsThroughTheStore)
{
    Build(Languages::English);
    Word(0, "PLAY")->spell_count = 3;
    Word(0, "PLAY")->definition_viewed = true;
    m_dictionary->GetDictionaryEntryWithBaseWord("ADMN", 0)->fail_count = 2;
    m_dictionary->Save();
    KeyValueStorage::Flush();

    std::shared_ptr<DictionaryValue> stored;
    ASSERT_TRUE(KeyValueStorage::TryGetKeyValue("dw", stored));
    // Spell counts are stored by the word's letters, and a word never spelled is written too, with
    // 0.
    EXPECT_EQ(stored->Get<std::int32_t>("PLAY"), 3);
    EXPECT_EQ(stored->Get<std::int32_t>("HOLA"), 0);

    // A fresh store over the same file, then a rebuild, brings the values back.
    KeyValueStorage::DisposeInstance();
    m_dictionary->ReloadDictionaryWithConfig();
    EXPECT_EQ(Word(0, "PLAY")->spell_count, 3);
    // Asks the combined list, which shares its objects with the English one.
    EXPECT_TRUE(Word(2, "PLAY")->definition_viewed);
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("ADMN", 0)->fail_count, 2);
    EXPECT_EQ(Word(0, "MAND")->spell_count, 0);

    // Unsaved changes are lost by a rebuild; a reset zeroes without storing.
    Word(0, "MAND")->spell_count = 5;
    m_dictionary->ReloadDictionaryWithConfig();
    EXPECT_EQ(Word(0, "MAND")->spell_count, 0);
    m_dictionary->Reset();
    EXPECT_EQ(Word(0, "PLAY")->spell_count, 0);
    m_dictionary->Load();
    EXPECT_EQ(Word(0, "PLAY")->spell_count, 3);
}

TEST_F(DictionaryProgressTest, AWordInBothLanguagesKeepsItsBestProgress)
{
    Build(Languages::English);
    // Each SOLO gets half of the progress. Saving merges them into the higher count and a viewed
    // flag that is set if either was, and Load gives both words the result. The fail counts 1 and
    // 4 merge to 4 in the same way.
    Word(0, "SOLO")->spell_count = 2;
    Word(1, "SOLO")->definition_viewed = true;
    m_dictionary->GetDictionaryEntryWithBaseWord("AEPR", 1)->fail_count = 1;
    m_dictionary->GetDictionaryEntryWithBaseWord("AEPR", 2)->fail_count = 4;
    m_dictionary->Save();
    m_dictionary->Load();
    for (int list : {0, 1}) {
        EXPECT_EQ(Word(list, "SOLO")->spell_count, 2) << list;
        EXPECT_TRUE(Word(list, "SOLO")->definition_viewed) << list;
    }
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("AEPR", 1)->fail_count, 4);
}

TEST_F(DictionaryProgressTest, StoredValuesOfOtherKindsReadAsNothing)
{
    // Here "dw" is a number instead of a dictionary, and "de" holds text and a 64-bit integer.
    // Such values must leave the progress at zero and not stop the build. Only "dd" has the
    // expected kind, and its 1 marks PLAY as viewed. All three are stored before Build, which
    // loads them.
    KeyValueStorage::SetValue("dw", Value(std::int32_t{4}));
    const std::vector<DictionaryValue::Pair> pairs = {{"PLAY", Value(std::string("many"))},
                                                     {"SOLO", Value(std::int64_t{7})}};
    KeyValueStorage::SetDictionary("de", std::span<const DictionaryValue::Pair>(pairs));
    KeyValueStorage::SetDictionary("dd", std::map<std::string, std::int32_t>{{"PLAY", 1}});
    Build(Languages::English);
    EXPECT_EQ(Word(0, "PLAY")->spell_count, 0);
    EXPECT_TRUE(Word(0, "PLAY")->definition_viewed);
    EXPECT_EQ(m_dictionary->GetDictionaryEntryWithBaseWord("ALPY", 0)->fail_count, 0);
}

TEST_F(DictionaryProgressTest, CompletionCountsNormalWordsOnly)
{
    Build(Languages::English);
    // Starts at -1, which no count can be, so a value that was not written would show.
    int collected = -1;
    int uncollected = -1;
    m_dictionary->GetOverallStats(collected, uncollected, Languages::English);
    EXPECT_EQ(collected, 0);
    // PLAY, MAND and SOLO; the Hidden DAMN is not counted.
    EXPECT_EQ(uncollected, 3);
    EXPECT_FALSE(m_dictionary->GetAnyNewWords());

    m_dictionary->DebugCollectAllWords(0);
    EXPECT_EQ(Word(2, "DAMN")->spell_count, 1);
    m_dictionary->GetOverallStats(collected, uncollected, Languages::English);
    EXPECT_EQ(collected, 3);
    EXPECT_EQ(uncollected, 0);
    EXPECT_FLOAT_EQ(m_dictionary->GetCompletionEn(), 1.0f);
    EXPECT_FLOAT_EQ(m_dictionary->GetCompletionSp(), 0.0f);
    // The combined list still holds the English "AEPR" (PEAR, REAP) and the Spanish SOLO.
    m_dictionary->GetOverallStats(collected, uncollected, Languages::Both);
    // The two counts add up to nine Normal words. The Spanish SOLO is still uncollected although
    // the English one was found, because each word object is counted for itself.
    EXPECT_EQ(collected, 3);
    EXPECT_EQ(uncollected, 6);

    // Found words with unread definitions are new; a found Hidden word is not.
    EXPECT_TRUE(m_dictionary->GetAnyNewWords());
    for (const auto& entry : m_dictionary->DictionaryWithId(0)) {
        for (const auto& word : entry->words) {
            // Leaves only DAMN found and unread, which must not count as new.
            word->definition_viewed = word->IsNormal();
        }
    }
    EXPECT_FALSE(m_dictionary->GetAnyNewWords());

    Word(1, "HOLA")->spell_count = 2;
    // Asks for five words from a list of four. HOLA keeps its 2 because found words are passed
    // over, and the call ends once none are left to collect.
    m_dictionary->DebugCollectRandomWords(5, 1);
    for (const auto& entry : m_dictionary->DictionaryWithId(1)) {
        for (const auto& word : entry->words) {
            EXPECT_EQ(word->spell_count, word->letters == "HOLA" ? 2 : 1) << word->letters;
        }
    }

    // These three words and the usual loss of "AEPR" empty the English list, so the completion is
    // 0 divided by 0. Callers get NaN for such a list, not 0 or 1.
    Adopt(ZindleTesting::Data{{"ProhibitedWords", "PLAY,SOLO,MAND"}});
    m_dictionary->ReloadDictionaryWithConfig();
    EXPECT_TRUE(std::isnan(m_dictionary->GetCompletionEn()));
}

} // namespace
