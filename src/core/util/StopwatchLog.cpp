/*
 * Times the span from construction to the first Dispose and chooses the output by whether the
 * runtime is playing at that end.
 */
#include "core/util/StopwatchLog.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#include <utility>

namespace Quendle::Core {

StopwatchLog::StopwatchLog(std::string name, int logID)
    : m_stopwatch(std::chrono::steady_clock::now()), m_name(std::move(name)), m_logID(logID < 0 ? LogID::CORE() : logID)
{
}

StopwatchLog::~StopwatchLog()
{
    Dispose();
}

void StopwatchLog::Dispose()
{
    if (m_disposed)
        return;
    // Set so that the destructor does not log a second line.
    m_disposed = true;
    // The steady clock never runs backwards; 1500 ms gives 1.5.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_stopwatch).count();
    if (Engine::Runtime::IsPlaying())
        Logging::Log::Verbose(m_logID, "{0} took {1}s", m_name, seconds);
    else
        Engine::Console::Info(StringUtils::Format("{0} took {1}s", m_name, seconds));
}

} // namespace Quendle::Core
