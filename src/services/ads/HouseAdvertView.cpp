/*
 * Turns what the ad SDK holds into canvas nodes and turns presses on them back into SDK calls.
 * Once a frame Sync compares the SDK's banner and running advert with those last built; a
 * difference, or a node that was lost, takes the old one down before the new one is built. Buttons
 * reach the press methods by name, and these pass the press on only while the SDK lives. Each
 * Shown slot ties an advert, its node and its run-time picture together, so that they are released
 * together.
 */
#include "services/ads/HouseAdvertView.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/RuntimeArt.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/ads/DesktopAdMediationSdk.h"

namespace Quendle::Advertising {

namespace {

using Engine::Colour;
using Engine::GameObject;
using Engine::Vector2;

constexpr Colour c_ink = Colour::FromBytes(60, 56, 48);
constexpr Colour c_inkSoft = Colour::FromBytes(90, 84, 72);
constexpr Colour c_panel = Colour::FromBytes(231, 227, 215);
constexpr Colour c_shade = Colour::FromBytes(38, 34, 29);
constexpr Colour c_action = Colour::FromBytes(200, 66, 53);
constexpr Colour c_tag = Colour::FromBytes(209, 146, 35);
constexpr Colour c_white = Colour::FromBytes(255, 255, 255);
constexpr const char* c_titleFont = "LeagueSpartan-Bold";
constexpr const char* c_bodyFont = "Inter-Regular";
constexpr const char* c_closeArt = "Art/close";

// The full-screen advert's card, from its top down (canvas units).
constexpr float c_cardHeight = 1316.0f;
constexpr float c_cardMargin = 60.0f;
constexpr float c_picture = 680.0f;
constexpr float c_closeSize = 120.0f;
// Headlines and actions up to this many characters fit one line at the larger size.
constexpr std::size_t c_shortHeadline = 24;
constexpr std::size_t c_shortAction = 22;

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (those of the form 10xxxxxx).
// An "é" is stored as C3 A9: C3 counts, A9 does not, so it adds one and accented texts do not drop
// to the smaller font early.
std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

GameObject& Node(std::string name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 position,
                 Vector2 size)
{
    GameObject& node = GameObject::Create(std::move(name), &parent);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(anchorMin, anchorMax);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return node;
}

GameObject& Stretch(std::string name, GameObject& parent)
{
    return Node(std::move(name), parent, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f});
}

// A node of `parent`'s width less `inset` on each side, `height` tall, `top` below its top.
GameObject& Row(std::string name, GameObject& parent, float top, float height, float inset)
{
    // The anchors span the parent's width, so the size's x is a difference from that width: an
    // inset of 60 gives -120. Anchor and pivot lie on the top edge and y grows upwards, hence the
    // negated `top`.
    return Node(std::move(name), parent, {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -top}, {-2.0f * inset, height});
}

Engine::Image& Fill(GameObject& node, Colour colour, std::string_view sprite = {})
{
    auto& image = node.AddComponent<Engine::Image>();
    image.SetColour(colour);
    image.SetSprite(std::string(sprite));
    return image;
}

Engine::Text& Label(GameObject& node, std::string text, const char* font, float size, Colour colour,
                    Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter)
{
    auto& label = node.AddComponent<Engine::Text>();
    // Advert texts come from a server: shown as they are, never as markup.
    label.SetRichText(false);
    label.SetText(std::move(text));
    label.SetFont(font);
    label.SetFontSize(size);
    label.SetColour(colour);
    label.SetAlignment(alignment);
    label.SetWrap(true);
    return label;
}

// The method is found by its name, so it must be one of those registered in BindMembers. A name
// that does not bind is logged and leaves a button that does nothing when pressed.
void Bind(GameObject& node, HouseAdvertView& view, const char* method)
{
    auto& button = node.AddComponent<Engine::Button>();
    if (button.AddClickBinding(view, method) != Engine::BindError::None)
        Engine::Console::Error(std::string("Ads: cannot bind ") + method);
}

// The small "Ad" mark every advert carries, its `pivot` at `anchor` of the parent.
void Tag(GameObject& parent, Vector2 anchor, Vector2 pivot, Vector2 position, float height)
{
    // The size follows from the height alone: a height of 40 gives a mark 68 wide with text of
    // size 24.8.
    GameObject& tag = Node("Tag", parent, anchor, anchor, pivot, position, {height * 1.7f, height});
    Fill(tag, c_tag, Engine::Image::c_shapePill).SetRaycastTarget(false);
    Label(Stretch("Text", tag), "Ad", c_titleFont, height * 0.62f, c_white);
}

// Every type other than image/png is registered as SVG. The returned name must later go to
// RuntimeArt::Remove, or the picture stays registered after its advert has gone.
std::string AddArt(const HouseAdvert& advert)
{
    const auto format = advert.imageType == "image/png" ? Engine::RuntimeArt::Format::Png : Engine::RuntimeArt::Format::Svg;
    return Engine::RuntimeArt::Add(format, advert.image);
}

} // namespace

