/*
 * Builds the campaign's two pieces of screen as trees of game objects: a banner under the results
 * screen and a popup under the given UI node. PlaceObjects creates both managers and the popup
 * once and connects the picture's click to the campaign manager, while BuildBanner leaves a hidden
 * card with empty texts. ArrangeBanner may then run repeatedly on a built banner to fit its texts
 * to a card with or without the logo. Nodes are looked up by name and clicks are bound by method
 * name, so a rename has to be made on both sides.
 */
#include "services/promotion/CampaignViews.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/promotion/BrandCampaignManager.h"
#include "services/promotion/QuendlePointsPopup.h"
#include "services/promotion/ResultsBannerManager.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"

#include <cstdio>
#include <string_view>
#include <tuple>
#include <memory>
#include <string>

namespace Quendle::BrandCampaign::CampaignViews {
namespace {

using namespace SceneKit;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);

constexpr float c_cardWidth = 960.0f;
constexpr float c_cardHeight = 330.0f;
constexpr float c_logoSize = 230.0f;
// The logo covers x 40 to 270 on the card (40 + 230), so texts beside it start at 300; without it
// they start at 50.
constexpr float c_textLeft = 300.0f;
constexpr float c_textLeftNoLogo = 50.0f;

// Logs a refused click binding and carries on: the rest of the screen is still built, but that
// click stays unconnected.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Campaign views: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

// Built on the first call and shared by later ones, hence const: a change for one banner would
// reach the others. The states run in, idle, out, gone; the first and third move on by themselves,
// while leaving needs the exit trigger.
std::shared_ptr<const Engine::AnimatorController> BannerGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto in = Clip("ui_lootsie_banner_in", 0.35f);
        // The fade is complete at 0.25 s, just as the scale overshoots to 1.04; the remaining 0.1
        // s settles the scale back to 1.
        Key(*in, "", c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
        Key(*in, "", "", "localScale", {{0.0f, 0.85f, 0.85f, 1.0f}, {0.25f, 1.04f, 1.04f, 1.0f}, {0.35f, 1.0f, 1.0f, 1.0f}});
        auto idle = Clip("ui_lootsie_banner_idle", 0.0f);
        // Holds the values the entry ends on, so there is no jump when idle takes over.
        Hold(*idle, "", c_group, "alpha", 1.0f);
        Hold(*idle, "", "", "localScale", 1.0f, 1.0f, 1.0f);
        auto out = Clip("ui_lootsie_banner_out", 0.3f);
        // The extra zeros fill the value slots a single-number key does not need, so that the
        // easing can be given after them.
        Key(*out, "", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 0.0f, 0.0f, 0.0f, 0.0f, Engine::Ease::EaseIn}});
        Key(*out, "", "", "localScale", {{0.0f, 1.0f, 1.0f, 1.0f}, {0.3f, 0.92f, 0.92f, 1.0f}});
        auto gone = Clip("ui_lootsie_banner_gone", 0.0f);
        // Keeps the card transparent after the exit; this state has no transition out in this
        // graph.
        Hold(*gone, "", c_group, "alpha", 0.0f);
        g->AddState("ui_lootsie_banner_in", in);
        g->AddState("ui_lootsie_banner_idle", idle);
        g->AddState("ui_lootsie_banner_out", out);
        g->AddState("ui_lootsie_banner_gone", gone);
        g->AddTrigger(std::string(ResultsBannerManager::c_exitTrigger));
        Add(*g, After("ui_lootsie_banner_in", "ui_lootsie_banner_idle"));
        // The exit is accepted during the entry as well as from idle, so a banner dismissed in its
        // first 0.35 s still leaves.
        for (const char* from : {"ui_lootsie_banner_in", "ui_lootsie_banner_idle"})
            Add(*g, On(from, "ui_lootsie_banner_out", std::string(ResultsBannerManager::c_exitTrigger)));
        Add(*g, After("ui_lootsie_banner_out", "ui_lootsie_banner_gone"));
        return g;
    }();
    return graph;
}

// A wrapping label that starts with no words; they have to be set after the tree is built.
Engine::Text& Text(GameObject& node, const char* font, float size, Engine::Colour colour,
                   Engine::TextAnchor alignment = Engine::TextAnchor::MiddleLeft)
{
    Engine::Text& text = Label(node, std::string(), font, size, colour, alignment);
    text.SetWrap(true);
    return text;
}

