/*
 * Keeps a source's settings and passes each change on to the mixer voice it acquired at
 * construction and releases at destruction. Settings are stored here as well, so their getters
 * need no lock, while playing state and position are read from the voice. Methods that cut the
 * sound call FadeOutCut before they touch the voice, because it copies the voice as it was
 * sounding.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioMixerVoice.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioSource::AudioSource() : m_voice(AudioMixer::AcquireVoice()) {}

AudioSource::~AudioSource() { AudioMixer::ReleaseVoice(m_voice); }

void AudioSource::SetClip(std::optional<AudioClip> clip)
{
    // Equality covers name, length and the shared sample block, so setting the same clip again
    // leaves it playing.
    if (clip == m_clip)
        return;
    m_clip = std::move(clip);
    m_paused = false;
    AudioMixer::VoiceAccess voice(m_voice);
    AudioMixer::FadeOutCut(*voice);
    voice->playing = false;
    voice->position = 0.0;
    voice->samples = m_clip ? m_clip->samples : nullptr;
    // Decoded samples decide the length when there are any; otherwise it comes from the seconds,
    // so 0.5 s gives 22050 frames.
    if (!m_clip)
        voice->length = 0;
    else if (m_clip->samples)
        voice->length = m_clip->samples->Frames();
    else
        voice->length = static_cast<std::size_t>(std::llround(std::max(0.0f, m_clip->length) * AudioMixer::c_sampleRate));
}

void AudioSource::SetVolume(float volume)
{
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    AudioMixer::VoiceAccess voice(m_voice);
    voice->volume = m_volume;
    // Only a sounding voice glides to its new volume.
    if (!voice->playing)
        voice->appliedGain = m_volume;
}

void AudioSource::SetPitch(float pitch)
{
    if (!std::isfinite(pitch) || pitch <= 0.0f)
        return;
    m_pitch = pitch;
    // The temporary access holds the lock until the end of the statement.
    AudioMixer::VoiceAccess(m_voice)->pitch = pitch;
}

void AudioSource::SetLoop(bool loop)
{
    m_loop = loop;
    AudioMixer::VoiceAccess(m_voice)->loop = loop;
}

void AudioSource::Play()
{
    if (!m_clip)
        return;
    m_paused = false;
    ++m_playCount;
    AudioMixer::VoiceAccess voice(m_voice);
    AudioMixer::FadeOutCut(*voice);
    voice->playing = true;
    voice->position = 0.0;
    // Starts at full volume instead of ramping, so the clip's attack is not softened.
    voice->appliedGain = m_volume;
}

void AudioSource::Stop()
{
    m_paused = false;
    AudioMixer::VoiceAccess voice(m_voice);
    AudioMixer::FadeOutCut(*voice);
    voice->playing = false;
    voice->position = 0.0;
}

void AudioSource::Pause()
{
    AudioMixer::VoiceAccess voice(m_voice);
    // A source that is not playing does not become paused.
    if (!voice->playing)
        return;
    AudioMixer::FadeOutCut(*voice);
    voice->playing = false;
    m_paused = true;
}

bool AudioSource::isPlaying() const { return AudioMixer::VoiceAccess(m_voice)->playing; }

bool AudioSource::isPaused() const { return m_paused; }

float AudioSource::time() const
{
    // Counted in clip frames, so pitch does not matter: position 22050 is 0.5 s at any speed.
    return static_cast<float>(AudioMixer::VoiceAccess(m_voice)->position / AudioMixer::c_sampleRate);
}

} // namespace Engine
