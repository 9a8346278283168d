/*
 * Renders clips of notes to interleaved stereo float samples with FluidSynth. Open has to succeed
 * before Render, which relies on the stored settings and sound font path. Render makes a synth for
 * the clip, turns the tracks into a time-sorted event list, plays it in small blocks, and then
 * either folds a loop's tail onto its start or trims and fades a one-shot. Normalise works on
 * finished clips and scales a whole group by one shared gain.
 */
#include "tools/sound_builder/ClipRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quendle::Tools {

namespace {

// Channels count from zero, so this is MIDI channel 10, the General MIDI drum channel. Bank 128 is
// where SoundFonts keep their drum kits.
constexpr int c_drumChannel = 9;
constexpr int c_drumBank = 128;
constexpr std::size_t c_block = 64;
// Below this a one-shot's tail counts as silence (about -66 dB).
constexpr float c_silence = 0.0005f;
constexpr double c_fadeOutSeconds = 0.02;

struct Event {
    std::size_t frame;
    bool on;
    int channel;
    int pitch;
    int velocity;
};

void QuietLog(int level, const char* message, void*)
{
    // Lower levels are more severe, so panics and errors are printed while warnings and chatter
    // are dropped.
    if (level <= FLUID_ERR)
        std::fprintf(stderr, "sound_builder: fluidsynth: %s\n", message);
}

} // namespace

struct ClipRenderer::State {
    fluid_settings_t* settings = nullptr;
    std::string soundFont;
};

ClipRenderer::ClipRenderer() : m_state(std::make_unique<State>())
{
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, QuietLog, nullptr);
}

ClipRenderer::~ClipRenderer()
{
    // Settings have to outlive the synths made from them; Open and Render delete theirs before
    // they return.
    if (m_state->settings != nullptr)
        delete_fluid_settings(m_state->settings);
}

bool ClipRenderer::Open(const std::string& soundFont, std::string& error)
{
    m_state->settings = new_fluid_settings();
    if (m_state->settings == nullptr) {
        error = "fluidsynth settings could not be made";
        return false;
    }
    // A synth takes these values when it is created, so they are set before the probe and hold for
    // the synths Render makes later.
    fluid_settings_setnum(m_state->settings, "synth.sample-rate", c_sampleRate);
    fluid_settings_setnum(m_state->settings, "synth.gain", 0.4);
    fluid_settings_setint(m_state->settings, "synth.reverb.active", 1);
    fluid_settings_setint(m_state->settings, "synth.chorus.active", 0);
    fluid_settings_setnum(m_state->settings, "synth.reverb.room-size", 0.5);
    fluid_settings_setnum(m_state->settings, "synth.reverb.damp", 0.4);
    fluid_settings_setnum(m_state->settings, "synth.reverb.width", 0.6);
    fluid_settings_setnum(m_state->settings, "synth.reverb.level", 0.8);
    fluid_settings_setint(m_state->settings, "synth.cpu-cores", 1);
    // Probe once, so a missing or damaged sound font is reported before any clip.
    fluid_synth_t* synth = new_fluid_synth(m_state->settings);
    const bool loaded = synth != nullptr && fluid_synth_sfload(synth, soundFont.c_str(), 1) != FLUID_FAILED;
    if (synth != nullptr)
        delete_fluid_synth(synth);
    if (!loaded) {
        error = "the sound font " + soundFont + " could not be loaded";
        return false;
    }
    m_state->soundFont = soundFont;
    return true;
}

