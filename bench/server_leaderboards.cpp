// The development server's leaderboard traffic through HTTP on loopback, signed as the
// game's transport signs it, on a database of 100,000 players with a score on the main
// board, the 1,000 signed in among them with 100 friends each. The baseline is what one
// would write instead of a server: the same rows asked of SQLite directly over the same
// file. The counter vs_sqlite is the
// server's time per request over the baseline's time per query.

#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "server/src/Database.h"
#include "server/src/HttpServer.h"
#include "server/src/JsonFields.h"
#include "server/src/RequestLog.h"
#include "server/src/RequestSigner.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Zindle::Server;

// 100,000 players; each of the 1,000 signed-in players reads a board of 100 friends (the
// others have about 10 friends each, made by the signed-in ones and among themselves).
constexpr int c_players = 100000;
// The first 1,000 ids are the readers. Their friends are drawn from the other 99,000, so no reader
// is picked by another and a reader's list stays at 100 or fewer.
constexpr int c_friendsOfReaders = 100;
constexpr int c_friendsOfOthers = 10;
constexpr int c_loggedIn = 1000;
const std::string c_key = "bench-key";
// The signer and the server's settings both take this secret and the mask below; if they differed,
// the hashes would not agree.
const std::string c_secret = "bench-secret-bytes";
const std::vector<std::uint8_t> c_mask(16, 0x3c);

// Whole seconds since the epoch. The service receives this function as its clock, so session
// expiry and seeded times are on the same scale.
std::int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// One server on a populated database for the whole run.
class World {
public:
    // Built by the first benchmark that asks for it and kept until the process exits, so the
    // costly setup happens once.
    static World& Get()
    {
        static World s_world;
        return s_world;
    }

    // Wraps ready-made JSON members in a signed envelope. The arguments must not be empty, since a
    // comma follows them, and nothing is escaped. The message is signed as text and inserted
    // unchanged, so the signed bytes are the bytes sent.
    std::string SignedBody(const std::string& arguments, const std::string& session)
    {
        char nonce[65];
        // The counter gives every request a different nonce, padded with zeros to 64 hex digits;
        // the tenth is 63 zeros and an "a". The buffer's 65th byte holds the terminator.
        std::snprintf(nonce, sizeof nonce, "%064llx", static_cast<unsigned long long>(++m_nonce));
        const std::string message = "{" + arguments + ",\"session_id\":\"" + session
            + "\",\"app_version\":\"1.0\",\"nonce\":\"" + nonce + "\"}";
        return "{\"msg\":" + message + ",\"key\":\"" + c_key + "\",\"hash\":\"" + m_signer.Sign(message) + "\"}";
    }

    BackendService& Service() { return *m_service; }

