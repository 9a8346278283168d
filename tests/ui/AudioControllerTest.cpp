/*
 * Checks AudioController on virtual frames, first with hand-made clips that have a length but no
 * samples, then with the authored data and generated clips. A test builds a controller, asks it
 * for a music level or a sound, and reads the volumes, play counts and flags of its sources. A
 * faded level change only sets a target: the volumes move while frames run, one level at a time,
 * so a test has to step frames before it reads them. The later fixture points the resource roots
 * at the assets and also renders the mix.
 */
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "tests/ui/UiTestScene.h"
#include "ui/audio/AudioController.h"
#include "ui/audio/AudioControllerData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

using Clip = AudioController::AudioClip;

// Works without asset files: a clip here is a name, a length and null samples, which is enough for
// play state, time and volume to be checked.
class AudioControllerTest : public ZindleTesting::UiScene {
protected:
    // An audio player with four layers of `layerLength` seconds; started by one frame.
    AudioController& Player(float layerLength = 600.0f)
    {
        auto& audio = Engine::GameObject::Create("Audio").AddComponent<AudioController>();
        // Emptied first because adding the component may already have filled the list, and the
        // tests count on exactly four layers.
        audio.music_clips.clear();
        for (int layer = 0; layer < 4; ++layer)
            audio.music_clips.push_back(Clip{"layer" + std::to_string(layer), layerLength, nullptr});
        audio.letter_clicks = {Clip{"click_a", 0.2f, nullptr}, Clip{"click_b", 0.2f, nullptr}};
        audio.correct_clip = Clip{"correct", 0.5f, nullptr};
        audio.menu_button_click_clip = Clip{"menu", 5.0f, nullptr};
        audio.countdown_loop_clip = Clip{"countdown", 1.0f, nullptr};
        // A channel volume other than 1 makes fades on layer 1 show that they scale to the
        // channel: half of a full fade is 0.4, not 0.5.
        audio.music_channel_1_volume = 0.8f;
        audio.letter_clicks_volume = 0.5f;
        // The clips and volumes have to be in place before this frame, since it makes the sources
        // from them.
        Frame();
        return audio;
    }
    static std::array<float, 4> Volumes(const AudioController& audio)
    {
        // Reads four layers by index, so the controller must already have been started with four
        // music clips.
        std::array<float, 4> volumes{};
        for (std::size_t i = 0; i < 4; ++i)
            volumes[i] = audio.source_music[i]->volume();
        return volumes;
    }
    // Frames until the level reaches `level`; the seconds it took (capped).
    double SecondsUntilLevel(const AudioController& audio, int level)
    {
        double elapsed = 0.0;
        // The cap ends the loop after 60 virtual seconds if the level is never reached. The caller
        // then gets about 60 and its comparison fails instead of the test hanging.
        while (audio.music_intensity != level && elapsed < 60.0) {
            Frame();
            elapsed += c_frame;
        }
        return elapsed;
    }
};

TEST_F(AudioControllerTest, StartUpMakesTheSourcesWithLayerZeroAudibleAndPlaying)
{
    AudioController& audio = Player();
    ASSERT_EQ(audio.source_music.size(), 4u);
    EXPECT_EQ(audio.source_letter_clicks.size(), 4u);
    EXPECT_EQ(audio.music_intensity, 0);
    EXPECT_EQ(Volumes(audio), (std::array<float, 4>{1.0f, 0.0f, 0.0f, 0.0f}));
    // All four layers run from the start, the silent ones too, so a later fade only has to raise a
    // volume and the layers stay in step.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(audio.source_music[i]->isPlaying());
        // Layer 0 must not loop, because its end is the signal that restarts the layers together.
        EXPECT_EQ(audio.source_music[i]->loop(), i == 1);
        EXPECT_EQ(audio.source_music[i]->priority(), 0);
    }
    EXPECT_TRUE(audio.IsSFXEnabled());
}

