// The completion rule of every achievement type, each on a small hand-made dictionary and
// hand-set statistics, run through the checks the game runs.

#include "tests/game/achievements/AchievementsTestSupport.h"

#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

#include <cmath>
#include <functional>

namespace AchievementsTesting {
namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// Each test writes one or more definitions, lets the boot check measure them against figures or
// found words set beforehand, and reads the resulting state. The references own nothing and a new
// load replaces the manager's states, so a test is done with one reference before it calls Boot
// again.
class AchievementRules : public AchievementsTest {
public:
    // One definition, loaded and checked at boot; its state.
    AchievementState& Boot(const Definition& definition)
    {
        AchievementsManager& manager = LoadDefinitions({definition});
        manager.BootCheck();
        return *manager.GetAchievementState(definition.id);
    }

    // Adds `count` solved entries and the final unsolved one to the round.
    void SolvedEntries(int count)
    {
        game->Reset();
        const auto entry = dictionary->GetSpecificDictionaryEntry("PLAY", true);
        // The loop runs count + 1 times and i < count turns false on the last pass.
        // SolvedEntries(9) thus adds ten entries, nine of them solved, and misses a target of 10
        // by one. The same PLAY entry goes in each time, so the rule counts solved entries, not
        // different words.
        for (int i = 0; i <= count; ++i) {
            game->AddEntry(entry, 2.0f, std::make_shared<std::vector<std::string>>(1, "PLAY"), i < count);
        }
    }
};

TEST_F(AchievementRules, SimpleRulesMeasureTheRoundAndTheLifetimeFigures)
{
    struct Case {
        std::string type;
        int target;
        std::function<void(AchievementRules&)> setUp;
        int expectedCount;
        float expectedFraction;
        bool complete;
    };
    // A case is complete when the count is at or above the target, so 0 meets 0 and 7 meets -3.
    // The fraction is count over target with the remainder dropped: 9 of 10 gives 0, 25 of 10
    // gives 2, 7 over -3 gives -2, and a target of 0 gives 0. Counts are cut to whole numbers too:
    // 59.9 seconds count as 59, and the scores 12, 12, 12, 12 and 20 average 13.6, which counts as
    // 13 and misses 14.
    const std::vector<Case> cases = {
        {"MakeWordsInGame", 10, [](AchievementRules& t) { t.SolvedEntries(9); }, 9, 0.0f, false},
        {"MakeWordsInGame", 10, [](AchievementRules& t) { t.SolvedEntries(10); }, 10, 1.0f, true},
        {"MakeWordsInGame", 10, [](AchievementRules& t) { t.SolvedEntries(25); }, 25, 2.0f, true},
        {"MakeWordsInGameSp", 2,
         [](AchievementRules& t) {
             const auto entry = t.dictionary->GetSpecificDictionaryEntry("HOLA", true);
             t.game->AddSPEntry(entry);
             t.game->AddSPEntry(entry);
         },
         2, 1.0f, true},
        {"LastSeconds", 60, [](AchievementRules& t) { t.game->game_timer = 59.9f; }, 59, 0.0f, false},
        {"LastSeconds", 60, [](AchievementRules& t) { t.game->game_timer = 60.0f; }, 60, 1.0f, true},
        {"MaxSpeedBonus", 5, [](AchievementRules& t) { t.overall->stat_best_speed_bonus_combo = 7; }, 7, 1.0f, true},
        {"SpellSpeed", 3, [](AchievementRules& t) { t.overall->stat_total_words_spelled_under_one_sec_count = 2; }, 2,
         0.0f, false},
        {"TotalWords", 100, [](AchievementRules& t) { t.overall->stat_total_words_made_count = 250; }, 250, 2.0f, true},
        {"AverageScore", 13,
         [](AchievementRules& t) { t.overall->stat_rolling_average_scores = {12, 12, 12, 12, 20}; }, 13, 1.0f, true},
        {"AverageScore", 14,
         [](AchievementRules& t) { t.overall->stat_rolling_average_scores = {12, 12, 12, 12, 20}; }, 13, 0.0f, false},
        {"ConsecutiveDays", 3, [](AchievementRules& t) { t.overall->stat_days_in_a_row_current = 2; }, 2, 0.0f, false},
        {"TotalWords", 0, [](AchievementRules&) {}, 0, 0.0f, true},
        {"TotalWords", -3, [](AchievementRules& t) { t.overall->stat_total_words_made_count = 7; }, 7, -2.0f, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " target " + std::to_string(c.target) + " case " + std::to_string(index));
        // Clearing comes before setUp, which would otherwise lose its figures, and Boot comes
        // after it, because the boot check is what reads them.
        game->Reset();
        game->game_timer = 0.0f;
        overall->Reset();
        c.setUp(*this);
        m_analytics->sent.clear();
        // Stored unlock states are looked up by id, so a new id per case cannot pick up a state
        // stored for an earlier one.
        const std::string id = "simple_" + std::to_string(index++);
        const AchievementState& state = Boot({id, c.type, c.target});
        EXPECT_EQ(state.CompletionCount(), c.expectedCount);
        EXPECT_FLOAT_EQ(state.CompletionFraction(), c.expectedFraction);
        EXPECT_EQ(state.IsComplete(), c.complete);
        EXPECT_EQ(EventIds(), c.complete ? std::vector<std::string>{id} : std::vector<std::string>{});
    }
}

TEST_F(AchievementRules, BilingualStayerCountsOnlyWhilePlayingBothLanguages)
{
    // Thirty seconds is above the target of 20, so a count of 0 under English or Spanish comes
    // from the language alone. The same timer completes the rule once the language is Both.
    game->game_timer = 30.0f;
    for (const Languages language : {Languages::English, Languages::Spanish}) {
        profile->SetPuzzleLanguage(language);
        const AchievementState& state = Boot({"stayer", "LastSecondsEnSp", 20});
        EXPECT_EQ(state.CompletionCount(), 0);
        EXPECT_FALSE(state.IsComplete());
    }
    profile->SetPuzzleLanguage(Languages::Both);
    const AchievementState& state = Boot({"stayer", "LastSecondsEnSp", 20});
    EXPECT_EQ(state.CompletionCount(), 30);
    EXPECT_TRUE(state.IsComplete());
}

TEST_F(AchievementRules, DictionaryCompletionComparesWithThePercentage)
{
    // Eight Normal English words; two found is exactly a quarter.
    Find("PLAY");
    Find("DEER");
    const AchievementState& quarter = Boot({"english_25", "DictionaryCompletion", 25});
    EXPECT_FLOAT_EQ(quarter.CompletionFraction(), 0.25f);
    // This type shows its progress in the fraction while the count stays 0. The target is a
    // percentage: 2 of 8 words is 0.25, which meets 25 and falls short of 26.
    EXPECT_EQ(quarter.CompletionCount(), 0);
    EXPECT_TRUE(quarter.IsComplete());
    const AchievementState& more = Boot({"english_26", "DictionaryCompletion", 26});
    EXPECT_FLOAT_EQ(more.CompletionFraction(), 0.25f);
    EXPECT_FALSE(more.IsComplete());

    // Without Spanish words the completion is not a number, which never completes.
    BuildDictionary(EnglishFixture(), MakeAsset(Languages::Spanish, {}));
    // A completion of zero would meet this target of 0, but NaN compares false with every number.
    // The check below needs isnan for the same reason, since EXPECT_FLOAT_EQ fails on NaN.
    const AchievementState& empty = Boot({"spanish_0", "DictionaryCompletionSp", 0});
    EXPECT_TRUE(std::isnan(empty.CompletionFraction()));
    EXPECT_FALSE(empty.IsComplete());
}

TEST_F(AchievementRules, InitialLettersFullThenIncremental)
{
    profile->SetPuzzleLanguage(Languages::Spanish);
    dictionary->ReloadDictionaryWithConfig();
    Find("MESA");
    Find("MANO");
    Find("ÑAME");
    AchievementsManager& manager = LoadDefinitions({{"letters", "InitialLetter", 26}});
    manager.BootCheck();
    AchievementState& state = *manager.GetAchievementState("letters");
    EXPECT_EQ(state.CompletionString(), "M,Ñ");
    EXPECT_EQ(state.CompletionCount(), 2);
    EXPECT_FLOAT_EQ(state.CompletionFraction(), 2.0f / 26.0f);

    // MESA and MANO gave a single M at boot, and MANO adds nothing here either. OnGameEnd puts the
    // one new letter, B, behind those already collected.
    PlayRound({"BOLA", "MANO"});
    manager.OnGameEnd();
    EXPECT_EQ(state.CompletionString(), "M,Ñ,B");
    EXPECT_EQ(state.CompletionCount(), 3);
    EXPECT_FALSE(state.IsComplete());
}

TEST_F(AchievementRules, InitialLettersCompleteWithTwentySixLetters)
{
    std::vector<std::string> words;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        words.push_back(std::string(1, letter) + "OOK");
    }
    auto english = MakeAsset(Languages::English, {{{"ZERO"}}});
    // MakeAsset takes groups written in braces, which cannot be built from a vector at run time.
    // Each word therefore gets an asset of its own, and that asset's single entry is added to the
    // shared one.
    for (const std::string& word : words) {
        english->Entries.push_back(MakeAsset(Languages::English, {{{word}}})->Entries.front());
    }
    BuildDictionary(english, SpanishFixture());
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        Find(words[i]);
    }
    // ZOOK and ZERO are still unfound, so Z is the one letter missing. The definition asks for 1,
    // yet 25 letters do not complete it: the rule wants the whole alphabet of 26, not
    // integer_data.
    const AchievementState& partial = Boot({"a_to_y", "InitialLetter", 1});
    EXPECT_EQ(partial.CompletionCount(), 25);
    EXPECT_FALSE(partial.IsComplete());
    Find(words.back());
    const AchievementState& state = Boot({"a_to_z", "InitialLetter", 1});
    EXPECT_EQ(state.CompletionCount(), 26);
    EXPECT_TRUE(state.IsComplete());
}

