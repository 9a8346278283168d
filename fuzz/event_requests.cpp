// Feeds arbitrary bytes to the development server's limited-time event paths over authored
// events (one running, one over), twice: as a raw body (the three list paths take unsigned
// bodies) and signed as the message of a valid envelope, "@s" standing for a live session
// id and "@n" for a fresh nonce. The first byte picks the path. Nothing may crash, hang or
// answer with anything but a JSON object.

#include "fuzz/ServerFuzzing.h"
#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "server/src/RemoteConfig.h"
#include "server/src/RequestSigner.h"

#include <simdjson.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace Zindle::Server;

constexpr std::array<const char*, 7> c_paths = {"/event/v1/hashes/valid", "/event/v1/ids/get", "/event/v1/current",
                                                "/event/v1/upcoming", "/event/v1/between", "/event/v1/submit_score",
                                                "/event/v1/get_ranked_reward"};

const std::string c_secret = "fuzz-secret";
const std::array<std::uint8_t, 16> c_mask = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The authored events, read from a scratch configuration folder that is removed again.
RemoteConfig AuthoredEvents()
{
    char pattern[] = "/tmp/zindle-fuzz-events-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    const std::filesystem::path folder(pattern);
    std::filesystem::create_directories(folder / "resources");
    std::ofstream(folder / "resources" / "LiveEvents.json")
        << R"({"version":"1","key_values":{)"
        << R"("event.7":"{\"id\":7,\"type\":258,\"start_time\":0,\"end_time\":4102444800,\"data\":{\"a\":1},)"
        << R"(\"leaderboards\":[{\"id\":3,\"name\":\"Week\"}],\"rewards\":[{\"lb_min_rank\":1,\"lb_max_rank\":2,\"items\":[]}]}",)"
        << R"("event.9":"{\"id\":9,\"type\":257,\"start_time\":10,\"end_time\":20,\"data\":{}}"}})";
    RemoteConfig config;
    if (RemoteConfig::Load(folder.string(), config)) {
        std::abort();
    }
    std::filesystem::remove_all(folder);
    return config;
}

struct Backend {
    BackendStore store;
    std::unique_ptr<BackendService> service;
    std::unique_ptr<RequestSigner> signer;
    std::string session = "fuzz-session";
    std::uint64_t nonces = 0;

    Backend()
    {
        if (store.Open(":memory:")) {
            std::abort();
        }
        ServerSettings settings;
        settings.appKey = "fuzz";
        settings.appSecret = c_secret;
        settings.signingMask.assign(c_mask.begin(), c_mask.end());
        service = std::make_unique<BackendService>(store, settings, AuthoredEvents(),
                                                   [] { return std::int64_t(1'700'000'000); });
        service->SetBaseUrl("http://127.0.0.1:1");
        signer = std::make_unique<RequestSigner>(c_secret, c_mask);
        const auto player = store.CreateUser("guid", "fuzz-a", BackendStore::Digest("token-a"), 0);
        store.CreateSession(BackendStore::Digest(session), *player, 0, 2'000'000'000);
    }

    std::string Nonce() { return ServerFuzzing::NonceText(++nonces); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Backend s_backend;
    if (size == 0) {
        return 0;
    }
    const char* path = c_paths[data[0] % c_paths.size()];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    ServerFuzzing::CheckAnswer(s_backend.service->Handle(path, input));
    const std::string message =
        ServerFuzzing::Substitute(input, s_backend.session, [] { return s_backend.Nonce(); });
    const std::string body = ServerFuzzing::SignedBody(message, *s_backend.signer);
    ServerFuzzing::CheckAnswer(s_backend.service->Handle(path, body));
    return 0;
}