TEST_F(AudioControllerTest, MusicSwitchedOffAtStartUpLeavesTheLayersStopped)
{
    // Stored before the controller is made, as the switch is read at start-up.
    Quendle::Core::Storage::KeyValueStorage::SetValue("MusicDisabled", Quendle::Core::Storage::Value(true));
    AudioController& audio = Player();
    for (const auto& layer : audio.source_music) {
        // The layers hold their clips although they are stopped, so switching music on later can
        // start them at once.
        EXPECT_TRUE(layer->clip().has_value());
        EXPECT_FALSE(layer->isPlaying());
    }
    audio.SetMusicEnabled(true);
    for (const auto& layer : audio.source_music)
        EXPECT_TRUE(layer->isPlaying());
}

TEST_F(AudioControllerTest, FadeStepsTakeFourSecondsUpAndOneDown)
{
    struct Case {
        int from;
        int to;
        double seconds;
    };
    // One frame arms each step; up steps take 4 s, down steps 1 s.
    const Case cases[] = {{0, 1, 4.0 + c_frame}, {0, 3, 3 * (4.0 + c_frame)}, {3, 0, 3 * (1.0 + c_frame)}, {2, 1, 1.0 + c_frame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        AudioController& audio = Player();
        // Without a fade the level is reached inside the call, so the measured time covers only
        // the second change.
        audio.SetMusicIntensity(c.from, false);
        audio.SetMusicIntensity(c.to, true);
        // A fade passes through every level between: 0 to 3 is three rises of 4 s, each with its
        // arming frame, so 12 s and three frames. The tolerance of four frames absorbs rounding to
        // whole frames.
        EXPECT_NEAR(SecondsUntilLevel(audio, c.to), c.seconds, 4 * c_frame);
        // Levels add up: at level 1, layers 0 and 1 are at their channel volumes and layers 2 and
        // 3 are silent.
        for (int layer = 0; layer < 4; ++layer)
            EXPECT_FLOAT_EQ(Volumes(audio)[static_cast<std::size_t>(layer)],
                            layer <= c.to ? audio.GetMusicChannelVolume(layer) : 0.0f);
        // Removes this case's controller before the next case makes its own in the same scene.
        Engine::Destroy(audio.gameObject());
        Frame();
    }
}

TEST_F(AudioControllerTest, FadeInIsLinearAndFadeOutTakesTheTopLayerFirst)
{
    AudioController& audio = Player();
    audio.SetMusicIntensity(1, true);
    // This frame arms the step, so the two seconds that follow are all fade time.
    Frame();
    RunFor(2.0);
    // Two of the four seconds have passed, so layer 1 is at half of its 0.8 channel volume.
    EXPECT_NEAR(Volumes(audio)[1], 0.8f * 0.5f, 0.02f);
    // The level counts finished steps only; it stays at 0 while layer 1 is still rising.
    EXPECT_EQ(audio.music_intensity, 0);

    // Setting a level at once ends the running step.
    audio.SetMusicIntensity(3, false);
    EXPECT_FLOAT_EQ(audio.music_transition_timer, 0.0f);
    audio.SetMusicIntensity(0, true);
    Frame();
    RunFor(0.5);
    // Half of the one-second step leaves layer 3 at half volume, and layer 2 waits for its own
    // step. The tolerance is wider than on the rise because a frame moves a fall four times as
    // far.
    EXPECT_NEAR(Volumes(audio)[3], 0.5f, 0.06f);
    EXPECT_FLOAT_EQ(Volumes(audio)[2], 1.0f);
    // Brings the total to 1.05 s, just past the end of the first step: layer 3 is silent and the
    // level has dropped by one, not straight to the target.
    RunFor(0.55);
    EXPECT_EQ(audio.music_intensity, 2);
    EXPECT_FLOAT_EQ(Volumes(audio)[3], 0.0f);
    EXPECT_FLOAT_EQ(Volumes(audio)[2], 1.0f);
}

TEST_F(AudioControllerTest, LoweringDuringARiseFinishesItFiveTimesFasterThenFadesOut)
{
    AudioController& audio = Player();
    audio.SetMusicIntensity(1, true);
    Frame();
    RunFor(1.0);
    // The rise is not turned round halfway. It runs on to level 1 at the quick rate, and only then
    // does the fall to 0 begin.
    audio.SetMusicIntensity(0, true);
    EXPECT_TRUE(audio.music_quick_transition);
    // Three seconds left at five times the speed.
    EXPECT_NEAR(SecondsUntilLevel(audio, 1), 0.6, 2 * c_frame);
    // The quick flag has to clear when the rise ends, or the fall would not take its normal
    // second.
    EXPECT_FALSE(audio.music_quick_transition);
    EXPECT_NEAR(SecondsUntilLevel(audio, 0), 1.0 + c_frame, 2 * c_frame);
    EXPECT_FLOAT_EQ(Volumes(audio)[1], 0.0f);
}

TEST_F(AudioControllerTest, RequestingTheTargetAgainChangesNothing)
{
    AudioController& audio = Player();
    audio.SetMusicIntensity(2, true);
    Frame();
    RunFor(1.0);
    // Taken in the middle of a step, so a repeated request that started the fade again would show
    // as a changed timer.
    const float timer = audio.music_transition_timer;
    audio.SetMusicIntensity(2, true);
    EXPECT_FLOAT_EQ(audio.music_transition_timer, timer);
    EXPECT_FALSE(audio.music_quick_transition);
    EXPECT_EQ(audio.music_intensity_target, 2);
}

TEST_F(AudioControllerTest, LayersRestartTogetherWhenLayerZeroEnds)
{
    AudioController& audio = Player(1.0f);
    // With layers of one second this passes the end of layer 0 once, so each layer has a play
    // count of 2, the start and one restart, and is about 0.1 s into its clip.
    RunFor(1.1);
    for (const auto& layer : audio.source_music) {
        EXPECT_EQ(layer->playCount(), 2);
        EXPECT_TRUE(layer->isPlaying());
        EXPECT_LT(layer->time(), 0.2f);
    }
}

TEST_F(AudioControllerTest, LetterClicksRotateOverTheFourPooledSources)
{
    AudioController& audio = Player();
    for (int i = 0; i < 5; ++i)
        audio.PlayLetterClick();
    // Five clicks go to sources 0, 1, 2, 3 and 0 again, so the first has played twice and the next
    // click would use index 1.
    const int expected[] = {2, 1, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& source = *audio.source_letter_clicks[i];
        EXPECT_EQ(source.playCount(), expected[i]);
        // The volume may vary from click to click, but only between 90% and 100% of the 0.5 set in
        // Player().
        EXPECT_GE(source.volume(), 0.45f);
        EXPECT_LE(source.volume(), 0.5f);
        EXPECT_TRUE(source.clip() == audio.letter_clicks[0] || source.clip() == audio.letter_clicks[1]);
    }
    EXPECT_EQ(audio.letter_click_source_index, 1);
}

TEST_F(AudioControllerTest, EffectsSwitchedOffAreSilentAndStopWhatPlaysButNotTheCampaignMusic)
{
    AudioController& audio = Player();
    // Set after start-up, so PlayResultsMusic has to take the clip as it is when called.
    audio.brand_campaign_results_music = Clip{"campaign", 30.0f, nullptr};
    audio.PlayMenuButtonClick();
    audio.PlayLetterClick();
    audio.PlayResultsMusic();
    ASSERT_TRUE(audio.source_menu->isPlaying());
    ASSERT_TRUE(audio.source_brand_campaign_results_music->isPlaying());

    audio.SetSfxEnabled(false);
    EXPECT_FALSE(audio.source_menu->isPlaying());
    EXPECT_FALSE(audio.source_letter_clicks[0]->isPlaying());
    // The campaign music belongs to the music switch, not to the effects switch.
    EXPECT_TRUE(audio.source_brand_campaign_results_music->isPlaying());
    audio.PlayCorrect();
    audio.PlayLetterClick();
    audio.StartCountdownLoop();
    // Play counts show that the calls did nothing at all; a sound started and stopped again would
    // also read as not playing.
    EXPECT_EQ(audio.source_feedback->playCount(), 0);
    // The first click took source 0, so source 1 is the one a second click would have used.
    EXPECT_EQ(audio.source_letter_clicks[1]->playCount(), 0);

    audio.SetSfxEnabled(true);
    audio.StartCountdownLoop();
    EXPECT_TRUE(audio.source_feedback->loop());
    // Longer than two passes of the one-second clip, so only looping can keep the source playing.
    RunFor(2.5);
    EXPECT_TRUE(audio.source_feedback->isPlaying());
    audio.EndCountdownLoop();
    EXPECT_FALSE(audio.source_feedback->isPlaying());
    // PlayCorrect uses this source too. A loop flag left on would make the next feedback sound
    // repeat.
    EXPECT_FALSE(audio.source_feedback->loop());
}

TEST_F(AudioControllerTest, CampaignResultsMusicPausesTheLayersOnlyWhenItCanPlay)
{
    AudioController& audio = Player();
    int started = 0;
    int stopped = 0;
    audio.OnBrandCampaignResultsMusicStarted.Add([&] { ++started; });
    audio.OnBrandCampaignResultsMusicStopped.Add([&] { ++stopped; });

    // No campaign clip is set yet, so neither call may raise an event or touch the layers.
    audio.PlayResultsMusic();
    audio.StopResultsMusic();
    EXPECT_EQ(started + stopped, 0);
    EXPECT_TRUE(audio.source_music[0]->isPlaying());

    audio.brand_campaign_results_music = Clip{"campaign", 30.0f, nullptr};
    // A clip alone is not enough: with music switched off the campaign music must not start
    // either.
    audio.SetMusicEnabled(false);
    audio.PlayResultsMusic();
    EXPECT_EQ(started, 0);
    audio.SetMusicEnabled(true);

    audio.PlayResultsMusic();
    EXPECT_EQ(started, 1);
    // While the campaign music runs the layers count as switched off, and stopping it switches
    // them on again. Code that reads musicEnabled in between sees false although the player did
    // not choose it.
    EXPECT_FALSE(audio.musicEnabled);
    // Paused rather than stopped, so the layers can go on from where they were.
    EXPECT_TRUE(audio.source_music[0]->isPaused());
    EXPECT_TRUE(audio.source_brand_campaign_results_music->loop());
    audio.StopResultsMusic();
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(audio.musicEnabled);
    EXPECT_TRUE(audio.source_music[0]->isPlaying());
    // Not playing any more: the second stop does nothing.
    audio.SetMusicEnabled(false);
    audio.StopResultsMusic();
    EXPECT_EQ(stopped, 1);
    // If the second stop switched the layers on as the first did, it would override the music
    // switch set just before.
    EXPECT_FALSE(audio.musicEnabled);
}

// The game's own authored data and generated clips.
class AuthoredAudioTest : public ZindleTesting::UiScene {
protected:
    void SetUp() override
    {
        UiScene::SetUp();
        Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
    }
    void TearDown() override
    {
        // The roots and the loaded data are reached through static calls and outlive a fixture, so
        // both are cleared to keep them out of later tests.
        Engine::DataAssets::UnloadAll();
        Engine::Resources::SetRoot({});
        Engine::Resources::SetGeneratedRoot({});
        UiScene::TearDown();
    }
};

TEST_F(AuthoredAudioTest, EveryAuthoredClipLoadsAndTheLayersPlayTheirSamplesInStep)
{
    // Capturing starts before the component is added, because adding it loads the authored clips
    // and any complaint would be logged then.
    Engine::ConsoleCapture console;
    auto& audio = Engine::GameObject::Create("Audio").AddComponent<AudioController>();
    for (const auto* clip : {&audio.menu_button_click_clip, &audio.back_button_click_clip, &audio.correct_clip,
                             &audio.bonus_clip, &audio.wrong_clip, &audio.game_over_clip, &audio.game_over_score_clip,
                             &audio.game_over_high_score_clip, &audio.letter_bubble_clip, &audio.countdown_loop_clip}) {
        ASSERT_TRUE(clip->has_value());
        EXPECT_TRUE((*clip)->samples) << (*clip)->name;
    }
    EXPECT_EQ(audio.letter_clicks.size(), 4u);
    ASSERT_EQ(audio.music_clips.size(), 4u);
    for (const auto& layer : audio.music_clips) {
        EXPECT_TRUE(layer.samples) << layer.name;
        // Equal lengths matter because the end of layer 0 restarts the others: a longer layer
        // would be cut off and a shorter one would run out early.
        EXPECT_FLOAT_EQ(layer.length, audio.music_clips[0].length);
    }
    // The streamed message is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(console.Lines().empty()) << console.Texts().front();

    Frame();
    audio.SetMusicIntensity(3, true);
    // Two floats for each of the 1024 sample frames requested from the mixer.
    std::vector<float> mix(2 * 1024);
    for (int i = 0; i < 100; ++i) {
        // Frames and mixing alternate, so the rise to level 3 is under way while the samples are
        // read. The layers must still share one position afterwards.
        Frame();
        Engine::AudioMixer::Render(mix.data(), 1024);
    }
    for (const auto& layer : audio.source_music)
        EXPECT_FLOAT_EQ(layer->time(), audio.source_music[0]->time());
    float peak = 0.0f;
    for (const float sample : mix)
        peak = std::max(peak, std::fabs(sample));
    // Shows that real samples reach the output; sources that merely report playing would leave the
    // mix at zero.
    EXPECT_GT(peak, 0.01f);
}

TEST_F(AuthoredAudioTest, AClipThatDoesNotLoadIsLoggedAndItsSoundPlaysNothing)
{
    auto& audio = Engine::GameObject::Create("Audio").AddComponent<AudioController>();
    const auto data = std::dynamic_pointer_cast<AudioControllerData>(Engine::DataAssets::Parse(
        R"({"type": "AudioControllerData", "fields": {"correct_clip": "Audio/no_such_clip",
            "music_clips": [{"type": "AudioClipName", "fields": {"name": "Audio/no_such_layer"}},
                            {"type": "AudioClipName", "fields": {"name": "Audio/music_1"}}]}})",
        "test"));
    ASSERT_TRUE(data);
    // Starts after the controller exists, so the captured lines come from applying this data and
    // not from loading the authored set.
    Engine::ConsoleCapture console;
    audio.ApplyAuthoredData(*data);
    const std::vector<std::string> lines = console.Texts();
    // Name and message must be in the same line, so a warning about one clip cannot pass for the
    // other.
    const auto logged = [&](std::string_view name) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(name) != std::string::npos && line.find("plays nothing") != std::string::npos;
        });
    };
    EXPECT_TRUE(logged("Audio/no_such_clip"));
    EXPECT_TRUE(logged("Audio/no_such_layer"));
    EXPECT_FALSE(audio.correct_clip.has_value());

    // The sources are made in this first frame, after the data with the missing clips was applied.
    Frame();
    audio.PlayCorrect();
    EXPECT_FALSE(audio.source_feedback->isPlaying());
    // No layer 0 to end: the other layers play on instead of restarting frame after frame.
    RunFor(0.5);
    // The layer that failed to load keeps its place in the list, so the clip that did load is
    // still layer 1.
    EXPECT_FALSE(audio.source_music[0]->isPlaying());
    EXPECT_TRUE(audio.source_music[1]->isPlaying());
    EXPECT_EQ(audio.source_music[1]->playCount(), 1);
}

} // namespace
