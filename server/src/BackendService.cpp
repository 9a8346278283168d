/*
 * Takes a path and a raw body through a fixed chain of checks to an endpoint's handler, and turns
 * the handler's Reply into an Answer. Handle finds the endpoint and takes the lock; Dispatch then
 * checks the envelope, key, signature, JSON, nonce and session in that order, so later steps work
 * on a message already known to be signed. Paths that accept unsigned bodies branch off to
 * DispatchUnsigned when there is no envelope. The handlers share the store, settings,
 * configuration and base URL through a RequestContext built for the request.
 */
#include "server/src/BackendService.h"

#include "server/src/AnalyticsEndpoints.h"
#include "server/src/CrashEndpoints.h"

#include "server/src/AccountEndpoints.h"
#include "server/src/BackendErrors.h"
#include "server/src/ConsentBlobEndpoints.h"
#include "server/src/CoreEndpoints.h"
#include "server/src/EventEndpoints.h"
#include "server/src/InboxEndpoints.h"
#include "server/src/JsonFields.h"
#include "server/src/Leaderboard11Endpoints.h"
#include "server/src/LeaderboardEndpoints.h"
#include "server/src/PollEndpoints.h"
#include "server/src/RewardEndpoints.h"
#include "server/src/PushEndpoints.h"
#include "server/src/SignedEnvelope.h"
#include "server/src/UserEndpoints.h"
#include "server/src/UserStateEndpoints.h"

#include <algorithm>