TEST_F(AchievementRules, AccentedVowelsCountUpperCaseVowelsOfSpanishWords)
{
    BuildDictionary(EnglishFixture(),
                    MakeAsset(Languages::Spanish,
                              {{{"SOFÁ"}}, {{"CAFÉ"}}, {{"ÍÓXA"}}, {{"MENú"}, {"MENÚ"}}}));
    Find("SOFÁ", 1);
    Find("CAFÉ", 1);
    // MENú ends in a lower-case ú, which does not count, so three found words yield two vowels, 2
    // of 5 or 0.4. The target of 0 plays no part: completion takes all five accented vowels.
    Find("MENú", 1);
    const AchievementState& two = Boot({"accents", "AccentsVocals", 0});
    EXPECT_EQ(two.CompletionString(), "Á,É");
    EXPECT_FLOAT_EQ(two.CompletionFraction(), 0.4f);
    EXPECT_FALSE(two.IsComplete());

    Find("ÍÓXA", 1);
    const AchievementState& four = Boot({"accents", "AccentsVocals", 0});
    EXPECT_EQ(four.CompletionString(), "Á,É,Í,Ó");
    EXPECT_FALSE(four.IsComplete());

    // The last vowel has to arrive through OnGameEnd, so the test keeps the manager instead of
    // calling Boot. The marks set by Find still count, because this reloads the definitions and
    // not the dictionary.
    AchievementsManager& manager = LoadDefinitions({{"accents", "AccentsVocals", 0}});
    manager.BootCheck();
    PlayRound({"MENÚ"});
    manager.OnGameEnd();
    const AchievementState& state = *manager.GetAchievementState("accents");
    EXPECT_EQ(state.CompletionString(), "Á,É,Í,Ó,Ú");
    EXPECT_TRUE(state.IsComplete());
}

