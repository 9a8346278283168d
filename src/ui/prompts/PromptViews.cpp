/*
 * Builds the node trees of the three prompts in code and adds their windows to the animator graph.
 * Each builder makes an inactive screen node with its component and two sibling faces, "Upsell"
 * and "Thanks", the names by which the component later finds and swaps them. Buttons reach the
 * component by method name, so a name used here must also be registered in that screen's
 * BindMembers. AddWindows addresses the same nodes by path, so the screen, face and panel names
 * have to stay equal in both halves.
 */
#include "ui/prompts/PromptViews.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/UISceneBase.h"
#include "ui/prompts/FacebookConnectUpsellScreen.h"
#include "ui/prompts/PushNotificationUpsellScreen.h"
#include "ui/prompts/RateGameUpsellScreen.h"
#include "ui/screens/SettingsView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::GameObject;

// 90 + 900 leaves an equal margin of 90 on the right of a face 1080 units wide.
constexpr float c_cardX = 90.0f;
constexpr float c_cardWidth = 900.0f;

// A refused binding is logged and building goes on; the button then exists but lacks that one
// action.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Prompts: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

// A card of `height` centred on the window, with a soft shadow, an icon disc over its top
// edge and a title; returns the card ("Panel").
GameObject& Card(GameObject& face, float height, const char* art, Engine::Colour accent, const char* titleKey)
{
    // The extra 40 sets the card slightly below the exact middle: a height of 900 gives 510 + 40 =
    // 550, so the card runs from 550 to 1450.
    const float top = (1920.0f - height) * 0.5f + 40.0f;
    // Made before the panel, and 18 units lower, so that it shows as a rim under the card's bottom
    // edge.
    GameObject& shadow = Place("Shadow", face, c_cardX, top + 18.0f, c_cardWidth, height);
    Fill(shadow, WithAlpha(c_ink, 0.16f), Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);
    GameObject& panel = Place("Panel", face, c_cardX, top, c_cardWidth, height);
    Fill(panel, c_white, Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);
    // Centred on the panel's top edge, so 100 of its 200 units stand above the card. The disc and
    // glyph are no raycast targets, because decoration should not take pointer hits.
    GameObject& icon = Centre("Icon", panel, c_cardWidth * 0.5f, 0.0f, 200.0f, 200.0f);
    Fill(icon, accent, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    Fill(Centre("Glyph", icon, 100.0f, 100.0f, 110.0f, 110.0f), c_white, art).SetRaycastTarget(false);
    GameLabel(Place("Title", panel, 50.0f, 130.0f, 800.0f, 110.0f), titleKey, c_titleFont, 72.0f, c_ink);
    return panel;
}

GameObject& Body(GameObject& panel, const char* key, float y, float height)
{
    GameObject& body = Place("Body", panel, 70.0f, y, 760.0f, height);
    GameLabel(body, key, c_mediumFont, 44.0f, c_inkSoft).SetWrap(true);
    return body;
}

// The offer (coloured) and the way out (faint, pressed by the back key too).
Engine::Button& Offer(GameObject& panel, const char* name, const char* key, Engine::Colour accent, float y)
{
    GameObject& node = Place(name, panel, 110.0f, y, 680.0f, 140.0f);
    return PillButton(node, key, accent, c_white, 56.0f);
}

// `extra` names one more method of the screen to call on the same click, bound ahead of the leave
// trigger; null means the button only sounds and leaves.
void NotNow(GameObject& panel, UISceneBase& screen, const char* key, float y, const char* extra = nullptr)
{
    GameObject& node = Place("LaterButton", panel, 110.0f, y, 680.0f, 130.0f);
    // The back key clicks every active node with this tag. The continue button of the thanks face
    // carries it too, so one press stays one click only while a single face is active.
    node.SetTag(std::string(UISceneBase::c_commonBackTag));
    Engine::Button& button = PillButton(node, key, WithAlpha(c_ink, 0.08f), c_inkSoft, 48.0f);
    Bind(button.AddClickBinding(screen, "PlayAudio_BackClick"));
    if (extra != nullptr)
        Bind(button.AddClickBinding(screen, extra));
    Bind(button.AddClickBinding(screen, "SetMainFlowTrigger", std::string(PromptViews::c_leaveTrigger)));
}

// The thank-you card: icon, a message and one button going on (the back key's too).
void Thanks(GameObject& screen, UISceneBase& component, const char* art, Engine::Colour accent, const char* key)
{
    GameObject& thanks = Stretch("Thanks", screen);
    GameObject& panel = Card(thanks, 620.0f, art, accent, key);
    // Dereferenced unchecked because Card creates a "Title" child every time.
    GameObject& title = *panel.Find("Title");
    title.GetComponent<Engine::Text>()->SetWrap(true);
    title.GetComponent<Engine::Text>()->SetFontSize(60.0f);
    auto* rect = title.GetComponent<Engine::RectTransform>();
    // The title doubles as the message here, so it gets room for wrapped lines: 200 units around a
    // centre 240 below the top run from 140 to 340, clear of the button at 400.
    rect->SetSizeDelta({800.0f, 200.0f});
    rect->SetAnchoredPosition({450.0f, -240.0f});
    GameObject& next = Place("ContinueButton", panel, 110.0f, 400.0f, 680.0f, 140.0f);
    next.SetTag(std::string(UISceneBase::c_commonBackTag));
    Engine::Button& button = PillButton(next, "ID_GAMEOVER_CONTINUE", accent, c_white, 56.0f);
    Bind(button.AddClickBinding(component, "PlayAudio_MenuClick"));
    Bind(button.AddClickBinding(component, "SetMainFlowTrigger", std::string(PromptViews::c_leaveTrigger)));
    // Hidden until ShowThanks; the question face starts active.
    thanks.SetActive(false);
}

// The screen type is deduced from the caller's pointer, which is also filled with the new
// component so that the buttons can be bound to it.
template <typename Screen>
GameObject& Screen_(GameObject& menu, const char* name, Screen*& component)
{
    GameObject& screen = Stretch(name, menu);
    screen.AddComponent<Engine::CanvasGroup>();
    component = &screen.AddComponent<Screen>();
    return screen;
}

} // namespace

