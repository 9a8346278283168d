/*
 * Builds the settings screen, the pieces shared by the menu screens (header, scrolling column,
 * rows, switches), and the animator states that open and close these windows. BuildMenus creates
 * the screens under the menu node and wires the strip buttons that lead to them. A button sets a
 * main flow trigger, AddWindows maps the trigger to a state, and that state's clip shows or hides
 * nodes by path. Node names, trigger names and method names are therefore strings that must agree
 * between the builders, the clips and the screen components.
 */
#include "ui/screens/SettingsView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "services/promotion/WebUtil.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/UISceneBase.h"
#include "ui/screens/CreditsView.h"
#include "ui/screens/DebugView.h"
#include "ui/screens/LanguagesView.h"
#include "ui/screens/MainMenuScreen.h"
#include "ui/screens/SettingsScreen.h"

namespace {

using namespace SceneKit;
using Engine::GameObject;

const std::string c_image(Engine::Image::c_fullTypeName);
const std::string c_rect(Engine::RectTransform::c_fullTypeName);
const std::string c_group(Engine::CanvasGroup::c_fullTypeName);

constexpr float c_trackWidth = 170.0f;
constexpr float c_trackHeight = 90.0f;
constexpr float c_knob = 72.0f;
// The knob's centre sits half a track height from either end: x = 45 when off and 170 - 45 = 125
// when on. With a 72-wide knob this leaves a gap of 9 at the end, the same as above and below it.
constexpr float c_knobOff = c_trackHeight * 0.5f;
constexpr float c_knobOn = c_trackWidth - c_trackHeight * 0.5f;

} // namespace

namespace SettingsView {

// Reports a refused binding and carries on; the button stays, without that call.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Menus: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

// The graph is built on the first call and then shared by the switches. It is const, and each
// switch has its own Animator to hold its state.
std::shared_ptr<const Engine::AnimatorController> ToggleGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        // Each state is a zero-length pose, so the visible slide comes from the 0.18 s transition
        // that blends the two. The knob's y is -45 in both poses, and just x and the track colour
        // change.
        const auto face = [](std::string_view state, bool on) {
            auto clip = Clip(std::string(state), 0.0f);
            const Engine::Colour track = on ? c_good : WithAlpha(c_white, 0.28f);
            Hold(*clip, "Switch", c_image, "colour", track.r, track.g, track.b, track.a);
            Hold(*clip, "Switch/Knob", c_rect, "anchoredPosition", on ? c_knobOn : c_knobOff, -c_trackHeight * 0.5f);
            return clip;
        };
        g->AddState(std::string(SettingsScreen::c_toggleOnState), face(SettingsScreen::c_toggleOnState, true));
        g->AddState(std::string(SettingsScreen::c_toggleOffState), face(SettingsScreen::c_toggleOffState, false));
        // Starts as on, matching the colour and knob position that Switch builds.
        // SettingsScreen::RefreshToggle sets the real value on entry.
        g->AddBool("on", true);
        Engine::AnimatorTransition up;
        up.from = std::string(SettingsScreen::c_toggleOffState);
        up.to = std::string(SettingsScreen::c_toggleOnState);
        up.duration = 0.18f;
        up.conditions.push_back({"on", Engine::ConditionMode::If, 0.0f});
        Add(*g, up);
        Engine::AnimatorTransition down;
        // The reverse of the transition above, taken when "on" turns false.
        down.from = up.to;
        down.to = up.from;
        down.duration = 0.18f;
        down.conditions.push_back({"on", Engine::ConditionMode::IfNot, 0.0f});
        Add(*g, down);
        return g;
    }();
    return graph;
}

// The group is needed by WindowClip and CloseClip, which animate its alpha. Properties are
// registered first because the clips refer to them by name.
GameObject& Screen(GameObject& menu, const char* name)
{
    SceneKit::RegisterProperties();
    GameObject& screen = Stretch(name, menu);
    screen.AddComponent<Engine::CanvasGroup>();
    return screen;
}

