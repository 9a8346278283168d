/*
 * Writes the campaign's texts and pictures into the popup's widgets. Text setters pass their keys
 * through Localise, while the picture and visibility setters switch objects on and off. The
 * setters can be called in any order, except that SetLargeImage with a picture also hides the
 * points image, so a later SetQuendlePointsImageVisible wins. LaunchPopup then shows whatever was
 * written last.
 */
#include "services/promotion/QuendlePointsPopup.h"

#include "core/pools/FormatArg.h"
#include "core/pools/FormatError.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/promotion/CampaignBundle.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"

#include <array>
#include <cstdio>

namespace Quendle::BrandCampaign {
namespace {

// The characters of a UTF-8 word, one text each.
std::vector<std::string> Characters(std::string_view word)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < word.size();) {
        std::size_t length = 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xc0 gives 0x80 and the
        // character grows up to the next lead byte: 0xC3 0xA9 makes one entry of two bytes.
        // Starting length at 1 keeps the loop moving even over a stray continuation byte.
        while (i + length < word.size() && (static_cast<unsigned char>(word[i + length]) & 0xc0) == 0x80)
            ++length;
        characters.emplace_back(word.substr(i, length));
        i += length;
    }
    return characters;
}

} // namespace

void QuendlePointsPopup::BindMembers(Engine::TypeBinder<QuendlePointsPopup>& binder)
{
    binder.Method("ClosePopup", &QuendlePointsPopup::ClosePopup);
    binder.Method("LaunchPopup", &QuendlePointsPopup::LaunchPopup);
}

std::string QuendlePointsPopup::Localise(std::string_view key, const std::optional<std::string>& parameter)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    if (table == nullptr)
        return std::string(key);
    // An absent parameter skips formatting altogether, while an empty string counts as given and
    // is formatted in.
    if (!parameter)
        return table->Translate(key);
    const std::array<Core::FormatArg, 1> values{Core::FormatArg(*parameter)};
    try {
        return table->TranslateWithParameter(key, values);
    } catch (const Core::FormatError&) {
        return table->Translate(key);
    }
}

void QuendlePointsPopup::SetTitle(const std::string& title_key)
{
    if (Engine::Text* text = title.Get())
        text->SetText(Localise(title_key));
}

void QuendlePointsPopup::SetLargeImage(const std::string& image)
{
    Engine::Image* picture = large_image.Get();
    if (picture == nullptr)
        return;
    // Set on both paths, so a picture hidden by an earlier empty name comes back with the next
    // one. An empty name leaves the points image as it was.
    picture->gameObject().SetActive(!image.empty());
    if (image.empty())
        return;
    picture->SetSprite(image);
    SetQuendlePointsImageVisible(false);
}

void QuendlePointsPopup::SetQuendlePointsImageVisible(bool visible)
{
    if (Engine::GameObject* node = quendlepoints_image.Get())
        node->SetActive(visible);
}

void QuendlePointsPopup::SetBubbleText(const std::string& text_key, const std::string& format_param, bool show_large_bubble)
{
    // Returning here leaves both bubbles with the visibility they had.
    if (bubble_text.empty())
        return;
    // Every text in the list gets the same words, whichever bubble it sits in, so the flag below
    // merely picks the bubble to show.
    for (const auto& handle : bubble_text) {
        if (Engine::Text* text = handle.Get())
            text->SetText(Localise(text_key, format_param));
    }
    if (Engine::GameObject* node = small_bubble.Get())
        node->SetActive(!show_large_bubble);
    if (Engine::GameObject* node = large_bubble.Get())
        node->SetActive(show_large_bubble);
}

void QuendlePointsPopup::SetWordSubText(const std::string& text_key, const std::string& format_param)
{
    for (const auto& handle : word_subtext) {
        if (Engine::Text* text = handle.Get())
            text->SetText(Localise(text_key, format_param));
    }
}

void QuendlePointsPopup::SetExampleWord(const std::string& word)
{
    const std::vector<std::string> letters = Characters(word);
    for (const char* holder : {"ClueHolder", "ClueHolderLarge"}) {
        for (int k = 1; k <= 4; ++k) {
            char path[64];
            // The longest path, under ClueHolderLarge, has 42 characters and fits with its
            // terminator. A much longer name would be cut by snprintf, and the lookup would then
            // miss its node.
            std::snprintf(path, sizeof path, "%s/LetterHolder/Letter%02d/Text", holder, k);
            Engine::GameObject* node = gameObject().Find(path);
            Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
            // Tiles count from 1 and letters from 0, so k = 2 writes letters[1] into Letter02. The
            // size test keeps a word of fewer than four characters from being read past its end;
            // characters after the fourth are not used.
            if (text != nullptr && static_cast<std::size_t>(k) <= letters.size())
                text->SetText(letters[static_cast<std::size_t>(k - 1)]);
        }
    }
}

void QuendlePointsPopup::SetQuendlePointsSmallLogoVisible(bool visible)
{
    if (Engine::GameObject* node = quendlepoints_logo.Get())
        node->SetActive(visible);
}

void QuendlePointsPopup::LaunchPopup() { gameObject().SetActive(true); }

// Hiding keeps the contents, so the setters need to run again before the next launch if the popup
// is to say something else.
void QuendlePointsPopup::ClosePopup() { gameObject().SetActive(false); }

} // namespace Quendle::BrandCampaign