namespace PromptViews {

GameObject& BuildRateGameUpsell(GameObject& menu)
{
    RateGameUpsellScreen* rate = nullptr;
    GameObject& screen = Screen_(menu, "RateGameUpsell", rate);
    const Engine::Colour accent = c_gold;
    GameObject& question = Stretch("Upsell", screen);
    GameObject& panel = Card(question, 900.0f, "Art/star", accent, "ID_RATE_GAME_TITLE");
    Body(panel, "ID_RATE_GAME_BODY", 250.0f, 180.0f);
    GameObject& stars = Place("Stars", panel, 150.0f, 440.0f, 600.0f, 90.0f);
    // Centres fall at 60, 180, 300, 420 and 540. With stars 84 wide the row starts at 18 and ends
    // at 582, leaving equal margins in the 600-unit strip.
    for (int i = 0; i < 5; ++i)
        Fill(Centre("Star" + std::to_string(i), stars, 60.0f + 120.0f * static_cast<float>(i), 45.0f, 84.0f, 84.0f),
             accent, "Art/star")
            .SetRaycastTarget(false);
    Engine::Button& offer = Offer(panel, "RateButton", "ID_RATE_GAME_RATE", BackgroundScript::bg_colour_red, 560.0f);
    Bind(offer.AddClickBinding(*rate, "PlayAudio_MenuClick"));
    Bind(offer.AddClickBinding(*rate, "OnRateGame"));
    // This prompt stores its postponement from the button, not on entry, hence the extra method.
    NotNow(panel, *rate, "ID_RATE_GAME_LATER", 724.0f, "OnRateGameLater");
    Thanks(screen, *rate, "Art/star", accent, "ID_RATE_GAME_THANKS");
    screen.SetActive(false);
    return screen;
}

GameObject& BuildFacebookConnectUpsell(GameObject& menu)
{
    FacebookConnectUpsellScreen* connect = nullptr;
    GameObject& screen = Screen_(menu, "FacebookConnectUpsell", connect);
    const Engine::Colour accent = BackgroundScript::bg_colour_blue;
    GameObject& question = Stretch("Upsell", screen);
    GameObject& panel = Card(question, 800.0f, "Art/trophy", accent, "ID_SOCIAL_CONNECT_TITLE");
    Body(panel, "ID_SOCIAL_CONNECT_PROMPT", 250.0f, 180.0f);
    Engine::Button& offer = Offer(panel, "ConnectButton", "ID_SOCIAL_CONNECT", accent, 460.0f);
    Bind(offer.AddClickBinding(*connect, "PlayAudio_MenuClick"));
    Bind(offer.AddClickBinding(*connect, "OnSignIn"));
    // No extra method: OnScreenEntry has already stored the play time.
    NotNow(panel, *connect, "ID_PROMPT_NOT_NOW", 624.0f);
    Thanks(screen, *connect, "Art/trophy", accent, "ID_SOCIAL_CONNECT_THANKS");
    screen.SetActive(false);
    return screen;
}

GameObject& BuildPushNotificationUpsell(GameObject& menu)
{
    PushNotificationUpsellScreen* push = nullptr;
    GameObject& screen = Screen_(menu, "PushNotificationUpsell", push);
    const Engine::Colour accent = BackgroundScript::bg_colour_green;
    GameObject& question = Stretch("Upsell", screen);
    GameObject& panel = Card(question, 1070.0f, "Art/speaker", accent, "ID_PUSH_NOTIFICATIONS_TITLE");
    Body(panel, "ID_PUSH_NOTIFICATIONS_BODY", 240.0f, 150.0f);
    // Rows start at 420, 510 and 600, and each dot sits 40 lower, at the middle of its 80-unit
    // label. The screen component switches "bullet_2" and "item_2" by name; when they are hidden
    // the gap above the button at 730 simply stays empty.
    for (int i = 0; i < 3; ++i) {
        const float y = 420.0f + 90.0f * static_cast<float>(i);
        Fill(Centre("bullet_" + std::to_string(i), panel, 120.0f, y + 40.0f, 28.0f, 28.0f), accent,
             Engine::Image::c_shapeCircle)
            .SetRaycastTarget(false);
        // Node names count from 0 but text keys from 1, so "item_0" shows the text of
        // ID_PUSH_NOTIFICATIONS_ITEM_1.
        GameLabel(Place("item_" + std::to_string(i), panel, 160.0f, y, 680.0f, 80.0f),
                  "ID_PUSH_NOTIFICATIONS_ITEM_" + std::to_string(i + 1), c_bodyFont, 40.0f, c_ink,
                  Engine::TextAnchor::MiddleLeft);
    }
    Engine::Button& offer = Offer(panel, "EnableButton", "ID_PUSH_NOTIFICATIONS_ENABLE", accent, 730.0f);
    Bind(offer.AddClickBinding(*push, "PlayAudio_MenuClick"));
    Bind(offer.AddClickBinding(*push, "OnEnablePushNotifications"));
    NotNow(panel, *push, "ID_PROMPT_NOT_NOW", 894.0f);
    Thanks(screen, *push, "Art/speaker", accent, "ID_PUSH_NOTIFICATIONS_THANKS");
    screen.SetActive(false);
    return screen;
}

} // namespace PromptViews

