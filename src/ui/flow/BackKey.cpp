#include "ui/flow/BackKey.h"

#include "engine/core/Time.h"

namespace Quendle::UI {

namespace {

// A press waits for the first question of the next frame, which fixes the frame that
// answers it.
bool s_pending = false;
int s_frame = -1;
bool s_latched = false;

} // namespace

void BackKey::Press() { s_pending = true; }

bool BackKey::WentDown()
{
    const int frame = Engine::Time::frameCount();
    if (s_pending) {
        s_pending = false;
        s_latched = true;
        s_frame = frame;
    }
    return s_latched && s_frame == frame;
}

void BackKey::Clear()
{
    s_pending = false;
    s_latched = false;
    s_frame = -1;
}

} // namespace Quendle::UI