    // Parallel to sessions for the first 1,000 entries: sessions[i] belongs to ids[i]. The
    // remaining ids have no session.
    std::vector<std::int64_t> ids;
    std::vector<std::string> sessions;
    std::string baseUrl;
    std::string databasePath;

private:
    World() : m_signer(c_secret, c_mask)
    {
        m_dir = std::filesystem::temp_directory_path() / ("zindle-bench-server-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        databasePath = (m_dir / "backend.sqlite").string();
        // Open returns something that tests true on failure, the reverse of Commit further down.
        if (m_store.Open(databasePath)) {
            std::abort();
        }
        // A fixed seed and plain remainders give the same scores and friendships on every run.
        std::mt19937 random(7);
        const std::int64_t now = Now();
        // The whole world is written in one transaction (each store call nests in it).
        Transaction setup(m_store.Db());
        for (int i = 0; i < c_players; ++i) {
            const std::string n = std::to_string(i);
            const auto id = m_store.CreateUser("guid", "bench-" + n, BackendStore::Digest("token-" + n), now);
            m_store.SetAlias(*id, "Player " + n);
            m_store.PostScore("QV_Normal", *id, static_cast<std::int64_t>(random() % 5000), std::nullopt, now);
            ids.push_back(*id);
        }
        for (int i = 0; i < c_players; ++i) {
            // Ordinary players start only 5 friendships each because they are also picked by
            // others: 495,000 draws of their own plus 100,000 by readers, over 99,000 players, is
            // about 6 picks each.
            const int friends = i < c_loggedIn ? c_friendsOfReaders : c_friendsOfOthers / 2;
            for (int f = 0; f < friends; ++f) {
                m_store.Befriend(ids[i], ids[c_loggedIn + random() % (c_players - c_loggedIn)]);
            }
        }
        for (int i = 0; i < c_loggedIn; ++i) {
            sessions.push_back("bench-session-" + std::to_string(i));
            // The store gets the digest while the plain token stays in sessions for the requests.
            // A session lasts 86,400 seconds, one day.
            m_store.CreateSession(BackendStore::Digest(sessions.back()), ids[i], now, now + 86400);
        }
        // Must succeed before the baselines run, because their separate connections see only
        // committed rows.
        if (!setup.Commit()) {
            std::abort();
        }

        ServerSettings settings;
        settings.appKey = c_key;
        settings.appSecret = c_secret;
        settings.signingMask = c_mask;
        settings.leaderboards = {"QV_Normal"};
        m_service = std::make_unique<BackendService>(m_store, settings, RemoteConfig(), Now);
        m_log.SetQuiet(true);
        m_server = std::make_unique<HttpServer>(*m_service, m_log, FaultScript(), 1024 * 1024);
        // Port 0 lets the system choose a free port, so the base URL can be formed only after
        // binding. It is passed to the service before the thread starts answering requests.
        const auto port = m_server->Bind("127.0.0.1", 0);
        if (!port) {
            std::abort();
        }
        baseUrl = HttpServer::BaseUrl("127.0.0.1", *port);
        m_service->SetBaseUrl(baseUrl);
        m_thread = std::thread([this] { m_server->Run(); });
        httplib::Client probe(baseUrl);
        // The result tests false only while no HTTP answer arrives; any status, even an error,
        // shows that the server is up and ends the wait.
        while (!probe.Get("/payloads/none")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ~World()
    {
        // Run has to return before the join can finish, and destroying a thread that was not
        // joined would end the process.
        m_server->Stop();
        m_thread.join();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    std::filesystem::path m_dir;
    // Keep this order: the service uses the store, and the server uses the service and the log, so
    // destruction in reverse removes each user before what it uses.
    BackendStore m_store;
    RequestLog m_log;
    std::unique_ptr<BackendService> m_service;
    std::unique_ptr<HttpServer> m_server;
    std::thread m_thread;
    RequestSigner m_signer;
    std::uint64_t m_nonce = 0;
};

// Zero means the baseline has not run, for instance when a filter left it out; the server
// benchmarks then omit vs_sqlite.
double s_baselineReadNs = 0;
double s_baselinePostNs = 0;

// ?1 is the board and ?2 the player. The UNION adds the player to the friends and drops
// duplicates, and the joins drop anyone without a score. With 100 scored friends that makes 101
// candidates, of which the limit keeps 100, as max_results does in the HTTP request.
constexpr const char* c_friendsRowsSql =
    "SELECT s.user_id, s.score, u.alias FROM (SELECT ?2 AS id UNION SELECT friend_id FROM friends WHERE user_id = ?2) f "
    "JOIN scores s ON s.board = ?1 AND s.user_id = f.id JOIN users u ON u.id = s.user_id "
    "ORDER BY s.score DESC, s.reached_at, s.user_id LIMIT 100";

// The baseline: the same friends' rows straight from SQLite, on its own connection.
void BM_SqliteFriendsRows(benchmark::State& state)
{
    World& world = World::Get();
    sqlite3* db = nullptr;
    sqlite3_open_v2(world.databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, c_friendsRowsSql, -1, &statement, nullptr);
    std::size_t i = 0;
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_bind_text(statement, 1, "QV_Normal", -1, SQLITE_STATIC);
        // Cycling through the 1,000 readers keeps the benchmark from asking for one player's rows
        // over and over.
        sqlite3_bind_int64(statement, 2, world.ids[i++ % c_loggedIn]);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Reading the alias makes SQLite produce the text, as an answer containing it would
            // need.
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 2));
            ++rows;
        }
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(statement);
    }
    // The statement goes first, since sqlite3_close refuses a connection that still has
    // unfinalized statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows) / static_cast<double>(state.iterations()));
}

