/*
 * Counts open suppressions in a static counter and changes the screen's timeout only when the
 * count leaves or returns to 0, so nested scopes leave it alone. Direct Push and Pop calls share
 * this counter with the scope objects.
 */
#include "core/util/SleepSupressionScope.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/render/Screen.h"

namespace Quendle::Core {

using Logging::Log;

int SleepSupressionScope::s_supressionCount = 0;
int SleepSupressionScope::s_prevTimeout = Engine::Screen::c_systemSetting;

SleepSupressionScope::SleepSupressionScope()
{
    Push();
}

SleepSupressionScope::~SleepSupressionScope()
{
    Dispose();
}

void SleepSupressionScope::Dispose()
{
    // Without this, the destructor would pop a second time after an explicit Dispose.
    if (m_disposed)
        return;
    m_disposed = true;
    Pop();
}

void SleepSupressionScope::Push()
{
    if (s_supressionCount == 0) {
        Log::Info(LogID::PLATFORM(), "Suppressing sleep timeout");
        // Read before it is overwritten; a nested push would save the never-sleep value instead.
        s_prevTimeout = Engine::Screen::SleepTimeout();
        Engine::Screen::SetSleepTimeout(Engine::Screen::c_neverSleep);
    }
    ++s_supressionCount;
    Log::Verbose(LogID::PLATFORM(), "SleepSupressionScope.Push = {0}", s_supressionCount);
}

void SleepSupressionScope::Pop()
{
    --s_supressionCount;
    if (s_supressionCount == 0) {
        Log::Info(LogID::PLATFORM(), "Restoring sleep timeout {0}", s_prevTimeout);
        Engine::Screen::SetSleepTimeout(s_prevTimeout);
    }
    Log::Verbose(LogID::PLATFORM(), "SleepSupressionScope.Pop = {0}", s_supressionCount);
    if (s_supressionCount < 0) {
        Log::Error(LogID::PLATFORM(), "Sleep Suppression is < 0! {0}", s_supressionCount);
        // Back from -1 to 0, so that the next Push counts as the first again.
        s_supressionCount = 0;
    }
}

} // namespace Quendle::Core
