#pragma once
// The identity-pool credentials of the cloud analytics client, fetched from the analytics
// server (BASE/analytics/identity, a signed envelope {"pool": POOL}) when they are needed
// and held in memory only.
//
// Refresh never waits: it takes in an answered fetch, and starts a new one when there are
// no credentials or they expire within a minute, no fetch is in flight and no retry is
// pending (a failed or malformed answer waits 5 s, doubling up to 5 min). An answer must
// hold a text "identity_id" and "access_key" (at most 256 bytes each) and an integer
// "expires_at" (seconds since the epoch) later than now; anything else is a failure, told by
// one warning until credentials come again. The access key is never logged nor written
// anywhere, and the held copy is wiped from memory when replaced or dropped; the identity id
// is logged masked (its pool and the first four characters of the rest). Without a target (no backend settings) or a pool nothing is
// fetched. Main thread only; not copyable.

#include "services/analytics/AnalyticsUplink.h"

#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Net {
class WebClient;
}

namespace Quendle::Analytics {

class CloudIdentity {
public:
    static constexpr std::int64_t c_renewBeforeSeconds = 60;
    static constexpr double c_firstRetrySeconds = 5.0;
    static constexpr double c_lastRetrySeconds = 300.0;
    static constexpr std::size_t c_maxFieldBytes = 256;

    struct Credentials {
        std::string identityId;
        std::string accessKey;
        std::int64_t expiresAt = 0;
    };
    using Clock = std::function<double()>;        // monotonic seconds, for retries
    using WallClock = std::function<std::int64_t()>; // seconds since the epoch, for expiry

    CloudIdentity(Engine::Net::WebClient& client, AnalyticsUplink::TargetSource target, Clock clock, WallClock now);
    ~CloudIdentity();
    CloudIdentity(const CloudIdentity&) = delete;
    CloudIdentity& operator=(const CloudIdentity&) = delete;

    // The game's: the shared web client and the game's backend settings.
    static CloudIdentity& Instance();

    void Refresh(std::string_view pool);

    // Usable (not expired) credentials, or null.
    const Credentials* Current() const;
    bool InFlight() const { return m_inFlight; }

    // "POOL:abcd..." of an identity id.
    static std::string MaskedIdentity(std::string_view identityId);

private:
    void Finish();
    void Fail(std::string_view why);
    void Forget();

    Engine::Net::WebClient& m_client;
    AnalyticsUplink::TargetSource m_target;
    Clock m_clock;
    WallClock m_now;
    Engine::Net::WebRequest m_request;
    bool m_inFlight = false;
    std::string m_pool;
    std::optional<Credentials> m_credentials;
    double m_nextAttempt = 0.0;
    double m_retryDelay = c_firstRetrySeconds;
    bool m_failureLogged = false;
};

} // namespace Quendle::Analytics
