/*
 * Posts scores through the signed endpoints and compares the boards that come back, row by row.
 * Players come from CreateAndLogin, scores mostly from PostScore, and Rows turns an answer into
 * plain values that can be matched as a whole list. The tests tell two kinds of rank apart: the
 * friends board counts among the rows it shows, while the whole board and the ranks form count
 * among everyone. Ties depend on the time of posting, so m_now is moved where the order of equal
 * scores matters.
 */
#include "tests/server/BackendFixture.h"

#include "server/src/BackendErrors.h"

namespace Zindle::Server::Testing {
namespace {

using Leaderboards = BackendFixture;

// A board row cut down to the compared fields. The defaulted equality goes member by member, so
// one EXPECT_EQ on two vectors checks content, length and order together.
struct Row {
    std::int64_t userId, score, rank;
    std::string alias;
    bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(simdjson::dom::array rows)
{
    std::vector<Row> read;
    for (auto row : rows) {
        // The alias is copied because get_string gives a view into the parsed document, while the
        // rows may be kept longer. A missing field or one of another type makes value() throw.
        read.push_back(Row{row["user_id"].get_int64().value(), row["score"].get_int64().value(),
                           row["rank"].get_int64().value(), std::string(row["alias"].get_string().value())});
    }
    return read;
}

TEST_F(Leaderboards, PostKeepsTheBestScoreAndSaysWhetherItIsNew)
{
    const Player player = CreateAndLogin("Ana");
    const Player rival = CreateAndLogin("Bea");
    PostScore(rival, 50);
    struct Step {
        std::int64_t score;
        bool highscore;
        std::int64_t best;
        std::int64_t rank;
    };
    // Against the rival's 50: 30 is a first score, so it is new and ranks 2; 20 is lower, so 30
    // stays and is what the answer reports; 70 passes 50 and ranks 1; 70 again only equals the
    // best and is not a new highscore.
    const Step steps[] = {{30, true, 30, 2}, {20, false, 30, 2}, {70, true, 70, 1}, {70, false, 70, 1}};
    for (const auto& step : steps) {
        auto answer = Call("/leaderboards/post",
                           R"("leaderboards":{"name":"QV_Normal","score":)" + std::to_string(step.score) + "}",
                           player.session);
        auto submission = answer["submissions"].at(0);
        EXPECT_EQ(submission["highscore"].get_bool().value(), step.highscore) << step.score;
        EXPECT_EQ(submission["score"].get_int64().value(), step.best) << step.score;
        EXPECT_EQ(submission["rank"].get_int64().value(), step.rank) << step.score;
        EXPECT_EQ(submission["name"].get_string().value(), "QV_Normal");
    }
}

TEST_F(Leaderboards, TwoFriendsReadEachOthersRowsAndNobodyElses)
{
    const Player ana = CreateAndLogin("Ana");
    const Player bea = CreateAndLogin("Bea");
    const Player stranger = CreateAndLogin("Cy");
    PostScore(ana, 40);
    PostScore(bea, 55);
    PostScore(stranger, 99);
    // A score on a second board, which must not show up in the QV_Normal rows below.
    PostScore(ana, 7, "QV_Watch");

    // Before the friendship Ana sees herself alone at rank 1, although 55 and 99 are higher on the
    // whole board.
    EXPECT_EQ(Rows(FriendsBoard(ana)), (std::vector<Row>{{ana.id, 40, 1, "Ana"}}));
    ASSERT_TRUE(m_store.Befriend(ana.id, bea.id));
    const std::vector<Row> both = {{bea.id, 55, 1, "Bea"}, {ana.id, 40, 2, "Ana"}};
    EXPECT_EQ(Rows(FriendsBoard(ana)), both);
    EXPECT_EQ(Rows(FriendsBoard(bea)), both);
    // Bea has no score on this board, so she is left out instead of being listed with a zero.
    EXPECT_EQ(Rows(FriendsBoard(bea, "QV_Watch")), (std::vector<Row>{{ana.id, 7, 1, "Ana"}}));

    // The whole board and the ranks forms see everyone, ranked globally.
    auto top = Call("/leaderboards/get", R"("leaderboards":{"name":"QV_Normal","type":"all_top","max_results":2})",
                    ana.session);
    EXPECT_EQ(Rows(top["leaderboard"].get_array().value()),
              (std::vector<Row>{{stranger.id, 99, 1, "Cy"}, {bea.id, 55, 2, "Bea"}}));
    auto ranks = Call("/leaderboards/get",
                      R"("leaderboards":{"name":"QV_Normal","type":"ranks","with_states":false,"score_metadata":false,"ranks":[3,9]})",
                      ana.session);
    // The board has three rows, so rank 3 is answered and rank 9 is passed over without an error.
    // Ana is 3 here but 2 on the friends board, as the stranger's 99 counts too.
    EXPECT_EQ(Rows(ranks["leaderboard"].get_array().value()), (std::vector<Row>{{ana.id, 40, 3, "Ana"}}));
}

TEST_F(Leaderboards, EqualScoresRankWhoReachedThemFirstAhead)
{
    const Player first = CreateAndLogin("first");
    const Player second = CreateAndLogin("second");
    ASSERT_TRUE(m_store.Befriend(first.id, second.id));
    PostScore(first, 10);
    // The two tens need different times, since the earlier one has to rank ahead. The board is
    // read as the second player to show that the reader gets no preference.
    m_now += 5;
    PostScore(second, 10);
    EXPECT_EQ(Rows(FriendsBoard(second)),
              (std::vector<Row>{{first.id, 10, 1, "first"}, {second.id, 10, 2, "second"}}));
}

TEST_F(Leaderboards, ReadIsCappedAtOneHundredRowsAroundThePlayer)
{
    const Player reader = CreateAndLogin("reader");
    // These 120 rows go straight into the store without a login for each. With the reader's own
    // row the board holds 121, more than the 100 that may come back.
    for (int i = 0; i < 120; ++i) {
        m_store.PostScore("QV_Normal", m_store.CreateUser("guid", "p" + std::to_string(i), "d" + std::to_string(i), m_now).value(),
                          i, std::nullopt, m_now);
    }
    PostScore(reader, 60);
    auto all = Call("/leaderboards/get", R"("leaderboards":{"name":"QV_Normal","type":"all","max_results":500})",
                    reader.session);
    const auto rows = Rows(all["leaderboard"].get_array().value());
    // The request asks for 500 rows, so the limit of 100 comes from the server and not from
    // max_results.
    ASSERT_EQ(rows.size(), 100u);
    const auto mine = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.userId == reader.id; });
    ASSERT_NE(mine, rows.end());
    EXPECT_EQ(mine->rank, 60); // 59 scores above 60, and the earlier 60 ahead of it
}

TEST_F(Leaderboards, RefusesUnknownBoardsTypesAndScoresThatAreNotWholeNumbers)
{
    const Player player = CreateAndLogin();
    struct Case {
        const char* what;
        std::string path;
        std::string arguments;
        int code;
    };
    // Numbers must be JSON integers that fit 64 signed bits: the text "12" is not converted, 1.5
    // is not rounded, and 9223372036854775808 is one more than the largest value and must not wrap
    // round.
    const Case cases[] = {
        {"unknown board", "/leaderboards/post", R"("leaderboards":{"name":"QV_Other","score":1})",
         BackendErrors::LeaderboardInvalid},
        {"no arguments object", "/leaderboards/post", R"("name":"QV_Normal","score":1)", BackendErrors::LeaderboardInvalid},
        {"text score", "/leaderboards/post", R"("leaderboards":{"name":"QV_Normal","score":"12"})",
         BackendErrors::LeaderboardScoreNotANumber},
        {"fractional score", "/leaderboards/post", R"("leaderboards":{"name":"QV_Normal","score":1.5})",
         BackendErrors::LeaderboardScoreNotANumber},
        {"score out of range", "/leaderboards/post", R"("leaderboards":{"name":"QV_Normal","score":9223372036854775808})",
         BackendErrors::LeaderboardScoreNotANumber},
        {"unknown read type", "/leaderboards/get", R"("leaderboards":{"name":"QV_Normal","type":"everyone"})",
         BackendErrors::LeaderboardInvalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorCode(Call(c.path, c.arguments, player.session)), c.code) << c.what;
    }
    // A refused post must leave nothing behind, so the board is still empty after all the cases.
    EXPECT_TRUE(m_store.Top("QV_Normal", 10).empty());
}

TEST_F(Leaderboards, MetadataIsReturnedOnlyWhenAskedFor)
{
    const Player player = CreateAndLogin("meta");
    // The value holds a single quote and an escaped double quote, so it has to come through both
    // the storing and the JSON writing unchanged.
    ASSERT_EQ(ErrorCode(Call("/leaderboards/post",
                             R"("leaderboards":{"name":"QV_Normal","score":3,"score_metadata":"x'\"y"})", player.session)),
              0);
    auto without = FriendsBoard(player);
    // Unasked metadata is left out as a field, not sent as null or as an empty text.
    EXPECT_EQ(without.at(0)["score_metadata"].error(), simdjson::NO_SUCH_FIELD);
    auto with = Call("/leaderboards/get",
                     R"("leaderboards":{"name":"QV_Normal","type":"user_and_friends","max_results":100,"score_metadata":true})",
                     player.session);
    EXPECT_EQ(with["leaderboard"].at(0)["score_metadata"].get_string().value(), "x'\"y");
}

} // namespace
} // namespace Zindle::Server::Testing
