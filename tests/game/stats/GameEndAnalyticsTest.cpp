/*
 * Checks the event sent when a game ends, from its exact attribute list to its delivery. The tests
 * fill the round's tracker and the lifetime tracker by hand, then pass both to Build with the
 * round's result, the collection counts and an optional configuration version. Build needs no
 * analytics hub, so its event is inspected directly. Post takes the round's result alone, finds
 * the rest itself and is observed through a provider that keeps what it receives.
 */
#include "tests/game/stats/StatsTestSupport.h"

#include "engine/core/Random.h"
#include "game/stats/GameEndAnalytics.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "services/analytics/Analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StatsTesting {
namespace {

using Quendle::Analytics::AnalyticEvent;
using testing::ElementsAreArray;

class RecordingProvider final : public Quendle::Analytics::AnalyticsProvider {
public:
    // The event arrives by reference, so a copy is stored to remain readable after the call.
    void Send(const AnalyticEvent& event) override { sent.push_back(event); }
    std::vector<AnalyticEvent> sent;
};

// The attributes as key=text pairs, in the event's order.
std::vector<std::string> Attributes(const AnalyticEvent& event)
{
    std::vector<std::string> pairs;
    // std::get throws when a value holds another type, so this also requires each attribute to be
    // sent as text, numbers included.
    for (const auto& [key, value] : event.Attributes())
        pairs.push_back(key + "=" + std::get<std::string>(value));
    return pairs;
}

class GameEndAnalyticsTest : public StatsScene {
protected:
    void SetUp() override
    {
        // The base scene is set up before either tracker is asked for. A fatal failure in SetUp
        // stops gtest from running the test body, which is why the tests use both pointers without
        // checking them again.
        StatsScene::SetUp();
        m_tracker = GameStatsTracker::Instance();
        m_overall = OverallStatsTracker::Instance();
        ASSERT_NE(m_tracker, nullptr);
        ASSERT_NE(m_overall, nullptr);
    }

