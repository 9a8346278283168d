/*
 * Plays the interface's sound effects and layered music whose audible layers follow an intensity
 * level. Awake takes clips and volumes from the authored data, Start builds the sources from them
 * and applies the stored switches, and Update advances the fade and restarts finished music. The
 * layers run in step, and intensity changes only their volumes. Effects check sfxEnabled and go
 * through PlayEffect on a few shared sources, so a new effect takes over its source from the
 * previous one. Results music pauses the layers while it plays.
 */
#include "ui/audio/AudioController.h"

#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Random.h"
#include "ui/audio/AudioControllerData.h"
#include "engine/core/Time.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

#include <algorithm>
#include <exception>
#include <future>
#include <vector>

namespace {

// The player's switches as the profile stores them.
constexpr std::string_view c_keyMusicDisabled = "MusicDisabled";
constexpr std::string_view c_keySFXDisabled = "SFXDisabled";

// True when the profile says the sound is disabled. A key that is not stored falls back to false,
// and so does a read that throws a standard exception, so in doubt the sound stays on.
bool StoredSwitchOff(std::string_view key)
{
    try {
        return static_cast<bool>(
            Quendle::Core::Storage::KeyValueStorage::GetValue(key, Quendle::Core::Storage::Value(false)));
    } catch (const std::exception&) {
        return false;
    }
}

// An empty name means that no clip is set and gives none without trying to load. Also runs on
// worker threads, so it must not touch the controller.
std::optional<Engine::AudioClip> LoadClip(const std::string& name)
{
    if (name.empty())
        return std::nullopt;
    return Engine::AudioClip::Load(name);
}

} // namespace

void AudioController::Awake()
{
    Singleton::Awake();
    // Done before the early return below, so the types are registered even when there is no scene
    // data.
    AudioControllerData::RegisterAssetTypes();
    // Without any resources (some tests) there is nothing authored to look for.
    if (Engine::Resources::Root().empty() || !Engine::Resources::Find(AudioControllerData::c_sceneDataName))
        return;
    // If the asset does not load, clips and volumes keep the values they had.
    if (const auto data = Engine::DataAssets::Load<AudioControllerData>(AudioControllerData::c_sceneDataName))
        ApplyAuthoredData(*data);
}

// Replaces the clips and volumes listed here; an empty name clears its clip. It has to run before
// Start, because the music sources receive their clips only there.
void AudioController::ApplyAuthoredData(const AudioControllerData& data)
{
    // Pairs each member with its authored name. A new effect needs a row here and one in the
    // volume table below.
    const std::pair<std::optional<AudioClip>*, const std::string*> clips[] = {
        {&menu_button_click_clip, &data.menu_button_click_clip},
        {&back_button_click_clip, &data.back_button_click_clip},
        {&correct_clip, &data.correct_clip},
        {&bonus_clip, &data.bonus_clip},
        {&wrong_clip, &data.wrong_clip},
        {&game_over_clip, &data.game_over_clip},
        {&game_over_score_clip, &data.game_over_score_clip},
        {&game_over_high_score_clip, &data.game_over_high_score_clip},
        {&letter_bubble_clip, &data.letter_bubble_clip},
        {&countdown_loop_clip, &data.countdown_loop_clip},
    };
    // The music layers are long and decode side by side (the clip cache is shared safely)
    // while the short effects load here; start-up waits for the slowest layer only.
    std::vector<std::future<std::optional<AudioClip>>> layers;
    layers.reserve(data.music_clips.size());
    // The async policy makes decoding begin at once rather than at get(). The name is captured by
    // copy, so the worker does not depend on the authored data.
    for (const std::string& name : data.music_clips)
        layers.push_back(std::async(std::launch::async, [name] { return LoadClip(name); }));
    for (const auto& [target, name] : clips)
        *target = LoadClip(*name);
    // Clips that do not load are left out, because PlayLetterClick picks at random and their
    // position has no meaning.
    letter_clicks.clear();
    for (const std::string& name : data.letter_clicks) {
        if (std::optional<AudioClip> clip = LoadClip(name))
            letter_clicks.push_back(std::move(*clip));
    }
    // A layer that does not load keeps its place, so the others stay on their level.
    music_clips.clear();
    for (std::size_t i = 0; i < layers.size(); ++i)
        music_clips.push_back(layers[i].get().value_or(AudioClip{data.music_clips[i], 0.0f, nullptr}));

    const std::pair<float*, double> volumes[] = {
        {&menu_button_click_volume, data.menu_button_click_volume},
        {&back_button_click_volume, data.back_button_click_volume},
        {&correct_volume, data.correct_volume},
        {&bonus_volume, data.bonus_volume},
        {&wrong_volume, data.wrong_volume},
        {&game_over_volume, data.game_over_volume},
        {&game_over_score_volume, data.game_over_score_volume},
        {&game_over_high_score_volume, data.game_over_high_score_volume},
        {&letter_clicks_volume, data.letter_clicks_volume},
        {&letter_bubble_volume, data.letter_bubble_volume},
        {&countdown_loop_volume, data.countdown_loop_volume},
        {&music_channel_0_volume, data.music_channel_0_volume},
        {&music_channel_1_volume, data.music_channel_1_volume},
        {&music_channel_2_volume, data.music_channel_2_volume},
        {&music_channel_3_volume, data.music_channel_3_volume},
    };
    for (const auto& [target, value] : volumes)
        *target = static_cast<float>(value);
}