TEST_F(AchievementRules, EnyeExpertCountsWordsNotLetters)
{
    Find("ÑAME", 1);
    Find("AÑOS", 1);
    Find("MANO", 1);
    AchievementsManager& manager = LoadDefinitions({{"enye", "ÑExpert", 5}});
    manager.BootCheck();
    AchievementState& state = *manager.GetAchievementState("enye");
    EXPECT_EQ(state.CompletionString(), "ÑAME,AÑOS");
    EXPECT_EQ(state.CompletionCount(), 2);
    EXPECT_FLOAT_EQ(state.CompletionFraction(), 0.4f);

    PlayRound({"NIÑO", "BOLA", "PEÑA"});
    manager.OnGameEnd();
    EXPECT_EQ(state.CompletionString(), "ÑAME,AÑOS,NIÑO,PEÑA");
    EXPECT_FALSE(state.IsComplete());
    // Progress carries over between rounds: ÑAME and AÑOS from boot, NIÑO and PEÑA from the first
    // round with BOLA skipped, and CAÑA as the fifth word that meets the target.
    PlayRound({"CAÑA"});
    manager.OnGameEnd();
    EXPECT_EQ(state.CompletionCount(), 5);
    EXPECT_TRUE(state.IsComplete());
}

TEST_F(AchievementRules, CollectionsCountTheirWords)
{
    struct Case {
        Definition definition;
        std::vector<std::string> found;
        int expectedCount;
        float expectedFraction;
        bool complete;
    };
    // The fractions follow from the fixture words. AEMS has SAME, SEAM and MESA to count, so two
    // found give 2/3. The category animal has BEAR and DEER as Normal words and BOAR as a Hidden
    // one: the id animals needs two, while secret_edgy over the same category needs three, so the
    // id brings the Hidden words in, not the category. The text animal_animales joins two
    // categories and needs BEAR, DEER and GATO.
    const std::vector<Case> cases = {
        // A word's set completes with its Normal words, whatever its Hidden ones.
        {{"set_half", "WordCompletion", 2, "SEAM"}, {"SAME"}, 1, 0.5f, false},
        {{"set_full", "WordCompletion", 2, "SEAM"}, {"SAME", "SEAM"}, 2, 1.0f, true},
        // A letter set in both languages needs the words of both.
        {{"both_half", "WordCompletionBilingual", 0, "AEMS"}, {"SAME", "SEAM"}, 2, 2.0f / 3.0f, false},
        {{"both_full", "WordCompletionBilingual", 0, "AEMS"}, {"SAME", "SEAM", "MESA"}, 3, 1.0f, true},
        // A category ignores Hidden words, except for the edgy collection.
        {{"animals", "SecretCollection", 0, "animal"}, {"BEAR", "DEER"}, 2, 1.0f, true},
        {{"secret_edgy", "SecretCollection", 0, "animal"}, {"BEAR", "DEER"}, 2, 2.0f / 3.0f, false},
        {{"secret_edgy", "SecretCollection", 0, "animal"}, {"BEAR", "DEER", "BOAR"}, 3, 1.0f, true},
        {{"secret_edgy", "SecretCollection", 0, "edgy"}, {"BOAR"}, 1, 0.5f, false},
        {{"bilingual", "SecretCollection", 0, "animal_animales"}, {"BEAR", "GATO"}, 2, 2.0f / 3.0f, false},
        // Nothing to count never completes and shows no progress.
        {{"no_word", "WordCompletion", 0, "QQQQ"}, {}, 0, 0.0f, false},
        {{"no_spanish", "WordCompletionBilingual", 0, "ALPY"}, {"PLAY"}, 0, 0.0f, false},
        {{"no_category", "SecretCollection", 0, "nothing"}, {}, 0, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition.id + " over " + c.definition.string_data);
        // Reloading drops the found marks of the previous case, which were not saved. Without it,
        // DEER from an earlier case would raise the bilingual count from 2 to 3.
        dictionary->ReloadDictionaryWithConfig();
        for (const std::string& word : c.found) {
            Find(word);
        }
        const AchievementState& state = Boot(c.definition);
        EXPECT_EQ(state.CompletionCount(), c.expectedCount);
        EXPECT_FLOAT_EQ(state.CompletionFraction(), c.expectedFraction);
        EXPECT_EQ(state.IsComplete(), c.complete);
    }
}

