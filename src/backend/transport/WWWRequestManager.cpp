/*
 * Signs and posts backend requests and follows them until each is completed. SendRequest builds
 * the body, starts the transfer and appends an entry to the active list; UpdateRequests polls the
 * client and steps through that list, where an entry keeps waiting, is sent again after a
 * time-out, or is finished with a status. Finishing runs the request's callback and then the error
 * handler, and either may send or cancel requests, so the code must not rely on references into
 * the list after that point. The header table is shared by all managers.
 */
#include "backend/transport/WWWRequestManager.h"

#include "backend/login/User.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/LogID.h"
#include "backend/transport/Request.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/platform/Parameters.h"
#include "engine/core/Time.h"

#include <openssl/rand.h>
#include <simdjson.h>

#include <algorithm>
#include <array>

namespace Quendle::Corvane {

namespace {

constexpr std::string_view c_masked = "***";
// Matched as parts of a lower-cased key, so "UserToken" is caught by "token". A new secret field
// whose name contains none of these would appear in the full log.
constexpr std::array<std::string_view, 7> c_secretNames = {"session_id", "token", "aws_creds", "salt",
                                                            "signature", "password", "secret"};

WWWRequestManager::HeaderTable& SharedHeaders()
{
    // One table for the whole process: a language set through one manager also applies to the
    // requests of the others.
    static WWWRequestManager::HeaderTable headers = {{"content-type", "application/json"}};
    return headers;
}

bool IsSecretName(std::string_view name)
{
    std::string lowered(name);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return std::any_of(c_secretNames.begin(), c_secretNames.end(),
                       [&lowered](std::string_view secret) { return lowered.find(secret) != std::string::npos; });
}

bool SystemRandom(std::span<std::uint8_t> bytes)
{
    // RAND_bytes reports success as exactly 1; any other result must not pass as random data.
    return bytes.empty() || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}


std::string MaskedText(const Core::JSONValue& value)
{
    return Core::JSON::Serialise(MaskSecrets(value), false, true).value_or("<unwritable>");
}

// One complete, well-formed JSON document (the system's own reader is tolerant and would
// take a truncated object for a shorter one).
bool IsCompleteJson(std::span<const std::uint8_t> bytes)
{
    // Kept per thread so that its buffers are reused from one answer to the next.
    static thread_local simdjson::dom::parser parser;
    // simdjson reads a little past the end of its input, so the bytes are copied into a buffer
    // with padding.
    const simdjson::padded_string padded(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    simdjson::dom::element root;
    return parser.parse(padded).get(root) == simdjson::SUCCESS;
}

} // namespace

// Returns a copy fit for the log. A value under a secret key is replaced whole, even when it is an
// object or array, and other containers are searched to any depth: {"user":{"Session_ID":"x"}}
// becomes {"user":{"Session_ID":"***"}}. Text is not searched, so a secret inside an ordinary
// string stays visible.
Core::JSONValue MaskSecrets(const Core::JSONValue& value)
{
    if (const Core::JSONObject* object = value.AsObject()) {
        Core::JSONObject masked;
        masked.Reserve(object->Count());
        for (const auto& [key, member] : *object)
            masked.Set(key, IsSecretName(key) ? Core::JSONValue(c_masked) : MaskSecrets(member));
        return masked;
    }
    if (const Core::JSONArray* array = value.AsArray()) {
        Core::JSONArray masked;
        masked.reserve(array->size());
        for (const Core::JSONValue& item : *array)
            masked.push_back(MaskSecrets(item));
        return masked;
    }
    return value;
}

WWWRequestManager::WWWRequestManager(std::shared_ptr<const ConnectionConfig> connectionConfig, RequestHasher hasher,
                                     IRequestErrorHandler* errorHandler, Engine::Net::WebClient& client)
    : m_connectionConfig(std::move(connectionConfig)), m_random(SystemRandom), m_hasher(std::move(hasher)),
      m_errorHandler(errorHandler), m_client(client)
{
    // The address is copied here, so later sends use this value, while the app key is read from
    // the configuration for each signed body.
    if (m_connectionConfig)
        m_serverURL = m_connectionConfig->ServerURL;
}

// Requests still in flight are completed as failed, so their callbacks run during destruction.
WWWRequestManager::~WWWRequestManager() { CancelAll("The connection was closed"); }

const WWWRequestManager::HeaderTable& WWWRequestManager::Headers() { return SharedHeaders(); }

void WWWRequestManager::SetLanguageAcceptHeader(std::string_view content)
{
    HeaderTable& headers = SharedHeaders();
    const auto found = std::find_if(headers.begin(), headers.end(),
                                    [](const auto& entry) { return entry.first == c_acceptLanguageHeaderKey; });
    if (content.empty()) {
        if (found != headers.end())
            headers.erase(found);
        return;
    }
    if (found != headers.end())
        found->second = std::string(content);
    else
        headers.emplace_back(std::string(c_acceptLanguageHeaderKey), std::string(content));
}

std::string WWWRequestManager::AppVersionText(std::string_view version)
{
    return version == Core::Parameters::UnknownParamString ? std::string("1.0") : std::string(version);
}

std::string WWWRequestManager::GetAppVersion() const
{
    // A version source set on the manager takes precedence over the program's parameters.
    return AppVersionText(m_appVersion ? m_appVersion() : Core::Parameters::AppVersion());
}

std::optional<std::string> WWWRequestManager::CreateRandomNonce(std::size_t length)
{
    std::vector<std::uint8_t> bytes(length);
    // Fails when there is no random source or it reports failure, so a nonce of zero bytes is not
    // used.
    if (!m_random || !m_random(bytes))
        return std::nullopt;
    return RequestHasher::ToLowerHex(bytes);
}

std::string WWWRequestManager::CreateHash(std::span<const std::uint8_t> serialisedMessage) const
{
    return m_hasher.Sign(serialisedMessage);
}

Core::JSONObject WWWRequestManager::BuildRequestDataDict(const Request& request)
{
    // Works on a copy: the session id does not end up in the request's own arguments, and a later
    // re-send picks up the user's current one.
    Core::JSONObject message = request.RequestData();
    if (request.RequiresSession()) {
        // A missing user is only logged; the message still goes out without a session id.
        if (request.User())
            message.Set("session_id", request.User()->SessionID);
        else
            Core::Logging::Log::Error(LogID::CORVANE(),
                                      "A request has been created with no user, but requires session is set to "
                                      "True. This request will likely fail");
    }
    return message;
}

std::optional<std::vector<std::uint8_t>> WWWRequestManager::BuildBody(const Request& request)
{
    Core::JSONObject message = BuildRequestDataDict(request);
    // Without verification the message itself is the body, with no version, nonce, key or hash.
    if (!request.VerifyMessage())
        return Core::JSON::SerialiseToUtf8(message, false, true);

    message.Set("app_version", GetAppVersion());
    // 32 random bytes become 64 hexadecimal digits. Each send builds its body anew, so a re-send
    // carries a new nonce and a new hash.
    const std::optional<std::string> nonce = CreateRandomNonce(32);
    if (!nonce) {
        Core::Logging::Log::Error(LogID::CORVANE(), "No random bytes for a nonce; the request is not sent");
        return std::nullopt;
    }
    message.Set("nonce", *nonce);
    // Version and nonce must be in the message before this point, since the hash covers exactly
    // these bytes.
    const std::optional<std::vector<std::uint8_t>> signedBytes = Core::JSON::SerialiseToUtf8(message, false, true);
    if (!signedBytes)
        return std::nullopt;
    const std::string hash = CreateHash(*signedBytes);
    const std::string appKey = m_connectionConfig ? m_connectionConfig->AppKey : std::string();
    // Written by the serialiser, so the key brings its own quotes and any escapes it needs.
    const std::optional<std::vector<std::uint8_t>> key = Core::JSON::SerialiseToUtf8(Core::JSONValue(appKey), false, true);
    if (hash.empty() || !key)
        return std::nullopt;

    // {"msg":M,"key":K,"hash":H}, with M exactly the signed bytes.
    std::vector<std::uint8_t> body;
    body.reserve(signedBytes->size() + key->size() + hash.size() + 24);
    constexpr std::string_view head = "{\"msg\":";
    constexpr std::string_view keyPart = ",\"key\":";
    // The hash is plain hexadecimal and needs no escaping, so its quotes are part of the fixed
    // text here and in the tail.
    constexpr std::string_view hashPart = ",\"hash\":\"";
    constexpr std::string_view tail = "\"}";
    body.insert(body.end(), head.begin(), head.end());
    body.insert(body.end(), signedBytes->begin(), signedBytes->end());
    body.insert(body.end(), keyPart.begin(), keyPart.end());
    body.insert(body.end(), key->begin(), key->end());
    body.insert(body.end(), hashPart.begin(), hashPart.end());
    body.insert(body.end(), hash.begin(), hash.end());
    body.insert(body.end(), tail.begin(), tail.end());
    return body;
}

void WWWRequestManager::SendRequest(std::shared_ptr<Request> request)
{
    // A completed request is not sent, which keeps its single completion intact.
    if (!request || request->IsComplete())
        return;
    std::optional<std::vector<std::uint8_t>> body = BuildBody(*request);
    const std::string address = m_serverURL + request->URL();
    Entry entry{request, {}, false};
    if (body) {
        if (m_logLevel != NetworkLogLevel::Off)
            Core::Logging::Log::Info(LogID::CORVANE(), "WWWRequestManager Sending Request: {0}", address);
        // Must come before the post, which moves the body away. The bytes are parsed back so that
        // secrets can be masked by key.
        if (m_logLevel == NetworkLogLevel::Full)
            Core::Logging::Log::Info(LogID::CORVANE(), "JSON Request: {0}", MaskedText(Core::JSON::Deserialise(*body)));
        Engine::Net::WebRequestOptions options;
        options.headers = Headers();
        entry.web = m_client.Post(address, std::move(*body), options);
    }
    // A body that could not be built fails on the next sweep like a refused transfer.
    request->SetStartTime(static_cast<float>(Engine::Time::realtimeSinceStartup()));
    // May reallocate the list, so references to entries held by a caller are no longer valid
    // afterwards.
    m_activeRequests.push_back(std::move(entry));
}

void WWWRequestManager::Finish(Entry& entry, std::optional<RequestStatus> status, std::optional<Core::JSONObject> response)
{
    // Set before any callback runs, so a CancelAll made from one does not complete this entry
    // again.
    entry.finished = true;
    const std::shared_ptr<Request> request = entry.request;
    // The request and the transfer move into locals because the callback may grow or replace the
    // list, leaving the entry reference dangling. The transfer is still needed for the log lines
    // below.
    const Engine::Net::WebRequest web = std::move(entry.web);
    if (m_logLevel != NetworkLogLevel::Off) {
        Core::Logging::Log::Info(LogID::CORVANE(), "WWWRequestManager Response Received: {0}, Time: {1}", web.Url(),
                                 request->RunTime());
        // After a time-out the transfer may still be running, in which case neither an error nor
        // an answer is logged.
        if (web.IsDone() && web.Failed())
            Core::Logging::Log::Info(LogID::CORVANE(), "Error: {0}", web.Error());
        if (web.IsDone() && !web.Failed() && m_logLevel == NetworkLogLevel::Full)
            Core::Logging::Log::Info(LogID::CORVANE(), "JSON Response: {0}",
                                     response ? MaskedText(*response)
                                              : "<" + std::to_string(web.Body().size()) + " bytes, not a JSON object>");
    }
    // Completes first, so the error handler sees the final status and runs after the request's own
    // callback.
    request->Complete(std::move(status), std::move(response), m_logLevel != NetworkLogLevel::Off);
    if (m_errorHandler != nullptr)
        m_errorHandler->HandleErrors(*request);
}

// Advances one entry and returns true when that entry is over, which includes the case where its
// request was sent again under a new entry.
bool WWWRequestManager::Step(std::size_t index, float deltaTime)
{
    Entry& entry = m_activeRequests[index];
    Request& request = *entry.request;
    if (request.IsComplete()) {
        // Completed by someone else (a cancelled send): nothing more to do.
        entry.web.Release();
        return true;
    }
    const bool done = entry.web.IsDone();
    const bool failed = done && entry.web.Failed();
    const float runTime = request.RunTime();

    if (!(runTime > m_requestTimeout) && !done)
        return false;

    // The time-out is tested before the answer, so a transfer found done only after the limit is
    // still handled as timed out.
    if (runTime > m_requestTimeout) {
        // A timer set to exactly 0 sends again at once (it would otherwise never finish).
        if (request.RetryTimer() >= 0.0f) {
            const float before = request.RetryTimer();
            // The lower bound makes the timer land on exactly 0: 0.01 s left and a frame of 0.016
            // s gives 0 and a re-send. The upper bound keeps a negative frame time from
            // lengthening the wait.
            request.SetRetryTimer(std::clamp(before - deltaTime, 0.0f, before));
            if (request.RetryTimer() > 0.0f)
                return false;
            // This also sets the timer for the next wait, or makes it negative when no further
            // send is due.
            request.SetRetryAttemptsMade(request.RetryAttemptsMade() + 1);
            Core::Logging::Log::Info(LogID::CORVANE(), "WWWRequestManager timed out. Retrying attempt {0}...\n{1}",
                                     request.RetryAttemptsMade(), entry.web.Url());
            entry.web.Release();
            // Everything that touches the entry comes before SendRequest, whose append may move
            // the list. The request lives on in the new entry, with a fresh start time.
            entry.finished = true;
            SendRequest(entry.request);
            return true;
        }
        // Reached once the retry timer is negative; -1 stands in for the HTTP status.
        Finish(entry, RequestStatus(Error::CorvaneTimeOut, std::string(c_timedOutText), -1), std::nullopt);
        return true;
    }

    Entry& current = m_activeRequests[index];
    if (failed) {
        // The error text and code are read while the arguments are built, before Finish moves the
        // transfer out of the entry.
        Finish(current, RequestStatus(Error::Unknown, current.web.Error(), current.web.ResponseCode()), std::nullopt);
        return true;
    }
    AnswerOutcome outcome = MapAnswer(current.web.Body(), current.web.ResponseCode());
    Finish(current, std::move(outcome.status), std::move(outcome.response));
    return true;
}

// Turns a finished transfer's bytes into a status and, when they form a JSON object, a response.
// Malformed answers give Unknown but keep the HTTP code.
WWWRequestManager::AnswerOutcome WWWRequestManager::MapAnswer(std::span<const std::uint8_t> bytes, std::int64_t code)
{
    // Stops truncated text such as {"a":1 before the tolerant reader sees it; an empty body fails
    // here too.
    if (!IsCompleteJson(bytes))
        return {RequestStatus(Error::Unknown, "Malformed answer (not complete JSON)", code), std::nullopt};
    Core::JSONValue decoded = Core::JSON::Deserialise(bytes);
    Core::JSONObject* object = decoded.AsObject();
    if (object == nullptr)
        return {RequestStatus(Error::Unknown, "Malformed answer (not a JSON object)", code), std::nullopt};
    if (const Core::JSONValue* error = object->Find("error")) {
        const Core::JSONObject* errorObject = error->AsObject();
        if (errorObject == nullptr)
            return {RequestStatus(Error::Unknown, "Malformed answer (\"error\" is not an object)", code), std::nullopt};
        // Built before the object is moved, because errorObject points into it. The whole answer
        // is still passed on as the response, so callers can read its other fields.
        RequestStatus status(*errorObject, code);
        return {std::move(status), std::move(*object)};
    }
    // None is only the starting value: with a code of 400 or more the status constructor turns it
    // into HTTPUnhandled.
    return {RequestStatus(Error::None, "", code), std::move(*object)};
}

void WWWRequestManager::UpdateRequests()
{
    m_client.Poll();
    const float deltaTime = Engine::Time::unscaledDeltaTime();
    // Entries appended during the pass (re-sends, sends from callbacks) are looked at too.
    const std::uint64_t generation = m_generation;
    // Walks by index and reads the size again each turn, because callbacks and re-sends may append
    // and move the entries.
    for (std::size_t i = 0; i < m_activeRequests.size(); ++i) {
        if (m_activeRequests[i].finished)
            continue;
        const bool finished = Step(i, deltaTime);
        // A callback cancelled everything: the list is not the one this pass walked.
        if (generation != m_generation)
            return;
        if (finished)
            m_activeRequests[i].finished = true;
    }
    // Removal waits until the walk is over, so the indices keep their meaning during it.
    std::erase_if(m_activeRequests, [](const Entry& entry) { return entry.finished; });
}

void WWWRequestManager::CancelAll(std::string_view reason)
{
    // Raised before any callback runs, so a sweep that is under way notices and stops using its
    // index.
    ++m_generation;
    // The list is emptied first, so a request sent from a callback below goes into the new list
    // and is not cancelled with the old ones.
    std::vector<Entry> cancelled = std::move(m_activeRequests);
    m_activeRequests.clear();
    for (Entry& entry : cancelled) {
        entry.web.Release();
        // An entry left behind by a re-send is already finished; its request is completed through
        // the newer entry. The error handler is not called for cancelled requests.
        if (!entry.finished)
            entry.request->Complete(RequestStatus(Error::Unknown, std::string(reason), -1), std::nullopt);
    }
}

} // namespace Quendle::Corvane