// Expects the clips to be in place. Until it has run the effect sources are null and the play
// methods do nothing.
void AudioController::Start()
{
    source_music.clear();
    for (std::int32_t layer = 0; layer < NumMusicSources; ++layer) {
        auto source = std::make_unique<AudioSource>();
        source->SetPriority(0);
        // A layer whose clip did not load (no length) stays without one and never plays.
        if (static_cast<std::size_t>(layer) < music_clips.size() && music_clips[static_cast<std::size_t>(layer)].length > 0.0f)
            source->SetClip(music_clips[static_cast<std::size_t>(layer)]);
        // Only layer 1 loops by itself; the others run out and wait for Update to restart the
        // whole set.
        source->SetLoop(layer == 1);
        source_music.push_back(std::move(source));
    }
    source_letter_clicks.clear();
    // Several sources let quick letter clicks overlap instead of cutting each other off.
    for (std::int32_t i = 0; i < NumLetterClickSources; ++i)
        source_letter_clicks.push_back(std::make_unique<AudioSource>());
    // Shared by the correct, bonus and wrong sounds and the countdown loop.
    source_feedback = std::make_unique<AudioSource>();
    source_menu = std::make_unique<AudioSource>();
    source_brand_campaign_results_music = std::make_unique<AudioSource>();

    // Set before the music is enabled, so the layers start with only layer 0 audible.
    SetMusicIntensity(0, false);
    // The profile stores "disabled", hence the negation.
    SetMusicEnabled(!StoredSwitchOff(c_keyMusicDisabled));
    SetSfxEnabled(!StoredSwitchOff(c_keySFXDisabled));
}

// The fade advances even while the music is paused; only the restart depends on musicEnabled.
void AudioController::Update()
{
    AdvanceMusicFade(Engine::Time::deltaTime());

    // Layer 0 decides when the layers, which run in step, start again together.
    // Without a layer 0 there is no end to wait for; the others would restart every frame.
    if (musicEnabled && !source_music.empty() && source_music.front()->clip() && !source_music.front()->isPlaying()) {
        // Lives to the end of the block, so it spans the Stop and Play calls of all layers.
        const Engine::AudioMixer::Batch together;
        for (auto& layer : source_music) {
            // Layers still running, such as the looping one, are stopped too, so that all begin
            // again together.
            layer->Stop();
            layer->Play();
        }
    }
}

// Pauses rather than stops, so the layers resume where they were. The isPlaying checks make
// repeated calls harmless. The choice is not written to the profile here.
void AudioController::SetMusicEnabled(bool enabled)
{
    musicEnabled = enabled;
    const Engine::AudioMixer::Batch together;
    for (auto& layer : source_music) {
        if (enabled && !layer->isPlaying())
            layer->Play();
        else if (!enabled && layer->isPlaying())
            layer->Pause();
    }
}

// Switching off silences effects already playing; switching on starts nothing.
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

// Varies repeated sounds slightly, never above the authored volume: 0.5 gives a value from 0.45 to
// 0.5.
float AudioController::Vary(float volume) { return Engine::Random::Range(0.9f * volume, volume); }

// Hands out the pool in turn: with three sources 0, 1, 2, then 0 again. Null while the pool is
// empty, which PlayEffect accepts.
AudioController::AudioSource* AudioController::NextLetterClickSource()
{
    if (source_letter_clicks.empty())
        return nullptr;
    const auto index = static_cast<std::size_t>(letter_click_source_index) % source_letter_clicks.size();
    letter_click_source_index = static_cast<std::int32_t>((index + 1) % source_letter_clicks.size());
    return source_letter_clicks[index].get();
}

// Without a source or a clip it stays silent. The volume is set at every play because the source's
// last effect may have used another.
void AudioController::PlayEffect(AudioSource* source, const std::optional<AudioClip>& clip, float volume)
{
    if (source == nullptr || !clip)
        return;
    source->SetClip(clip);
    source->SetVolume(volume);
    source->Play();
}

void AudioController::PlayLetterClick()
{
    if (!sfxEnabled)
        return;
    AudioSource* source = NextLetterClickSource();
    if (source == nullptr || letter_clicks.empty())
        return;
    // Relies on the integer Range leaving out its upper bound: three clips give 0, 1 or 2. The
    // empty list was ruled out above.
    const auto pick = static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(letter_clicks.size())));
    PlayEffect(source, letter_clicks[pick], Vary(letter_clicks_volume));
}

