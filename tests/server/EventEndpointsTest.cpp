/*
 * Tests the event calls against authored events, with the fixture's clock deciding which of them
 * run. The current, upcoming and between lists can be asked for without a signature, while
 * fetching events by id needs both a signature and a session. SetUp logs in the player that the
 * tests share through m_player; a test that moves the clock past the session's lifetime must log
 * in again before making a player's calls.
 */
#include "server/src/RemoteConfig.h"
#include "tests/server/BackendFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zindle::Server::Testing {
namespace {

// The authored events of the service tests: 7 and 11 run until 2100, 8 starts in 2100,
// 9 ended in 1970; "event.12" (an id beyond 32 bits) and "event.13" do not read.
class Events : public BackendFixture {
protected:
    RemoteConfig MakeConfig() override
    {
        RemoteConfig config;
        EXPECT_FALSE(RemoteConfig::Load(ZINDLE_SOURCE_DIR "/tests/backend/services/data/config", config));
        return config;
    }

    std::vector<std::int64_t> IdList(simdjson::dom::element answer, const char* list = "events")
    {
        std::vector<std::int64_t> ids;
        simdjson::dom::array events;
        if (answer[list].get(events) != simdjson::SUCCESS) {
            // A missing list is reported here, since the empty vector returned would otherwise
            // pass where no events are expected.
            ADD_FAILURE() << "no list " << list << ": " << simdjson::minify(answer);
            return ids;
            return ids;
        }
        for (auto event : events) {
            std::int64_t id = 0;
            // changed_hashes is a list of bare numbers, while event lists hold objects, so both
            // shapes are read.
            if (event.is_int64()) {
                id = event.get_int64().value();
            } else {
                EXPECT_EQ(event["id"].get(id), simdjson::SUCCESS);
            }
            ids.push_back(id);
        }
        return ids;
    }

    simdjson::dom::element Unsigned(const std::string& path, std::string_view body)
    {
        return Parse(m_service->Handle(path, body));
    }

    std::string Hash(std::int64_t id)
    {
        const auto answer = Call("/event/v1/ids/get", "\"ids\":[" + std::to_string(id) + "]", m_player.session);
        std::string_view hash;
        EXPECT_EQ(answer["events"].at(0)["hash"].get(hash), simdjson::SUCCESS);
        return std::string(hash);
    }

    void SetUp() override
    {
        // The base must go first: logging in uses the service it creates.
        BackendFixture::SetUp();
        m_player = CreateAndLogin();
    }