HouseAdvertView::~HouseAdvertView()
{
    // Covers a view that is destroyed with art still in its slots. Take and OnDestroy empty the
    // slots they release, so nothing is removed a second time here.
    if (!m_banner.art.empty())
        Engine::RuntimeArt::Remove(m_banner.art);
    if (!m_advert.art.empty())
        Engine::RuntimeArt::Remove(m_advert.art);
}

void HouseAdvertView::BindMembers(Engine::TypeBinder<HouseAdvertView>& binder)
{
    // These names must match the strings given to Bind when the banner and the advert are built.
    binder.Method("OnBannerPressed", &HouseAdvertView::OnBannerPressed);
    binder.Method("OnAdvertPressed", &HouseAdvertView::OnAdvertPressed);
    binder.Method("OnClosePressed", &HouseAdvertView::OnClosePressed);
}

HouseAdvertView* HouseAdvertView::Create(std::weak_ptr<DesktopAdMediationSdk> sdk)
{
    if (!Engine::Runtime::IsPlaying())
        return nullptr;
    GameObject& root = GameObject::Create(std::string(c_objectName));
    root.AddComponent<Engine::Canvas>();
    auto& view = root.AddComponent<HouseAdvertView>();
    // Held weakly, so the view does not keep the SDK alive. Once the SDK is gone, Sync sees
    // neither banner nor advert and clears both.
    view.m_sdk = std::move(sdk);
    GameObject::DontDestroyOnLoad(root);
    return &view;
}

bool HouseAdvertView::HandleBackKey()
{
    for (HouseAdvertView* view : GameObject::FindObjectsOfType<HouseAdvertView>()) {
        // A banner alone does not take the key; only a live full-screen node does, and the search
        // ends at the first view that has one.
        if (view->AdvertNode() != nullptr) {
            view->OnClosePressed();
            return true;
        }
    }
    return false;
}

void HouseAdvertView::OnBannerPressed()
{
    if (const std::shared_ptr<DesktopAdMediationSdk> sdk = m_sdk.lock())
        sdk->ClickBanner();
}

void HouseAdvertView::OnAdvertPressed()
{
    if (const std::shared_ptr<DesktopAdMediationSdk> sdk = m_sdk.lock())
        sdk->ClickInterstitial();
}

void HouseAdvertView::OnClosePressed()
{
    // The SDK is told first, since the slot emptied below no longer matches an advert the SDK
    // might still be running, and the next Sync would then build it again.
    if (const std::shared_ptr<DesktopAdMediationSdk> sdk = m_sdk.lock())
        sdk->CloseInterstitial();
    // Gone from the screen at once, whatever the SDK makes of it.
    Take(m_advert);
}

GameObject* HouseAdvertView::BannerNode() const { return m_banner.node.Get(); }

GameObject* HouseAdvertView::AdvertNode() const { return m_advert.node.Get(); }

void HouseAdvertView::LateUpdate() { Sync(); }

void HouseAdvertView::OnDestroy()
{
    // The nodes go with this object; only the pictures are let go here.
    for (Shown* shown : {&m_banner, &m_advert}) {
        Engine::RuntimeArt::Remove(shown->art);
        *shown = {};
    }
}

void HouseAdvertView::Take(Shown& shown)
{
    // The handle is empty when the node was already destroyed elsewhere; the art and the slot
    // still have to be cleared in that case.
    if (GameObject* node = shown.node.Get())
        Engine::Destroy(*node);
    Engine::RuntimeArt::Remove(shown.art);
    shown = {};
}

void HouseAdvertView::Sync()
{
    // The lock is held for the whole pass, so `sdk` is valid wherever `banner` or `advert` is set.
    const std::shared_ptr<DesktopAdMediationSdk> sdk = m_sdk.lock();
    const std::shared_ptr<const HouseAdvert> banner = sdk ? sdk->ShownBanner() : nullptr;
    const std::shared_ptr<const HouseAdvert> advert = sdk ? sdk->RunningInterstitial() : nullptr;
    // Adverts are compared by pointer, not by content. That is reliable because the slot keeps the
    // old advert alive, so a new one cannot reuse its address. The second test rebuilds an
    // unchanged advert whose node has been destroyed.
    if (banner != m_banner.advert || (banner && !m_banner.node)) {
        Take(m_banner);
        if (banner) {
            // Must be set before building, as BuildBanner reads the advert from the slot.
            m_banner.advert = banner;
            BuildBanner(sdk->BannerPosition() == AdSdkBannerPosition::Top);
        }
    }
    if (advert != m_advert.advert || (advert && !m_advert.node)) {
        Take(m_advert);
        if (advert) {
            m_advert.advert = advert;
            BuildAdvert();
        }
    }
}

