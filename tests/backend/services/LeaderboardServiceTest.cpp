/*
 * Checks score submission and reading, the conversion of leaderboard records, and score sorting.
 * The live tests send calls to a local server and wait for the results, which shows how boards,
 * partitions and events behave there. The scripted tests use a fake backend to see the exact
 * arguments that go out and to feed in awkward answers. A score row is optional throughout: a row
 * that can't be read stays in the list as an empty entry, so the positions of the others hold.
 */
#include "backend/services/leaderboard/LeaderboardService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane::Services::Leaderboard {
namespace {

// A text that is not an object is reported as a failure and read as an empty tree, so the test
// goes on.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_TRUE(value.AsObject()) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

// Reduces rows to their scores for comparison, with -1 standing for an empty entry. Test rows
// therefore need scores other than -1.
std::vector<std::int32_t> Scores(const ScoreRows& rows)
{
    std::vector<std::int32_t> scores;
    for (const auto& row : rows)
        scores.push_back(row ? row->Score : -1);
    return scores;
}

class LeaderboardServiceLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_boards);
        m_backend.StartServices();
        // Submitting needs a user with a session, so the player is created here, once the services
        // are running.
        ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    }

    ZindleTesting::LiveServices m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<LeaderboardService> m_boards = std::make_shared<LeaderboardService>();
};

TEST_F(LeaderboardServiceLiveTest, ScoresAreSubmittedAndReadBackFromTheServer)
{
    bool reported = false;
    // The callback writes to a local by reference, so the call must be finished before the test
    // leaves this scope. Await sees to that.
    auto submit = m_boards->Submit(40, "QV_Normal", std::nullopt, "meta-1",
                                   [&](bool ok, const std::optional<SubmissionResult>& result) {
                                       reported = ok && result.has_value();
                                   });
    ASSERT_TRUE(m_backend.Await(submit));
    EXPECT_TRUE(reported);
    ASSERT_TRUE(submit->Data());
    EXPECT_EQ(submit->Data()->Rank, 1);
    EXPECT_TRUE(submit->Data()->IsHighScore);
    // A lower score doesn't replace the best one: 30 is sent, but the answer reports 40 and no
    // high score.
    auto lower = m_boards->Submit(30, "QV_Normal", std::nullopt, "");
    ASSERT_TRUE(m_backend.Await(lower) && lower->Data());
    EXPECT_FALSE(lower->Data()->IsHighScore);
    EXPECT_EQ(lower->Data()->Score, 40);

    auto staticSubmit = m_boards->SubmitStatic(12, "QV_Watch", 3, "");
    ASSERT_TRUE(m_backend.Await(staticSubmit) && staticSubmit->Data());
    EXPECT_EQ(staticSubmit->Data()->Partition, 3);

    // The one true flag asks for score metadata. The row still carries "meta-1", so the later,
    // lower submission with empty metadata left the stored entry as it was.
    auto read = m_boards->GetScores(ScoreRequestType::User, "QV_Normal", std::nullopt, std::nullopt, false, true, false, 10);
    ASSERT_TRUE(m_backend.Await(read));
    ASSERT_EQ(read->Data().Scores.size(), 1u);
    ASSERT_TRUE(read->Data().Scores[0]);
    EXPECT_EQ(read->Data().Scores[0]->Score, 40);
    EXPECT_EQ(read->Data().Scores[0]->ScoreMetadata, "meta-1");
    EXPECT_EQ(read->Data().Scores[0]->UserId, m_users->CurrentUser()->CorvaneID);
    ASSERT_TRUE(read->Data().Info);
    EXPECT_EQ(read->Data().Info->NumPartition, 1);

    // Partitions of a static board are boards of their own.
    auto other = m_boards->GetScoresStatic(ScoreRequestType::Leaders, "QV_Watch", 4, false, false, false, 10);
    ASSERT_TRUE(m_backend.Await(other));
    EXPECT_TRUE(other->Data().Scores.empty());
    // The score of 12 was submitted to partition 3, so it shows up here, while partition 4 of the
    // same board is empty.
    auto same = m_boards->GetScoresStatic(ScoreRequestType::Leaders, "QV_Watch", 3, false, false, false, 10);
    ASSERT_TRUE(m_backend.Await(same));
    EXPECT_EQ(Scores(same->Data().Scores), std::vector<std::int32_t>{12});

    // An event's board needs no name.
    auto event = m_boards->Submit(5, "", 77, "");
    ASSERT_TRUE(m_backend.Await(event) && event->Data());
    EXPECT_EQ(event->Data()->Rank, 1);
}

