// Decodes arbitrary bytes as an Ogg Vorbis sound clip. Nothing may crash, hang or throw; a
// clip that decodes has samples for its whole length, in stereo.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Console.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    (void)s_silenced;

    const auto clip = Engine::AudioClip::Decode(std::span<const uint8_t>(data, size), "fuzz");
    if (clip) {
        if (!clip->samples || clip->samples->Frames() == 0 || clip->samples->interleaved.size() % 2 != 0)
            std::abort();
        const double length = static_cast<double>(clip->samples->Frames()) / Engine::AudioMixer::c_sampleRate;
        if (std::fabs(length - static_cast<double>(clip->length)) > 1e-3)
            std::abort();
    }
    return 0;
}
