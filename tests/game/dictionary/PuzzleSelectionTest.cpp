/*
 * Checks how the dictionary manager picks the next puzzle. One test feeds it a hand-made list and
 * bounds to pin down the choice within a difficulty band; the others build it from the fixtures
 * and play rounds through StartGameMode, GetDictionaryEntry and OnGameEnd. Those calls share the
 * manager's active stock, its used words and its memory of previous games, so the order of calls
 * decides what can be dealt next. Remote settings can shrink the list down to nothing.
 */
#include "game/dictionary/DictionaryManager.h"

#include "tests/game/dictionary/DictionaryTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ZindleTesting::Data;
using Mode = GameDefines::EGameMode;

class PuzzleSelectionTest : public ZindleTesting::DictionaryScene {
protected:
    // The entries carry no words, only a difficulty and its text as letters, which is enough for
    // choosing by band.
    static DictionaryManager::EntryList Ladder(const std::vector<int>& difficulties)
    {
        DictionaryManager::EntryList list;
        for (int difficulty : difficulties) {
            auto entry = std::make_shared<DictionaryModel::DictionaryEntry>();
            entry->letters = std::to_string(difficulty);
            entry->difficulty = difficulty;
            list.push_back(entry);
        }
        return list;
    }
};

TEST_F(PuzzleSelectionTest, BandsAreWidenedWhenTheyHoldFewerThanFiveEntries)
{
    struct Case {
        int lo;
        int hi;
        int poolSize;
        std::set<int> reachable;
    };
    // The band 25 to 45 holds only 30 and 40, so harder entries up to 70 bring the pool to five.
    // The band 0 to 60 already has six, with 60 itself counted, and is left as it is. From 65 only
    // 70 remains and nothing harder can join it, so the pool stays at one.
    const Case cases[] = {
        {25, 45, 5, {30, 40, 50, 60, 70}},
        {0, 60, 6, {10, 20, 30, 40, 50, 60}},
        {65, 100, 1, {70}},
        {45, 48, 3, {50, 60, 70}},
        // Five below, none inside, two above: the first entry above the band, from a pool of 0.
        {55, 58, 0, {60}},
        // Everything left lies below the band: the hardest five that remain.
        {100, 200, 5, {30, 40, 50, 60, 70}},
    };
    for (const Case& c : cases) {
        std::set<int> drawn;
        // Two hundred seeds give each member of a small pool ample chance to appear. The set
        // comparison below then fails both for an entry outside the pool and for one that is never
        // drawn.
        for (std::uint32_t seed = 0; seed < 200; ++seed) {
            Engine::Random::Seed(seed);
            m_dictionary->SetActiveDictionary(Ladder({10, 20, 30, 40, 50, 60, 70}));
            m_dictionary->SetDifficultyPoolBounds({c.lo, c.hi, c.hi, c.hi, c.hi, c.hi});
            int poolSize = -1;
            const auto entry = m_dictionary->GetDictionaryEntry(0, 0, poolSize);
            ASSERT_TRUE(entry);
            EXPECT_EQ(poolSize, c.poolSize) << c.lo << ".." << c.hi;
            // A dealt entry leaves the active list, so seven become six.
            EXPECT_EQ(m_dictionary->ActiveDictionary().size(), 6u);
            drawn.insert(entry->difficulty);
        }
        EXPECT_EQ(drawn, c.reachable) << c.lo << ".." << c.hi;
    }
    // Replacing the active list does not clear the used words: six cases of 200 draws leave 1200.
    EXPECT_EQ(m_dictionary->UsedWords().size(), std::size(cases) * 200);
}

TEST_F(PuzzleSelectionTest, BoundsArePercentilesOfTheSortedListAndStayInsideIt)
{
    Build(Languages::English);
    // Difficulties 35, 46, 52: positions ceil(0.15), ceil(0.3), ceil(0.75) = 1 and ceil(1.5) = 2.
    EXPECT_EQ(m_dictionary->DifficultyPoolBounds(), (std::array<std::int32_t, 6>{0, 46, 46, 46, 52, 52}));

    // With two words prohibited, only the entry of difficulty 52 is left. A percentage of 1.5
    // points past the end of the list, and the bound is held at the last entry.
    Adopt(Data{{"ProhibitedWords", "PLAY,SOLO"}, {"DifficultyPoolBoundsPercentage4", "1.5"}});
    m_dictionary->ReloadDictionaryWithConfig();
    EXPECT_EQ(m_dictionary->DifficultyPoolBounds(), (std::array<std::int32_t, 6>{0, 52, 52, 52, 52, 52}));

    Adopt(Data{{"ProhibitedWords", "PLAY,SOLO,MAND"}});
    m_dictionary->ReloadDictionaryWithConfig();
    EXPECT_EQ(m_dictionary->DifficultyPoolBounds(), (std::array<std::int32_t, 6>{}));
    m_dictionary->StartGameMode(Mode::Normal);
    // Starting from -1 shows that the pool size is written even when no entry can be dealt.
    int poolSize = -1;
    EXPECT_FALSE(m_dictionary->GetDictionaryEntry(0, 4, poolSize));
    EXPECT_EQ(poolSize, 0);
}