TEST_F(LeaderboardServiceLiveTest, TheServerRefusesUnknownBoardsTypesAndPartitions)
{
    // The calls return different result types, so each case reduces its own to the underlying
    // request. Holding a function delays sending until the loop reaches that case.
    struct Case {
        const char* name;
        std::function<std::shared_ptr<const Request>()> call;
        Error expected;
    };
    // These arguments pass the service's own checks and are turned down by the server, so each
    // call does yield a request. Event 0 is refused, whereas the test above submits to event 77
    // without a board name.
    const Case cases[] = {
        {"unknown board", [&] { return m_boards->Submit(1, "Nope", std::nullopt, "")->Request(); },
         Error::LeaderboardInvalid},
        {"negative partition", [&] { return m_boards->SubmitStatic(1, "QV_Watch", -2, "")->Request(); },
         Error::LeaderboardInvalid},
        {"unknown static board",
         [&] { return m_boards->GetScoresStatic(ScoreRequestType::Leaders, "Nope", std::nullopt, false, false, false, 5)->Request(); },
         Error::LeaderboardInvalid},
        {"event id 0", [&] { return m_boards->Submit(1, "", 0, "")->Request(); }, Error::LeaderboardInvalid},
    };
    for (const Case& c : cases) {
        const auto request = c.call();
        ASSERT_TRUE(request) << c.name;
        // Only the bare request is at hand here, so frames are run until it completes.
        ASSERT_TRUE(m_backend.frames.Until([&] { return request->IsComplete(); })) << c.name;
        ASSERT_TRUE(request->Status()) << c.name;
        EXPECT_EQ(request->Status()->CorvaneError, c.expected) << c.name;
    }
}

// Uses the scripted backend: nothing completes until a test answers it, and each sent call can be
// inspected. The user is filled in by hand, session included, so that the service agrees to send.
class LeaderboardServiceTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_backend.AddService(m_users);
        m_backend.AddService(m_boards);
        m_backend.StartServices();
        auto user = std::make_shared<User>("guid", "g", "t");
        user->CorvaneID = 9;
        user->Alias = "Ann";
        user->SessionID = "S9";
        m_users->SetCurrentUserReference(user);
    }

    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<LeaderboardService> m_boards = std::make_shared<LeaderboardService>();
};

