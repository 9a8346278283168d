/*
 * Mixes the voices into stereo float blocks, pulled either by SDL's audio thread through
 * DeviceCallback or by a direct Render call. All state sits in one MixerState behind one recursive
 * mutex. While the output is silent, CatchUp moves voices along by the frame clock, and entry
 * points that read or change voices call it first so they see current positions. RenderLocked
 * mixes live voices, then the fading copies left by FadeOutCut, and clamps the sum. Gains ramp
 * from what the last block ended on to what is asked for now.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioMixerVoice.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Engine {

namespace {

// About 23 ms a block: short enough that a restart lands quickly, long enough to be safe.
constexpr int c_deviceBlockFrames = 1024;

// A cut-off sound that fades out by itself: a copy of its voice with a falling gain.
struct CutTail {
    AudioMixer::Voice voice;
    std::size_t framesLeft;
};

// About 6 ms: long enough to remove the click, too short to hear as a fade.
constexpr std::size_t c_cutFadeFrames = 256;

struct MixerState {
    // Recursive because a thread holding a Batch takes the lock again in each source call it makes
    // inside it.
    std::recursive_mutex mutex;
    // Sources hold an index into this list, so slots are never erased, only reset and handed out
    // again through freeVoices.
    std::vector<AudioMixer::Voice> voices;
    std::vector<CutTail> tails;
    std::vector<std::size_t> freeVoices;
    std::size_t inUse = 0;
    float masterVolume = 1.0f;
    // The master volume the last mixed block ended on, from which the next block ramps.
    float appliedMaster = 1.0f;
    AudioMixer::Output output = AudioMixer::Output::Silent;
    // The frame clock the silent output follows.
    const Runtime* runtime = nullptr;
    // Silent time is counted from clockBase in seconds; framesTaken is how many frames since then
    // the voices have already advanced.
    double clockBase = 0.0;
    long long framesTaken = 0;
};

MixerState& State()
{
    // Never destroyed: SDL's audio thread may still be mixing while statics go away.
    static auto* state = new MixerState();
    return *state;
}

// Moves a voice on by `frames` without mixing it.
void AdvanceVoice(AudioMixer::Voice& voice, double frames)
{
    if (!voice.playing)
        return;
    // Output frames become clip frames through the pitch: 441 frames at pitch 2 move the voice on
    // by 882.
    voice.position += frames * static_cast<double>(voice.pitch);
    const auto length = static_cast<double>(voice.length);
    if (voice.position < length)
        return;
    if (voice.loop && length > 0.0) {
        // The remainder keeps the overshoot, so a loop stays in time: with a length of 1000,
        // position 1020 becomes 20.
        voice.position = std::fmod(voice.position, length);
        return;
    }
    voice.playing = false;
    voice.position = 0.0;
}

// The silent output plays out the frame time that passed since it last looked.
void CatchUp(MixerState& state)
{
    if (state.output != AudioMixer::Output::Silent)
        return;
    const Runtime* runtime = Runtime::Current();
    const double now = runtime != nullptr ? Time::unscaledTime() : 0.0;
    if (runtime != state.runtime || now < state.clockBase) {
        // Another clock: what was fading out belonged to the old one.
        state.runtime = runtime;
        state.clockBase = now;
        state.framesTaken = 0;
        state.tails.clear();
        return;
    }
    // The target is worked out from the base each time instead of summing rounded steps, so
    // rounding errors do not pile up. At 0.01 s the target is 441; at 0.03 s it is 1323, and the
    // voices advance by the 882 between.
    const auto target = static_cast<long long>(std::llround((now - state.clockBase) * AudioMixer::c_sampleRate));
    const long long frames = target - state.framesTaken;
    if (frames <= 0)
        return;
    state.framesTaken = target;
    for (AudioMixer::Voice& voice : state.voices) {
        if (voice.used)
            AdvanceVoice(voice, static_cast<double>(frames));
    }
    std::erase_if(state.tails, [frames](CutTail& tail) {
        // The min keeps the unsigned count from wrapping below zero when more time passed than the
        // tail had left.
        tail.framesLeft -= std::min(tail.framesLeft, static_cast<std::size_t>(frames));
        return tail.framesLeft == 0;
    });
}

void Rebase(MixerState& state)
{
    // Starts the silent clock at the present moment, so time before this call is not played out by
    // the next CatchUp.
    state.runtime = Runtime::Current();
    state.clockBase = state.runtime != nullptr ? Time::unscaledTime() : 0.0;
    state.framesTaken = 0;
}

float SampleAt(const AudioSamples& samples, std::size_t frame, std::size_t channel)
{
    // Frames past the decoded samples read as silence, which lets the interpolation ask for one
    // frame beyond the end.
    return frame < samples.Frames() ? samples.interleaved[2 * frame + channel] : 0.0f;
}

// The common case: normal speed on whole frames, mixed in runs up to the clip's end.
void MixVoiceDirect(AudioMixer::Voice& voice, float gain, float gainStep, float* out, std::size_t frames)
{
    auto position = static_cast<std::size_t>(voice.position);
    const AudioSamples* samples = voice.samples.get();
    std::size_t i = 0;
    while (i < frames) {
        // The end is checked before mixing, so a voice that reaches it exactly with the block's
        // last frame is marked stopped only in the next block.
        if (position >= voice.length) {
            if (!voice.loop || voice.length == 0) {
                voice.playing = false;
                voice.position = 0.0;
                return;
            }
            position %= voice.length;
        }
        // A run ends at the block's end or the clip's, whichever is nearer. A looping clip of 1000
        // frames at position 900 fills a 256-frame block with a run of 100, then wraps and adds
        // 156 from the start.
        const std::size_t run = std::min(frames - i, voice.length - position);
        if (samples != nullptr && position + run <= samples->Frames()) {
            const float* source = samples->interleaved.data() + 2 * position;
            float* target = out + 2 * i;
            for (std::size_t k = 0; k < run; ++k) {
                gain += gainStep;
                target[2 * k] += source[2 * k] * gain;
                target[2 * k + 1] += source[2 * k + 1] * gain;
            }
        } else {
            // Nothing to add for this run, but the gain must still move on so that a following run
            // continues the ramp.
            gain += gainStep * static_cast<float>(run);
        }
        i += run;
        position += run;
    }
    voice.position = static_cast<double>(position);
}

// Any other speed: linear interpolation between neighbouring frames.
void MixVoiceResampled(AudioMixer::Voice& voice, float gain, float gainStep, float* out, std::size_t frames)
{
    const AudioSamples* samples = voice.samples.get();
    const auto length = static_cast<double>(voice.length);
    const auto step = static_cast<double>(voice.pitch);
    for (std::size_t i = 0; i < frames; ++i) {
        if (voice.position >= length) {
            if (!voice.loop || length <= 0.0) {
                voice.playing = false;
                voice.position = 0.0;
                return;
            }
            voice.position = std::fmod(voice.position, length);
        }
        gain += gainStep;
        if (samples != nullptr) {
            const auto frame = static_cast<std::size_t>(voice.position);
            // Position 10.25 gives frame 10 and fraction 0.25: three quarters of frame 10 and one
            // quarter of frame 11.
            const auto fraction = static_cast<float>(voice.position - static_cast<double>(frame));
            // After the last frame a looping voice blends into frame 0, while any other blends
            // into silence.
            const std::size_t next = frame + 1 < voice.length ? frame + 1 : (voice.loop ? 0 : frame + 1);
            for (std::size_t channel = 0; channel < 2; ++channel) {
                const float a = SampleAt(*samples, frame, channel);
                out[2 * i + channel] += (a + (SampleAt(*samples, next, channel) - a) * fraction) * gain;
            }
        }
        voice.position += step;
    }
}

void MixVoice(AudioMixer::Voice& voice, float master, float previousMaster, float* out, std::size_t frames)
{
    // The ramp runs between products of voice and master volume, so a change to either is
    // smoothed. From 1 to 0.5 over 1000 frames, each frame takes off 0.0005. The frame count must
    // not be zero here.
    const float target = voice.volume * master;
    const float start = voice.appliedGain * previousMaster;
    voice.appliedGain = voice.volume;
    const float gainStep = (target - start) / static_cast<float>(frames);
    // A voice back at normal speed may still stand between two frames after a pitch change; it
    // then has to stay on the interpolating path.
    if (voice.pitch == 1.0f && voice.position == std::floor(voice.position))
        MixVoiceDirect(voice, start, gainStep, out, frames);
    else
        MixVoiceResampled(voice, start, gainStep, out, frames);
}

void RenderLocked(MixerState& state, float* out, std::size_t frames)
{
    std::fill(out, out + 2 * frames, 0.0f);
    if (frames == 0)
        return;
    // Voices that are not playing take over their volume at once, so no stale ramp is left for
    // when they start.
    for (AudioMixer::Voice& voice : state.voices) {
        if (voice.used && voice.playing)
            MixVoice(voice, state.masterVolume, state.appliedMaster, out, frames);
        else if (voice.used)
            voice.appliedGain = voice.volume;
    }
    for (CutTail& tail : state.tails) {
        // The tail's gain falls linearly from where the voice was to nothing.
        const std::size_t count = std::min(frames, tail.framesLeft);
        const float from = tail.voice.appliedGain;
        // With 256 frames left and a block of 64, the gain ends at 192/256, three quarters of its
        // start; a block of 256 or more takes it to zero.
        const float to = from * static_cast<float>(tail.framesLeft - count) / static_cast<float>(tail.framesLeft);
        tail.voice.volume = to;
        MixVoice(tail.voice, state.masterVolume, state.appliedMaster, out, count);
        tail.voice.appliedGain = to;
        tail.framesLeft -= count;
    }
    // A tail also goes when its clip ended before the fade did.
    std::erase_if(state.tails, [](const CutTail& tail) { return tail.framesLeft == 0 || !tail.voice.playing; });
    // Updated only after voices and tails are mixed, since all their ramps start from the old
    // value.
    state.appliedMaster = state.masterVolume;
    for (std::size_t i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void DeviceCallback(void*, Uint8* stream, int bytes)
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    // A stereo float frame is 8 bytes, so 8192 bytes are 1024 frames.
    RenderLocked(state, reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

} // namespace

bool AudioMixer::OpenDevice()
{
    MixerState& state = State();
    if (CurrentOutput() == Output::Device)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Console::Warning(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently.");
        return false;
    }
    // No format changes allowed: SDL converts to whatever the device wants.
    if (Mix_OpenAudioDevice(c_sampleRate, AUDIO_F32SYS, 2, c_deviceBlockFrames, nullptr, 0) != 0) {
        Console::Warning(std::string("Audio: the sound device did not open (") + Mix_GetError() +
                         "); playing silently.");
        // Balances the SDL_InitSubSystem above, since the open that needed it failed.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    {
        const std::lock_guard lock(state.mutex);
        // Must come before the switch: CatchUp does nothing once the output is the device, and the
        // silent time still owed would be lost.
        CatchUp(state);
        state.output = Output::Device;
    }
    // Hooked with the mixer's lock released. SDL runs the callback under its own audio lock and
    // the callback then takes ours; taking them here in the opposite order could deadlock.
    Mix_HookMusic(DeviceCallback, nullptr);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver != nullptr && std::string_view(driver) == "dummy")
        Console::Warning("Audio: SDL's dummy driver has no sound device; the mix is computed but not heard.");
    return true;
}

void AudioMixer::CloseDevice()
{
    MixerState& state = State();
    if (CurrentOutput() != Output::Device)
        return;
    // Unhooked and closed before taking the mixer's lock, for the same lock order as in
    // OpenDevice.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::lock_guard lock(state.mutex);
    state.output = Output::Silent;
    state.tails.clear();
    // Without this, CatchUp could advance the voices again for time they already played on the
    // device.
    Rebase(state);
}

AudioMixer::Output AudioMixer::CurrentOutput()
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.output;
}

void AudioMixer::SetMasterVolume(float volume)
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    // The finite check comes first because clamp would let NaN through into the mix.
    state.masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

float AudioMixer::MasterVolume()
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.masterVolume;
}

AudioMixer::Batch::Batch() : m_lock(State().mutex) { CatchUp(State()); }

AudioMixer::Batch::~Batch() = default;

void AudioMixer::Render(float* out, std::size_t frames)
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    CatchUp(state);
    RenderLocked(state, out, frames);
}

std::size_t AudioMixer::VoicesInUse()
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    return state.inUse;
}

AudioMixer::VoiceAccess::VoiceAccess(std::size_t voice) : m_lock(State().mutex)
{
    MixerState& state = State();
    CatchUp(state);
    // The pointer holds only while the voice list does not grow. The lock keeps other threads out,
    // but acquiring a voice on this same thread may move the list. An index out of range throws.
    m_voice = &state.voices.at(voice);
}

std::size_t AudioMixer::AcquireVoice()
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    CatchUp(state);
    ++state.inUse;
    if (!state.freeVoices.empty()) {
        const std::size_t voice = state.freeVoices.back();
        state.freeVoices.pop_back();
        // Clears whatever the slot's last owner left, back to the defaults.
        state.voices[voice] = Voice{};
        state.voices[voice].used = true;
        return voice;
    }
    state.voices.emplace_back();
    state.voices.back().used = true;
    return state.voices.size() - 1;
}

void AudioMixer::FadeOutCut(const Voice& voice)
{
    MixerState& state = State();
    // Only a voice that is audible can click, so one that is stopped, has no samples or is at zero
    // gain leaves no tail.
    if (!voice.playing || voice.samples == nullptr || voice.appliedGain <= 0.0f)
        return;
    // The copy shares ownership of the samples, so the fade can outlast the source and its clip.
    state.tails.push_back(CutTail{voice, c_cutFadeFrames});
}

void AudioMixer::ReleaseVoice(std::size_t voice)
{
    MixerState& state = State();
    const std::lock_guard lock(state.mutex);
    // Has to come before the reset, which wipes the position, gain and samples the tail copies.
    FadeOutCut(state.voices.at(voice));
    state.voices.at(voice) = Voice{};
    state.freeVoices.push_back(voice);
    --state.inUse;
}

} // namespace Engine
