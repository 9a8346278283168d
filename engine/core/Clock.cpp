/*
 * Reads the steady clock as fractional seconds, so wall-clock changes never move it backwards.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace Engine {

double SteadyClock::Now() const
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace Engine