TEST_F(LeaderboardServiceTest, ChecksRefuseBeforeSendingAndArgumentsGoOutFlatInOrder)
{
    bool called = false;
    // A static board has to be named. A local refusal returns null, sends nothing and doesn't run
    // the callback, so callers must check the returned pointer.
    EXPECT_EQ(m_boards->GetScoresStatic(ScoreRequestType::Leaders, "", std::nullopt, false, false, false, 5,
                                        [&](bool, const ScoreRows&, const auto&) { called = true; }),
              nullptr);
    // This changes the very user object the service looks at: a user without a session is refused
    // just like no user at all.
    m_users->CurrentUser()->SessionID.clear();
    EXPECT_EQ(m_boards->Submit(1, "QV_Normal", std::nullopt, "", [&](bool, const auto&) { called = true; }), nullptr);
    m_users->SetCurrentUserReference(nullptr);
    EXPECT_EQ(m_boards->Submit(1, "QV_Normal", std::nullopt, ""), nullptr);
    // Started with a connection but no service manager, the service has to refuse with null as
    // well.
    LeaderboardService alone;
    alone.Start(&m_backend, nullptr);
    EXPECT_EQ(alone.Submit(1, "QV_Normal", std::nullopt, ""), nullptr);
    EXPECT_TRUE(m_backend.sent.empty());
    EXPECT_FALSE(called);

    auto user = std::make_shared<User>("guid", "g", "t");
    user->SessionID = "S";
    m_users->SetCurrentUserReference(user);
    // Empty metadata is left out of the arguments, as the empty board name is in the read below.
    // The comparison is on JSON text, so the order of the arguments counts too.
    m_boards->SubmitStatic(7, "QV_Watch", 3, "");
    m_boards->GetScores(ScoreRequestType::UserAndFriend, "", 12, 2, true, false, true, 25);
    ASSERT_EQ(m_backend.sent.size(), 2u);
    EXPECT_EQ(m_backend.sent[0].url, "/leaderboard/v1/static/score/submit");
    EXPECT_EQ(m_backend.Arguments(0), R"({"score":7,"lb_name":"QV_Watch","partition":3})");
    EXPECT_EQ(m_backend.sent[1].url, "/leaderboard/v1/score/get");
    EXPECT_EQ(m_backend.Arguments(1),
              R"({"lb_type":"user_and_friends","event_id":12,"ranks_partition":2,"with_public_user_state":true,)"
              R"("score_metadata":false,"force_get_partition_data":true,"limit_results":25})");
}

TEST_F(LeaderboardServiceTest, AnswersBuildTheFirstSubmissionAndKeepFailedRowsAsEmptyEntries)
{
    auto submit = m_boards->Submit(1, "QV_Normal", std::nullopt, "");
    // Only the first submission is used, although the answer holds two. Its "highscore" of 1 is
    // read as true.
    m_backend.Answer(R"({"submissions": [{"name": "QV_Normal", "rank": 2, "highscore": 1, "score": 5, "partition": 0},
                                         {"name": "other", "rank": 9, "highscore": true, "score": 1, "partition": 0}]})");
    ASSERT_TRUE(submit->Data());
    EXPECT_EQ(submit->Data()->LeaderboardName, "QV_Normal");
    EXPECT_TRUE(submit->Data()->IsHighScore);

    ScoreRows seen;
    bool success = false;
    auto read = m_boards->GetScores(ScoreRequestType::Leaders, "QV_Normal", std::nullopt, std::nullopt, false, false, false, 5,
                                    [&](bool ok, const ScoreRows& rows, const auto&) {
                                        success = ok;
                                        // The rows are copied out, so the checks after the
                                        // callback don't depend on the reference passed to it.
                                        seen = rows;
                                    });
    // Values are converted where possible: 2.5 becomes 2, the text "7" becomes 7, a null alias
    // becomes empty and a rank of true becomes 1. An object can't be a score, so the second row
    // turns into an empty entry and the read as a whole still succeeds.
    m_backend.Answer(R"({"scores": [{"user_id": 1, "alias": "a", "score": 2.5}, {"user_id": 2, "alias": "b", "score": {}},
                                    {"user_id": 3, "alias": null, "score": "7", "rank": true}],
                         "meta": {"reset_time": "2026-01-02 03:04:05", "reset_seconds": 60}})");
    EXPECT_TRUE(success);
    EXPECT_EQ(Scores(seen), (std::vector<std::int32_t>{2, -1, 7}));
    EXPECT_EQ(seen[2]->UserAlias, "");
    EXPECT_EQ(seen[2]->Rank, 1);
    ASSERT_TRUE(read->Data().Info && read->Data().Info->ResetUtcTime);
    // The time text names no zone and is read as UTC. In seconds, 1767312000 is the start of that
    // day, and 03:04:05 adds 11045, giving 1767323045.
    EXPECT_EQ(read->Data().Info->ResetUtcTime->time_since_epoch().count(), 1767323045);

    // The flag is still true from the read above, so the last check passes only if the callback
    // runs and reports neither success nor a result.
    m_boards->Submit(1, "QV_Normal", std::nullopt, "", [&](bool ok, const auto& result) { success = ok || result; });
    m_backend.Fail(Error::LeaderboardInvalid);
    EXPECT_FALSE(success);
}