// The baseline of a post: keep the better score, on its own connection.
void BM_SqliteScoreUpsert(benchmark::State& state)
{
    World& world = World::Get();
    sqlite3* db = nullptr;
    sqlite3_open_v2(world.databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The server's store has the same file open, so a locked database is retried for up to 5
    // seconds instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO scores(board, user_id, score, metadata, reached_at) VALUES('QV_Normal', ?1, ?2, "
                       "NULL, ?3) ON CONFLICT(board, user_id) DO UPDATE SET score = excluded.score, reached_at = "
                       "excluded.reached_at WHERE excluded.score > scores.score",
                       -1, &statement, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        sqlite3_bind_int64(statement, 1, world.ids[i % c_loggedIn]);
        // Seeded scores end at 4999, so 5000 already beats them. Player 0 is offered 5000 and,
        // 1,000 iterations later, 6000; a score that is not higher leaves the row as it was.
        sqlite3_bind_int64(statement, 2, static_cast<std::int64_t>(5000 + i));
        sqlite3_bind_int64(statement, 3, Now());
        benchmark::DoNotOptimize(sqlite3_step(statement));
        sqlite3_reset(statement);
        ++i;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}

// Averages wall time over the iterations, so 2 ms over 1,000 iterations gives 2,000 ns. The lower
// bound of 1 avoids dividing by zero when nothing ran.
double NanosecondsPerIteration(const benchmark::State& state, std::chrono::steady_clock::duration elapsed)
{
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count())
        / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_ServerFriendsRead(benchmark::State& state)
{
    World& world = World::Get();
    httplib::Client http(world.baseUrl);
    // One connection serves all requests, so connecting is not paid each time, and disabling
    // Nagle's algorithm keeps small packets from being held back.
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    const std::string arguments =
        R"("leaderboards":{"name":"QV_Normal","type":"user_and_friends","max_results":100,"with_states":false,"force_get_partition":false,"score_metadata":false})";
    std::size_t i = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Signing is part of the measured time, as every request needs a body with a fresh nonce.
        const auto answer = http.Post("/leaderboards/get", world.SignedBody(arguments, world.sessions[i++ % c_loggedIn]),
                                      "application/json");
        if (!answer || answer->status != 200 || answer->body.find("\"leaderboard\"") == std::string::npos) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (s_baselineReadNs > 0) {
        state.counters["vs_sqlite"] = NanosecondsPerIteration(state, std::chrono::steady_clock::now() - started) / s_baselineReadNs;
    }
}

void BM_ServerScorePost(benchmark::State& state)
{
    World& world = World::Get();
    httplib::Client http(world.baseUrl);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);
    std::size_t i = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::string arguments =
            R"("leaderboards":{"name":"QV_Normal","score":)" + std::to_string(10000 + i) + "}";
        const auto answer = http.Post("/leaderboards/post", world.SignedBody(arguments, world.sessions[i % c_loggedIn]),
                                      "application/json");
        // Advanced only here because the score and the session must use the same value. Player 0
        // posts 10000, then 11000 on its next turn.
        ++i;
        if (!answer || answer->status != 200 || answer->body.find("\"submissions\"") == std::string::npos) {
            state.SkipWithError("the post failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (s_baselinePostNs > 0) {
        state.counters["vs_sqlite"] = NanosecondsPerIteration(state, std::chrono::steady_clock::now() - started) / s_baselinePostNs;
    }
}

// The same read handed to the service directly, without HTTP: what the request handling
// itself (envelope, signature, nonce, session, query, answer) costs.
void BM_ServiceFriendsRead(benchmark::State& state)
{
    World& world = World::Get();
    const std::string arguments =
        R"("leaderboards":{"name":"QV_Normal","type":"user_and_friends","max_results":100,"with_states":false,"force_get_partition":false,"score_metadata":false})";
    std::size_t i = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Runs on the benchmark's own thread with the same signed body as the HTTP read, so the
        // difference between the two is the cost of the transport.
        const Answer answer = world.Service().Handle("/leaderboards/get", world.SignedBody(arguments, world.sessions[i++ % c_loggedIn]));
        if (answer.errorCode != 0) {
            state.SkipWithError("the read failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (s_baselineReadNs > 0) {
        state.counters["vs_sqlite"] = NanosecondsPerIteration(state, std::chrono::steady_clock::now() - started) / s_baselineReadNs;
    }
}

// Records a baseline's time per query for the ratio of the server benchmark after it.
template <void (*Baseline)(benchmark::State&), double* Slot>
void Measured(benchmark::State& state)
{
    // The framework may call a benchmark several times while it settles on an iteration count;
    // each call overwrites the slot, so the last one's figure remains.
    const auto started = std::chrono::steady_clock::now();
    Baseline(state);
    *Slot = NanosecondsPerIteration(state, std::chrono::steady_clock::now() - started);
}

} // namespace

// Benchmarks run in the order they are registered, so each baseline must stay ahead of the server
// benchmarks that divide by it.
BENCHMARK(Measured<BM_SqliteFriendsRows, &s_baselineReadNs>)->Name("BM_SqliteFriendsRows")->UseRealTime();
// Real time is needed because the server works on another thread, whose CPU time would not be
// counted here.
BENCHMARK(BM_ServerFriendsRead)->UseRealTime();
BENCHMARK(BM_ServiceFriendsRead)->UseRealTime();
BENCHMARK(Measured<BM_SqliteScoreUpsert, &s_baselinePostNs>)->Name("BM_SqliteScoreUpsert")->UseRealTime();
BENCHMARK(BM_ServerScorePost)->UseRealTime();
