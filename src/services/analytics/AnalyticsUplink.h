#pragma once
// Delivers the outbox's events to the analytics server in batches, without ever waiting:
// Update (once per frame) looks at the one request in flight and, when none is and one is
// due, posts the oldest lines as one signed envelope to BASE/analytics/events.
//
// Delivered lines (an answer without an error) leave the outbox and the next batch goes at
// once. A network or HTTP failure keeps them and waits (5 s, doubling up to 5 min) before
// trying again; an error object from the server (it refused the batch as malformed)
// drops that batch with a warning, so a bad line cannot block the ones after it. Without a
// usable target (no backend settings) nothing is sent and the events wait on disk. The
// secret signs the message and never leaves this object. Main thread only.

#include "backend/transport/RequestHasher.h"
#include "engine/net/WebRequest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Net {
class WebClient;
}

namespace Quendle::Analytics {

class AnalyticsOutbox;

class AnalyticsUplink {
public:
    static constexpr std::size_t c_batchLines = 200;
    static constexpr std::size_t c_batchBytes = 256u * 1024u;
    static constexpr double c_firstRetrySeconds = 5.0;
    static constexpr double c_lastRetrySeconds = 300.0;

    struct Target {
        std::string baseUrl; // no trailing slash
        std::string appKey;
        std::vector<std::uint8_t> secret;
        Corvane::RequestHasher::Mask mask{};
    };
    using TargetSource = std::function<std::optional<Target>()>;
    using Clock = std::function<double()>; // monotonic seconds

    AnalyticsUplink(AnalyticsOutbox& outbox, Engine::Net::WebClient& client, TargetSource target, Clock clock);

    // The game's backend settings (production, or the development override).
    static std::optional<Target> GameTarget();

    // A signed envelope {"msg":M,"key":K,"hash":H} around `arguments` (JSON member text),
    // with "app_version" and a fresh nonce added; none without random bytes.
    static std::optional<std::string> SignedBody(const Target& target, const std::string& arguments);

    void Update();

    bool InFlight() const { return m_inFlight; }
    std::uint64_t DeliveredCount() const { return m_delivered; }

private:
    void Finish();

    AnalyticsOutbox& m_outbox;
    Engine::Net::WebClient& m_client;
    TargetSource m_target;
    Clock m_clock;
    Engine::Net::WebRequest m_request;
    bool m_inFlight = false;
    std::size_t m_batchBytes = 0;
    std::size_t m_batchLines = 0;
    double m_nextAttempt = 0.0;
    double m_retryDelay = c_firstRetrySeconds;
    std::uint64_t m_delivered = 0;
};

} // namespace Quendle::Analytics
