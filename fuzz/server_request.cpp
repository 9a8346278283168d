// Feeds arbitrary bytes to the development server's request handling, twice: once as a raw
// request body (the envelope split and every refusal), and once signed as the message of a
// valid envelope, so the message parse, the argument reads, the handlers and their SQL run
// on it. The first byte picks the path. In the message, "@s" is replaced by a live session
// id and "@n" by a fresh nonce, so session paths are reached. Nothing may crash, hang or
// answer with anything but a JSON object.

#include "fuzz/ServerFuzzing.h"
#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "server/src/JsonFields.h"
#include "server/src/RequestSigner.h"
#include "server/src/SignedEnvelope.h"

#include <simdjson.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Zindle::Server;

constexpr std::array<const char*, 23> c_paths = {
    "/handshake", "/time", "/app_config/get", "/device/set", "/user/login/create", "/user/login/login",
    "/user/login/upgrade", "/user/login/attach", "/user/alias", "/user/login/friendslist", "/leaderboards/post",
    "/leaderboards/get", "/inbox/get", "/inbox/set_message_read", "/inbox/user_send_user_message",
    "/inbox/v1.1/get", "/inbox/v1.1/set_read/user", "/inbox/v1.1/send_message/user", "/inbox/v1.2/get",
    "/no/such/path", "/analytics/events", "/analytics/identity", "/crash/report"};

const std::string c_secret = "fuzz-secret";
const std::array<std::uint8_t, 16> c_mask = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

struct Backend {
    BackendStore store;
    std::unique_ptr<BackendService> service;
    std::unique_ptr<RequestSigner> signer;
    std::string session;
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
        settings.leaderboards = {"QV_Normal"};
        service = std::make_unique<BackendService>(store, settings, RemoteConfig(), [] { return std::int64_t(1'700'000'000); });
        service->SetBaseUrl("http://127.0.0.1:1");
        signer = std::make_unique<RequestSigner>(c_secret, c_mask);

        // One logged-in player with a friend, so the session paths have something to read.
        const auto a = store.CreateUser("guid", "fuzz-a", BackendStore::Digest("token-a"), 0);
        const auto b = store.CreateUser("guid", "fuzz-b", BackendStore::Digest("token-b"), 0);
        store.Befriend(*a, *b);
        session = "fuzz-session";
        store.CreateSession(BackendStore::Digest(session), *a, 0, 2'000'000'000);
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

    if (auto envelope = SignedEnvelope::Split(input)) {
        if (envelope->message.data() < input.data() || envelope->message.data() + envelope->message.size() > input.data() + input.size()) {
            std::abort();
        }
    }
    ServerFuzzing::CheckAnswer(s_backend.service->Handle(path, input));

    const std::string message =
        ServerFuzzing::Substitute(input, s_backend.session, [] { return s_backend.Nonce(); });
    const std::string body = ServerFuzzing::SignedBody(message, *s_backend.signer);
    ServerFuzzing::CheckAnswer(s_backend.service->Handle(path, body));
    return 0;
}
