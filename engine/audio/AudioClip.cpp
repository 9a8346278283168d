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

constexpr ogg_int64_t c_reserveLimit = 5 * 60 * AudioMixer::c_sampleRate;

struct MemoryCursor {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

std::size_t ReadMemory(void* into, std::size_t size, std::size_t count, void* source)
{
    auto& cursor = *static_cast<MemoryCursor*>(source);
    const std::size_t wanted = size * count;
    const std::size_t available = std::min(wanted, cursor.bytes.size() - cursor.at);
    std::memcpy(into, cursor.bytes.data() + cursor.at, available);
    cursor.at += available;
    return size == 0 ? 0 : available / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto& cursor = *static_cast<MemoryCursor*>(source);
    const auto size = static_cast<ogg_int64_t>(cursor.bytes.size());
    ogg_int64_t target = offset;
    if (whence == SEEK_CUR)
        target += static_cast<ogg_int64_t>(cursor.at);
    else if (whence == SEEK_END)
        target += size;
    if (target < 0 || target > size)
        return -1;
    cursor.at = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->at); }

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
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) != 0)
        return Refuse(name, "is not Ogg Vorbis");
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->rate != AudioMixer::c_sampleRate || info->channels < 1 || info->channels > 2) {
        ov_clear(&file);
        return Refuse(name, "is not mono or stereo at " + std::to_string(AudioMixer::c_sampleRate) + " Hz");
    }
    const int channels = info->channels;
    auto samples = std::make_shared<AudioSamples>();
    // The stated length comes from the file: trusted for reserving only up to a few minutes.
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total > 0)
        samples->interleaved.reserve(static_cast<std::size_t>(std::min<ogg_int64_t>(total, c_reserveLimit)) * 2);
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
            samples->interleaved.push_back(pcm[channels - 1][i]);
        }
    }
    ov_clear(&file);
    if (samples->Frames() == 0)
        return Refuse(name, "holds no sound");
    AudioClip clip;
    clip.name = std::string(name);
    clip.length = static_cast<float>(static_cast<double>(samples->Frames()) / AudioMixer::c_sampleRate);
    clip.samples = std::move(samples);
    return clip;
}

std::optional<AudioClip> AudioClip::Load(std::string_view name)
{
    {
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