// `target` receives the clicks, so its type must have "PlayAudio_BackClick" and
// "SetMainFlowTrigger" registered by name. `back` is the trigger that the back button sets, such
// as "common_back".
GameObject& Header(GameObject& screen, Engine::Component& target, const char* titleKey, const std::string& back)
{
    GameObject& header = Place("Header", screen, 0.0f, 60.0f, 1080.0f, 160.0f);
    GameObject& button = Centre("BackButton", header, 110.0f, 80.0f, 120.0f, 120.0f);
    button.SetTag(std::string(UISceneBase::c_commonBackTag));
    Engine::Button& backButton = IconButton(button, "Art/back", WithAlpha(c_white, 0.18f), c_white);
    Bind(backButton.AddClickBinding(target, "PlayAudio_BackClick"));
    Bind(backButton.AddClickBinding(target, "SetMainFlowTrigger", back));
    GameLabel(Place("Title", header, 200.0f, 0.0f, 680.0f, 160.0f), titleKey, c_titleFont, 76.0f, c_white);
    return header;
}

// Makes a clipped viewport from y = 250 down to `bottom`, with a content node inside that grows
// with its rows. A `bottom` of 1750, for example, gives a viewport 1500 high. Returns the content
// node, to which rows are added.
GameObject& Column(GameObject& screen, float bottom, float spacing)
{
    const float top = 250.0f;
    GameObject& scroll = Place("ScrollRect", screen, 0.0f, top, 1080.0f, bottom - top);
    scroll.AddComponent<Engine::RectMask>();
    // Invisible, but it gives the viewport a surface that can take drags between the rows.
    Fill(scroll, WithAlpha(c_white, 0.0f));
    GameObject& content = Place("Content", scroll, 0.0f, 0.0f, 1080.0f, bottom - top);
    auto& rect = *content.GetComponent<Engine::RectTransform>();
    // Stretched across the viewport and pinned to its top edge: the zero width delta means the
    // full parent width, and with the pivot at the top, extra height extends downwards.
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({0.5f, 1.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    rect.SetSizeDelta({0.0f, bottom - top});
    auto& rows = content.AddComponent<Engine::VerticalLayoutGroup>();
    // The layout sets the rows' width and height. It stretches them sideways but not vertically,
    // so each row keeps the preferred height from its LayoutElement.
    rows.SetChildControl(true, true);
    rows.SetChildForceExpand(true, false);
    rows.SetSpacing(spacing);
    rows.SetPadding({60.0f, 60.0f, 10.0f, 60.0f});
    // Replaces the starting height with the total the rows ask for, which gives the scroll view
    // its range.
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&rect);
    view.SetAxes(false, true);
    view.SetMovementType(Engine::ScrollView::Movement::Elastic);
    return content;
}

// `plain` sends `key` to Label instead of GameLabel, at size 44 rather than 48. The child must
// stay named "Text", as SettingsScreen finds it by that name to dim it.
GameObject& Row(GameObject& content, const char* name, const std::string& key, bool plain, float height)
{
    GameObject& row = Place(name, content, 0.0f, 0.0f, c_rowWidth, height);
    // The column's layout controls the row's size, so the height is given here as well as in
    // Place.
    row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(height);
    Fill(row, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(40.0f);
    GameObject& text = Place("Text", row, 50.0f, 0.0f, 640.0f, height);
    if (plain)
        Label(text, key, c_semiBoldFont, 44.0f, c_white, Engine::TextAnchor::MiddleLeft);
    else
        GameLabel(text, key, c_semiBoldFont, 48.0f, c_white, Engine::TextAnchor::MiddleLeft);
    return row;
}

// Adds the track, knob, animator and button to an existing node. The node must already have its
// final width and height, since the track is placed from them once.
Engine::Button& Switch(GameObject& node)
{
    const float height = Engine::RectTransform::SizeOf(node).y;
    // Puts the track's right edge 50 from the node's: a node 960 wide gets a centre at 960 - 50 -
    // 85 = 825, so the track ends at 910.
    GameObject& track = Centre("Switch", node, Engine::RectTransform::SizeOf(node).x - 50.0f - c_trackWidth * 0.5f,
                               height * 0.5f, c_trackWidth, c_trackHeight);
    // Track and knob ignore raycasts, so a tap on them reaches the node that has the button.
    Fill(track, c_good, Engine::Image::c_shapePill).SetRaycastTarget(false);
    GameObject& knob = Centre("Knob", track, c_knobOn, c_trackHeight * 0.5f, c_knob, c_knob);
    Fill(knob, c_white, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    // The graph's clips look for "Switch" and "Switch/Knob" below this node; with other names the
    // switch would not move.
    node.AddComponent<Engine::Animator>(ToggleGraph());
    // The whole node takes the tap.
    if (node.GetComponent<Engine::Image>() == nullptr)
        Fill(node, WithAlpha(c_white, 0.0f));
    auto& button = node.AddComponent<Engine::Button>();
    // The animator shows the change of state, so the button adds no effect of its own.
    button.SetTransition(Engine::Button::Transition::None);
    return button;
}

// Row has already given the node an image, so Switch uses that as the tap area and adds no second
// fill.
Engine::Button& ToggleRow(GameObject& content, const char* name, const std::string& key, bool plain)
{
    return Switch(Row(content, name, key, plain));
}

Engine::Button& LinkRow(GameObject& content, const char* name, const std::string& key, bool plain)
{
    GameObject& row = Row(content, name, key, plain);
    GameObject& chevron = Centre("Chevron", row, c_rowWidth - 80.0f, c_rowHeight * 0.5f, 56.0f, 56.0f);
    // Lets taps on the chevron through to the row's button.
    Fill(chevron, WithAlpha(c_white, 0.8f), "Art/play").SetRaycastTarget(false);
    auto& button = row.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    return button;
}

// The row names must match the paths SettingsScreen looks up, such as c_sfxToggle, or the switches
// are not refreshed. The screen is left inactive; the "Settings" state's clip turns it on.
GameObject& Build(GameObject& menu)
{
    GameObject& screen = Screen(menu, "Settings");
    auto& settings = screen.AddComponent<SettingsScreen>();
    GameObject& header = Header(screen, settings, "ID_SETTINGS_TITLE", "common_back");
    // The hidden spot: the title itself.
    GameObject& spot = Place("HiddenSpot", header, 340.0f, 20.0f, 400.0f, 120.0f);
    // Invisible, but still takes taps. The spot covers x 340 to 740, the middle of the title's 200
    // to 880.
    Fill(spot, WithAlpha(c_white, 0.0f));
    auto& hidden = spot.AddComponent<Engine::Button>();
    hidden.SetTransition(Engine::Button::Transition::None);
    Bind(hidden.AddClickBinding(settings, "OnButtonShowHiddenDebug"));
    // An unused authored button, removed when the screen starts.
    Place("Button", screen, 0.0f, 0.0f, 10.0f, 10.0f);

    GameObject& content = Column(screen);
    // The method is bound ahead of the click sound, the reverse of the link rows, so that the
    // sound-effects switch changes the setting before its own click is played.
    const auto toggle = [&](const char* name, const char* key, const char* method) {
        Engine::Button& button = ToggleRow(content, name, key);
        Bind(button.AddClickBinding(settings, method));
        Bind(button.AddClickBinding(settings, "PlayAudio_MenuClick"));
    };
    toggle("SFXToggleButton", "ID_SETTINGS_SOUND_EFFECTS", "OnButtonClick_ToggleSFXEnabled");
    toggle("MusicToggleButton", "ID_SETTINGS_MUSIC", "OnButtonClick_ToggleMusicEnabled");
    toggle("KiipToggleButton", "ID_SETTINGS_REWARDS", "OnButtonClick_ToggleKiipEnabled");
    // `argument` is passed to the bound method: a trigger name for SetMainFlowTrigger, or an empty
    // value for methods that take none.
    const auto link = [&](const char* name, const char* key, const char* method, Engine::ArgumentValue argument) {
        Engine::Button& button = LinkRow(content, name, key);
        Bind(button.AddClickBinding(settings, "PlayAudio_MenuClick"));
        Bind(button.AddClickBinding(settings, method, std::move(argument)));
    };
    link("CreditsButton", "ID_MENU_CREDITS", "SetMainFlowTrigger", std::string("settings_to_credits"));
    link("ContactButton", "ID_SETTINGS_SUPPORT", "OnButtonClick_ContactUs", {});
    link("MoreGamesButton", "ID_MENU_MORE_GAMES", "OnButtonClick_MoreGames", {});
    // SettingsScreen::MoreGamesPage looks for this component on the button. Find is not tested for
    // null because the row was created just above.
    content.Find("MoreGamesButton")->AddComponent<Quendle::Promotion::WebUtil>();
    // SettingsScreen::Start destroys this row.
    link("GooglePlayGamesButton", "ID_MENU_MORE_GAMES", "OnButtonClick_GooglePlayGames", {});
    link("DebugScreenButton", "ID_SETTINGS_DEBUG", "SetMainFlowTrigger", std::string("settings_to_debug"));
    screen.SetActive(false);
    return screen;
}

} // namespace SettingsView

namespace SettingsView {

// Makes the clip that opens "Menu/<screen>": nodes in `hide` go inactive at once, while the screen
// fades and scales in over 0.25 s. There is no separate idle state, so the window rests in this
// one until a trigger leaves it. `background` and `enter` may be null, and their events are then
// left out.
std::shared_ptr<Engine::AnimationClip> WindowClip(const std::string& screen, std::initializer_list<const char*> hide,
                                                  const char* background, const char* enter)
{
    const std::string path = "Menu/" + screen;
    auto clip = Clip(screen, 0.3f);
    for (const char* node : hide)
        Hold(*clip, node, "", "active", 0.0f);
    Hold(*clip, path, "", "active", 1.0f);
    Key(*clip, path, c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
    Key(*clip, path, "", "localScale", {{0.0f, 0.97f, 0.97f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
    // The shield blocks input until 0.26 s, just past the end of the fade, so that a half-visible
    // screen takes no taps.
    Key(*clip, "InputShield", "", "active", {{0.0f, 1.0f, 0, 0, 0, Engine::Ease::Constant}, {0.26f, 0.0f}});
    if (background != nullptr)
        Event(*clip, 0.0f, background);
    if (enter != nullptr)
        Event(*clip, 0.01f, enter);
    return clip;
}

// Fades out by 0.16 s and goes inactive at 0.17, before the clip ends at 0.18. The shield stays up
// throughout; the window clip that follows for Credits and Debug lowers it again.
std::shared_ptr<Engine::AnimationClip> CloseClip(const std::string& screen)
{
    const std::string path = "Menu/" + screen;
    auto clip = Clip(screen + "Close", 0.18f);
    Key(*clip, path, c_group, "alpha", {{0.0f, 1.0f}, {0.16f, 0.0f}});
    Key(*clip, path, "", "active", {{0.0f, 1.0f, 0, 0, 0, Engine::Ease::Constant}, {0.17f, 0.0f}});
    Hold(*clip, "InputShield", "", "active", 1.0f);
    return clip;
}

// Expects "MainMenu" to be under `menu` already. Without it or its MainMenuScreen the four screens
// are still built, but no strip button leads to them.
void BuildMenus(GameObject& menu)
{
    Build(menu);
    LanguagesView::Build(menu);
    CreditsView::Build(menu);
    DebugView::Build(menu);
    GameObject* mainMenu = menu.Find("MainMenu");
    MainMenuScreen* screen = mainMenu != nullptr ? mainMenu->GetComponent<MainMenuScreen>() : nullptr;
    if (screen == nullptr)
        return;
    const auto lead = [&](const char* button, const char* trigger) {
        GameObject* node = mainMenu->Find(std::string("MenuStrip/Holder/LayoutGroup/") + button);
        Engine::Button* control = node != nullptr ? node->GetComponent<Engine::Button>() : nullptr;
        // A strip without this button is skipped silently, and the other button is still wired.
        if (control == nullptr)
            return;
        control->SetInteractable(true);
        if (auto* group = node->GetComponent<Engine::CanvasGroup>())
            group->SetAlpha(1.0f);
        Bind(control->AddClickBinding(*screen, "PlayAudio_MenuClick"));
        Bind(control->AddClickBinding(*screen, "SetMainFlowTrigger", std::string(trigger)));
    };
    lead("SettingsButton", "mainMenu_to_settings");
    lead("LanguagesButton", "mainMenu_to_languages");
}

// Adds the four windows to a graph that must also contain the states "MainMenu" and "MainMenuIdle"
// and the trigger "common_back", as the transitions name them but nothing here adds them.
void AddWindows(Engine::AnimatorController& graph)
{
    for (const char* trigger : {"mainMenu_to_settings", "mainMenu_to_languages", "settings_to_credits",
                                "settings_to_debug"})
        graph.AddTrigger(trigger);
    graph.AddState("Settings", WindowClip("Settings", {"Menu/MainMenu"}, "TransitionBackgroundToPurple",
                                          "OnWindowEnter_Settings"));
    graph.AddState("SettingsClose", CloseClip("Settings"));
    graph.AddState("Languages", WindowClip("Languages", {"Menu/MainMenu"}, "TransitionBackgroundToGreen",
                                           "OnWindowEnter_Languages"));
    auto languagesClose = CloseClip("Languages");
    // A new puzzle language deals from dictionaries built afresh.
    Event(*languagesClose, 0.0f, "OnAnimEvent_RefreshDictionary");
    graph.AddState("LanguagesClose", languagesClose);
    graph.AddState("Credits", WindowClip("Credits", {"Menu/Settings"}, "TransitionBackgroundToBlue",
                                         "OnWindowEnter_Credits"));
    graph.AddState("CreditsClose", CloseClip("Credits"));
    graph.AddState("Debug", WindowClip("Debug", {"Menu/Settings"}, "TransitionBackgroundToRed", "OnWindowEnter_Debug"));
    graph.AddState("DebugClose", CloseClip("Debug"));

    // Both menu states get the transitions, so a tap works during the menu's opening as well as at
    // rest.
    for (const char* from : {"MainMenu", "MainMenuIdle"}) {
        Add(graph, On(from, "Settings", "mainMenu_to_settings"));
        Add(graph, On(from, "Languages", "mainMenu_to_languages"));
    }
    // The same "common_back" trigger serves the four windows; the current state decides which one
    // closes. From Credits it leads to CreditsClose and then Settings, and a second press leads on
    // to the main menu.
    Add(graph, On("Settings", "SettingsClose", "common_back"));
    Add(graph, After("SettingsClose", "MainMenu"));
    Add(graph, On("Languages", "LanguagesClose", "common_back"));
    Add(graph, After("LanguagesClose", "MainMenu"));
    Add(graph, On("Settings", "Credits", "settings_to_credits"));
    Add(graph, On("Credits", "CreditsClose", "common_back"));
    // Going back re-enters the full "Settings" state, so its clip plays again: the screen becomes
    // active, the background turns purple and OnWindowEnter_Settings fires once more.
    Add(graph, After("CreditsClose", "Settings"));
    Add(graph, On("Settings", "Debug", "settings_to_debug"));
    Add(graph, On("Debug", "DebugClose", "common_back"));
    Add(graph, After("DebugClose", "Settings"));
}

} // namespace SettingsView