// Widens a node laid out from the parent's top-left corner by `grow` on its left, and its
// descendants with it (they keep their left edges inside it).
void Widen(GameObject& node, float grow, bool moveLeftEdge)
{
    if (auto* rect = node.GetComponent<Engine::RectTransform>()) {
        const Engine::Vector2 centre = rect->anchoredPosition();
        const Engine::Vector2 size = rect->sizeDelta();
        // Centred pivots: moving the left edge shifts the centre by half the growth.
        rect->SetAnchoredPosition({centre.x + (moveLeftEdge ? -grow : grow) * 0.5f, centre.y});
        rect->SetSizeDelta({size.x + grow, size.y});
    }
    // Children are positioned from the parent's left edge, which has already moved, so they grow
    // to the right only. Passing true here would shift them a second time.
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Widen(node.Child(i), grow, false);
}

// Moves the left edge while the right edge stays put. For a title at x 300, 620 wide, the centre
// is 610; moving to 50 grows it by 250, giving centre 485 and width 870, which still ends at 920.
// Moving right gives a negative growth and undoes this.
void MoveLeftEdge(GameObject& node, float left)
{
    const auto* rect = node.GetComponent<Engine::RectTransform>();
    if (rect == nullptr)
        return;
    const float current = rect->anchoredPosition().x - rect->sizeDelta().x * 0.5f;
    // A node already in place is left alone, so repeated calls do not add up.
    if (current != left)
        Widen(node, current - left, true);
}

} // namespace

void BuildBanner(GameObject& resultsScreen)
{
    GameObject& banner = Place(std::string(ResultsBannerManager::c_bannerName), resultsScreen, 60.0f, 1105.0f,
                               c_cardWidth, c_cardHeight);
    // The graph's alpha keys act on this group, which fades the whole card at once.
    banner.AddComponent<Engine::CanvasGroup>();
    Fill(Stretch("Backing", banner), ResultsBannerManager::DEFAULT_RESULTS_BANNER_BACKGROUND_COLOUR,
         Engine::Image::c_shapeRounded)
        .SetCornerRadius(48.0f);

    // The points programme's texts: part of the banner, never shown in this game.
    GameObject& box = Place("LayoutBox", banner, c_textLeft, 0.0f, 600.0f, 80.0f);
    for (const char* name : {"QPText", "QPBonusText", "DailyLimitText", "GLobalLimitText"})
        Text(Stretch(name, box), c_mediumFont, 34.0f, c_white).gameObject().SetActive(false);
    Text(Place("ErrorText", banner, c_textLeft, 250.0f, 600.0f, 60.0f), c_mediumFont, 30.0f, c_white)
        .gameObject()
        .SetActive(false);

    // Centre takes the middle point, so half the logo's size is added to the 40 margin.
    GameObject& logo = Centre("ProductLogo", banner, 40.0f + c_logoSize * 0.5f, c_cardHeight * 0.5f, c_logoSize, c_logoSize);
    Fill(logo, c_white, Engine::Image::c_shapeRounded).SetCornerRadius(40.0f);
    Fill(Centre("Image", logo, c_logoSize * 0.5f, c_logoSize * 0.5f, c_logoSize * 0.8f, c_logoSize * 0.8f), c_white)
        .SetRaycastTarget(false);

    // Without a link: the title and the count line.
    GameObject& plain = Place("CongratulationsText", banner, c_textLeft, 60.0f, c_cardWidth - c_textLeft - 40.0f, 100.0f);
    Text(plain, c_titleFont, 58.0f, c_white);
    // A child of the title, so its offsets count from the title's corner (60 + 105 puts it at 165
    // on the card) and it widens along with the title.
    GameObject& plainSub = Place("SubText", plain, 0.0f, 105.0f, c_cardWidth - c_textLeft - 40.0f, 110.0f);
    Text(plainSub, c_mediumFont, 40.0f, WithAlpha(c_white, 0.92f), Engine::TextAnchor::UpperLeft);

    // With a link: title, count line, a line above the link and the link as a pill.
    GameObject& linked = Place("CongratulationsPlusLink", banner, c_textLeft, 22.0f, c_cardWidth - c_textLeft - 40.0f, 72.0f);
    Text(linked, c_titleFont, 52.0f, c_white);
    Text(Place("SubText", linked, 0.0f, 74.0f, c_cardWidth - c_textLeft - 40.0f, 56.0f), c_mediumFont, 36.0f,
         WithAlpha(c_white, 0.92f));
    Text(Place("InfoText", linked, 0.0f, 132.0f, c_cardWidth - c_textLeft - 40.0f, 44.0f), c_bodyFont, 30.0f,
         WithAlpha(c_white, 0.8f));
    // The pill spans 208 to 292 on the card (22 + 186, then 84 high), inside the card's height of
    // 330.
    GameObject& link = Place("ProductLink", linked, 0.0f, 186.0f, c_cardWidth - c_textLeft - 40.0f, 84.0f);
    Fill(link, c_white, Engine::Image::c_shapePill);
    link.AddComponent<Engine::Button>().SetTransition(Engine::Button::Transition::Scale);
    // Inset by 30 on both sides of the pill: 560 wide in 620. Widening adds the same amount to
    // both, so the inset survives.
    Label(Place("LinkText", link, 30.0f, 0.0f, c_cardWidth - c_textLeft - 100.0f, 84.0f), std::string(), c_semiBoldFont,
          34.0f, c_ink, Engine::TextAnchor::MiddleCenter)
        .SetWrap(false);

    banner.AddComponent<Engine::Animator>(BannerGraph());
    banner.SetActive(false);
}