TEST(LeaderboardRecordsTest, RecordsConvertOrFail)
{
    struct Case {
        const char* tree;
        bool reads;
    };
    // The user ID and score must be present and convertible, while a wrong type for the alias or
    // rank is tolerated. 4294967296 is 2 to the power 32, too large for a 32-bit ID, and "three"
    // fails where the text "7" was accepted.
    const Case cases[] = {
        {R"({"user_id": 1, "alias": "a", "score": 3})", true},
        {R"({"user_id": 1, "alias": 5, "score": 3, "rank": null})", true},
        {R"({"alias": "a", "score": 3})", false},
        {R"({"user_id": 1, "alias": "a", "score": [1]})", false},
        {R"({"user_id": 4294967296, "alias": "a", "score": 3})", false},
        {R"({"user_id": 1, "alias": "a", "score": "three"})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserScore::Create(Tree(c.tree)).has_value(), c.reads) << c.tree;
    EXPECT_FALSE(SubmissionResult::Create(Tree(R"({"name": "n", "rank": 1, "highscore": true, "score": 3})")))
        << "a submission needs its partition";
    // The reset time may be absent, but if present it must be text: a number refuses the whole
    // record.
    EXPECT_FALSE(LeaderboardInfo::Create(Tree(R"({"reset_time": 1700000000})")));
    EXPECT_TRUE(LeaderboardInfo::Create(Tree(R"({})")));
}

TEST(ScoreUtilityTest, SortsACopyWithAStrictWeakOrdering)
{
    // Builds a filled entry already wrapped as optional, so it can be mixed with empty ones in the
    // list.
    const auto row = [](std::int32_t score, std::int32_t id) {
        UserScore s;
        s.Score = score;
        s.UserId = id;
        return std::optional<UserScore>(s);
    };
    const ScoreRows input{row(3, 1), row(5, 2), row(1, 3)};
    EXPECT_EQ(Scores(ScoreUtility::Sort(input, true)), (std::vector<std::int32_t>{5, 3, 1}));
    EXPECT_EQ(Scores(ScoreUtility::Sort(input, false)), (std::vector<std::int32_t>{1, 3, 5}));
    // Sort works on a copy, so the input keeps its order after both calls.
    EXPECT_EQ(Scores(input), (std::vector<std::int32_t>{3, 5, 1}));
    EXPECT_TRUE(ScoreUtility::Sort({}, true).empty());

    // Many equal scores and empty entries: a comparison that reported equal rows as ordered
    // both ways would make the sort read out of bounds here (the sanitizers catch it).
    ScoreRows many;
    // Every seventh entry is empty, which makes 29 of the 200. The other 171 share just the scores
    // 0, 1 and 2, so equal rows are plentiful.
    for (int i = 0; i < 200; ++i)
        many.push_back(i % 7 == 0 ? std::nullopt : row(i % 3, i));
    const ScoreRows sorted = ScoreUtility::Sort(many, true);
    // No entry may be lost or added, empty ones included.
    ASSERT_EQ(sorted.size(), many.size());
    // Looking at neighbours is enough. Two filled entries must not rise in score, and in any other
    // pair the later one must be empty, so after the first empty entry no filled one can follow.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] && sorted[i - 1])
            EXPECT_GE(sorted[i - 1]->Score, sorted[i]->Score);
        else
            EXPECT_FALSE(sorted[i]) << "empty entries go last";
    }
}

} // namespace
} // namespace Quendle::Corvane::Services::Leaderboard
