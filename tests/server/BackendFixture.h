/*
 * Gives each test a fresh service and carries calls through it in-process, without a socket: the
 * client signs a test's arguments, the service handles the body, and the JSON answer is parsed
 * into elements the test can index. The client and the service settings must hold the same key,
 * secret and mask, or signed calls are refused. The service reads its time from m_now, so a test
 * ages sessions by adding to it.
 */
#pragma once
// A backend service over an in-memory database, with made-up credentials and a clock the
// test moves, and helpers that sign calls and read answers.

#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "tests/server/SignedClient.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <memory>
#include <string>

namespace Zindle::Server::Testing {

class BackendFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t c_start = 1'700'000'000;
    static constexpr std::int64_t c_ttl = 600;

    void SetUp() override
    {
        // Open returns something truthy on failure. A fatal failure here makes GoogleTest skip the
        // test body, so no test runs against a store that is not open.
        ASSERT_FALSE(m_store.Open(":memory:"));
        ServerSettings settings;
        settings.appKey = "testkey";
        settings.appSecret = ExampleSecret();
        settings.signingMask = ExampleMask();
        settings.leaderboards = {"QV_Normal", "QV_Watch"};
        settings.sessionTtlSeconds = c_ttl;
        // MakeConfig is virtual and called from SetUp, not from a constructor, so a derived
        // fixture's override is the one that runs. The lambda reads m_now whenever the service
        // asks for the time, so a changed clock takes effect at once.
        m_service = std::make_unique<BackendService>(m_store, settings, MakeConfig(), [this] { return m_now; });
        m_service->SetBaseUrl("http://127.0.0.1:4321");
    }

    virtual RemoteConfig MakeConfig() { return RemoteConfig(); }

    // Posts a signed call and returns the parsed answer (an object, or a failed test).
    simdjson::dom::element Call(const std::string& path, std::string_view arguments, std::string_view session = {})
    {
        return Parse(m_service->Handle(path, m_client.Body(arguments, session)));
    }

    simdjson::dom::element Parse(const Answer& answer)
    {
        m_lastStatus = answer.status;
        // Elements point into the parser that made them and a second parse would invalidate them,
        // so each answer gets its own parser. Holding the parsers by pointer keeps their addresses
        // when the vector grows, and earlier answers stay readable until the fixture is destroyed.
        m_documents.push_back(std::make_unique<simdjson::dom::parser>());
        simdjson::dom::element element;
        EXPECT_EQ(m_documents.back()->parse(answer.body).get(element), simdjson::SUCCESS) << answer.body;
        return element;
    }

    // The backend error code of an answer, 0 when it has none.
    static std::int64_t ErrorCode(simdjson::dom::element answer)
    {
        std::int64_t code = 0;
        if (answer["error"]["code"].get(code) != simdjson::SUCCESS) {
            return 0;
        }
        return code;
    }

    struct Player {
        std::int64_t id = 0;
        std::string token;
        std::string session;
    };

    // Creates an account, trades its token for a session and optionally sets an alias. The checks
    // are EXPECT because ASSERT needs a void function.
    Player CreateAndLogin(std::string_view alias = {})
    {
        Player player;
        auto created = Call("/user/login/create", R"("login":{"type":"guid"})");
        EXPECT_EQ(ErrorCode(created), 0);
        std::string_view token;
        EXPECT_EQ(created["user"]["services"].at(0)["token"].get(token), simdjson::SUCCESS);
        player.token = std::string(token);
        auto login = Call("/user/login/login",
                          R"("login":{"platform":"android","type":"guid","token":)" + JsonFields::Quoted(token) + "}");
        EXPECT_EQ(ErrorCode(login), 0);
        std::string_view session;
        EXPECT_EQ(login["login"]["session_id"].get(session), simdjson::SUCCESS);
        player.session = std::string(session);
        EXPECT_EQ(login["login"]["user"]["id"].get(player.id), simdjson::SUCCESS);
        if (!alias.empty()) {
            EXPECT_EQ(ErrorCode(Call("/user/alias", "\"alias\":" + JsonFields::Quoted(alias), player.session)), 0);
        }
        return player;
    }

    void PostScore(const Player& player, std::int64_t score, std::string_view board = "QV_Normal")
    {
        auto answer = Call("/leaderboards/post",
                           R"("leaderboards":{"name":)" + JsonFields::Quoted(board) + R"(,"score":)"
                               + std::to_string(score) + "}",
                           player.session);
        EXPECT_EQ(ErrorCode(answer), 0);
    }

    simdjson::dom::array FriendsBoard(const Player& player, std::string_view board = "QV_Normal")
    {
        auto answer = Call("/leaderboards/get",
                           R"("leaderboards":{"name":)" + JsonFields::Quoted(board)
                               + R"(,"type":"user_and_friends","max_results":100,"with_states":false,"force_get_partition":false,"score_metadata":false})",
                           player.session);
        simdjson::dom::array rows;
        EXPECT_EQ(answer["leaderboard"].get(rows), simdjson::SUCCESS);
        return rows;
    }

    BackendStore m_store;
    std::unique_ptr<BackendService> m_service;
    SignedClient m_client{"testkey", ExampleSecret(), ExampleMask()};
    std::int64_t m_now = c_start;
    int m_lastStatus = 0;
    std::vector<std::unique_ptr<simdjson::dom::parser>> m_documents;
};

} // namespace Zindle::Server::Testing
