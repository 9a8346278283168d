// sound_builder: renders the game's sound clips from the note data in the repository.
//
//   sound_builder --out DIR --soundfont FILE NOTES...
//
// Reads every note file, renders each clip with the General MIDI sound font, normalises it
// (grouped clips together), and writes DIR/Audio/NAME.ogg. Prints one line a clip with its
// length and peak. Exits 1 with "file:line: what is wrong" for faulty note data, or with a
// message when the sound font cannot be loaded or a clip cannot be written; 2 on bad
// arguments.

#include "tools/sound_builder/ClipRenderer.h"
#include "tools/sound_builder/NoteData.h"
#include "tools/sound_builder/VorbisWriter.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace Quendle::Tools;

// Clips render and encode side by side; a few threads are enough for the build.
constexpr unsigned c_maxThreads = 4;

constexpr const char* c_usage = "usage: sound_builder --out DIR --soundfont FILE NOTES...\n";

int Fail(const std::string& error)
{
    std::fprintf(stderr, "sound_builder: %s\n", error.c_str());
    return 1;
}

// Runs work(i) for i in [0, count) on a few threads; the first fault (by index) wins.
bool ForEach(std::size_t count, const std::function<bool(std::size_t, std::string&)>& work, std::string& error)
{
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, c_maxThreads);
    std::vector<std::string> errors(count);
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                if (!work(i, errors[i]) && errors[i].empty())
                    errors[i] = "clip " + std::to_string(i) + " failed";
            }
        });
    }
    for (std::thread& thread : pool)
        thread.join();
    for (const std::string& e : errors) {
        if (!e.empty()) {
            error = e;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out;
    std::string soundFont;
    std::vector<std::string> noteFiles;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (argument == "--soundfont" && i + 1 < argc) {
            soundFont = argv[++i];
        } else if (!argument.starts_with("--")) {
            noteFiles.emplace_back(argument);
        } else {
            std::fputs(c_usage, stderr);
            return 2;
        }
    }
    if (out.empty() || soundFont.empty() || noteFiles.empty()) {
        std::fputs(c_usage, stderr);
        return 2;
    }

    std::vector<ClipSpec> specs;
    std::string error;
    for (const std::string& file : noteFiles) {
        if (!NoteData::ReadFile(file, specs, error))
            return Fail(error);
    }
    if (!NoteData::Check(specs, error))
        return Fail(error);

    ClipRenderer renderer;
    if (!renderer.Open(soundFont, error))
        return Fail(error);
    std::vector<RenderedClip> clips(specs.size());
    if (!ForEach(
            specs.size(), [&](std::size_t i, std::string& e) { return renderer.Render(specs[i], clips[i], e); }, error))
        return Fail(error);

    // A group takes the peak of its first clip; an ungrouped clip is a group of its own.
    std::map<std::string, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < specs.size(); ++i)
        groups[specs[i].group.empty() ? "\n" + specs[i].name : specs[i].group].push_back(i);
    for (const auto& [name, members] : groups) {
        std::vector<RenderedClip*> group;
        for (const std::size_t i : members)
            group.push_back(&clips[i]);
        if (!ClipRenderer::Normalise(group, specs[members.front()].peak, error))
            return Fail(specs[members.front()].place + ": " + error);
    }

    const std::filesystem::path folder = out / "Audio";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Fail(folder.string() + ": " + ec.message());
    if (!ForEach(
            clips.size(),
            [&](std::size_t i, std::string& e) { return VorbisWriter::Write(clips[i], folder / (clips[i].name + ".ogg"), e); },
            error))
        return Fail(error);
    for (const RenderedClip& clip : clips) {
        std::printf("sound_builder: %s: %.2f s, peak %.2f\n", clip.name.c_str(),
                    static_cast<double>(clip.Frames()) / ClipRenderer::c_sampleRate,
                    static_cast<double>(ClipRenderer::Peak(clip.samples)));
    }
    return 0;
}
