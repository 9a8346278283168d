// The backend client's request path against a loopback peer in this process (cpp-httplib),
// side by side with a plain blocking httplib client posting the same prepared body (what a
// program without signing, time-outs or a frame loop would do).
//
// SignedRoundTrips keeps 8 signed requests in flight through the transport, polled the way
// the frame loop polls it, and counts completed requests per second. BuildSignedBody is the
// per-send cost of the message, nonce, HMAC and envelope; Sign is the HMAC alone and
// DecodeAnswer what the sweep does with a typical answer (the strict check and the
// document read), giving the shares of signing and JSON in a round trip. SweepWith50InFlight
// is one frame's sweep with 50 requests waiting on a server that has not answered (the
// target is at most 0.2 ms of backend work per frame).

#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/Request.h"
#include "backend/transport/RequestHasher.h"
#include "backend/transport/WWWRequestManager.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/net/WebClient.h"
#include "tests/engine/net/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Quendle::Corvane;
using namespace std::chrono_literals;

std::vector<std::uint8_t> Secret() { return {'b', 'e', 'n', 'c', 'h', '-', 's', 'e', 'c', 'r', 'e', 't'}; }
RequestHasher::Mask Mask()
{
    RequestHasher::Mask mask;
    mask.fill(0x3C);
    return mask;
}

constexpr const char* c_answer =
    R"({"submissions":[{"name":"QV_Normal","rank":12,"highscore":true,"score":4200,"partition":0}]})";

class NoHandler final : public IRequestErrorHandler {
public:
    void HandleErrors(Request&) override {}
    void AddErrorHandler(Error, HandleRequestError) override {}
    void AddErrorHandler(std::int64_t, HandleRequestError) override {}
    void RemoveErrorHandler(Error, const HandleRequestError&) override {}
    void RemoveErrorHandler(std::int64_t, const HandleRequestError&) override {}
};

struct Peer {
    Peer()
    {
        server.Http().Post("/leaderboards/post", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(c_answer, "application/json");
        });
        server.Http().Post("/silent", [this](const httplib::Request&, httplib::Response& response) {
            server.Stall(60000ms);
            response.set_content("{}", "application/json");
        });
    }
    ZindleTesting::LoopbackServer server;
};

std::shared_ptr<Request> ScorePost(const std::string& url = "/leaderboards/post")
{
    auto request = std::make_shared<Request>(url);
    request->SetRequiresSession(false);
    Quendle::Core::JSONObject board;
    board.Set("name", "QV_Normal");
    board.Set("score", 4200);
    request->SetArgument("leaderboards", board);
    return request;
}

std::shared_ptr<ConnectionConfig> Settings(const Peer& peer)
{
    return std::make_shared<ConnectionConfig>("Bench", peer.server.Base(), "bench", Secret());
}

void SignedRoundTrips(benchmark::State& state)
{
    Peer peer;
    Engine::Runtime runtime;
    Engine::Net::WebClient client;
    NoHandler handler;
    WWWRequestManager transport(Settings(peer), RequestHasher(Secret(), Mask()), &handler, client);
    transport.SetAppVersionSource([] { return std::string("1.0"); });
    constexpr int c_inFlight = 8;
    std::int64_t completed = 0;
    std::int64_t failed = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<Request>> batch;
        for (int i = 0; i < c_inFlight; ++i) {
            batch.push_back(ScorePost());
            transport.SendRequest(batch.back());
        }
        while (transport.NoOfActiveRequests() > 0)
            transport.UpdateRequests();
        for (const auto& request : batch)
            (request->IsSuccessful() ? completed : failed) += 1;
    }
    state.SetItemsProcessed(completed);
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(SignedRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainBlockingClient(benchmark::State& state)
{
    Peer peer;
    httplib::Client client(peer.server.Base());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const std::string body =
        R"({"msg":{"leaderboards":{"name":"QV_Normal","score":4200},"app_version":"1.0","nonce":")" +
        std::string(64, '0') + R"("},"key":"bench","hash":")" + std::string(40, '0') + "\"}";
    std::int64_t completed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            auto result = client.Post("/leaderboards/post", body, "application/json");
            if (result && result->status == 200)
                ++completed;
        }
    }
    state.SetItemsProcessed(completed);
}
BENCHMARK(PlainBlockingClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BuildSignedBody(benchmark::State& state)
{
    Peer peer;
    Engine::Net::WebClient client;
    NoHandler handler;
    WWWRequestManager transport(Settings(peer), RequestHasher(Secret(), Mask()), &handler, client);
    transport.SetAppVersionSource([] { return std::string("1.0"); });
    const auto request = ScorePost();
    for (auto _ : state)
        benchmark::DoNotOptimize(transport.BuildBody(*request));
}
BENCHMARK(BuildSignedBody);

void Sign(benchmark::State& state)
{
    const RequestHasher hasher(Secret(), Mask());
    const std::string message =
        R"({"leaderboards":{"name":"QV_Normal","score":4200},"app_version":"1.0","nonce":")" + std::string(64, 'a') + "\"}";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(hasher.Sign(bytes));
}
BENCHMARK(Sign);

void DecodeAnswer(benchmark::State& state)
{
    const std::string answer = c_answer;
    simdjson::dom::parser parser;
    for (auto _ : state) {
        const simdjson::padded_string padded(answer);
        simdjson::dom::element root;
        benchmark::DoNotOptimize(parser.parse(padded).get(root));
        benchmark::DoNotOptimize(Quendle::Core::JSON::Deserialise(answer));
    }
}
BENCHMARK(DecodeAnswer);

void SweepWith50InFlight(benchmark::State& state)
{
    Peer peer;
    Engine::Runtime runtime;
    Engine::Net::WebClient client;
    NoHandler handler;
    WWWRequestManager transport(Settings(peer), RequestHasher(Secret(), Mask()), &handler, client);
    transport.SetAppVersionSource([] { return std::string("1.0"); });
    std::vector<std::shared_ptr<Request>> waiting;
    for (int i = 0; i < 50; ++i) {
        waiting.push_back(ScorePost("/silent"));
        transport.SendRequest(waiting.back());
    }
    // Let the connections open and the bodies go out before measuring.
    const auto settle = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < settle) {
        transport.UpdateRequests();
        std::this_thread::sleep_for(1ms);
    }
    for (auto _ : state)
        transport.UpdateRequests();
    state.counters["in_flight"] = static_cast<double>(transport.NoOfActiveRequests());
    transport.CancelAll("done");
    peer.server.Stop();
}
BENCHMARK(SweepWith50InFlight)->Unit(benchmark::kMicrosecond);

} // namespace
