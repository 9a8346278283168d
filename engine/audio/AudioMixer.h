#pragma once
// The one sound mixer of the process: every audio source's voice, the listener's master
// volume and the output.
//
// The output is either the audio device, opened through SDL_mixer (stereo float at
// c_sampleRate; the device pulls the mix on SDL's audio thread), or silent. Silent is the
// default and what OpenDevice falls back to, with one warning line, when SDL has no usable
// device; SDL's dummy driver opens like a real device (the mix is computed and thrown away)
// and is reported the same way. Silent voices advance on the current runtime's unscaled
// frame time, so they start, loop and end as they would on a device. A device that is lost
// while open is SDL's concern: it goes on pulling the mix at the device's pace, and the
// game keeps running; CloseDevice goes back to silent with every voice where it was.
//
// Changes land on the mix atomically: inside one Batch, however long it takes, no sample
// is mixed, so sources started together in a batch start on the same sample and stay in
// step. Volume changes are ramped over one mixed block, and a sound cut off (stopped,
// paused, restarted) fades out over a few milliseconds, to avoid clicks. The mix is clamped
// to full scale. Any thread; the voices themselves belong to their AudioSource.

#include <cstddef>
#include <mutex>

namespace Engine {

class AudioMixer {
public:
    static constexpr int c_sampleRate = 44100;
    enum class Output { Silent, Device };

    // Opens the default audio device, or stays silent (logged) when there is none. True
    // when the device opened. Opening an open device does nothing.
    static bool OpenDevice();
    static void CloseDevice();
    static Output CurrentOutput();

    // The listener's master volume, 0..1 (clamped), over every voice.
    static void SetMasterVolume(float volume);
    static float MasterVolume();

    // Holds the mix still while it lives. Batches nest. Not copyable.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
    };

    // Mixes the next `frames` stereo frames of every playing voice into `out` (overwritten,
    // interleaved) and advances them. The device calls this; with the silent output, tests
    // and benchmarks call it to hear what would play (the frame clock then adds its own
    // advance on top).
    static void Render(float* out, std::size_t frames);

    // How many voices (one per live AudioSource) exist.
    static std::size_t VoicesInUse();

    // One voice's state (AudioMixerVoice.h), for the mixer and its sources only.
    struct Voice;

private:
    friend class AudioSource;
    // A voice's state, reached under the mixer's lock; the silent output is brought up to
    // the frame clock first.
    class VoiceAccess {
    public:
        explicit VoiceAccess(std::size_t voice);
        Voice* operator->() const noexcept { return m_voice; }
        Voice& operator*() const noexcept { return *m_voice; }

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        Voice* m_voice;
    };
    static std::size_t AcquireVoice();
    static void ReleaseVoice(std::size_t voice);
    // Called under the lock before a sounding voice is cut off (stopped, paused, restarted
    // or given another clip): what it was playing fades out over a few milliseconds on
    // its own, so the cut does not click.
    static void FadeOutCut(const Voice& voice);
};

} // namespace Engine