// Moves the texts only; showing or hiding the logo is left to the caller. Both layouts are moved,
// whichever is in use, and a missing one is skipped.
void ArrangeBanner(GameObject& banner, bool withLogo)
{
    const float left = withLogo ? c_textLeft : c_textLeftNoLogo;
    for (const char* name : {"CongratulationsText", "CongratulationsPlusLink"}) {
        if (GameObject* node = banner.Find(name))
            MoveLeftEdge(*node, left);
    }
}

// Builds the popup hidden and fills its component's handles along the way, so the component can
// reach the nodes without searching for them. The caller connects the picture's click.
GameObject& BuildPopup(GameObject& ui)
{
    GameObject& popup = Stretch("CampaignPopup", ui);
    auto& component = popup.AddComponent<QuendlePointsPopup>();
    // A dimmed ground that takes every touch meant for the screens below.
    Fill(Stretch("Shade", popup), WithAlpha(c_ink, 0.6f));
    GameObject& panel = Place("Panel", popup, 80.0f, 250.0f, 920.0f, 1420.0f);
    Fill(panel, Engine::Colour::FromBytes(231, 227, 215), Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);

    component.title = Engine::Handle<Engine::Text>(
        &Label(Place("Title", panel, 60.0f, 60.0f, 800.0f, 110.0f), std::string(), c_titleFont, 68.0f, c_ink));
    component.title.Get()->SetWrap(true);

    GameObject& picture = Centre("LargeImage", panel, 460.0f, 380.0f, 380.0f, 380.0f);
    Engine::Image& large = Fill(picture, c_white);
    component.large_image = Engine::Handle<Engine::Image>(&large);
    picture.AddComponent<Engine::Button>().SetTransition(Engine::Button::Transition::Scale);
    // Shares its centre with the large picture, so it starts hidden to keep the two from
    // overlapping.
    GameObject& points = Centre("QuendlePointsImage", panel, 460.0f, 380.0f, 300.0f, 300.0f);
    Fill(points, WithAlpha(c_ink, 0.1f), Engine::Image::c_shapeCircle);
    points.SetActive(false);
    component.quendlepoints_image = Engine::Handle<GameObject>(&points);

    // Two bubbles for shorter and longer text occupy the same area of the panel; both start
    // hidden.
    for (const auto& [name, y, height] : {std::tuple{"SmallBubble", 610.0f, 130.0f}, std::tuple{"LargeBubble", 600.0f, 200.0f}}) {
        GameObject& bubble = Place(name, panel, 70.0f, y, 780.0f, height);
        Fill(bubble, WithAlpha(c_ink, 0.07f), Engine::Image::c_shapeRounded).SetCornerRadius(40.0f);
        Engine::Text& text = Label(Place("Text", bubble, 40.0f, 10.0f, 700.0f, height - 20.0f), std::string(),
                                   c_mediumFont, 40.0f, c_inkSoft);
        text.SetWrap(true);
        // The order matters: index 0 is the small bubble's text and index 1 the large one's.
        component.bubble_text.emplace_back(&text);
        bubble.SetActive(false);
        (std::string_view(name) == "SmallBubble" ? component.small_bubble : component.large_bubble) =
            Engine::Handle<GameObject>(&bubble);
    }

    // The example word in tiles, over the panel (the holders sit right under the popup, where
    // it finds them); the large holder stays for the large bubble's layout.
    for (const auto& [holderName, y, tile] : {std::tuple{"ClueHolder", 1090.0f, 170.0f}, std::tuple{"ClueHolderLarge", 1090.0f, 170.0f}}) {
        GameObject& holder = Place(holderName, popup, 80.0f, y, 920.0f, tile + 40.0f);
        GameObject& letters = Stretch("LetterHolder", holder);
        for (int k = 1; k <= 4; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "Letter%02d", k);
            // Spreads four tiles evenly about the holder's middle at 460. With 170 tiles and gaps
            // of 24 the step is 194, so the centres run from 169 (k = 1) to 751 (k = 4).
            GameObject& letter = Centre(name, letters, 460.0f + (static_cast<float>(k) - 2.5f) * (tile + 24.0f),
                                        tile * 0.5f + 10.0f, tile, tile);
            // Has to come before the recolouring, which looks up the tile's parts by name and uses
            // them without a null test.
            Tile(letter, tile, false);
            letter.Find("Base")->GetComponent<Engine::Image>()->SetColour(Engine::Colour::FromBytes(232, 76, 61));
            letter.Find("Detail")->GetComponent<Engine::Image>()->SetColour(Engine::Colour::FromBytes(196, 58, 44));
            letter.Find("Shadow")->GetComponent<Engine::Image>()->SetColour(Engine::Colour::FromBytes(176, 48, 36));
            letter.Find("Text")->GetComponent<Engine::Text>()->SetColour(c_white);
        }
        if (std::string_view(holderName) == "ClueHolderLarge")
            holder.SetActive(false);
    }
    // Sits in the panel, not in the holder: 250 + 1070 puts it at 1320 on the popup, 20 below the
    // tiles' holder, which ends at 1300.
    Engine::Text& subtext = Label(Place("WordSubText", panel, 60.0f, 1070.0f, 800.0f, 80.0f), std::string(), c_mediumFont,
                                  38.0f, c_inkSoft);
    subtext.SetWrap(true);
    component.word_subtext.emplace_back(&subtext);
    GameObject& smallLogo = Centre("QuendlePointsLogo", panel, 820.0f, 100.0f, 90.0f, 90.0f);
    Fill(smallLogo, WithAlpha(c_ink, 0.1f), Engine::Image::c_shapeCircle);
    component.quendlepoints_logo = Engine::Handle<GameObject>(&smallLogo);

    GameObject& close = Place("CloseButton", panel, 260.0f, 1220.0f, 400.0f, 130.0f);
    Bind(PillButton(close, "ID_CAMPAIGN_POPUP_CLOSE", BackgroundScript::bg_colour_blue, c_white, 56.0f).AddClickBinding(component, "ClosePopup"));
    popup.SetActive(false);
    return popup;
}

// Does nothing when a campaign manager already exists, so calling it again adds no second popup or
// manager. The results banner is not built here.
void PlaceObjects(GameObject& ui)
{
    if (BrandCampaignManager::Find() != nullptr)
        return;
    GameObject& node = GameObject::Create(std::string(BrandCampaignManager::c_objectName));
    auto& manager = node.AddComponent<BrandCampaignManager>();
    auto& banner = node.AddComponent<ResultsBannerManager>();
    // Gives the banner manager its link to the campaign manager directly, as both sit on the same
    // node.
    banner.brand_campaign_manager = Engine::Handle<BrandCampaignManager>(&manager);
    GameObject& popup = BuildPopup(ui);
    manager.campaign_upsell = Engine::Handle<QuendlePointsPopup>(popup.GetComponent<QuendlePointsPopup>());
    // Connected here because the target is the manager, which BuildPopup does not know; the close
    // button targets the popup's own component and is bound there.
    if (auto* button = popup.Find("Panel/LargeImage")->GetComponent<Engine::Button>())
        Bind(button->AddClickBinding(manager, "OnUpsellImagePressed"));
}

} // namespace Quendle::BrandCampaign::CampaignViews
