#pragma once
// The server's clock: asks the backend for its time ("/time", signed, no session), keeps
// the offset between the device clock and the server clock and says how far the computed
// server time can be trusted.
//
// Trust drops to TimeUnreliableLostFocus on every pause or resume of a reliable clock and
// to TimeUnreliableDisconnected when the network goes or a request fails (NoTime stays);
// a resume and a network that is back synchronise again without force. The offset and the
// last server time change only on a successful answer, whose "utc" must be a number of
// seconds within the calendar. The device clock (seconds since the epoch, with fractions) can be replaced
// for tests. Registered as "Time" "1.0". Main thread only.

#include "backend/services/OnlineService.h"
#include "core/platform/NetworkState.h"
#include "engine/core/Event.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace Quendle::Corvane {

class TimeService : public OnlineService {
public:
    enum class Reliability { NoTime = 0, TimeUnreliableDisconnected = 1, TimeUnreliableLostFocus = 2, TimeReliable = 3 };
    using DeviceClock = std::function<double()>;
    using TimePoint = std::chrono::sys_seconds;

    TimeService();
    ~TimeService() override;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;
    void Synchronise(bool force);

    void OnApplicationPaused(bool paused);
    void OnNetworkStateChanged(Core::NetworkState::Status status);

    TimePoint LastServerTime() const;
    std::chrono::seconds LocalToServerOffset() const { return std::chrono::seconds(LocalToServerOffsetRaw); }
    std::int64_t ComputedCurrentServerTimeRaw() const;
    TimePoint ComputedCurrentServerTime() const;

    void SetDeviceClock(DeviceClock clock) { m_deviceClock = std::move(clock); }

    std::int64_t LastServerTimeRaw = 0;
    Reliability ServerTimeReliability = Reliability::NoTime;
    std::int64_t LocalToServerOffsetRaw = 0;
    Engine::Event<bool, std::int64_t> Synchronised;

private:
    void LoseTrust(Reliability to);

    DeviceClock m_deviceClock;
    Engine::EventToken m_pauseToken;
    Engine::EventToken m_networkToken;
    // Lets completions that outlive the service do nothing.
    std::shared_ptr<TimeService*> m_alive;
};

} // namespace Quendle::Corvane
