#pragma once
// The app's single audio player: four music layers played in step whose intensity
// (0..3) fades layers in (4 s a step) and out (1 s a step, five times faster when a rise
// is cut short), the game and menu effects from a few fixed sources and a rotating pool of
// four letter-click sources, the player's music and effects switches, the count-up loop of
// the results screen and a sponsored campaign's results music.
//
// The clips and volumes come from the authored data "Audio/AudioController" when it exists
// (read at creation; see AudioControllerData); a clip that does not load stays unset and
// its sound plays nothing. The sources play through the engine's mixer (AudioMixer), on the
// sound device when one is open, silently otherwise, with the same observable state. The
// four layers are started and restarted inside one mixer batch, so they run sample for
// sample in step. The sources are made once at start-up (Start, before the first frame)
// and owned here; effect calls before start-up have no source and do nothing. The fade
// runs in Update on the scaled frame time. Effect calls are silent while effects are off.
// A single-instance scene component. Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AudioControllerData;

class AudioController : public Quendle::Core::Singleton<AudioController> {
    ENGINE_COMPONENT(AudioController, "AudioController")

public:
    using AudioClip = Engine::AudioClip;
    using AudioSource = Engine::AudioSource;

    static constexpr std::int32_t NumLetterClickSources = 4;
    static constexpr std::int32_t NumMusicSources = 4;
    static constexpr float m_MusicTransitionInPeriod = 4.0f;
    static constexpr float m_MusicTransitionOutPeriod = 1.0f;
    static constexpr float c_quickTransitionFactor = 5.0f;

    void SetMusicEnabled(bool enabled);
    void SetSfxEnabled(bool enabled);
    bool IsSFXEnabled() const noexcept { return sfxEnabled; }

    void PlayLetterClick();
    void PlayLetterBubble();
    void PlayCorrect();
    void PlayBonus();
    void PlayWrong();
    void StartCountdownLoop();
    void EndCountdownLoop();
    void PlayMenuButtonClick();
    void PlayBackButtonClick();
    void PlayGameOver();
    void PlayGameOverScoreClip();
    void PlayGameOverHighScoreClip();
    void PlayResultsMusic();
    void StopResultsMusic();

    // 0 (silent) to 3; with transition the layers fade over the following frames.
    void SetMusicIntensity(std::int32_t intensity, bool transition);
    // Channels 0, 1, 2 their own volume; any other value channel 3's.
    float GetMusicChannelVolume(std::int32_t channel) const;

    bool musicEnabled = false;
    bool sfxEnabled = false;

    std::optional<AudioClip> menu_button_click_clip, back_button_click_clip, correct_clip, bonus_clip, wrong_clip,
        game_over_clip, game_over_score_clip, game_over_high_score_clip;
    std::vector<AudioClip> letter_clicks;
    std::vector<AudioClip> music_clips;
    std::optional<AudioClip> letter_bubble_clip, countdown_loop_clip;
    std::optional<AudioClip> brand_campaign_results_music;

    float menu_button_click_volume = 1.0f, back_button_click_volume = 1.0f, correct_volume = 1.0f,
          bonus_volume = 1.0f, wrong_volume = 1.0f, game_over_volume = 1.0f, game_over_score_volume = 1.0f,
          game_over_high_score_volume = 1.0f, letter_clicks_volume = 1.0f, letter_bubble_volume = 1.0f,
          countdown_loop_volume = 1.0f;
    float music_channel_0_volume = 1.0f, music_channel_1_volume = 1.0f, music_channel_2_volume = 1.0f,
          music_channel_3_volume = 1.0f;

    std::vector<std::unique_ptr<AudioSource>> source_music;
    std::vector<std::unique_ptr<AudioSource>> source_letter_clicks;
    std::unique_ptr<AudioSource> source_feedback;
    std::unique_ptr<AudioSource> source_menu;
    std::unique_ptr<AudioSource> source_brand_campaign_results_music;

    float music_transition_timer = 0.0f;
    bool music_transitioning_down = false;
    std::int32_t music_intensity = -1;
    std::int32_t music_intensity_target = 0;
    bool music_quick_transition = false;
    std::int32_t letter_click_source_index = 0;

    Engine::Event<> OnBrandCampaignResultsMusicStarted;
    Engine::Event<> OnBrandCampaignResultsMusicStopped;

    // Loads the clips named in the authored data and takes its volumes; clips that do not
    // load are logged and left unset.
    void ApplyAuthoredData(const AudioControllerData& data);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void AdvanceMusicFade(float deltaSeconds);
    AudioSource* NextLetterClickSource();
    // Plays `clip` on `source` at `volume` when effects are on and both exist.
    void PlayEffect(AudioSource* source, const std::optional<AudioClip>& clip, float volume);
    static float Vary(float volume);
};
