/*
 * Fills the audio settings from a data asset: clip names, two lists of clip names, and volumes.
 * Tables pair each authored field name with the member it lands in, and small helpers do the
 * reading that needs a check. List elements are assets of a type of their own, private to this
 * code, so RegisterAssetTypes has to register both types before a settings asset with lists can be
 * read. A wrong element or volume is reported through Reject on the reader, and ReadFields still
 * goes on to the fields after it.
 */
#include "ui/audio/AudioControllerData.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"

#include <memory>

namespace {

class AudioClipNameAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = AudioControllerData::c_clipNameTypeName;
    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string name;

protected:
    void ReadFields(Engine::AssetFields& fields) override { fields.ReadString("name", name); }
};

// Appends the names in authored order. The first element of another type rejects the field and
// ends the loop, so the names before it are already in `out`. A null element is caught the same
// way, since dynamic_cast of null gives null.
void ReadNames(Engine::AssetFields& fields, std::string_view field, std::vector<std::string>& out)
{
    std::vector<std::shared_ptr<Engine::DataAsset>> authored;
    fields.ReadAssetList(field, authored);
    for (const std::shared_ptr<Engine::DataAsset>& element : authored) {
        const auto* clip = dynamic_cast<const AudioClipNameAsset*>(element.get());
        if (clip == nullptr) {
            fields.Reject(field, "holds an element that is not a clip name");
            return;
        }
        out.push_back(clip->name);
    }
}

void ReadVolume(Engine::AssetFields& fields, std::string_view field, double& out)
{
    fields.ReadDouble(field, out);
    // The test is written as a negated range so that NaN is rejected too, as each comparison with
    // NaN is false. 0 and 1 pass, 1.2 does not; by then the value is already in `out`.
    if (!(out >= 0.0 && out <= 1.0))
        fields.Reject(field, "is not a volume from 0 to 1");
}

} // namespace

void AudioControllerData::RegisterAssetTypes()
{
    Engine::DataAssetRegistry::Register<AudioControllerData>();
    Engine::DataAssetRegistry::Register<AudioClipNameAsset>();
}

void AudioControllerData::ReadFields(Engine::AssetFields& fields)
{
    // The string is the key in the authored data, so renaming a member is free but changing its
    // key breaks existing assets.
    const std::pair<std::string_view, std::string*> clips[] = {
        {"menu_button_click_clip", &menu_button_click_clip},
        {"back_button_click_clip", &back_button_click_clip},
        {"correct_clip", &correct_clip},
        {"bonus_clip", &bonus_clip},
        {"wrong_clip", &wrong_clip},
        {"game_over_clip", &game_over_clip},
        {"game_over_score_clip", &game_over_score_clip},
        {"game_over_high_score_clip", &game_over_high_score_clip},
        {"letter_bubble_clip", &letter_bubble_clip},
        {"countdown_loop_clip", &countdown_loop_clip},
    };
    for (const auto& [field, target] : clips)
        fields.ReadString(field, *target);
    ReadNames(fields, "letter_clicks", letter_clicks);
    ReadNames(fields, "music_clips", music_clips);

    const std::pair<std::string_view, double*> volumes[] = {
        {"menu_button_click_volume", &menu_button_click_volume},
        {"back_button_click_volume", &back_button_click_volume},
        {"correct_volume", &correct_volume},
        {"bonus_volume", &bonus_volume},
        {"wrong_volume", &wrong_volume},
        {"game_over_volume", &game_over_volume},
        {"game_over_score_volume", &game_over_score_volume},
        {"game_over_high_score_volume", &game_over_high_score_volume},
        {"letter_clicks_volume", &letter_clicks_volume},
        {"letter_bubble_volume", &letter_bubble_volume},
        {"countdown_loop_volume", &countdown_loop_volume},
        {"music_channel_0_volume", &music_channel_0_volume},
        {"music_channel_1_volume", &music_channel_1_volume},
        {"music_channel_2_volume", &music_channel_2_volume},
        {"music_channel_3_volume", &music_channel_3_volume},
    };
    for (const auto& [field, target] : volumes)
        ReadVolume(fields, field, *target);
}