TEST_F(PuzzleSelectionTest, TheLastTwoGamesAreLeftOutOfTheFirstStockAndARefillTakesEverything)
{
    Build(Languages::English);
    // Each call is a whole game that uses one entry; OnGameEnd is what makes that entry count as
    // previously played.
    const auto dealOne = [this] {
        m_dictionary->StartGameMode(Mode::Normal);
        int poolSize = 0;
        const auto entry = m_dictionary->GetDictionaryEntry(0, 4, poolSize);
        m_dictionary->OnGameEnd();
        return entry;
    };
    const auto first = dealOne();
    const auto second = dealOne();
    ASSERT_NE(first, second);
    m_dictionary->StartGameMode(Mode::Normal);
    ASSERT_EQ(m_dictionary->ActiveDictionary().size(), 1u);
    const auto third = m_dictionary->ActiveDictionary()[0];
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);

    // The only entry left is dealt; the list refills with every dealable entry at once.
    int poolSize = 0;
    // The stock goes from one entry to none and is refilled to three during this same call, so the
    // entry just dealt is back in it.
    EXPECT_EQ(m_dictionary->GetDictionaryEntry(0, 4, poolSize), third);
    EXPECT_EQ(m_dictionary->ActiveDictionary().size(), 3u);
    m_dictionary->OnGameEnd();
    // Three games back is forgotten.
    m_dictionary->StartGameMode(Mode::Normal);
    // The memory now holds the second and third games, which leaves the first entry as the only
    // one allowed.
    EXPECT_EQ(m_dictionary->ActiveDictionary(), DictionaryManager::EntryList{first});
    EXPECT_EQ(m_dictionary->PreviousDictionaries().size(), 2u);

    // After a rebuild the remembered entries are other objects, so nothing is left out.
    m_dictionary->ReloadDictionaryWithConfig();
    m_dictionary->StartGameMode(Mode::Normal);
    EXPECT_EQ(m_dictionary->ActiveDictionary().size(), 3u);
    for (const auto& entry : m_dictionary->ActiveDictionary()) {
        EXPECT_FALSE(entry->OnlyContainsEdgy());
    }
}

TEST_F(PuzzleSelectionTest, ARoundWithoutModeDealsNothingAndAModeChangeForgetsPreviousGames)
{
    Build(Languages::English);
    m_dictionary->StartGameMode(Mode::Normal);
    int poolSize = 0;
    m_dictionary->GetDictionaryEntry(0, 4, poolSize);
    m_dictionary->OnGameEnd();
    m_dictionary->StartGameMode(Mode::NotSet);
    EXPECT_TRUE(m_dictionary->ActiveDictionary().empty());
    EXPECT_TRUE(m_dictionary->PreviousDictionaries().empty());
}

TEST_F(PuzzleSelectionTest, TheSpanishDebugSwitchDealsSpecialLettersFirst)
{
    Build(Languages::Spanish);
    m_dictionary->StartGameMode(Mode::Normal);
    m_dictionary->SetDebugSpanishSpecialWords(true);
    int poolSize = -1;
    EXPECT_EQ(m_dictionary->GetDictionaryEntry(0, 0, poolSize)->letters, "AEMÑ");
    EXPECT_EQ(poolSize, 0);
    // The special entry comes from outside the normal draw: it reports a pool of 0 and is not
    // recorded as used, so only the next entry shows up in the used words.
    EXPECT_TRUE(m_dictionary->UsedWords().empty());
    // With no special entry left, selection is the normal one.
    const auto next = m_dictionary->GetDictionaryEntry(0, 4, poolSize);
    ASSERT_TRUE(next);
    EXPECT_EQ(m_dictionary->UsedWords(), DictionaryManager::EntryList{next});
}

} // namespace
