#pragma once
// The HTTP transport of the backend client and the one place the wire protocol lives.
//
// SendRequest builds the message M from the request's arguments (in their order), adds
// "session_id" (the user's session, in place when an argument has that name) when the
// request requires a session, and for a signed request "app_version" and a fresh "nonce"
// (64 lower-case hex digits from a CSPRNG), then posts either M itself or
// {"msg":M,"key":AppKey,"hash":H}, H being the HMAC-SHA1 of exactly the bytes of M as they
// appear in the body. Headers come from the shared table, in order: "content-type", then
// "Accept-Language" while one is set. Posts follow no redirects; answers are capped.
//
// UpdateRequests, run once per frame by the connection manager, polls the web client, then
// looks at every request in flight in send order: a request past RequestTimeout on its
// latest send waits RetryTimer seconds of unscaled frame time and is sent again (a fresh
// nonce and hash), or, with no send left, fails with CorvaneTimeOut; an answer that came
// after the time-out is never used. A finished transfer completes its request: a network or
// HTTP error as Unknown with the transfer's text and status and no response; an answer
// that is not one complete JSON object, or whose "error" is not an object, as Unknown with
// "Malformed answer ..." and no response; an "error" object as its code; anything else as
// None (HTTPUnhandled at 400 and above) with the answer attached. After each completion the
// error handler sees the request. Requests sent during the sweep (a re-send, or one sent
// from a completion callback) are looked at in the same pass.
//
// Destroying the transport, or CancelAll, completes every request still in flight as a
// failure (Unknown, -1): none is ever left without an answer. Log lines at Full mask
// session ids, tokens and credentials at any depth. The error handler and the web client
// must outlive the transport. Main thread only; not copyable.

#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/RequestHasher.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"
#include "engine/net/WebClient.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quendle::Corvane {

class IRequestErrorHandler;

enum class NetworkLogLevel { Off = 0, Info = 1, Full = 2 };

class WWWRequestManager final : public IRequestManager {
public:
    using HeaderTable = std::vector<std::pair<std::string, std::string>>;
    using RandomSource = std::function<bool(std::span<std::uint8_t>)>;

    static constexpr std::string_view c_statusHeaderKey = "STATUS";
    static constexpr std::string_view c_acceptLanguageHeaderKey = "Accept-Language";
    static constexpr std::string_view c_timedOutText = "Timed out Corvane side";

    WWWRequestManager(std::shared_ptr<const ConnectionConfig> connectionConfig, RequestHasher hasher,
                      IRequestErrorHandler* errorHandler,
                      Engine::Net::WebClient& client = Engine::Net::WebClient::Instance());
    ~WWWRequestManager() override;
    WWWRequestManager(const WWWRequestManager&) = delete;
    WWWRequestManager& operator=(const WWWRequestManager&) = delete;

    bool IsReady() const override { return true; }
    float RequestTimeout() const override { return m_requestTimeout; }
    void SetRequestTimeout(float seconds) override { m_requestTimeout = seconds; }
    NetworkLogLevel LogLevel() const { return m_logLevel; }
    void SetLogLevel(NetworkLogLevel level) { m_logLevel = level; }
    std::size_t NoOfActiveRequests() const { return m_activeRequests.size(); }

    // The base every request's URL is appended to; starts as the settings' ServerURL.
    const std::string& ServerURL() const { return m_serverURL; }
    void SetServerURL(std::string url) { m_serverURL = std::move(url); }

    void SendRequest(std::shared_ptr<Request> request) override;
    void UpdateRequests() override;
    void SetLanguageAcceptHeader(std::string_view content) override;

    // Completes every request in flight with (Unknown, reason, -1), without the error
    // handler, and aborts their transfers.
    void CancelAll(std::string_view reason);

    // The steps of a send, exposed for the signing tests.
    Core::JSONObject BuildRequestDataDict(const Request& request);
    // None when the random source fails (the request is then not sent).
    std::optional<std::string> CreateRandomNonce(std::size_t length);
    std::string CreateHash(std::span<const std::uint8_t> serialisedMessage) const;
    // The app's version text, "1.0" when it reads as the unknown-parameter text.
    std::string GetAppVersion() const;
    static std::string AppVersionText(std::string_view version);
    // The body of a request, or none when it cannot be built.
    std::optional<std::vector<std::uint8_t>> BuildBody(const Request& request);

    // What a finished, unfailed transfer's answer means (the rules above).
    struct AnswerOutcome {
        RequestStatus status;
        std::optional<Core::JSONObject> response;
    };
    static AnswerOutcome MapAnswer(std::span<const std::uint8_t> bytes, std::int64_t httpStatusCode);

    // Replace the CSPRNG and the app version's source (tests only).
    void SetRandomSource(RandomSource random) { m_random = std::move(random); }
    void SetAppVersionSource(std::function<std::string()> source) { m_appVersion = std::move(source); }

    static const HeaderTable& Headers();

private:
    struct Entry {
        std::shared_ptr<Request> request;
        Engine::Net::WebRequest web;
        bool finished = false;
    };

    // Whether the entry at `index` is finished.
    bool Step(std::size_t index, float deltaTime);
    void Finish(Entry& entry, std::optional<RequestStatus> status, std::optional<Core::JSONObject> response);

    std::shared_ptr<const ConnectionConfig> m_connectionConfig;
    RandomSource m_random;
    std::function<std::string()> m_appVersion;
    RequestHasher m_hasher;
    IRequestErrorHandler* m_errorHandler;
    Engine::Net::WebClient& m_client;
    std::vector<Entry> m_activeRequests;
    std::string m_serverURL;
    NetworkLogLevel m_logLevel = NetworkLogLevel::Off;
    float m_requestTimeout = 15.0f;
    std::uint64_t m_generation = 0;
};

// Copies of a decoded body with the values of secret members ("session_id", "token",
// "aws_creds", "salt", "signature", "password", "secret" and names containing them, in any
// letter case) replaced by "***", at any depth.
Core::JSONValue MaskSecrets(const Core::JSONValue& value);

} // namespace Quendle::Corvane
