/*
 * Moves a silent source between playing, paused and stopped, and steps its position by frame time
 * and pitch until the clip ends or wraps.
 */
#include "ui/audio/AudioSource.h"

#include <cmath>

namespace Quendle::Audio {

void AudioSource::Play()
{
    if (!clip)
        return;
    m_playing = true;
    m_paused = false;
    m_time = 0.0f;
    ++m_playCount;
}

void AudioSource::Stop()
{
    m_playing = false;
    m_paused = false;
    m_time = 0.0f;
}

void AudioSource::Pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_paused = true;
}

void AudioSource::Advance(float deltaSeconds)
{
    if (!m_playing || !clip)
        return;
    m_time += deltaSeconds * pitch;
    if (m_time < clip->length)
        return;
    if (loop && clip->length > 0.0f) {
        // Keeps the overshoot: position 2.3 in a 2 s clip becomes 0.3.
        m_time = std::fmod(m_time, clip->length);
        return;
    }
    if (!loop) {
        m_playing = false;
        m_time = 0.0f;
    }
}

} // namespace Quendle::Audio
