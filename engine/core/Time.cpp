/*
 * Each call looks up the runtime that is current at that moment, so nothing is kept between calls
 * and a replaced runtime is picked up at once. While there is none, getters return fixed values
 * and setters do nothing.
 */
#include "engine/core/Time.h"

#include "engine/core/RuntimeState.h"

namespace Engine {

namespace {
detail::RuntimeState* CurrentState()
{
    Runtime* runtime = Runtime::Current();
    return runtime != nullptr ? &detail::SceneOps::State(*runtime) : nullptr;
}
} // namespace

float Time::deltaTime()
{
    const detail::RuntimeState* state = CurrentState();
    if (state == nullptr)
        return 0.0f;
    // Inside a fixed step the frame's own delta would be the wrong length, so one call serves both
    // kinds of update.
    return state->inFixedStep ? state->fixedDeltaTime : state->deltaTime;
}

float Time::unscaledDeltaTime()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->unscaledDeltaTime : 0.0f;
}

float Time::timeScale()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->timeScale : 1.0f;
}

void Time::SetTimeScale(float scale)
{
    // A NaN scale fails the comparison and so becomes 0 as well.
    if (detail::RuntimeState* state = CurrentState())
        state->timeScale = scale > 0.0f ? scale : 0.0f;
}

double Time::time()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->time : 0.0;
}

double Time::unscaledTime()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->unscaledTime : 0.0;
}

double Time::realtimeSinceStartup()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->clock->Now() - state->startReal : 0.0;
}

int Time::frameCount()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->frameCount : 0;
}

float Time::fixedDeltaTime()
{
    const detail::RuntimeState* state = CurrentState();
    return state != nullptr ? state->fixedDeltaTime : 0.0f;
}

void Time::SetFixedDeltaTime(float seconds)
{
    detail::RuntimeState* state = CurrentState();
    // The comparison is false for NaN too, so NaN is refused like 0.
    if (state != nullptr && seconds > 0.0f)
        state->fixedDeltaTime = seconds;
}

} // namespace Engine