TEST_F(AchievementRules, CollectionsListTheirFoundWordsAndLogMissingReferences)
{
    Find("SAME");
    Find("SEMA");
    EXPECT_EQ(Boot({"set", "WordCompletion", 0, "SAME"}).CompletionString(), "SAME");
    // Both edgy words are Hidden, and dictionary_words still holds them although the id is not
    // secret_edgy.
    EXPECT_EQ(Boot({"edgy", "SecretCollection", 0, "edgy"}).dictionary_words.size(), 2u);

    // After clearing, a matching error can come only from the load and check below. ALPY has PLAY
    // in English but no Spanish word.
    m_console->Clear();
    Boot({"missing", "WordCompletionBilingual", 0, "ALPY"});
    bool logged = false;
    for (const auto& line : m_console->Lines()) {
        logged = logged ||
                 (line.severity == Engine::ConsoleSeverity::Error && line.text.find("'missing'") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

TEST_F(AchievementRules, TranslationLooksAreCountedByLanguagePair)
{
    struct Case {
        Languages puzzle;
        Languages definition;
        std::string button;
        int enSp;
        int spEn;
    };
    // A look counts for the language being played when its meaning is shown in the other one,
    // through either the definition language or the button. English with Spanish definitions
    // counts whatever the button here; with English definitions it takes the button EnSp. Spanish
    // mirrors this, and playing Both counts nothing.
    const std::vector<Case> cases = {
        {Languages::English, Languages::Spanish, "", 1, 0},
        {Languages::English, Languages::Spanish, "SpEn", 1, 0},
        {Languages::English, Languages::English, "EnSp", 1, 0},
        {Languages::English, Languages::English, "", 0, 0},
        {Languages::English, Languages::English, "SpEn", 0, 0},
        {Languages::Spanish, Languages::English, "", 0, 1},
        {Languages::Spanish, Languages::Spanish, "SpEn", 0, 1},
        {Languages::Spanish, Languages::Spanish, "EnSp", 0, 0},
        {Languages::Both, Languages::Spanish, "EnSp", 0, 0},
        {Languages::Both, Languages::English, "SpEn", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("puzzle " + std::to_string(static_cast<int>(c.puzzle)) + " definitions " +
                     std::to_string(static_cast<int>(c.definition)) + " button '" + c.button + "'");
        overall->Reset();
        KeyValueStorage::Remove(OverallStatsTracker::ProfileKey_CuriousEnSp);
        KeyValueStorage::Remove(OverallStatsTracker::ProfileKey_CuriousSpEn);
        profile->SetPuzzleLanguage(c.puzzle);
        profile->SetDefinitionLanguage(c.definition);
        AchievementsManager& manager =
            LoadDefinitions({{"curious_en", "CuriousEnSp", 100}, {"curious_es", "CuriousSpEn", 100}});
        manager.OnTranslationCheck(c.button);
        EXPECT_EQ(overall->CuriousEnSpAchievementCurrent(), c.enSp);
        EXPECT_EQ(overall->CuriousSpEnAchievementCurrent(), c.spEn);
        const bool counted = c.enSp + c.spEn > 0;
        EXPECT_EQ(KeyValueStorage::Contains(OverallStatsTracker::ProfileKey_CuriousEnSp), counted);
        if (counted) {
            // A counted look stores both counters, the untouched one as 0. The fallback of -1
            // matches neither value, so a key that was not written fails the test.
            EXPECT_TRUE(KeyValueStorage::GetValue(OverallStatsTracker::ProfileKey_CuriousSpEn, Value(-1))
                            .Equals(Value(c.spEn)));
        }
        EXPECT_EQ(manager.GetAchievementState(c.enSp > 0 ? "curious_en" : "curious_es")->CompletionCount(),
                  counted ? 1 : 0);
    }
}

TEST_F(AchievementRules, CuriousAchievementsCompleteWhileLocked)
{
    profile->SetDefinitionLanguage(Languages::Spanish);
    // No step here reaches a million words, so the prerequisite stays unmet and the two curious
    // achievements can complete only from the Locked state, through their own counters.
    AchievementsManager& manager = LoadDefinitions({{"never", "TotalWords", 1000000},
                                                    {"curious_en", "CuriousEnSp", 2, "", "never"},
                                                    {"curious_es", "CuriousSpEn", 1, "", "never"}});
    manager.BootCheck();
    AchievementState& english = *manager.GetAchievementState("curious_en");
    manager.OnTranslationCheck("");
    EXPECT_EQ(english.unlock_state, UnlockState::Locked);
    EXPECT_EQ(english.CompletionCount(), 1);
    manager.OnTranslationCheck("");
    EXPECT_EQ(english.unlock_state, UnlockState::NewlyComplete);

    // The boot check applies each counter to its own type, locked or not.
    overall->SetCuriousSpEnAchievementCurrent(1);
    manager.BootCheck();
    EXPECT_EQ(manager.GetAchievementState("curious_es")->unlock_state, UnlockState::NewlyComplete);
    // The id curious_en appears once although the second boot check ran with it already complete,
    // so a finished achievement does not send its event again.
    EXPECT_EQ(EventIds(), (std::vector<std::string>{"curious_en", "curious_es"}));
}

} // namespace
} // namespace AchievementsTesting
