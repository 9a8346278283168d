#pragma once
// A source of sound: one clip at a time, with its volume, pitch, looping and priority,
// played on a voice of its own in the AudioMixer.
//
// Play starts the clip from its beginning (a paused source restarts too); Pause keeps the
// position; Stop rewinds. A non-looping source stops by itself at the clip's end; a looping
// one wraps. A source without a clip never plays. Giving it another clip stops it. What
// isPlaying and time report is the mixer's state: on the device, what has been mixed; when
// silent, the frame time that passed. Several changes meant to land on one sample go inside
// one AudioMixer::Batch. Owned by whoever made it; not copyable. Main thread.

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Engine {

class AudioSource {
public:
    AudioSource();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    const std::optional<AudioClip>& clip() const noexcept { return m_clip; }
    void SetClip(std::optional<AudioClip> clip);
    float volume() const noexcept { return m_volume; }
    // 0..1 (clamped).
    void SetVolume(float volume);
    float pitch() const noexcept { return m_pitch; }
    // Playback speed; above 0 (other values are ignored).
    void SetPitch(float pitch);
    bool loop() const noexcept { return m_loop; }
    void SetLoop(bool loop);
    // 0 (highest) to 256; kept for the authored data, every source has its own voice.
    std::int32_t priority() const noexcept { return m_priority; }
    void SetPriority(std::int32_t priority) noexcept { m_priority = priority; }

    void Play();
    void Stop();
    void Pause();
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip.
    float time() const;
    // How many times Play started this source.
    std::int32_t playCount() const noexcept { return m_playCount; }

private:
    std::size_t m_voice;
    std::optional<AudioClip> m_clip;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    std::int32_t m_priority = 128;
    bool m_paused = false;
    std::int32_t m_playCount = 0;
};

} // namespace Engine
