#pragma once
// The sponsor popup the campaign manager fills and opens every few games: a title, a large
// image, a speech bubble (small or large), an example word in two holders of four letter
// tiles ("ClueHolder/LetterHolder/Letter01/Text" ... "Letter04", and the same under
// "ClueHolderLarge"), a subtext under the word and the points programme's pictures, which
// this game keeps hidden. Texts are keys of the game's string table (where the campaign's
// own texts are merged), translated at once and shown as plain text. Each setter does
// nothing when the element it needs is not set. LaunchPopup activates the popup's own
// object; its close control hides it again. Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

namespace Quendle::BrandCampaign {

class QuendlePointsPopup final : public Engine::Component {
    ENGINE_COMPONENT(QuendlePointsPopup, "Quendle.BrandCampaign.QuendlePointsPopup")

public:
    static void BindMembers(Engine::TypeBinder<QuendlePointsPopup>& binder);

    // The key's text in the game's string table, formatted with `parameter` when given (a
    // text that does not format shows unformatted); the key itself without a table.
    static std::string Localise(std::string_view key, const std::optional<std::string>& parameter = std::nullopt);

    void SetTitle(const std::string& title_key);
    // Art by resource name; empty hides the large image.
    void SetLargeImage(const std::string& image);
    void SetQuendlePointsImageVisible(bool visible);
    void SetBubbleText(const std::string& text_key, const std::string& format_param, bool show_large_bubble);
    void SetWordSubText(const std::string& text_key, const std::string& format_param);
    void SetExampleWord(const std::string& word);
    void SetQuendlePointsSmallLogoVisible(bool visible);
    void LaunchPopup();
    // The close control.
    void ClosePopup();

    Engine::Handle<Engine::Text> title;
    Engine::Handle<Engine::Image> large_image;
    Engine::Handle<Engine::GameObject> quendlepoints_image;
    Engine::Handle<Engine::GameObject> small_bubble;
    Engine::Handle<Engine::GameObject> large_bubble;
    std::vector<Engine::Handle<Engine::Text>> bubble_text;
    std::vector<Engine::Handle<Engine::Text>> word_subtext;
    Engine::Handle<Engine::GameObject> quendlepoints_logo;
};

} // namespace Quendle::BrandCampaign
