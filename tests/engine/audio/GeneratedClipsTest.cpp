/*
 * Decodes the generated clips and holds them to limits on loudness and length, with no runtime or
 * audio device. The clips are kept in a map by file stem; each is measured alone first, then the
 * music layers are compared in length and added up sample by sample.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "tests/engine/audio/GeneratedClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

struct Level {
    double rms = 0.0;
    float peak = 0.0f;
};

// Both channels are measured as one run of samples. For 0.3 and -0.4 the rms is sqrt(0.25 / 2),
// about 0.354, and the peak is 0.4. An empty clip gives 0 / 0, which is not a number and fails the
// caller's check for near silence.
Level Measure(const Engine::AudioSamples& samples)
{
    Level level;
    double sum = 0.0;
    for (const float s : samples.interleaved) {
        sum += static_cast<double>(s) * s;
        level.peak = std::max(level.peak, std::fabs(s));
    }
    level.rms = std::sqrt(sum / static_cast<double>(samples.interleaved.size()));
    return level;
}

TEST(GeneratedClipsTest, EveryClipSoundsBelowFullScaleAndTheMusicLayersMatch)
{
    const std::set<std::string> expected = {
        "music_0", "music_1", "music_2", "music_3", "letter_click_0", "letter_click_1", "letter_click_2",
        "letter_click_3", "letter_bubble", "button_press", "button_back", "correct", "bonus", "wrong",
        "countdown_loop", "score", "high_score", "game_over"};
    std::map<std::string, Engine::AudioClip> clips;
    for (const std::filesystem::path& file : Engine::Testing::GeneratedClipFiles()) {
        std::optional<Engine::AudioClip> clip = Engine::AudioClip::Decode(Engine::Testing::ReadBytes(file), file.stem().string());
        ASSERT_TRUE(clip) << file;
        clips.emplace(file.stem().string(), std::move(*clip));
    }
    // A clip missing from this list is no failure; it is still measured below.
    for (const std::string& name : expected)
        EXPECT_TRUE(clips.contains(name)) << name << " was not generated";

    float effectPeak = 0.0f;
    for (const auto& [name, clip] : clips) {
        SCOPED_TRACE(name);
        const Level level = Measure(*clip.samples);
        EXPECT_GT(level.rms, 0.005) << "nearly silent";
        EXPECT_LT(level.peak, 0.9f) << "too close to full scale";
        EXPECT_GT(clip.length, 0.1f);
        if (!name.starts_with("music_"))
            effectPeak = std::max(effectPeak, level.peak);
    }
    // The layers loop together, so they are exactly as long as each other.
    ASSERT_TRUE(clips.contains("music_0"));
    const std::size_t frames = clips.at("music_0").samples->Frames();
    EXPECT_GT(frames, static_cast<std::size_t>(16 * Engine::AudioMixer::c_sampleRate));
    for (const char* layer : {"music_1", "music_2", "music_3"}) {
        if (clips.contains(layer)) {
            EXPECT_EQ(clips.at(layer).samples->Frames(), frames) << layer;
        }
    }
    // All four layers together stay below full scale, and no effect is louder than the music.
    std::vector<float> sum(clips.at("music_0").samples->interleaved.size(), 0.0f);
    for (const char* layer : {"music_0", "music_1", "music_2", "music_3"}) {
        if (!clips.contains(layer))
            continue;
        const std::vector<float>& samples = clips.at(layer).samples->interleaved;
        // The shorter length bounds the loop because a mismatch above is only reported and does
        // not end the test.
        for (std::size_t i = 0; i < std::min(sum.size(), samples.size()); ++i)
            sum[i] += samples[i];
    }
    float sumPeak = 0.0f;
    for (const float s : sum)
        sumPeak = std::max(sumPeak, std::fabs(s));
    // Layers that pass alone can still fail here: four peaks of 0.3 falling on the same sample add
    // up to 1.2.
    EXPECT_LT(sumPeak, 0.9f);
    EXPECT_LT(effectPeak, sumPeak);
}

} // namespace
