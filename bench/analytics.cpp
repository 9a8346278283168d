// Analytics events from the game's call to the on-disk outbox, beside writing the same
// line with fprintf and fflush (counter vs_fprintf: our time per event over the
// baseline's); the parts of it that are not the disk (building the event, and building it
// with its line); and the analytics server's ingestion rate: batches of 100 events posted
// as the game's uplink signs them, through HTTP on loopback to the real service in this
// process (counter events_per_second).

#include "engine/core/Runtime.h"
#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "server/src/HttpServer.h"
#include "server/src/RemoteConfig.h"
#include "server/src/RequestLog.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsUplink.h"
#include "services/analytics/EngineAnalyticsProvider.h"
#include "services/analytics/EngineAnalyticsService.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace Quendle::Analytics;

// Separates the cost of building an event, writing its line and storing it from the cost of plain
// stdio output, then drives a live server with signed batches. GameEnd feeds the three event
// benchmarks, and the other two prepare their lines before timing starts. The outbox run leaves
// its mean time in g_outboxNanos and the stdio run divides that by its own, so the registration
// order matters. The benchmarks that use files share one folder path per process and delete it at
// their end.
std::filesystem::path BenchFolder()
{
    // The process id keeps simultaneous runs out of each other's files. Creating a folder that
    // already exists is no error.
    const auto folder = std::filesystem::temp_directory_path() / ("zindle-bench-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// A "Game End" as the round sends it: a dozen text attributes.
AnalyticEvent GameEnd(int round)
{
    AnalyticEvent event = Analytics::Event("Game End", false);
    // The remainder keeps the word count within 0 to 39 while the score follows the round: round
    // 85 gives "5" and "85". The conversions to text count towards the event's cost.
    event.AddString("gm:length", "60").AddString("gm:word_count", std::to_string(round % 40));
    event.AddString("gm:score", std::to_string(round)).AddString("gm:bonus", "12").AddString("gm:max_bonus", "4");
    event.AddString("gm:misspells", "1").AddString("gm:misspell_0", "TAEM").AddString("gm:final_entry", "MEAT");
    event.AddString("ov:game_count", "120").AddString("ov:play_time", "7200").AddString("ov:high_score", "310");
    event.AddString("ov:remote_config_version", "7");
    return event;
}

// Mean nanoseconds per sent event; 0.0 means the outbox benchmark has not run, for example because
// a filter left it out. When the library calls the benchmark repeatedly, the last call's mean
// stands.
double g_outboxNanos = 0.0;

void BM_EventToOutbox(benchmark::State& state)
{
    const auto folder = BenchFolder();
    {
        Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
        AnalyticsOutbox outbox(folder / "outbox.jsonl", std::numeric_limits<std::size_t>::max());
        EngineAnalyticsService service(outbox);
        service.SetUserId("42");
        // The provider is handed the address of a local service, so events may be sent only while
        // this block is open.
        Analytics::Instance()->AddProvider(std::make_shared<EngineAnalyticsProvider>(&service));
        int round = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            Analytics::Send(GameEnd(++round));
            // Past 64 MiB (67,108,864 bytes) everything pending is dropped, so the outbox does not
            // grow with the iteration count. The pause keeps the drop out of the library's timing.
            if (outbox.PendingBytes() > 64u * 1024u * 1024u) {
                state.PauseTiming();
                outbox.Drop(outbox.PendingBytes());
                state.ResumeTiming();
            }
        }
        g_outboxNanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EventToOutbox);

// The part of an event that is not the disk: building it and writing its line.
void BM_EventToLine(benchmark::State& state)
{
    std::string line;
    int round = 0;
    for (auto _ : state) {
        const AnalyticEvent event = GameEnd(++round);
        WriteAnalyticsLine(line, "engine", event.Name, "42", event.Attributes(), {});
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_EventToLine);

// Subtracting this time from that of BM_EventToLine leaves the cost of writing the line.
void BM_EventOnly(benchmark::State& state)
{
    int round = 0;
    for (auto _ : state) {
        const AnalyticEvent event = GameEnd(++round);
        benchmark::DoNotOptimize(&event);
    }
}
BENCHMARK(BM_EventOnly);

void BM_FprintfFflushBaseline(benchmark::State& state)
{
    const auto folder = BenchFolder();
    const std::string line = AnalyticsLine("engine", "Game End", "42", {
        {"gm:length", std::string("60")}, {"gm:word_count", std::string("12")}, {"gm:score", std::string("300")},
        {"gm:bonus", std::string("12")}, {"gm:max_bonus", std::string("4")}, {"gm:misspells", std::string("1")},
        {"gm:misspell_0", std::string("TAEM")}, {"gm:final_entry", std::string("MEAT")},
        {"ov:game_count", std::string("120")}, {"ov:play_time", std::string("7200")},
        {"ov:high_score", std::string("310")}, {"ov:remote_config_version", std::string("7")}}, {});
    std::FILE* file = std::fopen((folder / "baseline.jsonl").c_str(), "w");
    const auto start = std::chrono::steady_clock::now();
    std::size_t written = 0;
    for (auto _ : state) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fflush(file);
        written += line.size() + 1;
        if (written > 64u * 1024u * 1024u) {
            // Emptied as the outbox is after a delivery, so both append to fresh pages.
            state.PauseTiming();
            // Flushing first leaves no buffered text to land in the emptied file. Truncation does
            // not move the file position, so without the rewind the next line would be written at
            // the old offset, behind a gap of zero bytes.
            std::fflush(file);
            static_cast<void>(::ftruncate(::fileno(file), 0));
            std::rewind(file);
            written = 0;
            state.ResumeTiming();
        }
    }
    const double nanos = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
    std::fclose(file);
    std::filesystem::remove_all(folder);
    if (g_outboxNanos > 0.0)
        state.counters["vs_fprintf"] = g_outboxNanos / nanos;
}
BENCHMARK(BM_FprintfFflushBaseline);

void BM_ServerIngestion(benchmark::State& state)
{
    using namespace Zindle::Server;
    const auto folder = BenchFolder();
    const std::string secret = "bench-secret-bytes";
    AnalyticsUplink::Target target{"", "bench-key", std::vector<std::uint8_t>(secret.begin(), secret.end()), {}};
    target.mask.fill(0x3c);
    BackendStore store;
    if (store.Open((folder / "backend.sqlite").string())) {
        state.SkipWithError("no database");
        return;
    }
    ServerSettings settings;
    settings.appKey = target.appKey;
    settings.appSecret = secret;
    // The key, secret and mask given to the service must equal those in target, because the
    // batches are signed with the latter.
    settings.signingMask.assign(16, 0x3c);
    BackendService service(store, settings, RemoteConfig(), [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    });
    RequestLog log;
    log.SetQuiet(true);
    HttpServer server(service, log, FaultScript(), 4 * 1024 * 1024);
    const auto port = server.Bind("127.0.0.1", 0);
    if (!port) {
        state.SkipWithError("no port");
        return;
    }
    std::thread serving([&server] { server.Run(); });
    httplib::Client client("127.0.0.1", *port);
    // Waits for the server thread to start answering. Any HTTP status ends the wait, even "not
    // found"; only a failed connection or exchange leads to another try.
    while (!client.Get("/payloads/none"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    constexpr int c_batch = 100;
    std::string events = "\"events\":[";
    for (int i = 0; i < c_batch; ++i) {
        if (i > 0)
            events += ',';
        events += AnalyticsLine("engine", "Game End", "42", {{"gm:score", std::string("300")}, {"gm:word_count", std::string("12")}}, {});
    }
    events += ']';
    std::int64_t accepted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Signing happens while the timer is paused. If it yields nothing, an empty body is posted
        // and the answer check below decides.
        const std::string body = AnalyticsUplink::SignedBody(target, events).value_or("");
        state.ResumeTiming();
        const auto answer = client.Post("/analytics/events", body, "application/json");
        // A missing answer is tested first, since its body must not be read. The text repeats the
        // value of c_batch, so the two have to change together.
        if (!answer || answer->body.find("\"accepted\":100") == std::string::npos) {
            state.SkipWithError("the server refused the batch");
            break;
        }
        accepted += c_batch;
    }
    state.counters["events_per_second"] = benchmark::Counter(static_cast<double>(accepted), benchmark::Counter::kIsRate);
    // Stop must come before join: the thread ends only when Run returns, and it uses server by
    // reference.
    server.Stop();
    serving.join();
    std::filesystem::remove_all(folder);
}
// The server works on other threads, so wall time is what the rate needs, not this thread's
// processor time.
BENCHMARK(BM_ServerIngestion)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
