#include "core/pools/FrameTime.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace Quendle::Core {

FrameTime::RateLimiter::RateLimiter(unsigned int targetFPS)
{
    if (FrameTime* frameTime = FrameTime::Instance()) {
        frameTime->BeginFrameTimeCapture();
        m_open = true;
    }
    // Rates above 1000 would leave no millisecond at all and never let work through: they
    // get the smallest allowance instead.
    if (targetFPS > 0)
        m_tickInterval = std::max<std::int64_t>(1, static_cast<std::int64_t>(1000u / targetFPS));
}

bool FrameTime::RateLimiter::CanProcessMoreInThisFrame() const
{
    if (m_tickInterval == -1)
        return true;
    const FrameTime* frameTime = FrameTime::Instance();
    if (frameTime == nullptr || !frameTime->IsReady())
        return false;
    return frameTime->FrameElapsedMilliseconds() < m_tickInterval;
}

void FrameTime::RateLimiter::Dispose()
{
    if (!m_open)
        return;
    m_open = false;
    // The clock may already be gone while its scene is torn down.
    if (FrameTime::Exists())
        FrameTime::Instance()->EndFrameTimeCapture();
}

std::int64_t FrameTime::FrameElapsedMilliseconds() const
{
    if (!m_running)
        return 0;
    const double elapsed = Engine::Time::realtimeSinceStartup() - m_startedAt;
    return elapsed <= 0.0 ? 0 : static_cast<std::int64_t>(std::floor(elapsed * 1000.0));
}

void FrameTime::BeginFrameTimeCapture()
{
    ++m_frameTimeStack;
    SetEnabled(true);
}

void FrameTime::EndFrameTimeCapture()
{
    --m_frameTimeStack;
    SetEnabled(m_frameTimeStack > 0);
}

void FrameTime::RegisterInstance()
{
    SingletonBehaviour<FrameTime>::RegisterInstance();
    // Off until the first capture opens.
    SetEnabled(m_frameTimeStack > 0);
}

void FrameTime::OnDisable()
{
    m_running = false;
    m_startedAt = 0.0;
    m_isReady = false;
}

void FrameTime::MarkFrameStart()
{
    const int frame = Engine::Time::frameCount();
    if (frame == m_lastFrameCount)
        return;
    m_lastFrameCount = frame;
    m_startedAt = Engine::Time::realtimeSinceStartup();
    m_running = true;
    m_isReady = true;
}

} // namespace Quendle::Core