    GameStatsTracker* m_tracker = nullptr;
    OverallStatsTracker* m_overall = nullptr;
};

TEST_F(GameEndAnalyticsTest, TheEventListsTheRoundTheLifetimeAndTheCollection)
{
    m_tracker->game_timer = 42.5f;
    // An untimed word counts as solved in the tracker but appears in neither the worst nor the
    // random words below.
    m_tracker->AddEntry(MakeEntry("ALPY", {"PLAY"}), GameStatsTracker::c_untimed, Attempts({"PLAY"}), true);
    // The last attempt is the solution, so only TELS is a misspell here. In the unsolved AHLT
    // entry both attempts are, which gives three in all.
    m_tracker->AddEntry(MakeEntry("ELST", {"LETS"}), 1.5f, Attempts({"TELS", "LETS"}), true);
    m_tracker->AddEntry(MakeEntry("AELT", {"LATE"}), 0.25f, Attempts({"LATE"}), true);
    m_tracker->AddEntry(MakeEntry("AHLT", {"HALT"}), 3.0f, Attempts({"LAHT", "THAL"}), false);
    // Two lifetime games give a play time of 42.5 + 10 = 52.5 and an average of (5 + 9) / 2 = 7.
    // The first score fills the five rolling slots and the second replaces one, so the rolling
    // average is (4 * 5 + 9) / 5 = 5.8.
    m_overall->FinaliseGame(5, 42.5f, 3, 2, 1, false);
    m_overall->FinaliseGame(9, 10.0f, 3, 2, 1, false);

    // The bonus is derived rather than passed in: score 9 less 2 words is 7. The expected list is
    // compared in order, so moving an attribute in Build breaks this test too.
    const AnalyticEvent event = GameEndAnalytics::Build({9, 2, 1, "AHLT"}, *m_tracker, *m_overall, {12, 88},
                                                        std::string("2024-05"));

    EXPECT_EQ(event.Name, "Game End");
    EXPECT_FALSE(event.IncludeCommonSegmentation);
    // Two timed words: the random words are both, in game order.
    EXPECT_THAT(Attributes(event), ElementsAreArray<std::string>({
                                       "gm:length=42.5",
                                       "gm:word_count=2",
                                       "gm:score=9",
                                       "gm:bonus=7",
                                       "gm:max_bonus=1",
                                       "gm:misspells=3",
                                       "gm:misspell_0=TELS",
                                       "gm:misspell_1=LAHT",
                                       "gm:misspell_2=THAL",
                                       "gm:final_entry=AHLT",
                                       "gm:worst_word_0=LETS",
                                       "gm:worst_word_time_0=1.5",
                                       "gm:worst_word_1=LATE",
                                       "gm:worst_word_time_1=0.25",
                                       "gm:random_word_0=LETS",
                                       "gm:random_word_time_0=1.5",
                                       "gm:random_word_1=LATE",
                                       "gm:random_word_time_1=0.25",
                                       "ov:game_count=2",
                                       "ov:play_time=52.5",
                                       "ov:high_score=9",
                                       "ov:average_score=7",
                                       "ov:rolling_average_score=5.8",
                                       "ov:collected_words=12",
                                       "ov:uncollected_words=88",
                                       "ov:remote_config_version=2024-05",
                                   }));
}

// A round with nothing solved still reports its counts, while lists without items and texts
// without content leave no attribute behind.
TEST_F(GameEndAnalyticsTest, AnEmptyRoundSendsNoWordAttributesAndDropsEmptyTexts)
{
    m_tracker->AddEntry(MakeEntry("AHLT", {"HALT"}), 3.0f, Attempts({}), false);
    m_overall->FinaliseGame(0, 3.0f, 0, 0, 0, true);

    Engine::ConsoleCapture capture;
    const AnalyticEvent event = GameEndAnalytics::Build({0, 0, 0, ""}, *m_tracker, *m_overall, {0, 4}, std::nullopt);

    for (const auto& [key, value] : event.Attributes()) {
        // The trailing underscore matters: it matches the numbered misspells but not the
        // gm:misspells count, which must be present.
        EXPECT_EQ(key.find("gm:misspell_"), std::string::npos) << key;
        // This prefix covers the word and its time, since both keys start with it.
        EXPECT_EQ(key.find("gm:worst_word"), std::string::npos) << key;
        EXPECT_EQ(key.find("gm:random_word"), std::string::npos) << key;
    }
    EXPECT_EQ(event.Find("gm:final_entry"), nullptr);
    EXPECT_EQ(event.Find("ov:remote_config_version"), nullptr);
    // Zero is a value, not an absence, so the count is sent as text.
    EXPECT_EQ(std::get<std::string>(*event.Find("gm:misspells")), "0");
    EXPECT_EQ(std::get<std::string>(*event.Find("ov:uncollected_words")), "4");
    // Six gm: attributes remain (length, word count, score, bonus, highest bonus, misspells) and
    // seven ov: ones, which makes 13.
    EXPECT_EQ(event.Attributes().size(), 13u);
}

TEST_F(GameEndAnalyticsTest, PostSendsOnlyWhenTheHubExists)
{
    m_tracker->AddEntry(MakeEntry("AHLT", {"HALT"}), 3.0f, Attempts({"HALT"}), true);
    m_tracker->AddEntry(MakeEntry("AELT", {"LATE"}), 2.0f, Attempts({}), false);
    m_overall->FinaliseGame(1, 5.0f, 1, 0, 0, false);

    // This call must come before anything asks for the hub's Instance, because it proves that Post
    // neither sends nor creates a hub by itself.
    GameEndAnalytics::Post({1, 1, 0, "AELT"});
    EXPECT_FALSE(Quendle::Analytics::Analytics::Exists());

    auto provider = std::make_shared<RecordingProvider>();
    // Asking for the Instance brings the hub into being, so the same Post call now has somewhere
    // to deliver.
    Quendle::Analytics::Analytics::Instance()->AddProvider(provider);
    GameEndAnalytics::Post({1, 1, 0, "AELT"});
    // Fatal on purpose, as the next line indexes the first event.
    ASSERT_EQ(provider->sent.size(), 1u);
    const AnalyticEvent& sent = provider->sent[0];
    // HALT is the only solved word; the slot cannot go to AELT, whose entry was left unsolved.
    EXPECT_EQ(std::get<std::string>(*sent.Find("gm:worst_word_0")), "HALT");
    EXPECT_EQ(std::get<std::string>(*sent.Find("ov:game_count")), "1");
    // Only the presence is checked, since Post gets the collection counts without the test
    // supplying them.
    EXPECT_NE(sent.Find("ov:collected_words"), nullptr);
}

} // namespace
} // namespace StatsTesting
