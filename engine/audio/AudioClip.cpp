/*
 * Turns Ogg Vorbis bytes held in memory into interleaved stereo floats and keeps the resulting
 * clips in a cache keyed by name. Load looks in the cache, and on a miss reads the resource, hands
 * it to Decode and stores the result. Each rejection goes through Refuse, which logs the reason
 * and returns no clip. Refused names are not cached, so asking for one again repeats the read and
 * the warning.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Console.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct MemoryCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// Has the shape of fread, as vorbisfile expects: it answers whole items read, and 0 at the end of
// the bytes marks the end of the stream.
std::size_t ReadMemory(void* into, std::size_t size, std::size_t count, void* source)
{
    auto& cursor = *static_cast<MemoryCursor*>(source);
    const std::size_t wanted = size * count;
    // The cursor never passes the end of the bytes, so this unsigned subtraction cannot wrap.
    const std::size_t available = std::min(wanted, cursor.bytes.size() - cursor.at);
    std::memcpy(into, cursor.bytes.data() + cursor.at, available);
    cursor.at += available;
    return size == 0 ? 0 : available / size;
}

std::mutex s_cacheMutex;
std::map<std::string, AudioClip, std::less<>> s_cache;

std::optional<AudioClip> Refuse(std::string_view name, std::string_view why)
{
    Console::Warning("Audio clip \"" + std::string(name) + "\" " + std::string(why) + "; it plays nothing.");
    return std::nullopt;
}

} // namespace

std::optional<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string_view name)
{
    MemoryCursor cursor{bytes};
    OggVorbis_File file;
    // Read as a stream, front to back: the seeking reader's length search leaks on some
    // damaged files, and a clip is decoded whole anyway.
    const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0)
        return Refuse(name, "is not Ogg Vorbis");
    // From the successful open on, each way out has to pass ov_clear, which frees the decoder's
    // state.
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->rate != AudioMixer::c_sampleRate || info->channels < 1 || info->channels > 2) {
        ov_clear(&file);
        return Refuse(name, "is not mono or stereo at " + std::to_string(AudioMixer::c_sampleRate) + " Hz");
    }
    const int channels = info->channels;
    auto samples = std::make_shared<AudioSamples>();
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0)
            break;
        if (frames < 0) {
            ov_clear(&file);
            return Refuse(name, "is damaged");
        }
        for (long i = 0; i < frames; ++i) {
            samples->interleaved.push_back(pcm[0][i]);
            // For mono, channels - 1 is 0, so the one channel goes to both sides; for stereo it is
            // 1, the right channel.
            samples->interleaved.push_back(pcm[channels - 1][i]);
        }
    }
    ov_clear(&file);
    if (samples->Frames() == 0)
        return Refuse(name, "holds no sound");
    AudioClip clip;
    clip.name = std::string(name);
    // Divided in double before narrowing: 66150 frames give 1.5 seconds.
    clip.length = static_cast<float>(static_cast<double>(samples->Frames()) / AudioMixer::c_sampleRate);
    clip.samples = std::move(samples);
    return clip;
}

std::optional<AudioClip> AudioClip::Load(std::string_view name)
{
    {
        // Held only for the lookup, so a long decode does not block other threads' loads.
        const std::lock_guard lock(s_cacheMutex);
        if (const auto found = s_cache.find(name); found != s_cache.end())
            return found->second;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = Resources::LoadBytes(name);
    if (!bytes)
        return Refuse(name, "is missing");
    std::optional<AudioClip> clip = Decode(*bytes, name);
    if (clip) {
        const std::lock_guard lock(s_cacheMutex);
        // Two threads that miss together both decode; emplace keeps whichever entry came first.
        s_cache.emplace(std::string(name), *clip);
    }
    return clip;
}

void AudioClip::UnloadAll()
{
    const std::lock_guard lock(s_cacheMutex);
    s_cache.clear();
}

} // namespace Engine
