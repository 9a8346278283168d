// The manager: loading definitions and stored states, the shared check loop with its
// prerequisite chains, the listing and flag operations, the "Achievement" event, the games
// service reports and the texts.

#include "tests/game/achievements/AchievementsTestSupport.h"

#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

namespace AchievementsTesting {
namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// The states come in the order the definitions were written, which lets the tests compare them
// with a plain list.
std::vector<UnlockState> States(const AchievementsManager& manager)
{
    std::vector<UnlockState> states;
    for (const auto& state : manager.achievement_states) {
        states.push_back(state->unlock_state);
    }
    return states;
}

std::vector<std::string> Ids(const AchievementsManager::StateList& states)
{
    std::vector<std::string> ids;
    for (const auto& state : states) {
        ids.push_back(state->achievement_data->id);
    }
    return ids;
}

bool Logged(const Engine::ConsoleCapture& console, Engine::ConsoleSeverity severity, const std::string& part)
{
    for (const auto& line : console.Lines()) {
        if (line.severity == severity && line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(AchievementsTest, AChainCompletesInOneGameAndANewlyUnlockedLetterSetStartsEmpty)
{
    // The achievement letters waits for total, and total waits for words, while the list puts
    // letters first. A single pass down the list would reach letters before total is complete, so
    // the check has to carry the change through the whole chain: words gets 3 of 3, total unlocks
    // and completes with 5 of 5, and then letters unlocks.
    AchievementsManager& manager = LoadDefinitions({
        {"letters", "InitialLetter", 26, "", "total", false, 1, "gpg.letters"},
        {"words", "MakeWordsInGame", 3, "", "", false, 1, "gpg.words"},
        {"total", "TotalWords", 5, "", "words", false, 1, "gpg.total"},
    });
    manager.BootCheck();
    EXPECT_EQ(States(manager), (std::vector<UnlockState>{UnlockState::Locked, UnlockState::NewlyUnlocked,
                                                         UnlockState::Locked}));

    // Found before the game, so only the game's new words reach the letter set.
    Find("DEER");
    // Signing in on the service itself, with an empty callback, pushes nothing. SocialAuthenticate
    // would push every state at once, and the count of three reports below would no longer be
    // those of the game's end alone.
    m_games->Authenticate({});
    PlayRound({"PLAY", "SAME", "BEAR"});
    // Set after PlayRound, which finalises the round, so the total is exactly the target of 5
    // whatever the round did to this figure.
    overall->stat_total_words_made_count = 5;
    manager.OnGameEnd();

    EXPECT_EQ(States(manager), (std::vector<UnlockState>{UnlockState::NewlyUnlocked, UnlockState::NewlyComplete,
                                                         UnlockState::NewlyComplete}));
    EXPECT_EQ(EventIds(), (std::vector<std::string>{"words", "total"}));
    const AchievementState& letters = *manager.GetAchievementState("letters");
    // DEER was found before the letter set unlocked and gives no D. P, S and B are the initials of
    // the three words solved in this round.
    EXPECT_EQ(letters.CompletionString(), "P,S,B");

    // Every state is pushed after the game, in list order.
    ASSERT_EQ(m_games->Reports().size(), 3u);
    EXPECT_EQ(m_games->Reports()[0].achievement_id, "gpg.letters");
    // The expected value divides as float and widens to double before multiplying. Dividing 3 by
    // 26 in double gives slightly different digits, which EXPECT_DOUBLE_EQ would reject.
    EXPECT_DOUBLE_EQ(m_games->Reports()[0].progress, static_cast<double>(3.0f / 26.0f) * 100.0);
    EXPECT_EQ(m_games->Reports()[1].achievement_id, "gpg.words");
    EXPECT_DOUBLE_EQ(m_games->Reports()[1].progress, 100.0);
    EXPECT_EQ(m_games->Reports()[2].achievement_id, "gpg.total");
}

TEST_F(AchievementsTest, NothingIsReportedWithoutASignedInUser)
{
    AchievementsManager& manager = LoadDefinitions({{"words", "MakeWordsInGame", 1, "", "", false, 1, "gpg.words"}});
    manager.BootCheck();
    PlayRound({"PLAY"});
    manager.OnGameEnd();
    EXPECT_TRUE(manager.GetAchievementState("words")->IsComplete());
    EXPECT_TRUE(m_games->Reports().empty());

    // Signing in at start-up pushes every state; a failed sign-in pushes nothing.
    m_games->SetSignInSucceeds(false);
    manager.SocialAuthenticate();
    EXPECT_TRUE(m_games->Reports().empty());
    m_games->SetSignInSucceeds(true);
    manager.SocialAuthenticate();
    // The round ended while nobody was signed in, and its result still reaches the service,
    // because signing in pushes the current states and not just later changes.
    ASSERT_EQ(m_games->Reports().size(), 1u);
    EXPECT_DOUBLE_EQ(m_games->Reports()[0].progress, 100.0);
}

TEST_F(AchievementsTest, TheListShowsTheLowestTierStillInProgress)
{
    struct Case {
        std::vector<UnlockState> tiers;
        std::vector<std::string> listed;
    };
    // Locked tiers are not listed, and a Complete tier gives way once a higher one is open:
    // Complete, Unlocked, Locked lists tier_2 alone. With all three complete the highest remains,
    // and a NewlyComplete tier stays while the next is locked. Two tiers that are both Unlocked
    // are both listed. Results keep the order of the definitions, where other stands before
    // tier_3.
    const std::vector<Case> cases = {
        {{UnlockState::Complete, UnlockState::Unlocked, UnlockState::Locked}, {"tier_2", "other"}},
        {{UnlockState::Unlocked, UnlockState::Locked, UnlockState::Locked}, {"tier_1", "other"}},
        {{UnlockState::Complete, UnlockState::Complete, UnlockState::NewlyUnlocked}, {"other", "tier_3"}},
        {{UnlockState::Complete, UnlockState::Complete, UnlockState::Complete}, {"other", "tier_3"}},
        {{UnlockState::NewlyComplete, UnlockState::Locked, UnlockState::Locked}, {"tier_1", "other"}},
        {{UnlockState::Unlocked, UnlockState::Unlocked, UnlockState::Locked}, {"tier_1", "tier_2", "other"}},
        {{UnlockState::Locked, UnlockState::Locked, UnlockState::Locked}, {"other"}},
    };
    // The tiers share the type TotalWords, while other has its own type and stays listed although
    // it is Complete. The entry hidden is secret, and the listing's argument chooses between
    // secret and ordinary achievements. No check runs in this test, so the targets play no part.
    AchievementsManager& manager = LoadDefinitions({
        {"tier_1", "TotalWords", 10, "", "", false, 1},
        {"tier_2", "TotalWords", 20, "", "tier_1", false, 2},
        {"other", "SpellSpeed", 1, "", "", false, 1},
        {"tier_3", "TotalWords", 30, "", "tier_2", false, 3},
        {"hidden", "TotalWords", 1, "", "", true, 1},
    });
    for (const Case& c : cases) {
        manager.GetAchievementState("tier_1")->unlock_state = c.tiers[0];
        manager.GetAchievementState("tier_2")->unlock_state = c.tiers[1];
        manager.GetAchievementState("tier_3")->unlock_state = c.tiers[2];
        manager.GetAchievementState("other")->unlock_state = UnlockState::Complete;
        manager.GetAchievementState("hidden")->unlock_state = UnlockState::Unlocked;
        EXPECT_EQ(Ids(manager.GetUnlockedAndCompleteAchievements(false)), c.listed);
        EXPECT_EQ(Ids(manager.GetUnlockedAndCompleteAchievements(true)), std::vector<std::string>{"hidden"});
    }
}

TEST_F(AchievementsTest, FlagsMoveThroughTheScreensAndSurviveARestart)
{
    AchievementsManager& manager = LoadDefinitions({
        {"a", "TotalWords", 1},
        {"b", "TotalWords", 1},
        {"c", "TotalWords", 1},
        {"d", "TotalWords", 1},
    });
    const std::vector<UnlockState> quiet = {UnlockState::Locked, UnlockState::Unlocked, UnlockState::Complete,
                                            UnlockState::Complete};
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        manager.achievement_states[i]->unlock_state = quiet[i];
    }
    EXPECT_FALSE(manager.ShouldShowCallouts());

    const std::vector<UnlockState> busy = {UnlockState::NewlyUnlocked, UnlockState::NewlyComplete,
                                           UnlockState::NewlyCompleteNotified, UnlockState::Locked};
    for (std::size_t i = 0; i < 3; ++i) {
        // One state at a time carries a flag while the others are Locked, Unlocked or Complete,
        // which raise no callout. Each of the three flagged states must therefore be enough by
        // itself.
        manager.achievement_states[i]->unlock_state = busy[i];
        EXPECT_TRUE(manager.ShouldShowCallouts()) << i;
        manager.achievement_states[i]->unlock_state = UnlockState::Locked;
    }
    for (std::size_t i = 0; i < busy.size(); ++i) {
        manager.achievement_states[i]->unlock_state = busy[i];
    }
    EXPECT_EQ(Ids(manager.GetNewlyCompleteAchievements()), std::vector<std::string>{"b"});

    // Stored as they are, so the badges come back after a restart.
    manager.Save();
    manager.Load();
    EXPECT_EQ(States(manager), busy);
    // The key is the id between "a:" and "_u", so this is the achievement b, not a. NewlyComplete
    // is stored as 3, and the fallback of -1 would show a key that was never written.
    EXPECT_TRUE(KeyValueStorage::GetValue("a:b_u", Value(-1)).Equals(Value(3)));

    manager.SetNewlyCompleteFlagsToNotified();
    EXPECT_EQ(States(manager), (std::vector<UnlockState>{UnlockState::NewlyUnlocked, UnlockState::NewlyCompleteNotified,
                                                         UnlockState::NewlyCompleteNotified, UnlockState::Locked}));
    manager.ClearNewlyUnlockedFlags();
    manager.ClearNewlyCompleteFlags();
    EXPECT_EQ(States(manager), (std::vector<UnlockState>{UnlockState::Unlocked, UnlockState::Complete,
                                                         UnlockState::Complete, UnlockState::Locked}));

    // Reset locks the states in memory but leaves the measured count of 7 alone. The store still
    // holds 3 for b as well, so neither the flag calls above nor Reset write to it.
    manager.achievement_states[0]->completion_int = 7;
    manager.Reset();
    EXPECT_EQ(States(manager), std::vector<UnlockState>(4, UnlockState::Locked));
    EXPECT_EQ(manager.achievement_states[0]->CompletionCount(), 7);
    EXPECT_TRUE(KeyValueStorage::GetValue("a:b_u", Value(-1)).Equals(Value(3)));
}

TEST_F(AchievementsTest, DamagedStoredStatesReadAsLocked)
{
    // The values are stored before the load that reads them: one of the wrong type, one outside
    // the range of states, and 5, which is Complete. A bad value becomes Locked with a warning
    // naming its key, and the other achievements load as usual.
    KeyValueStorage::SetValue("a:text_u", Value(std::string("complete")));
    KeyValueStorage::SetValue("a:range_u", Value(9));
    KeyValueStorage::SetValue("a:fine_u", Value(5));
    AchievementsManager& manager = LoadDefinitions({{"text", "TotalWords", 1}, {"range", "TotalWords", 1},
                                                    {"fine", "TotalWords", 1}});
    EXPECT_EQ(States(manager),
              (std::vector<UnlockState>{UnlockState::Locked, UnlockState::Locked, UnlockState::Complete}));
    EXPECT_TRUE(Logged(*m_console, Engine::ConsoleSeverity::Warning, "a:text_u"));
    EXPECT_TRUE(Logged(*m_console, Engine::ConsoleSeverity::Warning, "a:range_u"));
}

TEST_F(AchievementsTest, AMissingPrerequisiteIsLoggedAndNeverComplete)
{
    // Ten words meet the target of 1 for both achievements, so the unknown prerequisite alone
    // holds orphan back, while fine goes from Locked to NewlyComplete in one check.
    overall->stat_total_words_made_count = 10;
    AchievementsManager& manager =
        LoadDefinitions({{"orphan", "TotalWords", 1, "", "nowhere"}, {"fine", "TotalWords", 1}});
    EXPECT_TRUE(Logged(*m_console, Engine::ConsoleSeverity::Error, "nowhere"));
    manager.BootCheck();
    EXPECT_EQ(States(manager), (std::vector<UnlockState>{UnlockState::Locked, UnlockState::NewlyComplete}));
}

TEST_F(AchievementsTest, MissingDefinitionsLeaveNoAchievements)
{
    AchievementsManager& manager = LoadDefinitions({{"a", "TotalWords", 0}});
    ASSERT_EQ(manager.achievement_states.size(), 1u);
    // The first load succeeded, so the second has an old list to empty. The checks afterwards must
    // cope with having no states, and a lookup by id then gives null.
    std::filesystem::remove(m_folder / "resources" / "achievements.xml");
    manager.Load();
    EXPECT_TRUE(manager.achievements_data.empty());
    EXPECT_TRUE(manager.achievement_states.empty());
    EXPECT_TRUE(Logged(*m_console, Engine::ConsoleSeverity::Error, "achievements"));
    manager.BootCheck();
    manager.OnGameEnd();
    EXPECT_FALSE(manager.ShouldShowCallouts());
    EXPECT_EQ(manager.GetAchievementState("a"), nullptr);
}

TEST_F(AchievementsTest, TheAchievementEventCarriesTheLifetimeFigures)
{
    overall->stat_game_count = 12;
    overall->stat_play_time = 93.5f;
    overall->stat_total_words_made_count = 1;
    m_console->Clear();
    AchievementsManager& manager = LoadDefinitions({{"first", "TotalWords", 1}});
    manager.BootCheck();

    ASSERT_EQ(m_analytics->sent.size(), 1u);
    const auto& event = m_analytics->sent[0];
    EXPECT_EQ(event.Name, "Achievement");
    EXPECT_FALSE(event.IncludeCommonSegmentation);
    // ASSERT stops the test here if an attribute is missing, since the lines below index into the
    // list. There are three attributes because the refused one is left out, not sent empty. The
    // figures travel as text, 12 and 93.5, and std::get throws if a value has another type.
    ASSERT_EQ(event.Attributes().size(), 3u);
    EXPECT_EQ(event.Attributes()[0].first, "ac:id");
    EXPECT_EQ(std::get<std::string>(event.Attributes()[0].second), "first");
    EXPECT_EQ(event.Attributes()[1].first, "ov:game_count");
    EXPECT_EQ(std::get<std::string>(event.Attributes()[1].second), "12");
    EXPECT_EQ(event.Attributes()[2].first, "ov:play_time");
    EXPECT_EQ(std::get<std::string>(event.Attributes()[2].second), "93.5");
    // Without a remote settings version the attribute is refused, and the event still goes.
    EXPECT_TRUE(Logged(*m_console, Engine::ConsoleSeverity::Error, "ov:remote_config_version value was null"));
}

TEST_F(AchievementsTest, ADictionaryRebuildReloadsAndChecksAgain)
{
    AchievementsManager& manager = LoadDefinitions({{"animals", "SecretCollection", 0, "animal"}});
    m_runtime->Step();
    manager.BootCheck();
    // Holding the old state keeps it alive through the rebuild, so the new one cannot land at the
    // same address and the comparison of pointers below means something.
    const std::shared_ptr<AchievementState> before = manager.GetAchievementState("animals");
    EXPECT_EQ(before->CompletionCount(), 0);

    Find("BEAR");
    // Saving comes first, because a reload drops found marks that are not in the store. The test
    // calls nothing on the manager after the reload, so the rebuild itself makes it load and check
    // again.
    dictionary->Save();
    dictionary->ReloadDictionaryWithConfig();
    const std::shared_ptr<AchievementState> after = manager.GetAchievementState("animals");
    EXPECT_NE(after, before);
    EXPECT_EQ(after->CompletionCount(), 1);
    EXPECT_EQ(after->CompletionString(), "BEAR");
    // The state watches the words of the new build.
    EXPECT_EQ(after->dictionary_words.front(), dictionary->GetSpecificDictionaryEntry("BEAR", true)->GetWord("BEAR"));
}

TEST_F(AchievementsTest, TextsTakeTheParametersOfTheirType)
{
    WriteResource("Data/strings_english.tsv", "Key\tValue\tCategory\n"
                                              "ID_AVG\tAverage {0} over {1} games\tach\n"
                                              "ID_DICT\tCollect {0} of it\tach\n"
                                              "ID_WORD\tAll {0} words of {1}\tach\n"
                                              "ID_SP\tCollect {0}% of it\tach\n"
                                              "ID_DONE\tDone: {0}\tach\n");
    struct Case {
        std::string type;
        int integer_data;
        std::string string_data;
        std::string key;
        std::string expected;
    };
    // The type decides what fills {0} and {1}. An average gets its target and the number of games,
    // and a word set gets its target and its letters. The percentage 25 goes in as 0.25 for
    // DictionaryCompletion but as 25 for DictionaryCompletionSp, so a text has to be written for
    // its own type.
    const std::vector<Case> cases = {
        {"AverageScore", 300, "", "ID_AVG", "Average 300 over 5 games"},
        {"DictionaryCompletion", 25, "", "ID_DICT", "Collect 0.25 of it"},
        {"WordCompletion", 3, "SEAM", "ID_WORD", "All 3 words of SEAM"},
        {"DictionaryCompletionSp", 25, "", "ID_SP", "Collect 25% of it"},
    };
    for (const Case& c : cases) {
        AchievementsManager::AchievementData data;
        data.type = *AchievementsModel::AchievementTypeFromName(c.type);
        data.integer_data = c.integer_data;
        data.string_data = c.string_data;
        data.incomplete_string_id = c.key;
        // Set in each case although the incomplete text is asked for, so choosing the wrong one
        // would show up as "Done".
        data.complete_string_id = "ID_DONE";
        EXPECT_EQ(AchievementsManager::LocalisedAchievementString("english", data, false), c.expected) << c.type;
    }
    AchievementsManager::AchievementData done;
    done.type = AchievementsModel::AchievementType::TotalWords;
    done.integer_data = 100;
    done.complete_string_id = "ID_DONE";
    EXPECT_EQ(AchievementsManager::LocalisedAchievementString("english", done, true), "Done: 100");
}

} // namespace
} // namespace AchievementsTesting
