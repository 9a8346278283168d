#pragma once
// One voice of the mixer: what its source last asked for and where it is. Touched only
// under the mixer's lock (see AudioMixer::VoiceAccess). Plain data.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

#include <cstddef>
#include <memory>

namespace Engine {

struct AudioMixer::Voice {
    bool used = false;
    std::shared_ptr<const AudioSamples> samples;
    std::size_t length = 0; // frames
    bool playing = false;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    double position = 0.0; // frames
    // The gain the last mixed block ended on, ramped from in the next one.
    float appliedGain = 1.0f;
};

} // namespace Engine