namespace Zindle::Server {

namespace {

constexpr std::size_t c_loggedMessageLimit = 600;

bool IsNonce(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

} // namespace

// m_signer reads m_settings, not the moved-from parameter. That works because members are
// initialised in the order of their declaration, with m_settings ahead of m_signer; keep that
// order in the class.
BackendService::BackendService(BackendStore& store, ServerSettings settings, RemoteConfig config, Clock clock)
    : m_store(store)
    , m_settings(std::move(settings))
    , m_config(std::move(config))
    , m_signer(m_settings.appSecret, m_settings.signingMask)
    , m_clock(std::move(clock))
{
    CoreEndpoints::Register(m_endpoints);
    UserEndpoints::Register(m_endpoints);
    LeaderboardEndpoints::Register(m_endpoints);
    InboxEndpoints::Register(m_endpoints);
    AnalyticsEndpoints::Register(m_endpoints);
    CrashEndpoints::Register(m_endpoints);
    AccountEndpoints::Register(m_endpoints);
    Leaderboard11Endpoints::Register(m_endpoints);
    RewardEndpoints::Register(m_endpoints);
    PollEndpoints::Register(m_endpoints);
    PushEndpoints::Register(m_endpoints);
    ConsentBlobEndpoints::Register(m_endpoints);
    UserStateEndpoints::Register(m_endpoints);
    EventEndpoints::Register(m_endpoints);
}

void BackendService::SetBaseUrl(std::string baseUrl)
{
    // Dispatch passes m_baseUrl to the handlers under this same lock, so the address cannot change
    // in the middle of a request.
    std::lock_guard lock(m_mutex);
    m_baseUrl = std::move(baseUrl);
}

// For 1100 and "Invalid session" the result is {"error":{"code":1100,"message":"Invalid
// session"}}.
std::string BackendService::ErrorBody(int code, std::string_view message)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.StartObject();
    writer.Key("code");
    writer.Int(code);
    writer.Key("message");
    JsonFields::WriteText(writer, message);
    writer.EndObject();
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

Answer BackendService::Handle(std::string_view path, std::string_view body)
{
    // The search runs outside the lock: the table is filled in the constructor and not changed
    // afterwards.
    auto found = m_endpoints.find(path);
    if (found == m_endpoints.end()) {
        Answer answer;
        answer.status = 404;
        answer.errorCode = BackendErrors::Unknown;
        answer.body = ErrorBody(answer.errorCode, "Unknown path");
        return answer;
    }
    std::lock_guard lock(m_mutex);
    return Dispatch(found->second, body);
}

Answer BackendService::Dispatch(const Endpoint& endpoint, std::string_view body)
{
    Answer answer;
    // Fills the shared answer and returns a copy, so a refusal keeps the userId and loggedMessage
    // set by then, and the status stays 200.
    auto fail = [&answer](int code, std::string_view message) {
        answer.errorCode = code;
        answer.body = ErrorBody(code, message);
        return answer;
    };

    const auto envelope = SignedEnvelope::Split(body);
    // A signed body sent to such a path still goes through all the checks below; only a body
    // without an envelope takes the short way.
    if (!envelope && endpoint.acceptsUnsigned && !endpoint.needsSession) {
        return DispatchUnsigned(endpoint, body);
    }
    if (!envelope) {
        // Parsed only to choose the error code: a body of "{" gives 70001, while valid JSON that
        // is no envelope gives 1000.
        simdjson::dom::parser probe;
        simdjson::dom::element ignored;
        if (probe.parse(body.data(), body.size()).get(ignored) != simdjson::SUCCESS) {
            return fail(BackendErrors::CodeBadJSON, "The body is not JSON");
        }
        return fail(BackendErrors::Unknown, "The body is not a signed envelope");
    }
    if (envelope->key != m_settings.appKey) {
        return fail(BackendErrors::Unknown, "Unknown application key");
    }
    if (!m_signer.Verify(envelope->message, envelope->hash)) {
        return fail(BackendErrors::Unknown, "The signature does not match the message");
    }

    // The parser owns the memory that root and message point into, so it has to live until the
    // handler has returned.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object message;
    if (parser.parse(envelope->message.data(), envelope->message.size()).get(root) != simdjson::SUCCESS
        || root.get_object().get(message) != simdjson::SUCCESS) {
        return fail(BackendErrors::CodeBadJSON, "The message is not a JSON object");
    }
    {
        // Masked first and cut to 600 bytes afterwards, so the cut may break the JSON but shows no
        // unmasked value. Done before the nonce check, so a replayed request is logged with its
        // message too.
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        JsonFields::WriteMasked(writer, root);
        answer.loggedMessage.assign(buffer.GetString(), std::min<std::size_t>(buffer.GetSize(), c_loggedMessageLimit));
    }

    const std::int64_t now = m_clock();
    // One transaction per request: the nonce is used up together with what the request did.
    Transaction transaction(m_store.Db());
    const auto nonce = JsonFields::Text(message, "nonce");
    if (!nonce || !IsNonce(*nonce)) {
        return fail(BackendErrors::Unknown, "The message has no nonce");
    }
    if (!m_store.UseNonce(*nonce, now)) {
        return fail(BackendErrors::Unknown, "The nonce was used before");
    }
    // From here on the nonce stays used, whatever the answer.
    struct CommitAtEnd {
        // Declared after the transaction and therefore destroyed before it, so every return below,
        // refusals included, commits while the transaction still exists.
        Transaction& transaction;
        ~CommitAtEnd() { transaction.Commit(); }
    } commitAtEnd{transaction};

    RequestContext context{m_store, m_settings, m_config, m_baseUrl, now, message, 0, {}};
    if (endpoint.needsSession) {
        const auto sessionId = JsonFields::Text(message, "session_id");
        // The store knows sessions only by digest, so the id is hashed before the search. LoadUser
        // then makes sure that the session's user still exists.
        const auto session = sessionId ? m_store.FindSession(BackendStore::Digest(*sessionId)) : std::nullopt;
        if (!session || !m_store.LoadUser(session->userId)) {
            return fail(BackendErrors::InvalidSession, "Invalid session");
        }
        // Set before the expiry check, so the log names the user of an expired session. The
        // session's last second is already too late: with expiresAt 1000, a request at 1000 gets
        // 1101.
        answer.userId = session->userId;
        if (now >= session->expiresAt) {
            return fail(BackendErrors::ExpiredSession, "Session expired");
        }
        context.userId = session->userId;
        context.sessionId = *sessionId;
    }

    Reply reply = endpoint.handle(context);
    // Without a session, a handler may have put a user into the context itself; the log then takes
    // it from there.
    if (answer.userId == 0) {
        answer.userId = context.userId;
    }
    if (reply.errorCode != 0) {
        return fail(reply.errorCode, reply.message);
    }
    answer.body = std::move(reply.body);
    return answer;
}

// Runs under the lock that Handle already holds. No transaction is opened here, so a handler that
// needs several writes to stand together has to open its own.
Answer BackendService::DispatchUnsigned(const Endpoint& endpoint, std::string_view body)
{
    Answer answer;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object message;
    if (parser.parse(body.data(), body.size()).get(root) != simdjson::SUCCESS
        || root.get_object().get(message) != simdjson::SUCCESS) {
        answer.errorCode = BackendErrors::CodeBadJSON;
        answer.body = ErrorBody(answer.errorCode, "The message is not a JSON object");
        return answer;
    }
    {
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        JsonFields::WriteMasked(writer, root);
        answer.loggedMessage.assign(buffer.GetString(), std::min<std::size_t>(buffer.GetSize(), c_loggedMessageLimit));
    }
    RequestContext context{m_store, m_settings, m_config, m_baseUrl, m_clock(), message, 0, {}};
    Reply reply = endpoint.handle(context);
    if (reply.errorCode != 0) {
        answer.errorCode = reply.errorCode;
        answer.body = ErrorBody(reply.errorCode, reply.message);
        return answer;
    }
    answer.body = std::move(reply.body);
    return answer;
}

} // namespace Zindle::Server
