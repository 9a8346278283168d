/*
 * Keeps one set of expiring credentials for one pool and renews it by polling. Refresh is the
 * engine: it collects a finished request through Finish, decides whether a new one is due, and
 * posts it. Finish either stores the answer or hands a reason to Fail, which sets the next attempt
 * time that Refresh then respects. Retry times use the monotonic clock and expiry uses the wall
 * clock, so the two must not be mixed.
 */
#include "services/analytics/CloudIdentity.h"

#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/core/Time.h"
#include "engine/net/WebClient.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <chrono>

namespace Quendle::Analytics {

namespace {

// clear() alone would leave the characters in the buffer. OPENSSL_cleanse overwrites them in a way
// the optimiser does not remove, and it must run first, while size() still covers them.
void Wipe(std::string& text)
{
    if (!text.empty())
        OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

} // namespace

CloudIdentity::CloudIdentity(Engine::Net::WebClient& client, AnalyticsUplink::TargetSource target, Clock clock,
                             WallClock now)
    : m_client(client), m_target(std::move(target)), m_clock(std::move(clock)), m_now(std::move(now))
{
}

CloudIdentity::~CloudIdentity()
{
    Forget();
}

CloudIdentity& CloudIdentity::Instance()
{
    static CloudIdentity identity(Engine::Net::WebClient::Instance(), &AnalyticsUplink::GameTarget,
                                  [] { return Engine::Time::realtimeSinceStartup(); },
                                  [] {
                                      return std::chrono::duration_cast<std::chrono::seconds>(
                                                 std::chrono::system_clock::now().time_since_epoch())
                                          .count();
                                  });
    return identity;
}

std::string CloudIdentity::MaskedIdentity(std::string_view identityId)
{
    // The last colon splits pool from id, so a pool may hold colons itself: "us:1:abcdef" has it
    // at 4, keeps 5 + 4 characters and gives "us:1:abcd...". Without a colon the first four
    // characters stay.
    const std::size_t colon = identityId.rfind(':');
    const std::size_t start = colon == std::string_view::npos ? 0 : colon + 1;
    return std::string(identityId.substr(0, std::min(identityId.size(), start + 4))) + "...";
}

// The pointer leads into m_credentials, so it must not be kept across a call to Refresh, which may
// wipe or replace them.
const CloudIdentity::Credentials* CloudIdentity::Current() const
{
    return m_credentials && m_credentials->expiresAt > m_now() ? &*m_credentials : nullptr;
}

void CloudIdentity::Forget()
{
    if (m_credentials)
        Wipe(m_credentials->accessKey);
    m_credentials.reset();
}

void CloudIdentity::Refresh(std::string_view pool)
{
    if (m_inFlight) {
        if (!m_request.IsDone())
            return;
        // Runs before the pool is compared, because the answer belongs to the pool that was asked
        // for. If the caller has since changed pool, the credentials just stored are dropped
        // below.
        Finish();
    }
    if (pool.empty())
        return;
    if (pool != m_pool) {
        Forget();
        m_pool = std::string(pool);
    }
    // Renewal starts while the old credentials still work: with expiresAt 1000 a fetch is due from
    // 940, and Current() goes on returning them through 999.
    if (m_credentials && m_credentials->expiresAt - c_renewBeforeSeconds > m_now())
        return;
    if (m_clock() < m_nextAttempt)
        return;
    const std::optional<AnalyticsUplink::Target> target = m_target ? m_target() : std::nullopt;
    if (!target) {
        // Missing settings are not a failure: nothing is logged and m_retryDelay stays as it was,
        // but the next look waits the full 300 s.
        m_nextAttempt = m_clock() + c_lastRetrySeconds;
        return;
    }
    // The pool goes through the JSON writer so that quotes and backslashes in it are escaped. This
    // is a bare member without braces, as SignedBody takes it here.
    const std::string arguments =
        "\"pool\":" + Core::JSON::Serialise(Core::JSONValue(m_pool), false, true).value_or("\"\"");
    const std::optional<std::string> body = AnalyticsUplink::SignedBody(*target, arguments);
    if (!body) {
        m_nextAttempt = m_clock() + m_retryDelay;
        return;
    }
    Engine::Net::WebRequestOptions options;
    options.headers.emplace_back("Content-Type", "application/json");
    options.timeoutSeconds = 30.0;
    options.connectTimeoutSeconds = 10.0;
    m_request = m_client.Post(target->baseUrl + "/analytics/identity",
                              std::vector<std::uint8_t>(body->begin(), body->end()), options);
    m_inFlight = true;
}

void CloudIdentity::Fail(std::string_view why)
{
    // Once until credentials come again: an offline game is not told every retry.
    if (!m_failureLogged) {
        m_failureLogged = true;
        Core::Logging::Log::Warning(Core::LogID::ANALYTICS(), "Cloud analytics credentials were not issued: {0}",
                                    std::string(why));
    }
    // The current delay is used before it is doubled, so failures in a row wait 5, 10, 20, 40, 80,
    // 160 and then 300 s, where the cap holds.
    m_nextAttempt = m_clock() + m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2.0, c_lastRetrySeconds);
}

void CloudIdentity::Finish()
{
    m_inFlight = false;
    if (m_request.Failed()) {
        // The reason is copied out before the request is released.
        const std::string error = m_request.IsNetworkError() ? m_request.Error()
                                                             : "HTTP " + std::to_string(m_request.ResponseCode());
        m_request.Release();
        Fail(error);
        return;
    }
    const Core::JSONValue answer = Core::JSON::Deserialise(m_request.Text());
    m_request.Release();
    const Core::JSONObject* object = answer.AsObject();
    const Core::JSONValue* id = object != nullptr ? object->Find("identity_id") : nullptr;
    const Core::JSONValue* key = object != nullptr ? object->Find("access_key") : nullptr;
    const Core::JSONValue* expires = object != nullptr ? object->Find("expires_at") : nullptr;
    const std::string* idText = id != nullptr ? id->AsString() : nullptr;
    const std::string* keyText = key != nullptr ? key->AsString() : nullptr;
    const std::int64_t* expiresAt = expires != nullptr ? expires->AsInt64() : nullptr;
    std::string why;
    // The order matters: an "error" member wins over missing fields, and the expiry test may
    // dereference expiresAt because the branch before it has ruled out null. The text pointers
    // lead into answer, which must outlive their use.
    if (object != nullptr && object->Find("error") != nullptr)
        why = "the server refused the request";
    else if (idText == nullptr || keyText == nullptr || expiresAt == nullptr || idText->empty() || keyText->empty() ||
             idText->size() > c_maxFieldBytes || keyText->size() > c_maxFieldBytes)
        why = "the answer does not read";
    else if (*expiresAt <= m_now())
        why = "the credentials have already expired";
    if (!why.empty()) {
        Fail(why);
        return;
    }
    // Wipes the old key first; plain assignment could leave its characters behind in memory.
    Forget();
    m_credentials = Credentials{*idText, *keyText, *expiresAt};
    m_failureLogged = false;
    m_retryDelay = c_firstRetrySeconds;
    // Clears the backoff, so the next renewal is governed by expiry alone and a later failure
    // starts again at 5 s.
    m_nextAttempt = 0.0;
    Core::Logging::Log::Info(Core::LogID::ANALYTICS(), "Cloud analytics identity {0} issued for {1} s",
                             MaskedIdentity(m_credentials->identityId), m_credentials->expiresAt - m_now());
}

} // namespace Quendle::Analytics