bool ClipRenderer::Render(const ClipSpec& clip, RenderedClip& out, std::string& error)
{
    // A fresh synth for each clip keeps the voices and reverb of one from sounding in the next.
    // Each return after this point has to delete it.
    fluid_synth_t* synth = new_fluid_synth(m_state->settings);
    const int font = synth != nullptr ? fluid_synth_sfload(synth, m_state->soundFont.c_str(), 1) : FLUID_FAILED;
    if (font == FLUID_FAILED) {
        if (synth != nullptr)
            delete_fluid_synth(synth);
        error = clip.place + ": the synthesiser could not be started";
        return false;
    }

    const double framesPerBeat = clip.SecondsPerBeat() * c_sampleRate;
    std::vector<Event> events;
    double lastEnd = 0.0;
    int nextChannel = 0;
    for (const Track& track : clip.tracks) {
        int channel = c_drumChannel;
        if (!track.drums) {
            // Melodic tracks step over the drum channel: the tenth gets channel 10 and the
            // fifteenth gets 15, the last there is.
            if (nextChannel == c_drumChannel)
                ++nextChannel;
            if (nextChannel > 15) {
                delete_fluid_synth(synth);
                error = clip.place + ": more than 15 melodic tracks";
                return false;
            }
            channel = nextChannel++;
        }
        fluid_synth_program_select(synth, channel, font, track.drums ? c_drumBank : 0, track.program);
        // Controllers 7, 10 and 91 are MIDI channel volume, pan and reverb send.
        fluid_synth_cc(synth, channel, 7, track.volume);
        fluid_synth_cc(synth, channel, 10, track.pan);
        fluid_synth_cc(synth, channel, 91, track.reverb);
        for (const Note& note : track.notes) {
            const auto on = static_cast<std::size_t>(std::llround(note.start * framesPerBeat));
            const auto off = static_cast<std::size_t>(std::llround((note.start + note.length) * framesPerBeat));
            events.push_back(Event{on, true, channel, note.pitch, note.velocity});
            // The off comes at least one frame after its on. At the same frame the sort would put
            // it first, and the note would never be released.
            events.push_back(Event{std::max(off, on + 1), false, channel, note.pitch, 0});
            lastEnd = std::max(lastEnd, static_cast<double>(off));
        }
    }
    // Offs before ons at the same frame, so a repeated pitch starts again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });

    const std::size_t loopFrames =
        clip.loopBeats ? static_cast<std::size_t>(std::llround(*clip.loopBeats * framesPerBeat)) : 0;
    // A loop renders one more pass of its tail: the releases that ring past its end.
    const double tail = clip.loopBeats ? std::max(clip.tailSeconds, 2.0) : clip.tailSeconds;
    const std::size_t total =
        std::max(loopFrames, static_cast<std::size_t>(lastEnd)) + static_cast<std::size_t>(tail * c_sampleRate);

    std::vector<float> left(total, 0.0f);
    std::vector<float> right(total, 0.0f);
    std::size_t frame = 0;
    std::size_t next = 0;
    while (frame < total) {
        while (next < events.size() && events[next].frame <= frame) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth, e.channel, e.pitch, e.velocity);
            else
                fluid_synth_noteoff(synth, e.channel, e.pitch);
        }
        std::size_t count = std::min(c_block, total - frame);
        // Ends the block where the next event is due, so that event is sent before later frames
        // are asked for: at frame 100 with an event at 130, 30 frames are written instead of 64.
        // The floor of 1 keeps the loop moving.
        if (next < events.size())
            count = std::min(count, std::max<std::size_t>(events[next].frame - frame, 1));
        fluid_synth_write_float(synth, static_cast<int>(count), left.data() + frame, 0, 1, right.data() + frame, 0, 1);
        frame += count;
    }
    delete_fluid_synth(synth);

    std::size_t frames = total;
    if (clip.loopBeats) {
        for (std::size_t i = loopFrames; i < total; ++i) {
            // Adds what rings past the end onto the start, as it would sound on a repeat. With a
            // loop of 1000 frames, frame 2300 lands on frame 300, so a tail longer than the loop
            // wraps more than once.
            left[i % loopFrames] += left[i];
            right[i % loopFrames] += right[i];
        }
        frames = loopFrames;
    } else {
        // Both channels have to be quiet for a frame to go. Loops skip this, since their length
        // must stay exactly loopFrames.
        while (frames > 0 && std::fabs(left[frames - 1]) < c_silence && std::fabs(right[frames - 1]) < c_silence)
            --frames;
        const auto fade = std::min(frames, static_cast<std::size_t>(c_fadeOutSeconds * c_sampleRate));
        for (std::size_t i = 0; i < fade; ++i) {
            // Runs backwards from the last frame, which gets gain 0. A fade of 4 frames scales the
            // final four by 0.75, 0.5, 0.25 and 0, so the cut makes no click.
            const float gain = static_cast<float>(i) / static_cast<float>(fade);
            left[frames - 1 - i] *= gain;
            right[frames - 1 - i] *= gain;
        }
    }
    if (frames == 0) {
        error = clip.place + ": clip '" + clip.name + "' rendered silent";
        return false;
    }
    out.name = clip.name;
    out.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        out.samples[2 * i] = left[i];
        out.samples[2 * i + 1] = right[i];
    }
    return true;
}

float ClipRenderer::Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float s : samples)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

bool ClipRenderer::Normalise(std::vector<RenderedClip*> group, double peak, std::string& error)
{
    std::size_t length = 0;
    for (const RenderedClip* clip : group)
        length = std::max(length, clip->samples.size());
    std::vector<float> sum(length, 0.0f);
    for (const RenderedClip* clip : group) {
        // The clips are summed as if they started together; a shorter one adds nothing past its
        // end.
        for (std::size_t i = 0; i < clip->samples.size(); ++i)
            sum[i] += clip->samples[i];
    }
    const float loudest = Peak(sum);
    // Also keeps the division below away from zero.
    if (loudest < c_silence) {
        error = "clip '" + group.front()->name + "' is silent";
        return false;
    }
    // One gain for the whole group keeps the balance between its clips and brings their sum to
    // `peak`: a sum peaking at 0.5 with a target of 0.9 scales each clip by 1.8.
    const auto gain = static_cast<float>(peak / loudest);
    for (RenderedClip* clip : group) {
        for (float& s : clip->samples)
            s *= gain;
    }
    return true;
}

} // namespace Quendle::Tools
