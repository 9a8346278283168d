#pragma once
// One backend path: whether it runs under a session, and the handler that answers it.
//
// A handler gets the verified, parsed message and (for session paths) the caller's user id,
// and returns either an answer object's JSON text or a backend error. It runs under the
// service's lock, so it may use the store freely; it must not keep views past its return.

#include "server/src/BackendStore.h"
#include "server/src/ServerSettings.h"

#include <simdjson.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Zindle::Server {

class RemoteConfig;

struct Reply {
    int errorCode = 0;
    std::string message;
    std::string body; // the answer object when errorCode is 0

    static Reply Error(int code, std::string message) { return Reply{code, std::move(message), {}}; }
    static Reply Json(std::string body) { return Reply{0, {}, std::move(body)}; }
};

struct RequestContext {
    BackendStore& store;
    const ServerSettings& settings;
    const RemoteConfig& config;
    const std::string& baseUrl;
    std::int64_t now = 0;
    simdjson::dom::object message;
    std::int64_t userId = 0; // set for session paths
    std::string_view sessionId; // the caller's own session id, for session paths
};

struct Endpoint {
    bool needsSession = true;
    std::function<Reply(RequestContext&)> handle;
    // Also answers a plain JSON object body that is not a signed envelope (paths without a
    // session only); such a body carries no nonce.
    bool acceptsUnsigned = false;
};

using EndpointTable = std::map<std::string, Endpoint, std::less<>>;

} // namespace Zindle::Server
