/*
 * Carries one backend call from its sending to its single completion. The transport stamps the
 * start time at each send and compares RunTime with its time-out; the retry count and timer then
 * decide whether another send follows. Complete stores the outcome and only then runs the
 * callback.
 */
#include "backend/transport/Request.h"

#include "backend/login/User.h"
#include "backend/transport/LogID.h"
#include "core/logging/Log.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Quendle::Corvane {

namespace {

float Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

} // namespace

Request::Request(std::string url, CompleteCallback onComplete)
    : m_onCompleteCallback(std::move(onComplete)), m_url(std::move(url))
{
}

Request::Request(std::string url, std::shared_ptr<const Corvane::User> user, CompleteCallback onComplete)
    : m_onCompleteCallback(std::move(onComplete)), m_url(std::move(url)), m_user(std::move(user))
{
}

void Request::SetRetryAttemptsMade(std::int32_t attempts)
{
    m_retryAttemptsMade = attempts;
    // The transport counts this timer down after a time-out and sends again at zero, while a
    // negative value makes it give up. A request that keeps timing out is sent again after 1 s,
    // again after 2 s, and then fails.
    m_retryTimer = attempts > 1 ? -1.0f : std::min(std::pow(2.0f, static_cast<float>(attempts)), MAX_BACKOFF);
}

void Request::Begin() { m_startTime = Now(); }

bool Request::IsSuccessful() const
{
    return m_isComplete && (!m_status || m_status->CorvaneError == Error::None);
}

float Request::RunTime() const
{
    // The end time stays at the lowest float until Complete, so this test fails for a request in
    // flight and the running time is measured against the clock below.
    if (m_startTime < m_endTime)
        return m_endTime - m_startTime;
    // A request sent at the very first instant (time 0) still counts as sent.
    if (m_startTime >= 0.0f)
        return Now() - m_startTime;
    return 0.0f;
}

void Request::Complete(std::optional<RequestStatus> status, std::optional<Core::JSONObject> response, bool logStatus)
{
    if (m_isComplete)
        return;
    m_endTime = Now();
    m_status = std::move(status);
    m_responseData = std::move(response);
    // Set before the log line and the callback, so both see a finished request, and a callback
    // that calls Complete again returns at the top.
    m_isComplete = true;
    if (logStatus)
        Core::Logging::Log::Info(LogID::CORVANE(), "Final request: {0}", ToString());
    if (m_onCompleteCallback)
        m_onCompleteCallback(*this);
}

std::string Request::ToString() const
{
    const std::array<Core::FormatArg, 10> arguments = {
        Core::FormatArg(TrueFalse(m_verifyMessage)),
        Core::FormatArg(TrueFalse(m_requiresSession)),
        Core::FormatArg(m_url),
        Core::FormatArg(m_status ? m_status->ToString() : std::string()),
        Core::FormatArg(TrueFalse(m_isComplete)),
        Core::FormatArg(TrueFalse(IsSuccessful())),
        Core::FormatArg(m_user ? m_user->CorvaneID : std::int64_t{-1}),
        Core::FormatArg(m_startTime),
        Core::FormatArg(m_endTime),
        Core::FormatArg(RunTime()),
    };
    return Core::StringUtils::Format("[Request: VerifyMessage={0}, RequiresSession={1}, URL={2}, Status={3}, "
                                     "IsComplete={4}, IsSuccessful={5}, User={6}, StartTime={7}, EndTime={8}, "
                                     "RunTime={9}]",
                                     arguments);
}

} // namespace Quendle::Corvane