void AudioController::PlayLetterBubble()
{
    if (!sfxEnabled)
        return;
    // Takes its turn in the letter click pool, so bubbles and clicks can overlap.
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
    // The null check is needed here because SetPitch comes before PlayEffect makes its own.
    if (!sfxEnabled || source_feedback == nullptr)
        return;
    source_feedback->SetPitch(1.0f);
    PlayEffect(source_feedback.get(), wrong_clip, wrong_volume);
}

void AudioController::StartCountdownLoop()
{
    // The clip is checked before the loop flag is set; otherwise a missing clip would leave the
    // shared source looping for the next effect.
    if (!sfxEnabled || source_feedback == nullptr || !countdown_loop_clip)
        return;
    source_feedback->SetLoop(true);
    PlayEffect(source_feedback.get(), countdown_loop_clip, countdown_loop_volume);
}

void AudioController::EndCountdownLoop()
{
    // Stopping is always allowed, so a loop never outlives the switch being turned off.
    if (source_feedback == nullptr)
        return;
    // Cleared because the source is shared: the next correct or wrong sound would otherwise
    // repeat.
    source_feedback->SetLoop(false);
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

// Uses the menu source, so a menu click and a game-over sound replace each other.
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
    // Pauses the layers and clears musicEnabled, so Update leaves them alone and a second call
    // returns at the check above.
    SetMusicEnabled(false);
    source_brand_campaign_results_music->SetLoop(true);
    PlayEffect(source_brand_campaign_results_music.get(), brand_campaign_results_music, 1.0f);
    OnBrandCampaignResultsMusicStarted.Raise();
}

// Does nothing unless the results music is playing, so the stopped event is raised only after a
// real stop.
void AudioController::StopResultsMusic()
{
    if (!brand_campaign_results_music || source_brand_campaign_results_music == nullptr ||
        !source_brand_campaign_results_music->isPlaying())
        return;
    source_brand_campaign_results_music->Stop();
    // Raised before the layers resume, so handlers still find musicEnabled false.
    OnBrandCampaignResultsMusicStopped.Raise();
    SetMusicEnabled(true);
}

// Any channel other than 0 to 2 gets the volume of channel 3, so a fade may ask before it knows
// that the layer exists.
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

// Level n makes layers 0 to n audible. Without a transition the volumes change at once; with one
// only the target is stored and AdvanceMusicFade moves towards it.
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
        // Covers every layer, including one caught halfway through a fade: level 2 puts layers 0
        // to 2 at their volume and layer 3 at zero.
        for (std::size_t layer = 0; layer < source_music.size(); ++layer) {
            const auto index = static_cast<std::int32_t>(layer);
            source_music[layer]->SetVolume(index <= intensity ? GetMusicChannelVolume(index) : 0.0f);
        }
        return;
    }
    if (intensity == music_intensity_target)
        return;
    music_intensity_target = intensity;
    // Hurries a fade-in that is no longer wanted. While going from 1 to 2 with a new target of 0,
    // layer 2 finishes quickly and then fades out in turn.
    if (music_intensity >= music_intensity_target && music_transition_timer > 0.0f && !music_transitioning_down)
        music_quick_transition = true;
}

// Moves one level at a time: one call starts the timer, later calls fade, and the last one changes
// music_intensity. Going from 0 to 3 takes three fades. Both periods must be above zero, or the
// timer would be set anew at each call and no level reached.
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
    // Going down fades the current top layer; going up fades the one above it.
    const std::int32_t layer = music_transitioning_down ? music_intensity : music_intensity + 1;
    AudioSource* source = layer >= 0 && static_cast<std::size_t>(layer) < source_music.size()
                              ? source_music[static_cast<std::size_t>(layer)].get()
                              : nullptr;
    // The speed-up shortens the remaining time and leaves the period alone, so the volume goes on
    // from where it is without a jump.
    music_transition_timer -= deltaSeconds * (music_quick_transition ? c_quickTransitionFactor : 1.0f);
    const float full = GetMusicChannelVolume(layer);
    if (music_transition_timer > 0.0f) {
        if (source != nullptr) {
            // With a full volume of 0.8, a period of 2 s and 0.5 s left, a fade-in stands at 0.6
            // and a fade-out at 0.2.
            source->SetVolume(music_transitioning_down
                                  ? full * (music_transition_timer / m_MusicTransitionOutPeriod)
                                  : full * (1.0f - music_transition_timer / m_MusicTransitionInPeriod));
        }
        return;
    }
    // The last step usually overshoots, so the timer is reset and the exact end volume set below.
    // If the target is still further away, the next call starts another fade.
    music_quick_transition = false;
    music_transition_timer = 0.0f;
    if (music_transitioning_down) {
        if (source != nullptr)
            source->SetVolume(0.0f);
        --music_intensity;
    } else {
        if (source != nullptr)
            source->SetVolume(full);
        ++music_intensity;
    }
}
