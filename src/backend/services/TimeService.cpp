/*
 * Fetches the server's time and estimates the current one as the device clock plus a stored
 * offset. Start subscribes to pause and network events, whose handlers lower ServerTimeReliability
 * or call Synchronise. The completion of that request stores the new time and offset and raises
 * Synchronised. Losing trust leaves the offset alone, so the computed time keeps running from the
 * last good answer.
 */
#include "backend/services/TimeService.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServiceCall.h"
#include "core/platform/Application.h"

#include <cmath>

namespace Quendle::Corvane {

namespace {

double SystemSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

TimeService::TimeService() : m_deviceClock(SystemSeconds), m_alive(std::make_shared<TimeService*>(this)) {}

TimeService::~TimeService()
{
    // Both listeners capture `this`, so they must be removed before the object goes, or a later
    // event would call into a destroyed service.
    if (m_pauseToken)
        Core::Application::RemoveApplicationPaused(m_pauseToken);
    if (m_networkToken)
        Core::NetworkState::RemoveNetworkStateChanged(m_networkToken);
}

void TimeService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    LastServerTimeRaw = 0;
    LocalToServerOffsetRaw = 0;
    // The token checks keep a second Start from subscribing twice.
    if (!m_pauseToken)
        m_pauseToken = Core::Application::AddApplicationPaused([this](bool paused) { OnApplicationPaused(paused); });
    if (!m_networkToken) {
        m_networkToken = Core::NetworkState::AddNetworkStateChanged(
            [this](Core::NetworkState::Status status) { OnNetworkStateChanged(status); });
    }
}

void TimeService::Synchronise(bool force)
{
    if (!force && ServerTimeReliability == Reliability::TimeReliable)
        return;
    const ServiceCall call{"/time", nullptr, false, true, {}};
    std::weak_ptr<TimeService*> alive = m_alive;
    call.Start<bool>(m_requestManager, [alive](Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
        const std::shared_ptr<TimeService*> self = alive.lock();
        if (!self)
            return;
        TimeService& service = **self;
        // A failed request, an answer without data and a missing or unreadable "utc" all end up as
        // the same empty value, handled as one failure below.
        const std::optional<std::int64_t> seconds = RequestSucceeded(done) && done.ResponseData()
                                                        ? AnswerReader::Integer<std::int64_t>(*done.ResponseData(), "utc")
                                                        : std::nullopt;
        // Whole seconds a calendar can hold; anything else is no time at all.
        constexpr std::int64_t c_limit = 253402300799;
        if (!seconds || *seconds < -c_limit || *seconds > c_limit) {
            service.LoseTrust(Reliability::TimeUnreliableDisconnected);
            if (operation != nullptr)
                operation->Complete(false);
            service.Synchronised.Raise(false, 0);
            return;
        }
        service.LastServerTimeRaw = *seconds;
        // Truncates toward zero: server 1000 and device 990.4 differ by 9.6, which is stored as 9.
        // With the device ahead at 1010.7, -10.7 becomes -10.
        service.LocalToServerOffsetRaw =
            static_cast<std::int64_t>(std::trunc(static_cast<double>(*seconds) - service.m_deviceClock()));
        service.ServerTimeReliability = Reliability::TimeReliable;
        // Time, offset and reliability are set before anyone is told, so listeners already read
        // the new values.
        if (operation != nullptr)
            operation->Complete(true);
        service.Synchronised.Raise(true, service.LastServerTimeRaw);
    });
}

void TimeService::LoseTrust(Reliability to)
{
    // Relies on the enum's values rising with trust. It can only lower: TimeUnreliableLostFocus
    // becomes TimeUnreliableDisconnected, while NoTime stays.
    if (ServerTimeReliability > to)
        ServerTimeReliability = to;
}

void TimeService::OnApplicationPaused(bool paused)
{
    // Must come before the call below, because an unforced Synchronise returns without asking
    // while the clock is still reliable.
    if (ServerTimeReliability == Reliability::TimeReliable)
        ServerTimeReliability = Reliability::TimeUnreliableLostFocus;
    if (!paused)
        Synchronise(false);
}

void TimeService::OnNetworkStateChanged(Core::NetworkState::Status status)
{
    if (status != Core::NetworkState::Status::Offline)
        Synchronise(false);
    else
        LoseTrust(Reliability::TimeUnreliableDisconnected);
}

TimeService::TimePoint TimeService::LastServerTime() const { return TimePoint(std::chrono::seconds(LastServerTimeRaw)); }

std::int64_t TimeService::ComputedCurrentServerTimeRaw() const
{
    // With an offset of 9, a device clock of 995.4 gives 1004.4, returned as 1004.
    return static_cast<std::int64_t>(std::trunc(m_deviceClock() + static_cast<double>(LocalToServerOffsetRaw)));
}

TimeService::TimePoint TimeService::ComputedCurrentServerTime() const
{
    return TimePoint(std::chrono::seconds(ComputedCurrentServerTimeRaw()));
}

} // namespace Quendle::Corvane
