#pragma once
// A sound clip: its name, its length and its decoded samples.
//
// Clips are values; copies share one block of decoded samples (interleaved stereo float
// at AudioMixer::c_sampleRate). A clip may also be known by its length alone (no samples):
// it plays, advances and ends like any other, silently. Load reads a clip by resource name
// (see Resources) from Ogg Vorbis and keeps it cached by name, so every later Load of the
// name shares the same samples. A missing or undecodable clip is logged on the console
// with its name and answers none, so whatever would have played it plays nothing. Load
// and Decode may be called from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct AudioSamples {
    // Interleaved left, right.
    std::vector<float> interleaved;
    std::size_t Frames() const noexcept { return interleaved.size() / 2; }
};

struct AudioClip {
    std::string name;
    float length = 0.0f; // seconds
    std::shared_ptr<const AudioSamples> samples;

    friend bool operator==(const AudioClip&, const AudioClip&) = default;

    static std::optional<AudioClip> Load(std::string_view name);
    // Decodes Ogg Vorbis bytes (mono or stereo at the mixer's rate); `name` names the clip
    // and its log lines.
    static std::optional<AudioClip> Decode(std::span<const std::uint8_t> bytes, std::string_view name);
    // Forgets the cached clips (their samples live on in the clips still held).
    static void UnloadAll();
};

} // namespace Engine
