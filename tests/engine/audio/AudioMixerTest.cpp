/*
 * Checks the mixer in three ways: silent sources advanced by a virtual clock, blocks of samples
 * pulled by hand through AudioMixer::Render, and SDL's dummy driver pulling the mix on a thread of
 * its own. The mixer is reached through static calls, so its master volume and device are shared
 * by the tests; TearDown puts the volume back, and the device test closes what it opened. Outside
 * the device test, playback moves only when Mix or Frame is called, so the order of those calls
 * decides the expected times and levels.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "tests/engine/audio/GeneratedClips.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;
using Engine::Testing::GeneratedClipFiles;
using Engine::Testing::ReadBytes;

constexpr int c_rate = AudioMixer::c_sampleRate;

// A clip of `seconds` whose every sample is `level`.
AudioClip Constant(float level, double seconds, std::string name = "constant")
{
    auto samples = std::make_shared<Engine::AudioSamples>();
    // Samples are interleaved stereo, so each frame takes two floats. The cast drops a partial
    // frame before the doubling, which keeps the two channels paired.
    samples->interleaved.assign(static_cast<std::size_t>(seconds * c_rate) * 2, level);
    return AudioClip{std::move(name), static_cast<float>(seconds), samples};
}

class AudioMixerTest : public testing::Test {
protected:
    void TearDown() override { AudioMixer::SetMasterVolume(1.0f); }

    // The clock has to advance before the step, since the step is what carries the new time to the
    // sources.
    void Frame(double seconds)
    {
        m_clock->Advance(seconds);
        m_runtime.Step();
    }
    // Mixes `frames` and answers them.
    static std::vector<float> Mix(std::size_t frames)
    {
        std::vector<float> out(frames * 2);
        AudioMixer::Render(out.data(), frames);
        return out;
    }

    // Declared before m_runtime because members are built in order and the runtime is handed this
    // pointer.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
};

TEST_F(AudioMixerTest, SilentSourcesFollowTheFrameClock)
{
    AudioSource once;
    AudioSource looping;
    AudioSource paused;
    // Without samples there is nothing to mix, but the clip still has a length of one second to
    // play through.
    for (AudioSource* source : {&once, &looping, &paused})
        source->SetClip(AudioClip{"length only", 1.0f, nullptr});
    looping.SetLoop(true);
    once.Play();
    looping.Play();
    paused.Play();
    Frame(0.5);
    EXPECT_NEAR(once.time(), 0.5f, 1e-4f);
    paused.Pause();
    EXPECT_TRUE(paused.isPaused());
    // The total is now 1.25 s. The single play has passed its end and reads 0, the loop wraps to
    // 1.25 - 1.0 = 0.25, and the paused source keeps its 0.5.
    Frame(0.75);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_FLOAT_EQ(once.time(), 0.0f);
    EXPECT_TRUE(looping.isPlaying());
    EXPECT_NEAR(looping.time(), 0.25f, 1e-4f);
    EXPECT_FALSE(paused.isPlaying());
    EXPECT_NEAR(paused.time(), 0.5f, 1e-4f);
    // Play starts over, from a pause too; another clip stops the source.
    paused.Play();
    EXPECT_FLOAT_EQ(paused.time(), 0.0f);
    // Both calls to Play count, the first one and the restart. A Play without a clip does not, as
    // the empty source shows below.
    EXPECT_EQ(paused.playCount(), 2);
    looping.SetClip(AudioClip{"other", 2.0f, nullptr});
    EXPECT_FALSE(looping.isPlaying());
    // No clip, no sound.
    AudioSource empty;
    empty.Play();
    EXPECT_FALSE(empty.isPlaying());
    EXPECT_EQ(empty.playCount(), 0);
}

TEST_F(AudioMixerTest, MixAddsVoicesAtTheirVolumesUnderTheMasterAndClampsAtFullScale)
{
    AudioSource a;
    AudioSource b;
    a.SetClip(Constant(0.5f, 1.0));
    b.SetClip(Constant(0.25f, 1.0));
    b.SetVolume(0.5f);
    a.Play();
    b.Play();
    // A voice starts at its volume, with no glide from an earlier one.
    std::vector<float> out = Mix(256);
    // 0.5 at full volume plus 0.25 at half volume gives 0.625. Finding it in the first and the
    // last sample shows that there was no ramp.
    EXPECT_NEAR(out.front(), 0.5f + 0.125f, 1e-5f);
    EXPECT_NEAR(out.back(), 0.5f + 0.125f, 1e-5f);

    // Volume changes ramp over one block, then hold.
    AudioMixer::SetMasterVolume(0.0f);
    out = Mix(256);
    // The ramp sets out from the old level of 0.625, so the first sample is still above 0.5 while
    // the last has reached zero.
    EXPECT_GT(out[0], 0.5f);
    EXPECT_NEAR(out.back(), 0.0f, 1e-6f);
    EXPECT_NEAR(Mix(16).back(), 0.0f, 1e-6f);

    AudioMixer::SetMasterVolume(1.0f);
    b.SetVolume(1.0f);
    AudioSource c;
    c.SetClip(Constant(0.75f, 1.0));
    c.Play();
    // This block takes the ramps back up and is thrown away. After it the voices add up to 0.5 +
    // 0.25 + 0.75 = 1.5, which has to come out as 1.0.
    Mix(256);
    for (const float sample : Mix(64))
        EXPECT_FLOAT_EQ(sample, 1.0f);
    EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 1.0f);
    // Double speed covers twice the clip, with the same level.
    c.Stop();
    b.Stop();
    a.SetPitch(2.0f);
    a.Play();
    // The stopped voices and the earlier run of this source have faded by the last frame, which
    // leaves one voice at 0.5.
    EXPECT_NEAR(Mix(1000).back(), 0.5f, 1e-5f);
    // 1000 mixed frames at pitch 2 use up 2000 frames of the clip.
    EXPECT_NEAR(a.time(), 2000.0f / c_rate, 1e-6f);
    AudioMixer::SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 1.0f);
}

TEST_F(AudioMixerTest, ACutOffSoundFadesOutInsteadOfClicking)
{
    AudioSource source;
    source.SetClip(Constant(0.5f, 1.0));
    source.Play();
    Mix(64);
    source.Stop();
    // The source reports that it stopped at once, although its tail is still to be mixed.
    EXPECT_FALSE(source.isPlaying());
    std::vector<float> out = Mix(512);
    EXPECT_NEAR(out[0], 0.5f, 0.01f);
    // Index 2 * n is the first channel of frame n. The tail falls between frames 100 and 200 and
    // is gone by frame 300.
    EXPECT_GT(out[2 * 100], out[2 * 200]);
    EXPECT_FLOAT_EQ(out[2 * 300], 0.0f);
    EXPECT_FLOAT_EQ(Mix(16).front(), 0.0f);
    // Restarting a sounding source fades the old sound under the new one.
    source.Play();
    Mix(64);
    source.Play();
    out = Mix(16);
    // The old sound has barely begun to fade, so nearly 0.5 of it lies on top of the new 0.5.
    EXPECT_GT(out[0], 0.9f);
    EXPECT_LE(out[0], 1.0f);
}

TEST_F(AudioMixerTest, SourcesStartedInOneBatchStayOnTheSameSampleThroughFades)
{
    const AudioClip layer = Constant(0.1f, 2.0);
    std::array<AudioSource, 4> layers;
    {
        // The batch ends with this scope, before the first Mix, so the layers enter the mix
        // together.
        const AudioMixer::Batch together;
        for (AudioSource& source : layers) {
            source.SetClip(layer);
            source.Play();
        }
    }
    for (int block = 0; block < 40; ++block) {
        // Block 5 sets layer 1 to 5/7, for example. As 4 and 7 share no factor, 28 blocks take
        // every layer through all seven levels, zero included.
        layers[static_cast<std::size_t>(block % 4)].SetVolume(static_cast<float>(block % 7) / 7.0f);
        Mix(700);
        Frame(0.01);
    }
    for (const AudioSource& source : layers) {
        EXPECT_TRUE(source.isPlaying());
        EXPECT_FLOAT_EQ(source.time(), layers[0].time());
    }
}

TEST_F(AudioMixerTest, MissingAndDamagedClipsAreLoggedAndAnswerNone)
{
    Engine::ConsoleCapture console;
    EXPECT_FALSE(AudioClip::Load("Audio/no_such_clip"));
    const std::vector<std::uint8_t> noise(300, 0x5a);
    EXPECT_FALSE(AudioClip::Decode(noise, "Audio/noise"));
    const std::vector<std::string> lines = console.Texts();
    const auto names = [&](std::string_view name) {
        for (const std::string& line : lines) {
            // Both parts must stand in the same line, so two unrelated messages cannot satisfy the
            // check.
            if (line.find(name) != std::string::npos && line.find("plays nothing") != std::string::npos)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(names("\"Audio/no_such_clip\" is missing"));
    EXPECT_TRUE(names("\"Audio/noise\" is not Ogg Vorbis"));
}

// The real mixer on SDL's dummy driver: the device thread pulls the mix.
TEST_F(AudioMixerTest, DeviceOnTheDummyDriverPlaysTheLayersInStep)
{
    // SDL picks its driver from this variable when its audio starts, so it has to be set before
    // OpenDevice.
    Engine::Testing::EnvironmentScope driver("SDL_AUDIODRIVER");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine::ConsoleCapture console;
    ASSERT_TRUE(AudioMixer::OpenDevice());
    EXPECT_EQ(AudioMixer::CurrentOutput(), AudioMixer::Output::Device);
    {
        std::array<AudioSource, 4> layers;
        AudioSource effect;
        effect.SetClip(Constant(0.2f, 0.05));
        const AudioClip layer = Constant(0.1f, 10.0);
        {
            const AudioMixer::Batch together;
            for (AudioSource& source : layers) {
                source.SetClip(layer);
                source.SetVolume(0.0f);
                source.Play();
            }
            effect.Play();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits for the 0.05 s effect to end and the layers to reach 0.2 s, changing a volume
        // while the device plays. The deadline turns a stuck device into failed expectations
        // instead of a hang.
        while ((effect.isPlaying() || layers[0].time() < 0.2f) && std::chrono::steady_clock::now() < deadline) {
            layers[1].SetVolume(layers[1].volume() + 0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The short effect ended on its own; the layers moved on together.
        EXPECT_FALSE(effect.isPlaying());
        // Held while the times are read, so that the device thread cannot move the layers between
        // two comparisons.
        const AudioMixer::Batch still;
        EXPECT_GE(layers[0].time(), 0.2f);
        for (const AudioSource& source : layers)
            EXPECT_FLOAT_EQ(source.time(), layers[0].time());
    }
    {
        // Every clip the build made plays on the device.
        std::vector<std::unique_ptr<AudioSource>> sources;
        for (const std::filesystem::path& file : GeneratedClipFiles()) {
            std::optional<AudioClip> clip = AudioClip::Decode(ReadBytes(file), file.stem().string());
            ASSERT_TRUE(clip) << file;
            sources.push_back(std::make_unique<AudioSource>());
            sources.back()->SetClip(std::move(clip));
        }
        // A missing folder gives an empty list, not an error, and front() below needs at least one
        // source.
        ASSERT_FALSE(sources.empty());
        {
            const AudioMixer::Batch together;
            for (const auto& source : sources)
                source->Play();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Watching one source is enough because all of them started in the same batch.
        while (sources.front()->time() < 0.05f && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const AudioMixer::Batch still;
        for (const auto& source : sources)
            EXPECT_GE(source->time(), 0.05f) << source->clip()->name;
    }
    // Closing the device leaves what plays playing, silently, on the frame clock.
    AudioSource survivor;
    survivor.SetClip(AudioClip{"length only", 10.0f, nullptr});
    survivor.Play();
    AudioMixer::CloseDevice();
    EXPECT_EQ(AudioMixer::CurrentOutput(), AudioMixer::Output::Silent);
    // Read after closing, so the time played under the device drops out and only the half second
    // of the frame clock is measured.
    const float closedAt = survivor.time();
    Frame(0.5);
    EXPECT_TRUE(survivor.isPlaying());
    EXPECT_NEAR(survivor.time(), closedAt + 0.5f, 1e-4f);
    for (const Engine::ConsoleCapture::Line& line : console.Lines())
        EXPECT_NE(line.severity, Engine::ConsoleSeverity::Error) << line.text;
    // The capture has run since before the device was opened, so an extra warning from any step
    // above fails here too.
    EXPECT_EQ(console.Lines().size(), 1u) << "one line about the dummy driver";
}

} // namespace
