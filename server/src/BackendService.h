#pragma once
// The backend's request handling, independent of HTTP: takes a path and the raw body and
// gives the HTTP status and answer body.
//
// Every path answers only a signed envelope: the key must be ours, the signature must match
// the exact message bytes, the nonce must be new (a replay is refused; nonces are recorded
// only after the signature checks, so forged requests cannot use them up), and session
// paths need a live session ("session_id" unknown: 1100, past its lifetime: 1101). Backend
// failures are error objects with status 200; an unknown path is 404. Requests are handled
// one at a time under one lock; Handle may be called from any thread.

#include "server/src/BackendStore.h"
#include "server/src/Endpoint.h"
#include "server/src/RemoteConfig.h"
#include "server/src/RequestSigner.h"
#include "server/src/ServerSettings.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace Zindle::Server {

struct Answer {
    int status = 200;
    std::string body;
    // For the request log: the caller (0 when unknown), the backend error code (0 for
    // success) and the message with credentials masked.
    std::int64_t userId = 0;
    int errorCode = 0;
    std::string loggedMessage;
};

class BackendService {
public:
    using Clock = std::function<std::int64_t()>; // seconds since the epoch

    BackendService(BackendStore& store, ServerSettings settings, RemoteConfig config, Clock clock);
    BackendService(const BackendService&) = delete;
    BackendService& operator=(const BackendService&) = delete;

    // The address the handshake answers, e.g. "http://127.0.0.1:8080" (no trailing slash).
    void SetBaseUrl(std::string baseUrl);
    const std::string& BaseUrl() const { return m_baseUrl; }

    Answer Handle(std::string_view path, std::string_view body);
    bool Knows(std::string_view path) const { return m_endpoints.count(path) > 0; }

    const RemoteConfig& Config() const { return m_config; }

    static std::string ErrorBody(int code, std::string_view message);

private:
    Answer Dispatch(const Endpoint& endpoint, std::string_view body);
    // A path that takes unsigned bodies, given one: no envelope, no nonce, no session.
    Answer DispatchUnsigned(const Endpoint& endpoint, std::string_view body);

    BackendStore& m_store;
    ServerSettings m_settings;
    RemoteConfig m_config;
    RequestSigner m_signer;
    Clock m_clock;
    std::string m_baseUrl;
    EndpointTable m_endpoints;
    std::mutex m_mutex;
};

} // namespace Zindle::Server
