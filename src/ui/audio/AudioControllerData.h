#pragma once
// The audio player's authored settings: which clip (by resource name) plays for each
// sound, and the authored volumes. Read from the data asset "Audio/AudioController"
// (type "AudioControllerData"); each clip list is a list of "AudioClipName" elements with a
// "name". Absent fields keep the defaults (no clip, volume 1); a volume outside 0..1
// rejects the asset. Plain data once loaded.

#include "engine/assets/DataAsset.h"

#include <string>
#include <string_view>
#include <vector>

class AudioControllerData : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "AudioControllerData";
    static constexpr std::string_view c_clipNameTypeName = "AudioClipName";
    static constexpr std::string_view c_sceneDataName = "Audio/AudioController";

    std::string_view TypeName() const override { return TYPE_NAME; }
    static void RegisterAssetTypes();

    std::string menu_button_click_clip, back_button_click_clip, correct_clip, bonus_clip, wrong_clip, game_over_clip,
        game_over_score_clip, game_over_high_score_clip, letter_bubble_clip, countdown_loop_clip;
    std::vector<std::string> letter_clicks, music_clips;

    double menu_button_click_volume = 1.0, back_button_click_volume = 1.0, correct_volume = 1.0, bonus_volume = 1.0,
           wrong_volume = 1.0, game_over_volume = 1.0, game_over_score_volume = 1.0,
           game_over_high_score_volume = 1.0, letter_clicks_volume = 1.0, letter_bubble_volume = 1.0,
           countdown_loop_volume = 1.0;
    double music_channel_0_volume = 1.0, music_channel_1_volume = 1.0, music_channel_2_volume = 1.0,
           music_channel_3_volume = 1.0;

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};
