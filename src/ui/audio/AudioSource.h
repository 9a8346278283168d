#pragma once
// A silent audio source: the state a real mixer would play from (clip, volume, pitch,
// loop, priority, playing or paused, play position), advanced on the frame clock but
// never sent to a device. It lets the audio player keep and expose its real state until
// sound output exists. A non-looping source stops when its position reaches the clip's
// length; a looping one wraps. A source without a clip never plays. Owned by the audio
// player that creates it. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace Quendle::Audio {

// An authored clip as the silent mixer sees it: a name and a length in seconds.
struct AudioClip {
    std::string name;
    float length = 0.0f;
    friend bool operator==(const AudioClip&, const AudioClip&) = default;
};

class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    std::optional<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    std::int32_t priority = 128;

    // From the start (a paused source restarts too).
    void Play();
    void Stop();
    void Pause();
    bool isPlaying() const noexcept { return m_playing; }
    bool isPaused() const noexcept { return m_paused; }
    float time() const noexcept { return m_time; }
    // How many times Play started this source.
    std::int32_t playCount() const noexcept { return m_playCount; }

    void Advance(float deltaSeconds);

private:
    bool m_playing = false;
    bool m_paused = false;
    float m_time = 0.0f;
    std::int32_t m_playCount = 0;
};

} // namespace Quendle::Audio
