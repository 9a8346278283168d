#include "ui/flow/BackKey.h"

#include "engine/core/Time.h"

namespace Quendle::UI {

namespace {

// A press waits for the first question in its own frame or the next one, which fixes the
// frame that answers it; a press nobody asked about by then is dropped.
bool s_pending = false;
int s_pressedAt = -1;
int s_frame = -1;
bool s_latched = false;

} // namespace

void BackKey::Press()
{
    s_pending = true;
    s_pressedAt = Engine::Time::frameCount();
}

bool BackKey::WentDown()
{
    const int frame = Engine::Time::frameCount();
    if (s_pending) {
        s_pending = false;
        s_latched = frame - s_pressedAt <= 1;
        s_frame = frame;
    }
    return s_latched && s_frame == frame;
}

void BackKey::Clear()
{
    s_pending = false;
    s_latched = false;
    s_pressedAt = -1;
    s_frame = -1;
}

} // namespace Quendle::UI
