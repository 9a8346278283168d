/*
 * Moves events from the outbox to the server as a small state machine stepped by Update. When idle
 * it checks the wait time, fetches the target, peeks a batch, signs it and posts it; while a
 * request is in flight it only polls, and Finish settles the result. Lines stay in the outbox
 * until Finish drops them, so a failed request or a restart loses none of them.
 */
#include "services/analytics/AnalyticsUplink.h"

#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/CorvaneManager.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/platform/Parameters.h"
#include "engine/net/WebClient.h"
#include "services/analytics/AnalyticsOutbox.h"

#include <openssl/rand.h>

#include <algorithm>
#include <span>

namespace Quendle::Analytics {

namespace {

// Gives the text as a JSON string with its quotes and escapes. If serialising fails, an empty
// string literal keeps the surrounding hand-built JSON well formed.
std::string Quoted(std::string_view text)
{
    return Core::JSON::Serialise(Core::JSONValue(text), false, true).value_or("\"\"");
}

} // namespace

AnalyticsUplink::AnalyticsUplink(AnalyticsOutbox& outbox, Engine::Net::WebClient& client, TargetSource target, Clock clock)
    : m_outbox(outbox), m_client(client), m_target(std::move(target)), m_clock(std::move(clock))
{
}

// Needs a server URL and a secret; without either there is no target. Trailing slashes are all
// removed because Update appends a path that begins with one.
std::optional<AnalyticsUplink::Target> AnalyticsUplink::GameTarget()
{
    const std::shared_ptr<Corvane::ConnectionConfig> config = Corvane::ConnectionConfig::Production();
    if (!config || config->ServerURL.empty() || config->AppSecretBytes.Bytes.empty())
        return std::nullopt;
    Target target;
    target.baseUrl = config->ServerURL;
    while (!target.baseUrl.empty() && target.baseUrl.back() == '/')
        target.baseUrl.pop_back();
    target.appKey = config->AppKey;
    target.secret = config->AppSecretBytes.Bytes;
    target.mask = Corvane::CorvaneManager::ControlBytes();
    return target;
}

// Builds the message as text by hand because the hash covers its exact bytes: the same string is
// signed and then embedded unchanged, and serialising it again could alter it. The 32 random bytes
// become 64 hex digits.
std::optional<std::string> AnalyticsUplink::SignedBody(const Target& target, const std::string& arguments)
{
    std::vector<std::uint8_t> nonce(32);
    if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1)
        return std::nullopt;
    std::string message = "{" + arguments;
    // A size of 1 means only the opening brace is there, so empty arguments get no comma.
    if (message.size() > 1)
        message += ",";
    message += "\"app_version\":" + Quoted(Core::Parameters::AppVersion());
    message += ",\"nonce\":\"" + Corvane::RequestHasher::ToLowerHex(nonce) + "\"}";
    const Corvane::RequestHasher hasher(target.secret, target.mask);
    const std::string hash =
        hasher.Sign(std::span(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
    if (hash.empty())
        return std::nullopt;
    return "{\"msg\":" + message + ",\"key\":" + Quoted(target.appKey) + ",\"hash\":\"" + hash + "\"}";
}

void AnalyticsUplink::Update()
{
    if (m_inFlight) {
        if (m_request.IsDone())
            Finish();
        return;
    }
    if (m_outbox.PendingBytes() == 0 || m_clock() < m_nextAttempt)
        return;
    const std::optional<Target> target = m_target ? m_target() : std::nullopt;
    if (!target) {
        // Missing settings wait the longest interval at once and leave the retry delay untouched,
        // so later network failures still begin at the short one.
        m_nextAttempt = m_clock() + c_lastRetrySeconds;
        return;
    }
    const AnalyticsOutbox::Batch batch = m_outbox.Peek(c_batchLines, c_batchBytes);
    if (batch.bytes == 0)
        return;
    if (batch.lines.empty()) {
        // These bytes must go even though nothing is sent, or the same ones would stand at the
        // front of each later Peek and hold up the events behind them.
        m_outbox.Drop(batch.bytes); // only damaged lines
        return;
    }
    std::string arguments = "\"events\":[";
    for (std::size_t i = 0; i < batch.lines.size(); ++i) {
        if (i > 0)
            arguments += ',';
        // Each line is already a JSON object, so it is joined in as it stands, without parsing.
        arguments += batch.lines[i];
    }
    arguments += ']';
    std::optional<std::string> body = SignedBody(*target, arguments);
    if (!body) {
        m_nextAttempt = m_clock() + m_retryDelay;
        return;
    }
    Engine::Net::WebRequestOptions options;
    options.headers.emplace_back("Content-Type", "application/json");
    options.timeoutSeconds = 30.0;
    options.connectTimeoutSeconds = 10.0;
    m_request = m_client.Post(target->baseUrl + "/analytics/events", std::vector<std::uint8_t>(body->begin(), body->end()),
                              options);
    m_inFlight = true;
    // Remembered for Finish, because events may be appended while the request runs. They go to the
    // end of the file, so this count from the front still covers exactly the lines sent.
    m_batchBytes = batch.bytes;
    m_batchLines = batch.lines.size();
}

void AnalyticsUplink::Finish()
{
    // Cleared first, so that whichever way this returns, a later Update can send again.
    m_inFlight = false;
    if (m_request.Failed()) {
        m_request.Release();
        // The wait uses the current delay and doubles it afterwards: 5, 10, 20, 40, 80, 160, then
        // 300 seconds from there on.
        m_nextAttempt = m_clock() + m_retryDelay;
        m_retryDelay = std::min(m_retryDelay * 2.0, c_lastRetrySeconds);
        return;
    }
    const Core::JSONValue answer = Core::JSON::Deserialise(m_request.Text());
    m_request.Release();
    const Core::JSONObject* object = answer.AsObject();
    if (object == nullptr) {
        // Not an answer of the analytics server: keep the events and try later.
        m_nextAttempt = m_clock() + m_retryDelay;
        m_retryDelay = std::min(m_retryDelay * 2.0, c_lastRetrySeconds);
        return;
    }
    // Any JSON object without an "error" member counts as delivered. A refused batch is dropped
    // below as well, but not added to the delivered count.
    if (object->Find("error") != nullptr) {
        Core::Logging::Log::Warning(Core::LogID::ANALYTICS(),
                                    "The analytics server refused a batch of {0} events; they are dropped", m_batchLines);
    } else {
        m_delivered += m_batchLines;
    }
    m_outbox.Drop(m_batchBytes);
    m_retryDelay = c_firstRetrySeconds;
    // Zero lifts the wait, so the next Update may post the following batch.
    m_nextAttempt = 0.0;
}

} // namespace Quendle::Analytics
