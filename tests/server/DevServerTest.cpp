/*
 * Runs the server as a separate program and talks to it from outside, over HTTP and through its
 * admin commands, to cover start-up options, the body cap, payload files, the log, exit codes and
 * clean-up. Requests are signed by the development client, whose values have to match the
 * configuration the server starts with. HTTP results are asserted before they are read, because
 * they hold no response when the connection failed. Changes made by an admin command are seen by
 * the server while it runs.
 */
#include "tests/support/DevServer.h"

#include "tests/server/SignedClient.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <simdjson.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace Zindle::Server::Testing {
namespace {

// The development values the program ships with in server/config.
SignedClient DevelopmentClient()
{
    const std::vector<std::uint8_t> mask = {0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81,
                                            0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
    return SignedClient("zindle-dev", "zindle-dev-secret-01", mask);
}

// The request log as it stands once `line` is in it: a request's line is written after its
// answer goes out, so a test that has its answer may still be a moment ahead of the log.
std::string LogOnceItHolds(const Zindle::Testing::DevServer& server, const std::string& line)
{
    // Reads the file afresh on each try, up to 500 times 10 ms or about 5 seconds. If the line
    // never comes, the last text is returned anyway, so callers must search it again.
    std::string text;
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::ifstream log(server.LogPath());
        std::stringstream lines;
        lines << log.rdbuf();
        text = lines.str();
        if (text.find(line) != std::string::npos) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

TEST(DevServer, RunsTheProgramWhichAnswersTheHandshakeOverHttp)
{
    // Declared outside the inner block so that the folder can still be looked for after the server
    // object is destroyed, which is what removes it.
    std::string dataDir;
    {
        Zindle::Testing::DevServer server;
        ASSERT_TRUE(server.IsRunning()) << server.Error();
        dataDir = server.DataDir();
        EXPECT_TRUE(server.BaseUrl().starts_with("http://127.0.0.1:"));
        EXPECT_GT(server.Port(), 0);

        httplib::Client http(server.BaseUrl());
        SignedClient client = DevelopmentClient();
        const auto handshake = http.Post("/handshake", client.Body(""), "application/json");
        ASSERT_TRUE(handshake);
        EXPECT_EQ(handshake->status, 200);
        simdjson::dom::parser parser;
        std::string_view address;
        ASSERT_EQ(parser.parse(handshake->body)["address"].get(address), simdjson::SUCCESS) << handshake->body;
        EXPECT_EQ(address, server.BaseUrl());

        // A body over the cap is refused and the server keeps serving.
        const auto huge = http.Post("/handshake", std::string(2 * 1024 * 1024, ' '), "application/json");
        ASSERT_TRUE(huge);
        EXPECT_EQ(huge->status, 413);
        EXPECT_TRUE(http.Post("/time", client.Body(""), "application/json"));

        EXPECT_NE(LogOnceItHolds(server, "POST /handshake 200").find("POST /handshake 200"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir));
}

TEST(DevServer, AdminCommandsMakeFriendsOfTwoPlayersByIdOrAlias)
{
    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    httplib::Client http(server.BaseUrl());
    SignedClient client = DevelopmentClient();
    std::vector<std::int64_t> ids;
    std::vector<std::string> sessions;
    std::vector<std::string> tokens;
    // Each pass adds one entry to ids, sessions and tokens, so index 0 is Ana and index 1 is Bea
    // in all three.
    for (const char* alias : {"Ana", "Bea"}) {
        simdjson::dom::parser parser;
        const auto created = http.Post("/user/login/create", client.Body(R"("login":{"type":"guid"})"), "application/json");
        ASSERT_TRUE(created);
        // Copied into a string because the parser is used again for the login answer, which
        // overwrites the text this one points to.
        const std::string token(parser.parse(created->body)["user"]["services"].at(0)["token"].get_string().value());
        tokens.push_back(token);
        const auto login = http.Post(
            "/user/login/login",
            client.Body(R"("login":{"platform":"android","type":"guid","token":")" + token + "\"}"), "application/json");
        ASSERT_TRUE(login);
        auto answer = parser.parse(login->body);
        ids.push_back(answer["login"]["user"]["id"].get_int64().value());
        sessions.emplace_back(answer["login"]["session_id"].get_string().value());
        ASSERT_TRUE(http.Post("/user/alias", client.Body(std::string("\"alias\":\"") + alias + "\"", sessions.back()),
                              "application/json"));
    }

    const auto listed = server.RunAdmin({"users"});
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    // The tab-separated columns are id, alias, login, friends and created, so this looks for Ana
    // with a guid login and 0 friends.
    EXPECT_NE(listed.output.find("\tAna\tguid\t0\t"), std::string::npos) << listed.output;

    // One side is named by id and the other by alias, so one command covers both ways of finding a
    // player.
    const auto befriended = server.RunAdmin({"befriend", std::to_string(ids[0]), "Bea"});
    EXPECT_EQ(befriended.exitCode, 0) << befriended.output;
    // An unknown player is a failure at run time, exit code 1; a missing second name is wrong
    // usage, exit code 2.
    EXPECT_EQ(server.RunAdmin({"befriend", "Ana", "Nobody"}).exitCode, 1);
    EXPECT_EQ(server.RunAdmin({"befriend", "Ana"}).exitCode, 2);

    // Asked with Bea's session although she was named second, which shows that the friendship
    // reaches her list as well.
    const auto friends = http.Post("/user/login/friendslist", client.Body("", sessions[1]), "application/json");
    ASSERT_TRUE(friends);
    simdjson::dom::parser parser;
    EXPECT_EQ(parser.parse(friends->body)["friends"].at(0)["id"].get_int64().value(), ids[0]) << friends->body;

    // The request log names the calls but none of the sessions or tokens they carried.
    const std::string line = "POST /user/login/friendslist 200 user=" + std::to_string(ids[1]);
    // This call was the last one sent, so waiting for its line gives the earlier ones time to be
    // written before the log is searched for sessions and tokens.
    const std::string log = LogOnceItHolds(server, line);
    EXPECT_NE(log.find(line), std::string::npos);
    for (const auto& session : sessions) {
        EXPECT_EQ(log.find(session), std::string::npos);
    }
    for (const auto& token : tokens) {
        EXPECT_EQ(log.find(token), std::string::npos);
    }
}

TEST(DevServer, ServesPayloadsFromItsConfigurationFolderAndNothingBeside)
{
    Zindle::Testing::DevServer server({"--config-dir", ZINDLE_SOURCE_DIR "/tests/server/data/config"});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    httplib::Client http(server.BaseUrl());
    const auto payload = http.Get("/payloads/campaign.bin");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->status, 200);
    EXPECT_EQ(payload->body, "campaign bytes\n");
    // One name that is not there, and two ways out of the folder: with the slash encoded as %2F
    // and with a plain "..". The same 404 answers all three, and the body is searched too, since a
    // status alone would not show what text came with it.
    for (const char* path : {"/payloads/absent.bin", "/payloads/..%2Fserver.json", "/payloads/../server.json"}) {
        const auto refused = http.Get(path);
        ASSERT_TRUE(refused) << path;
        EXPECT_EQ(refused->status, 404) << path;
        EXPECT_EQ(refused->body.find("made-up-secret"), std::string::npos) << path;
    }
}

TEST(DevServer, ScriptedFaultsAnswerInsteadOfTheService)
{
    // Each option names a path and, after an equals sign, its value: an error code, an HTTP status
    // or a delay in milliseconds. --garbage takes the path alone.
    Zindle::Testing::DevServer server({"--garbage", "/time", "--error", "/handshake=1150", "--status",
                                       "/user/login/create=500", "--delay", "/app_config/get=300"});
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    httplib::Client http(server.BaseUrl());
    SignedClient client = DevelopmentClient();

    const auto garbage = http.Post("/time", client.Body(""), "application/json");
    ASSERT_TRUE(garbage);
    EXPECT_EQ(garbage->status, 200);
    simdjson::dom::parser parser;
    simdjson::dom::element ignored;
    EXPECT_NE(parser.parse(garbage->body).get(ignored), simdjson::SUCCESS);

    const auto upgrade = http.Post("/handshake", client.Body(""), "application/json");
    ASSERT_TRUE(upgrade);
    EXPECT_EQ(upgrade->status, 200);
    EXPECT_EQ(parser.parse(upgrade->body)["error"]["code"].get_int64().value(), 1150);

    const auto failed = http.Post("/user/login/create", client.Body(R"("login":{"type":"guid"})"), "application/json");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    // Only the header line comes back, so the scripted 500 was given without an account being
    // created.
    EXPECT_EQ(server.RunAdmin({"users"}).output, "id\talias\tlogin\tfriends\tcreated\n");

    // The clock is read before the request is sent and is a steady one, so a change of system time
    // cannot distort the measured wait. After the delay the ordinary answer follows.
    const auto started = std::chrono::steady_clock::now();
    const auto slow = http.Post("/app_config/get", client.Body(R"("app_version_num":0,"platform":"android")"),
                                "application/json");
    ASSERT_TRUE(slow);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(parser.parse(slow->body)["resources"].at(0)["resource_name"].get_string().value(), "Settings");
}

TEST(DevServer, BadUsageAndUnusableFoldersEndWithTheirExitCodes)
{
    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    EXPECT_EQ(server.RunAdmin({"--port", "nope"}).exitCode, 2);
    EXPECT_EQ(server.RunAdmin({"--delay", "/time"}).exitCode, 2);
    // The usage is right here but the folder cannot be used, hence 1 rather than 2.
    EXPECT_EQ(server.RunAdmin({"--config-dir", "/nonexistent/zindle"}).exitCode, 1);
    const auto help = server.RunAdmin({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--garbage PATH"), std::string::npos);
    EXPECT_NE(help.output.find("befriend A B"), std::string::npos);
}

} // namespace
} // namespace Zindle::Server::Testing
