// Mixing cost of one device block (1024 frames) with the game's busiest load: four music
// layers and seven effect voices playing at once. Ours (AudioMixer::Render, with its volume
// ramps and clamp) beside the pick a user would make instead: SDL's own mixing of the same
// eleven float buffers at their volumes (SDL_MixAudioFormat, what SDL_mixer's channels
// use). The "ratio" counter of the SDL run is its time over ours' time per block.
// Decoding the longest clip (a music layer) is measured too, against libvorbisfile's own
// file reader over the same file.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Runs two pairs of benchmarks, mixing and decoding, in which the first of each pair stores its
// mean seconds and the second divides its own mean by that. Each baseline therefore has to run
// after its partner, and reports no ratio when the partner left zero. The mixing pair works on the
// same generated samples, and the decoding pair on the same music file.
constexpr std::size_t c_block = 1024;
constexpr std::size_t c_voices = 11;

// Fills both channels with a repeatable scatter of values from -level/2 to level/2. With level
// 0.1, index 0 gives -0.05 and index 1 gives 0.1 * 1916 / 2000 - 0.05 = 0.0458. Eleven such voices
// at volume 0.7 peak at 0.385, well below full scale.
std::shared_ptr<Engine::AudioSamples> Tone(std::size_t frames, float level)
{
    auto samples = std::make_shared<Engine::AudioSamples>();
    samples->interleaved.resize(frames * 2);
    for (std::size_t i = 0; i < samples->interleaved.size(); ++i)
        samples->interleaved[i] = level * static_cast<float>((i * 7919) % 2001) / 2000.0f - level / 2.0f;
    return samples;
}

double s_oursSeconds = 0.0;

void BM_MixBlock_Ours(benchmark::State& state)
{
    const auto samples = Tone(44100 * 4, 0.1f);
    std::array<Engine::AudioSource, c_voices> sources;
    for (Engine::AudioSource& source : sources) {
        source.SetClip(Engine::AudioClip{"tone", 4.0f, samples});
        // Looping keeps all the voices sounding however many blocks the library asks for; the clip
        // alone lasts four seconds.
        source.SetLoop(true);
        source.SetVolume(0.7f);
        source.Play();
    }
    std::vector<float> out(c_block * 2);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Engine::AudioMixer::Render(out.data(), c_block);
        benchmark::DoNotOptimize(out.data());
    }
    s_oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
}
BENCHMARK(BM_MixBlock_Ours);

void BM_MixBlock_SdlMixAudioFormat(benchmark::State& state)
{
    const auto samples = Tone(44100 * 4, 0.1f);
    std::vector<float> out(c_block * 2);
    std::size_t position = 0;
    const auto bytes = static_cast<Uint32>(c_block * 2 * sizeof(float));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // SDL adds into the destination, so the block has to start silent or earlier blocks would
        // pile up in it.
        std::fill(out.begin(), out.end(), 0.0f);
        // Starts over when a full block no longer fits. The 176,400 frames hold 172 blocks, and
        // the last 272 frames are not read.
        if (position + c_block > samples->Frames())
            position = 0;
        for (std::size_t voice = 0; voice < c_voices; ++voice) {
            // SDL takes whole volume steps up to 128, so 0.7 becomes 128 * 7 / 10 = 89, about
            // 0.695. The sample offset is doubled because each frame holds two floats.
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(samples->interleaved.data() + 2 * position),
                               AUDIO_F32SYS, bytes, SDL_MIX_MAXVOLUME * 7 / 10);
        }
        position += c_block;
        benchmark::DoNotOptimize(out.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    if (s_oursSeconds > 0.0)
        state.counters["ratio"] = seconds / s_oursSeconds;
}
BENCHMARK(BM_MixBlock_SdlMixAudioFormat);

std::filesystem::path LongestClip()
{
    return std::filesystem::path(ZINDLE_GENERATED_ASSETS_DIR) / "Audio" / "music_0.ogg";
}

double s_decodeSeconds = 0.0;

void BM_DecodeMusicLayer_Ours(benchmark::State& state)
{
    std::ifstream in(LongestClip(), std::ios::binary);
    // The file is read into memory before the clock starts, so only decoding is timed. A file that
    // cannot be opened gives no bytes and ends in the skip below.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        state.SkipWithError("no generated music layer; build the sound assets");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Engine::AudioClip::Decode(bytes, "music_0"));
    s_decodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeMusicLayer_Ours)->Unit(benchmark::kMillisecond);

void BM_DecodeMusicLayer_VorbisFile(benchmark::State& state)
{
    const std::string path = LongestClip().string();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        OggVorbis_File file;
        // Opening the file and reading its headers is part of each timed pass here.
        if (ov_fopen(path.c_str(), &file) != 0) {
            state.SkipWithError("no generated music layer; build the sound assets");
            return;
        }
        std::vector<float> samples;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            // A call may return fewer than 4096 frames, so the loop runs until zero marks the end
            // or a negative value reports an error.
            const long frames = ov_read_float(&file, &pcm, 4096, &section);
            if (frames <= 0)
                break;
            for (long i = 0; i < frames; ++i) {
                samples.push_back(pcm[0][i]);
                // Reads a second channel without checking for one, so the music layer must be
                // stereo.
                samples.push_back(pcm[1][i]);
            }
        }
        // Also closes the file that ov_fopen opened, which would otherwise stay open after each
        // pass.
        ov_clear(&file);
        benchmark::DoNotOptimize(samples.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // Above 1 means the library's file reader took longer: 30 ms against 20 ms gives 1.5.
    if (s_decodeSeconds > 0.0)
        state.counters["ratio"] = seconds / s_decodeSeconds;
}
BENCHMARK(BM_DecodeMusicLayer_VorbisFile)->Unit(benchmark::kMillisecond);

} // namespace