void HouseAdvertView::BuildBanner(bool top)
{
    const HouseAdvert& advert = *m_banner.advert;
    m_banner.art = AddArt(advert);
    // One number serves as both anchor and pivot: 1 pins the strip's top to the window's top, 0
    // its bottom to the window's bottom.
    const float edge = top ? 1.0f : 0.0f;
    GameObject& strip = Node("Banner", gameObject(), {0.5f, edge}, {0.5f, edge}, {0.5f, edge}, {0.0f, 0.0f},
                             {c_bannerWidth, c_bannerHeight});
    // Without the stored node, Sync would take the strip for lost and rebuild it every frame.
    m_banner.node = strip;
    // Always under a full-screen advert, whichever came first.
    strip.SetSiblingIndex(0);
    Fill(strip, c_white, m_banner.art);
    Bind(strip, *this, "OnBannerPressed");
    // Beside the strip, in the band, not over the advertiser's picture.
    Tag(strip, {0.0f, 0.5f}, {1.0f, 0.5f}, {-12.0f, 0.0f}, 40.0f);
}

void HouseAdvertView::BuildAdvert()
{
    const HouseAdvert& advert = *m_advert.advert;
    m_advert.art = AddArt(advert);

    GameObject& root = Stretch("Interstitial", gameObject());
    m_advert.node = root;
    // Opaque over the whole window, margins included: the game neither shows nor takes
    // touches while the advert runs.
    Fill(root, c_shade).SetFillWindow(true);

    // Stretched across the window less 60 on each side (-120 in all), and centred 40 below the
    // middle.
    GameObject& card = Node("Card", root, {0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, -40.0f},
                            {-2.0f * c_cardMargin, c_cardHeight});
    auto& panel = Fill(card, c_panel, Engine::Image::c_shapeRounded);
    panel.SetCornerRadius(56.0f);

    GameObject& picture = Node("Picture", card, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {c_picture, c_picture});
    Fill(picture, c_white, m_advert.art);
    Bind(picture, *this, "OnAdvertPressed");

    // Room for the longest texts the SDK keeps: a headline of two lines at the smaller
    // size, a body of four lines, an action of one line at the smaller size.
    float y = 50.0f + c_picture + 36.0f;
    // A headline of 24 characters is still set at 60; one of 25 drops to 46.
    const float headlineSize = Characters(advert.headline) <= c_shortHeadline ? 60.0f : 46.0f;
    Label(Row("Headline", card, y, 120.0f, 60.0f), advert.headline, c_titleFont, headlineSize, c_ink);
    y += 120.0f + 8.0f;
    Label(Row("Body", card, y, 210.0f, 70.0f), advert.body, c_bodyFont, 38.0f, c_inkSoft, Engine::TextAnchor::UpperCenter);
    y += 210.0f + 26.0f;

    // The rows add up from the card's top: headline at 766 (50 + 680 + 36), body at 894, action at
    // 1130. The action ends at 1260, leaving 56 of the card's 1316, so a taller row here needs a
    // taller card.
    GameObject& action = Row("Action", card, y, 130.0f, 100.0f);
    Fill(action, c_action, Engine::Image::c_shapePill);
    Bind(action, *this, "OnAdvertPressed");
    action.GetComponent<Engine::Button>()->SetTransition(Engine::Button::Transition::Scale);
    // The label does not wrap, so the smaller size is what makes room for an action of 23
    // characters or more.
    const float actionSize = Characters(advert.action) <= c_shortAction ? 50.0f : 38.0f;
    Label(Stretch("Text", action), advert.action, c_titleFont, actionSize, c_white).SetWrap(false);

    Tag(card, {0.0f, 1.0f}, {0.0f, 1.0f}, {30.0f, -30.0f}, 46.0f);

    // A child of the root, not of the card, so it stays in the window's corner whatever the card's
    // size; made after the card, it lies above it.
    GameObject& close = Node("Close", root, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-36.0f, -36.0f}, {c_closeSize, c_closeSize});
    Fill(close, Engine::Colour::FromBytes(255, 255, 255, 235), Engine::Image::c_shapeCircle);
    Bind(close, *this, "OnClosePressed");
    close.GetComponent<Engine::Button>()->SetTransition(Engine::Button::Transition::Scale);
    GameObject& cross = Node("Cross", close, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 56.0f});
    // Takes no pointer hits itself, so a press on the cross counts for the button beneath.
    Fill(cross, c_ink, c_closeArt).SetRaycastTarget(false);
}

} // namespace Quendle::Advertising