    Player m_player;
};

TEST_F(Events, WhatRunsIsJudgedAtTheServersClock)
{
    using List = std::vector<std::int64_t>;
    EXPECT_EQ(IdList(Unsigned("/event/v1/current", "{}")), (List{7, 11}));
    EXPECT_EQ(IdList(Unsigned("/event/v1/upcoming", "{}")), (List{8}));
    // At the starting clock, 9 is the one event already over. 7 and 11 join this list below, once
    // the clock has passed their end.
    EXPECT_EQ(IdList(Unsigned("/event/v1/between", "{}")), (List{9}));
    EXPECT_EQ(ErrorCode(Call("/event/v1/submit_score", R"("score":5,"event_id":8)", m_player.session)), 1000)
        << "not started yet";

    m_now = 4102444800 + 60; // 2100: 8 has begun, 7 and 11 have ended
    m_player = CreateAndLogin(); // the earlier session has long expired
    EXPECT_EQ(IdList(Call("/event/v1/current", "")), (List{8})) << "a signed body is taken too";
    EXPECT_EQ(IdList(Unsigned("/event/v1/upcoming", "{}")), (List{}));
    EXPECT_EQ(IdList(Unsigned("/event/v1/between", "{}")), (List{7, 9, 11}));
    // A start of 3000 leaves out 9, the event that ended in 1970. With only an end of 1500 it is
    // back, and an end before the start gives an empty list.
    EXPECT_EQ(IdList(Unsigned("/event/v1/between", R"({"start_time":3000})")), (List{7, 11}));
    EXPECT_EQ(IdList(Unsigned("/event/v1/between", R"({"end_time":1500})")), (List{7, 9, 11}));
    EXPECT_EQ(IdList(Unsigned("/event/v1/between", R"({"start_time":1,"end_time":-1})")), (List{}));
    EXPECT_EQ(ErrorCode(Call("/event/v1/submit_score", R"("score":5,"event_id":7)", m_player.session)), 1000)
        << "ended";
    EXPECT_EQ(ErrorCode(Call("/event/v1/submit_score", R"("score":5,"event_id":8)", m_player.session)), 0);
}

TEST_F(Events, HashesTellWhichCachedCopiesChanged)
{
    const std::string hash7 = Hash(7);
    EXPECT_EQ(hash7.size(), 64u);
    // 7 is sent with its current hash, 11 with a wrong one, and 99 is no event. An unknown id
    // counts as changed, so a client learns that its copy is out of date. Ids travel as text keys
    // here but come back as numbers.
    const auto answer = Call("/event/v1/hashes/valid",
                             R"("hashes":{"7":")" + hash7 + R"(","11":"stale","99":"gone"})", m_player.session);
    EXPECT_EQ(IdList(answer, "changed_hashes"), (std::vector<std::int64_t>{11, 99}));

    const auto fetched = Call("/event/v1/ids/get", R"("ids":[11,99,7,11])", m_player.session);
    EXPECT_EQ(IdList(fetched), (std::vector<std::int64_t>{11, 7})) << "found ones, each once, in the order asked";
    std::string_view name;
    // Index 1 is event 7, because 11 was asked for first. Event 11 has no leaderboards, and the
    // field is then absent rather than empty.
    EXPECT_EQ(fetched["events"].at(1)["leaderboards"].at(0)["name"].get(name), simdjson::SUCCESS);
    EXPECT_EQ(name, "Fruit week");
    EXPECT_EQ(fetched["events"].at(0)["leaderboards"].error(), simdjson::NO_SUCH_FIELD);
}

TEST_F(Events, BadRequestsAreRefused)
{
    struct Case {
        const char* path;
        const char* arguments;
        std::int64_t code;
    };
    // Two numbers test the id range: 2147483648 is one past the largest signed 32-bit value, and
    // 4294967297 is 2^32 + 1, which cut to 32 bits would become 1. The submissions in this table
    // are all refused, so the last row asks for the reward of a player with no score: 1000, though
    // event 7 exists.
    const Case cases[] = {
        {"/event/v1/ids/get", R"("ids":"7")", 1000},
        {"/event/v1/ids/get", R"("ids":[0])", 1000},
        {"/event/v1/ids/get", R"("ids":[2147483648])", 1000},
        {"/event/v1/ids/get", R"("ids":[7.5])", 1000},
        {"/event/v1/hashes/valid", R"("hashes":[7])", 1000},
        {"/event/v1/hashes/valid", R"("hashes":{"x7":"h"})", 1000},
        {"/event/v1/hashes/valid", R"("hashes":{"7":7})", 1000},
        {"/event/v1/between", R"("start_time":"yesterday")", 1000},
        {"/event/v1/submit_score", R"("score":5)", 1000},
        {"/event/v1/submit_score", R"("score":5,"event_id":99)", 130001},
        {"/event/v1/submit_score", R"("score":5,"event_id":4294967297)", 1000},
        {"/event/v1/submit_score", R"("score":"5","event_id":7)", 100001},
        {"/event/v1/submit_score", R"("score":5,"event_id":7,"score_metadata":7)", 1000},
        {"/event/v1/get_ranked_reward", R"("event_id":99)", 130001},
        {"/event/v1/get_ranked_reward", R"("event_id":7)", 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorCode(Call(c.path, c.arguments, m_player.session)), c.code) << c.path << " " << c.arguments;
    }
    EXPECT_EQ(ErrorCode(Call("/event/v1/ids/get", R"("ids":[7])")), 1100) << "needs a session";
    EXPECT_EQ(ErrorCode(Unsigned("/event/v1/ids/get", R"({"ids":[7]})")), 1000) << "needs a signature";
    EXPECT_EQ(ErrorCode(Unsigned("/event/v1/current", "[1]")), 70001);
}

TEST_F(Events, BestScoresAreRankedAndEarnTheRewardOfTheirRank)
{
    const Player other = CreateAndLogin();
    // Returns the first submission entry. extra is pasted after the event id, so it must be empty
    // or start with a comma.
    auto submit = [this](const Player& player, std::int64_t score, std::string_view extra = {}) {
        return Call("/event/v1/submit_score",
                    R"("score":)" + std::to_string(score) + R"(,"event_id":7)" + std::string(extra), player.session)
            ["submissions"]
            .at(0);
    };
    auto first = submit(m_player, 30, R"(,"score_metadata":"MEAT")");
    EXPECT_EQ(first["rank"].get_int64().value(), 1);
    EXPECT_TRUE(first["highscore"].get_bool().value());
    EXPECT_EQ(std::string_view(first["name"].get_string().value()), "Fruit week");
    // 50 beats the 30 already there, so the other player takes rank 1 and pushes m_player to 2.
    EXPECT_EQ(submit(other, 50)["rank"].get_int64().value(), 1);
    auto lower = submit(m_player, 10);
    EXPECT_FALSE(lower["highscore"].get_bool().value());
    EXPECT_EQ(lower["score"].get_int64().value(), 30) << "the best score stays";
    EXPECT_EQ(lower["rank"].get_int64().value(), 2);

    auto second = Call("/event/v1/get_ranked_reward", R"("event_id":7)", m_player.session);
    EXPECT_EQ(second["rank"].get_int64().value(), 2);
    // The metadata came with the score of 30. The later, lower submission had none and did not
    // clear it.
    EXPECT_EQ(std::string_view(second["meta"].get_string().value()), "MEAT");
    // Rank 2 earns 5 and rank 1, below, earns 50. The clock was not moved, so the reward is
    // answered while event 7 still runs.
    EXPECT_EQ(second["reward"]["items"].at(0)["amount"].get_int64().value(), 5);
    auto winner = Call("/event/v1/get_ranked_reward", R"("event_id":7)", other.session);
    EXPECT_EQ(winner["reward"]["items"].at(0)["amount"].get_int64().value(), 50);

    // A score is needed first: without one the call is refused, and the reward field would be
    // absent for the wrong reason.
    ASSERT_EQ(ErrorCode(Call("/event/v1/submit_score", R"("score":1,"event_id":11)", m_player.session)), 0);
    EXPECT_EQ(Call("/event/v1/get_ranked_reward", R"("event_id":11)", m_player.session)["reward"].error(),
              simdjson::NO_SUCH_FIELD)
        << "an event without rewards answers none";
}

} // namespace
} // namespace Zindle::Server::Testing
