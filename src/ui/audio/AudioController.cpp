#include "ui/audio/AudioController.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

#include <algorithm>
#include <exception>

namespace {

// The player's switches as the profile stores them.
constexpr std::string_view c_keyMusicDisabled = "MusicDisabled";
constexpr std::string_view c_keySFXDisabled = "SFXDisabled";

bool StoredSwitchOff(std::string_view key)
{
    try {
        return static_cast<bool>(
            Quendle::Core::Storage::KeyValueStorage::GetValue(key, Quendle::Core::Storage::Value(false)));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void AudioController::Start()
{
    source_music.clear();
    for (std::int32_t layer = 0; layer < NumMusicSources; ++layer) {
        auto source = std::make_unique<AudioSource>();
        source->priority = 0;
        if (static_cast<std::size_t>(layer) < music_clips.size())
            source->clip = music_clips[static_cast<std::size_t>(layer)];
        source->loop = layer == 1;
        source_music.push_back(std::move(source));
    }
    source_letter_clicks.clear();
    for (std::int32_t i = 0; i < NumLetterClickSources; ++i)
        source_letter_clicks.push_back(std::make_unique<AudioSource>());
    source_feedback = std::make_unique<AudioSource>();
    source_menu = std::make_unique<AudioSource>();
    source_brand_campaign_results_music = std::make_unique<AudioSource>();

    SetMusicIntensity(0, false);
    SetMusicEnabled(!StoredSwitchOff(c_keyMusicDisabled));
    SetSfxEnabled(!StoredSwitchOff(c_keySFXDisabled));
}

void AudioController::Update()
{
    // The silent mixer plays out the frame that passed, in real time.
    const float elapsed = Engine::Time::unscaledDeltaTime();
    for (auto* list : {&source_music, &source_letter_clicks}) {
        for (auto& source : *list)
            source->Advance(elapsed);
    }
    for (auto* source : {source_feedback.get(), source_menu.get(), source_brand_campaign_results_music.get()}) {
        if (source != nullptr)
            source->Advance(elapsed);
    }

    AdvanceMusicFade(Engine::Time::deltaTime());

    // Layer 0 decides when the layers, which run in step, start again together.
    if (musicEnabled && !source_music.empty() && !source_music.front()->isPlaying()) {
        for (auto& layer : source_music) {
            layer->Stop();
            layer->Play();
        }
    }
}

void AudioController::SetMusicEnabled(bool enabled)
{
    musicEnabled = enabled;
    for (auto& layer : source_music) {
        if (enabled && !layer->isPlaying())
            layer->Play();
        else if (!enabled && layer->isPlaying())
            layer->Pause();
    }
}

void AudioController::SetSfxEnabled(bool enabled)
{
    sfxEnabled = enabled;
    if (enabled)
        return;
    for (auto* source : {source_feedback.get(), source_menu.get()}) {
        if (source != nullptr && source->isPlaying())
            source->Stop();
    }
    for (auto& source : source_letter_clicks) {
        if (source->isPlaying())
            source->Stop();
    }
}

float AudioController::Vary(float volume) { return Engine::Random::Range(0.9f * volume, volume); }

AudioController::AudioSource* AudioController::NextLetterClickSource()
{
    if (source_letter_clicks.empty())
        return nullptr;
    const auto index = static_cast<std::size_t>(letter_click_source_index) % source_letter_clicks.size();
    letter_click_source_index = static_cast<std::int32_t>((index + 1) % source_letter_clicks.size());
    return source_letter_clicks[index].get();
}

void AudioController::PlayEffect(AudioSource* source, const std::optional<AudioClip>& clip, float volume)
{
    if (source == nullptr || !clip)
        return;
    source->clip = clip;
    source->volume = volume;
    source->Play();
}

void AudioController::PlayLetterClick()
{
    if (!sfxEnabled)
        return;
    AudioSource* source = NextLetterClickSource();
    if (source == nullptr || letter_clicks.empty())
        return;
    const auto pick = static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(letter_clicks.size())));
    PlayEffect(source, letter_clicks[pick], Vary(letter_clicks_volume));
}

void AudioController::PlayLetterBubble()
{
    if (!sfxEnabled)
        return;
    PlayEffect(NextLetterClickSource(), letter_bubble_clip, Vary(letter_bubble_volume));
}

void AudioController::PlayCorrect()
{
    if (sfxEnabled)
        PlayEffect(source_feedback.get(), correct_clip, Vary(correct_volume));
}

void AudioController::PlayBonus()
{
    if (sfxEnabled)
        PlayEffect(source_feedback.get(), bonus_clip, Vary(bonus_volume));
}

void AudioController::PlayWrong()
{
    if (!sfxEnabled || source_feedback == nullptr)
        return;
    source_feedback->pitch = 1.0f;
    PlayEffect(source_feedback.get(), wrong_clip, wrong_volume);
}

void AudioController::StartCountdownLoop()
{
    if (!sfxEnabled || source_feedback == nullptr || !countdown_loop_clip)
        return;
    source_feedback->loop = true;
    PlayEffect(source_feedback.get(), countdown_loop_clip, countdown_loop_volume);
}

void AudioController::EndCountdownLoop()
{
    // Stopping is always allowed, so a loop never outlives the switch being turned off.
    if (source_feedback == nullptr)
        return;
    source_feedback->loop = false;
    source_feedback->Stop();
}

void AudioController::PlayMenuButtonClick()
{
    if (sfxEnabled)
        PlayEffect(source_menu.get(), menu_button_click_clip, menu_button_click_volume);
}

void AudioController::PlayBackButtonClick()
{
    if (sfxEnabled)
        PlayEffect(source_menu.get(), back_button_click_clip, back_button_click_volume);
}

void AudioController::PlayGameOver()
{
    if (sfxEnabled)
        PlayEffect(source_menu.get(), game_over_clip, game_over_volume);
}

void AudioController::PlayGameOverScoreClip()
{
    if (sfxEnabled)
        PlayEffect(source_menu.get(), game_over_score_clip, game_over_score_volume);
}

void AudioController::PlayGameOverHighScoreClip()
{
    if (sfxEnabled)
        PlayEffect(source_menu.get(), game_over_high_score_clip, game_over_high_score_volume);
}

void AudioController::PlayResultsMusic()
{
    if (!musicEnabled || !brand_campaign_results_music || source_brand_campaign_results_music == nullptr)
        return;
    SetMusicEnabled(false);
    source_brand_campaign_results_music->loop = true;
    PlayEffect(source_brand_campaign_results_music.get(), brand_campaign_results_music, 1.0f);
    OnBrandCampaignResultsMusicStarted.Raise();
}

void AudioController::StopResultsMusic()
{
    if (!brand_campaign_results_music || source_brand_campaign_results_music == nullptr ||
        !source_brand_campaign_results_music->isPlaying())
        return;
    source_brand_campaign_results_music->Stop();
    OnBrandCampaignResultsMusicStopped.Raise();
    SetMusicEnabled(true);
}

float AudioController::GetMusicChannelVolume(std::int32_t channel) const
{
    switch (channel) {
    case 0:
        return music_channel_0_volume;
    case 1:
        return music_channel_1_volume;
    case 2:
        return music_channel_2_volume;
    default:
        return music_channel_3_volume;
    }
}

void AudioController::SetMusicIntensity(std::int32_t intensity, bool transition)
{
    // A level outside the four layers would fade a layer that does not exist.
    intensity = std::clamp(intensity, 0, NumMusicSources - 1);
    if (!transition) {
        // A fade step left running would go on moving the layer next to the old level.
        music_transition_timer = 0.0f;
        music_quick_transition = false;
        music_intensity = intensity;
        music_intensity_target = intensity;
        for (std::size_t layer = 0; layer < source_music.size(); ++layer) {
            const auto index = static_cast<std::int32_t>(layer);
            source_music[layer]->volume = index <= intensity ? GetMusicChannelVolume(index) : 0.0f;
        }
        return;
    }
    if (intensity == music_intensity_target)
        return;
    music_intensity_target = intensity;
    if (music_intensity >= music_intensity_target && music_transition_timer > 0.0f && !music_transitioning_down)
        music_quick_transition = true;
}

void AudioController::AdvanceMusicFade(float deltaSeconds)
{
    if (music_transition_timer <= 0.0f) {
        if (music_intensity < music_intensity_target) {
            music_transition_timer = m_MusicTransitionInPeriod;
            music_transitioning_down = false;
        } else if (music_intensity > music_intensity_target) {
            music_transition_timer = m_MusicTransitionOutPeriod;
            music_transitioning_down = true;
        }
        return;
    }
    const std::int32_t layer = music_transitioning_down ? music_intensity : music_intensity + 1;
    AudioSource* source = layer >= 0 && static_cast<std::size_t>(layer) < source_music.size()
                              ? source_music[static_cast<std::size_t>(layer)].get()
                              : nullptr;
    music_transition_timer -= deltaSeconds * (music_quick_transition ? c_quickTransitionFactor : 1.0f);
    const float full = GetMusicChannelVolume(layer);
    if (music_transition_timer > 0.0f) {
        if (source != nullptr) {
            source->volume = music_transitioning_down ? full * (music_transition_timer / m_MusicTransitionOutPeriod)
                                                      : full * (1.0f - music_transition_timer / m_MusicTransitionInPeriod);
        }
        return;
    }
    music_quick_transition = false;
    music_transition_timer = 0.0f;
    if (music_transitioning_down) {
        if (source != nullptr)
            source->volume = 0.0f;
        --music_intensity;
    } else {
        if (source != nullptr)
            source->volume = full;
        ++music_intensity;
    }
}
