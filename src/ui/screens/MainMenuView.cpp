/*
 * Assembles the home screen, the quit popup and the two kinds of list row in code, together with
 * the animator graphs that move the home screen's parts. Names tie it all together: the graphs
 * address nodes by path, MainMenuScreen finds its nodes by path, and buttons reach their handlers
 * by registered name, so a rename has to be made on both sides. Build leaves the tree showing the
 * title with the strip lowered, which agrees with the graphs' default parameters. After that
 * MainMenuScreen drives the animators and fills in the rows.
 */
#include "ui/screens/MainMenuView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/Text.h"
#include "online/leaderboards/LeaderboardUIEntry.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/prompts/QuitGamePopup.h"
#include "ui/screens/MainMenuScreen.h"

#include <memory>
#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

// Curves name the component that owns a property by its full type name; an empty name, as used for
// "active" and "localScale", addresses the node itself.
const std::string c_group(Engine::CanvasGroup::c_fullTypeName);

// Handlers are bound by name at run time, so a wrong name can't fail the build. The refusal is
// logged and construction goes on, which leaves the button without that action.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Main menu: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

// One shared graph with an empty decider state and three faces. Each face can be entered from the
// decider and from the two other faces when "panel_id" equals its id, which makes nine
// transitions, so SetPanel can go from any face to any other directly.
std::shared_ptr<const Engine::AnimatorController> TopPanelGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        const auto face = [](std::string name, const char* shown) {
            auto clip = Clip(std::move(name), 0.3f);
            // Each clip sets the active flag of all three nodes, not just its own. Whichever face
            // was up before is therefore switched off, and two can't remain visible together.
            for (const char* node : {"Title", "Online", "Connect"})
                Hold(*clip, node, "", "active", std::string_view(node) == shown ? 1.0f : 0.0f);
            if (shown != nullptr) {
                // The shown face fades in while growing from 94% to full size over 0.3. The alpha
                // curve needs a CanvasGroup on the node, which Build adds to all three.
                Key(*clip, shown, c_group, "alpha", {{0.0f, 0.0f}, {0.3f, 1.0f}});
                Key(*clip, shown, "", "localScale", {{0.0f, 0.94f, 0.94f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
            }
            return clip;
        };
        // Has no curves, so passing through it changes nothing on screen. MainMenuScreen returns
        // here on later entries to make the chosen face play its entrance again.
        auto decider = Clip("ui_mainMenu_topPanel_decider", 0.0f);
        g->AddState("ui_mainMenu_topPanel_decider", decider);
        g->AddState("ui_mainMenu_topPanel_title", face("ui_mainMenu_topPanel_title", "Title"));
        g->AddState("ui_mainMenu_topPanel_leaderboard", face("ui_mainMenu_topPanel_leaderboard", "Online"));
        g->AddState("ui_mainMenu_topPanel_connectUpsell", face("ui_mainMenu_topPanel_connectUpsell", "Connect"));
        // The default 0 equals top_panel_id_title, so the title is the face chosen until the
        // screen sets another id.
        g->AddInt("panel_id", 0);
        const struct Face {
            const char* state;
            int id;
        } faces[] = {{"ui_mainMenu_topPanel_title", MainMenuScreen::top_panel_id_title},
                     {"ui_mainMenu_topPanel_leaderboard", MainMenuScreen::top_panel_id_leaderboard},
                     {"ui_mainMenu_topPanel_connectUpsell", MainMenuScreen::top_panel_id_connect}};
        for (const Face& to : faces) {
            for (const char* from : {"ui_mainMenu_topPanel_decider", "ui_mainMenu_topPanel_title",
                                     "ui_mainMenu_topPanel_leaderboard", "ui_mainMenu_topPanel_connectUpsell"}) {
                // A transition from a face to itself would have its condition met for as long as
                // that face is shown, so none is added.
                if (std::string_view(from) == to.state)
                    continue;
                Engine::AnimatorTransition transition;
                transition.from = from;
                transition.to = to.state;
                transition.conditions.push_back(
                    {"panel_id", Engine::ConditionMode::Equals, static_cast<float>(to.id)});
                Add(*g, transition);
            }
        }
        return g;
    }();
    return graph;
}

// Two states for the row of menu buttons, switched by the "active" flag that MainMenuScreen keeps
// in step with menu_up. The paths touch only Holder/LayoutGroup, so the button that opens the
// strip is unaffected.
std::shared_ptr<const Engine::AnimatorController> StripGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto lowered = Clip("ui_mainMenu_menuStrip_inactive", 0.25f);
        Key(*lowered, "Holder/LayoutGroup", c_group, "alpha", {{0.0f, 1.0f}, {0.2f, 0.0f}});
        Key(*lowered, "Holder/LayoutGroup", "", "localScale", {{0.0f, 1.0f, 1.0f, 1.0f}, {0.2f, 0.9f, 0.9f, 1.0f}});
        // The group has to stay active until its fade ends at 0.2, and is switched off just after,
        // at 0.22. Constant easing holds the 1 up to that key, with no values in between.
        Key(*lowered, "Holder/LayoutGroup", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.22f, 0.0f}});
        auto raised = Clip("ui_mainMenu_menuStrip_active", 0.25f);
        // Active from the first moment, unlike in the lowering clip; an inactive group would not
        // show the fade that follows.
        Hold(*raised, "Holder/LayoutGroup", "", "active", 1.0f);
        Key(*raised, "Holder/LayoutGroup", c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
        Key(*raised, "Holder/LayoutGroup", "", "localScale", {{0.0f, 0.9f, 0.9f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
        g->AddState("ui_mainMenu_menuStrip_inactive", lowered);
        g->AddState("ui_mainMenu_menuStrip_active", raised);
        // Starts false, in agreement with Build, which leaves the group inactive, and with menu_up
        // on the first entry.
        g->AddBool("active", false);
        Engine::AnimatorTransition up;
        up.from = "ui_mainMenu_menuStrip_inactive";
        up.to = "ui_mainMenu_menuStrip_active";
        up.conditions.push_back({"active", Engine::ConditionMode::If, 0.0f});
        Add(*g, up);
        Engine::AnimatorTransition down;
        down.from = "ui_mainMenu_menuStrip_active";
        down.to = "ui_mainMenu_menuStrip_inactive";
        down.conditions.push_back({"active", Engine::ConditionMode::IfNot, 0.0f});
        Add(*g, down);
        return g;
    }();
    return graph;
}

} // namespace

namespace MainMenuView {

// Lays six letter tiles in a row, centred in a width of 1080 and staggered around cy. For the 132
// tile used by Build, the gap is 15.84 and the row 871.2 wide, so the first centre is at 104.4 +
// 66 = 170.4 and the last at 909.6, the same distance from the other edge.
void Title(GameObject& parent, float cy, float tile)
{
    static constexpr const char* c_letters[] = {"Z", "I", "N", "D", "L", "E"};
    // Tile colours of the letter palette that stand out on every background colour.
    static constexpr Engine::Colour c_faces[] = {
        Engine::Colour::FromBytes(61, 158, 232), Engine::Colour::FromBytes(230, 190, 39),
        Engine::Colour::FromBytes(59, 223, 115), Engine::Colour::FromBytes(118, 61, 232),
        Engine::Colour::FromBytes(39, 211, 230), Engine::Colour::FromBytes(151, 223, 59)};
    // Paired with c_faces by index: entry i colours both the detail and the shadow of tile i. All
    // three arrays need one entry per letter.
    static constexpr Engine::Colour c_rings[] = {
        Engine::Colour::FromBytes(48, 118, 174), Engine::Colour::FromBytes(172, 144, 32),
        Engine::Colour::FromBytes(46, 167, 88),  Engine::Colour::FromBytes(92, 48, 174),
        Engine::Colour::FromBytes(32, 158, 172), Engine::Colour::FromBytes(112, 167, 46)};
    const float gap = tile * 0.12f;
    const float width = 6.0f * tile + 5.0f * gap;
    const float left = (1080.0f - width) * 0.5f + tile * 0.5f;
    for (int i = 0; i < 6; ++i) {
        // Even tiles are offset by 6% of the tile size to one side of cy and odd ones to the
        // other, about 7.9 each way for a tile of 132.
        GameObject& letter = Centre(std::string("Tile") + c_letters[i], parent, left + static_cast<float>(i) * (tile + gap),
                                    cy + (i % 2 == 0 ? -tile * 0.06f : tile * 0.06f), tile, tile);
        Tile(letter, tile, false);
        // These lookups are used without a null check, so Tile has to create children called Base,
        // Detail, Shadow and Text with the matching components.
        letter.Find("Base")->GetComponent<Engine::Image>()->SetColour(c_faces[i]);
        letter.Find("Detail")->GetComponent<Engine::Image>()->SetColour(c_rings[i]);
        letter.Find("Shadow")->GetComponent<Engine::Image>()->SetColour(c_rings[i]);
        letter.Find("Text")->GetComponent<Engine::Text>()->SetText(c_letters[i]);
    }
}

// Creates the screen component before any button, because the click bindings need it as their
// target. The names given to nodes here are the ones in MainMenuScreen's path constants and in the
// two graphs above.
GameObject& Build(GameObject& menu)
{
    SceneKit::RegisterProperties();
    GameObject& screen = Stretch("MainMenu", menu);
    screen.AddComponent<Engine::CanvasGroup>();
    auto& mainMenu = screen.AddComponent<MainMenuScreen>();

    GameObject& top = Place("TopPanel", screen, 0.0f, 120.0f, 1080.0f, 860.0f);
    // The graph's paths "Title", "Online" and "Connect" are relative to this node, so the three
    // faces must be its direct children.
    top.AddComponent<Engine::Animator>(TopPanelGraph());
    GameObject& title = Stretch("Title", top);
    title.AddComponent<Engine::CanvasGroup>();
    Title(title, 300.0f, 132.0f);
    GameObject& tagline = Place("Tagline", title, 110.0f, 420.0f, 860.0f, 110.0f);
    LocalisedLabel(tagline, "ID_TIP_001", c_mediumFont, 40.0f, WithAlpha(c_white, 0.85f)).SetWrap(true);

    GameObject& online = Stretch("Online", top);
    online.AddComponent<Engine::CanvasGroup>();
    GameObject& leaderboard = Place("Leaderboard", online, 60.0f, 20.0f, 960.0f, 560.0f);
    Fill(leaderboard, WithAlpha(c_white, 0.12f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    GameObject& header = Place("Header", leaderboard, 0.0f, 0.0f, 960.0f, 120.0f);
    // BuildRow names its row "LeaderboardEntry". The new name has to be set before the lookup on
    // the next line, and it is also the one by which MainMenuScreen finds the header entry.
    BuildRow(header).SetName("LeaderboardEntry_Leader");
    header.Find("LeaderboardEntry_Leader")->GetComponent<LeaderboardUIEntry>()->m_isFirst = true;
    GameObject& scroll = Place("ScrollRect", leaderboard, 0.0f, 120.0f, 960.0f, 440.0f);
    // Limits the rows to the viewport of 440; the content can grow taller than that.
    scroll.AddComponent<Engine::RectMask>();
    Fill(scroll, WithAlpha(c_white, 0.0f));
    GameObject& content = Place("Content", scroll, 0.0f, 0.0f, 960.0f, 440.0f);
    auto& contentRect = *content.GetComponent<Engine::RectTransform>();
    // The content spans the full width and hangs from the top edge, with its pivot there too. When
    // the fitter changes the height, the list grows downwards and the first row keeps its place.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    contentRect.SetSizeDelta({0.0f, 440.0f});
    auto& rows = content.AddComponent<Engine::VerticalLayoutGroup>();
    // The group sets the size of its children, so the height of a row comes from the preferred 120
    // of its LayoutElement.
    rows.SetChildControl(true, true);
    rows.SetChildForceExpand(true, false);
    // Only the height follows the rows. Four score rows and the invitation take at least 5 * 120 =
    // 600, which is more than the viewport's 440, so the list then scrolls.
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&contentRect);
    view.SetAxes(false, true);
    view.SetMovementType(Engine::ScrollView::Movement::Elastic);
    // Only the title starts active; this face and Connect wait for the animator to switch them on.
    online.SetActive(false);

    GameObject& connect = Stretch("Connect", top);
    connect.AddComponent<Engine::CanvasGroup>();
    GameObject& connectPanel = Place("Panel", connect, 60.0f, 60.0f, 960.0f, 480.0f);
    Fill(connectPanel, WithAlpha(c_white, 0.12f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    GameLabel(Place("Text", connectPanel, 60.0f, 60.0f, 840.0f, 180.0f), "ID_SOCIAL_CONNECT_PROMPT", c_mediumFont,
                   44.0f, c_white)
        .SetWrap(true);
    GameObject& connectButton = Place("ConnectButton", connectPanel, 130.0f, 300.0f, 700.0f, 120.0f);
    Bind(PillButton(connectButton, "ID_SOCIAL_CONNECT", c_white, BackgroundScript::bg_colour_red, 44.0f)
             .AddClickBinding(mainMenu, "OnButtonPress_ConnectToFacebook"));
    connect.SetActive(false);

    // A sibling of the three faces, not part of one, so the high score stays visible whichever
    // face is shown.
    GameObject& high = Place("HighScore", top, 0.0f, 620.0f, 1080.0f, 220.0f);
    GameLabel(Place("Label", high, 0.0f, 0.0f, 1080.0f, 60.0f), "ID_MENU_HIGH_SCORE", c_titleFont, 48.0f,
                   WithAlpha(c_white, 0.8f));
    // The "0" is a starting text; UpdateHighScoreDisplay finds this node by its path and replaces
    // it on every entry.
    Label(Place("Value", high, 0.0f, 60.0f, 1080.0f, 150.0f), "0", c_titleFont, 140.0f, c_white);

    GameObject& play = Place("PlayButton", screen, 240.0f, 1100.0f, 600.0f, 190.0f);
    auto& playButton = PillButton(play, "ID_MENU_PLAY", c_white, BackgroundScript::bg_colour_red, 96.0f);
    // Three bindings share the press: the click sound, the game-start work of MainMenuScreen, and
    // the flow trigger that leads to the game. The trigger's name travels as the binding's string
    // argument.
    Bind(playButton.AddClickBinding(mainMenu, "PlayAudio_MenuClick"));
    Bind(playButton.AddClickBinding(mainMenu, "OnButtonPress_GameStart"));
    Bind(playButton.AddClickBinding(mainMenu, "SetMainFlowTrigger", std::string("mainMenu_to_game")));

    GameObject& strip = Place("MenuStrip", screen, 0.0f, 1400.0f, 1080.0f, 420.0f);
    strip.AddComponent<Engine::Animator>(StripGraph());
    GameObject& holder = Stretch("Holder", strip);
    // Sits beside LayoutGroup, not inside it. The lowered state deactivates that group, and a
    // button inside it could not be pressed to raise the strip again.
    GameObject& more = Centre("MoreButton", holder, 540.0f, 330.0f, 120.0f, 120.0f);
    Bind(IconButton(more, "Art/gear", WithAlpha(c_white, 0.18f), c_white)
             .AddClickBinding(mainMenu, "OnButtonPress_ToggleMenu"));
    Badge(more);
    // The animated part of the strip. Its CanvasGroup is the target of StripGraph's alpha curves,
    // and the badge paths in MainMenuScreen run through this name.
    GameObject& group = Place("LayoutGroup", holder, 90.0f, 40.0f, 900.0f, 150.0f);
    group.AddComponent<Engine::CanvasGroup>();
    static constexpr struct Item {
        const char* name;
        const char* art;
    } c_items[] = {{"DictionaryButton", "Art/book"},
                   {"StatisticsButton", "Art/chart"},
                   {"AchievementsButton", "Art/trophy"},
                   {"SettingsButton", "Art/gear"},
                   {"LanguagesButton", "Art/globe"}};
    // Centres run 90, 270, 450, 630 and 810, which leaves the same 90 at both ends of the 900 wide
    // group and 50 between buttons that are 130 wide.
    float x = 90.0f;
    for (const Item& item : c_items) {
        GameObject& button = Centre(item.name, group, x, 75.0f, 130.0f, 130.0f);
        // The screens behind these buttons come with the rest of the menus.
        IconButton(button, item.art, WithAlpha(c_white, 0.18f), c_white).SetInteractable(false);
        // The dimming sits on the button's own group, so it is independent of the LayoutGroup
        // alpha that the strip animation writes.
        button.AddComponent<Engine::CanvasGroup>().SetAlpha(0.45f);
        Badge(button);
        x += 180.0f;
    }
    // Matches the lowered state, so the buttons don't appear for a moment before the animator
    // takes over.
    group.SetActive(false);
    return screen;
}

// Covers the whole menu with a translucent layer and puts a panel with two answers on it. Quitting
// goes to the popup's own handler, while staying only plays a sound and sets the flow trigger that
// leads back to the menu. The popup is returned inactive.
GameObject& BuildQuitPopup(GameObject& menu)
{
    GameObject& popup = Stretch("QuitPopup", menu);
    popup.AddComponent<Engine::CanvasGroup>();
    auto& quit = popup.AddComponent<QuitGamePopup>();
    Fill(popup, WithAlpha(c_ink, 0.55f));
    GameObject& panel = Place("Panel", popup, 90.0f, 640.0f, 900.0f, 640.0f);
    Fill(panel, BackgroundScript::bg_colour_beige, Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);
    GameLabel(Place("Title", panel, 40.0f, 70.0f, 820.0f, 120.0f), "ID_QUIT_TITLE", c_titleFont, 72.0f, c_ink);
    GameObject& yes = Place("QuitButton", panel, 150.0f, 250.0f, 600.0f, 140.0f);
    Bind(PillButton(yes, "ID_QUIT_YES", BackgroundScript::bg_colour_red, c_white, 60.0f)
             .AddClickBinding(quit, "OnQuit"));
    GameObject& no = Place("KeepPlayingButton", panel, 150.0f, 430.0f, 600.0f, 140.0f);
    no.SetTag("Common Back");
    auto& keep = PillButton(no, "ID_QUIT_NO", WithAlpha(c_ink, 0.10f), c_ink, 52.0f);
    Bind(keep.AddClickBinding(quit, "PlayAudio_BackClick"));
    Bind(keep.AddClickBinding(quit, "SetMainFlowTrigger", std::string("quitPopup_to_mainMenu")));
    popup.SetActive(false);
    return popup;
}

// Builds a row with two alternative contents: Active with rank, picture, name and score, and
// Inactive with a plain bar for an empty place. It starts on Active with blank texts, for the
// LeaderboardUIEntry to fill in.
GameObject& BuildRow(GameObject& parent)
{
    GameObject& row = Place("LeaderboardEntry", parent, 0.0f, 0.0f, 960.0f, 120.0f);
    row.AddComponent<LeaderboardUIEntry>();
    // The list's layout group controls the height of its children, so the row has to state its own
    // here.
    row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(120.0f);
    GameObject& active = Stretch("Active", row);
    Fill(Stretch("Background", active), WithAlpha(c_white, 0.0f), Engine::Image::c_shapeRounded).SetCornerRadius(30.0f);
    Label(Place("Rank", active, 20.0f, 10.0f, 90.0f, 100.0f), "", c_titleFont, 52.0f, c_white);
    GameObject& picture = Centre("Picture", active, 175.0f, 60.0f, 90.0f, 90.0f);
    Fill(Stretch("Empty", picture), WithAlpha(c_white, 0.25f), Engine::Image::c_shapeCircle);
    Fill(Stretch("Image", picture), c_white, Engine::Image::c_shapeCircle);
    // Created after the picture so that it lies over it, and excluded from raycasts so that it
    // doesn't intercept touches.
    Fill(Stretch("Mask", picture), BackgroundScript::bg_colour_red, "Art/picture_ring").SetRaycastTarget(false);
    Fill(Centre("RankShadow", active, 65.0f, 60.0f, 80.0f, 80.0f), WithAlpha(c_ink, 0.2f), Engine::Image::c_shapeCircle);
    GameObject& name = Place("Name", active, 240.0f, 10.0f, 460.0f, 100.0f);
    Label(name, "", c_semiBoldFont, 44.0f, c_white, Engine::TextAnchor::MiddleLeft);
    // A long alias ends at the score's column.
    name.AddComponent<Engine::RectMask>();
    Label(Place("Score", active, 720.0f, 10.0f, 210.0f, 100.0f), "", c_titleFont, 56.0f, c_white,
          Engine::TextAnchor::MiddleRight);
    // Runs from 116 to 120, along the bottom edge of the row, and so separates it from the next
    // one.
    Fill(Place("Line", active, 40.0f, 116.0f, 880.0f, 4.0f), WithAlpha(c_white, 0.15f));
    GameObject& inactive = Stretch("Inactive", row);
    // Starts at the name's left edge, 240, and is centred on the row's height: 45 + 15 = 60.
    Fill(Place("Placeholder", inactive, 240.0f, 45.0f, 420.0f, 30.0f), WithAlpha(c_white, 0.12f),
         Engine::Image::c_shapePill);
    inactive.SetActive(false);
    return row;
}

// Has the same 960 by 120 size as a score row, so it fits at the end of the same list.
GameObject& BuildInviteRow(GameObject& parent)
{
    GameObject& row = Place("LeaderboardUpsell", parent, 0.0f, 0.0f, 960.0f, 120.0f);
    auto& invite = row.AddComponent<LeaderboardUpsell>();
    row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(120.0f);
    GameObject& button = Place("InviteButton", row, 180.0f, 10.0f, 600.0f, 100.0f);
    // The click goes to the LeaderboardUpsell on this row, not to the main menu. The row therefore
    // needs no reference to the screen, which isn't passed in here.
    Bind(PillButton(button, "ID_FACEBOOK_INVITE_DIALOG_TITLE", WithAlpha(c_white, 0.9f), BackgroundScript::bg_colour_red,
                    40.0f)
             .AddClickBinding(invite, "OnButtonPress_InviteFriends"));
    return row;
}

} // namespace MainMenuView