namespace PromptViews {

void BuildPrompts(GameObject& menu)
{
    BuildRateGameUpsell(menu);
    BuildFacebookConnectUpsell(menu);
    BuildPushNotificationUpsell(menu);
}

void AddWindows(Engine::AnimatorController& graph)
{
    // Added once, outside the loop, because all three windows leave by this same trigger.
    graph.AddTrigger(c_leaveTrigger);
    const struct Prompt {
        const char* screen;
        const char* trigger;
    } prompts[] = {{"RateGameUpsell", "to_rateGameUpsell"},
                   {"FacebookConnectUpsell", "to_facebookConnectUpsell"},
                   {"PushNotificationUpsell", "to_pushNotificationUpsell"}};
    // Every prompt becomes two states. For the first one the path is UpsellChooser, by
    // "to_rateGameUpsell" to RateGameUpsell, by c_leaveTrigger to RateGameUpsellClose, and from
    // there to MainMenu without a further trigger.
    for (const Prompt& prompt : prompts) {
        const std::string screen = prompt.screen;
        // The prompt takes the results' place at once, so their buttons (and the back key's
        // press of their Continue) cannot reach the results again under it.
        auto clip = SettingsView::WindowClip(screen, {"Menu/MainMenu", "Menu/GameOver"}, nullptr,
                                             ("OnWindowEnter_" + screen).c_str());
        // Both cards grow from 0.88 to full size in 0.3 seconds, so whichever face is active ends
        // at scale 1. The shadow is a sibling of the panel and is not scaled with it.
        for (const char* face : {"Upsell/Panel", "Thanks/Panel"})
            Key(*clip, "Menu/" + screen + "/" + face, "", "localScale",
                {{0.0f, 0.88f, 0.88f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
        graph.AddState(screen, clip);
        graph.AddState(screen + "Close", SettingsView::CloseClip(screen));
        Add(graph, On("UpsellChooser", screen, prompt.trigger));
        Add(graph, On(screen, screen + "Close", c_leaveTrigger));
        Add(graph, After(screen + "Close", "MainMenu"));
    }
}

} // namespace PromptViews
