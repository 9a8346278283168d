#pragma once
// Renders clips from note data with a General MIDI sound font (libfluidsynth, offline,
// no audio device), then shapes them for the game: a looping clip is cut to its exact
// length with whatever sounds past the end laid over its start, so it loops without a
// seam; a one-shot gets its trailing silence trimmed with a short fade. Normalising is
// separate (Normalise), because grouped clips share one gain.
// One renderer names one sound font; Render may run on several threads at once (each call
// has a synthesiser of its own). Not copyable.

#include "tools/sound_builder/NoteData.h"

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Tools {

// Interleaved stereo float samples at ClipRenderer::c_sampleRate.
struct RenderedClip {
    std::string name;
    std::vector<float> samples;
    std::size_t Frames() const { return samples.size() / 2; }
};

class ClipRenderer {
public:
    static constexpr int c_sampleRate = 44100;

    ClipRenderer();
    ~ClipRenderer();
    ClipRenderer(const ClipRenderer&) = delete;
    ClipRenderer& operator=(const ClipRenderer&) = delete;

    // Loads the sound font; false with `error` set when it cannot be loaded.
    bool Open(const std::string& soundFont, std::string& error);
    bool Render(const ClipSpec& clip, RenderedClip& out, std::string& error);

    static float Peak(const std::vector<float>& samples);
    // Scales every clip of `group` by one gain so that their sample-wise sum peaks at
    // `peak`; one clip alone is the same with a group of one. False when they are silent.
    static bool Normalise(std::vector<RenderedClip*> group, double peak, std::string& error);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Quendle::Tools
