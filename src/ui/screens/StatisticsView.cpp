/*
 * Builds the statistics screen out of game objects and ties it to its StatisticsScreen component
 * and to the menu's animator graph. Build registers the row templates, then makes the title bar,
 * the tabs, the list and the text for an empty list, and hands the screen back inactive. The three
 * row builders are registered under keys that StatisticsScreen defines. Buttons, animation clips
 * and window states find each other by string, so a node, method or trigger name has to be changed
 * at both ends together.
 */
#include "ui/screens/StatisticsView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/MenuWindow.h"
#include "ui/screens/StatisticsScreen.h"

#include <map>
#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_text(Engine::Text::c_fullTypeName);
const std::string c_statisticsType(StatisticsScreen::c_fullTypeName);
constexpr Engine::Colour c_ground = BackgroundScript::bg_colour_green;

// Only logs a refusal and lets the build go on. The click bindings name their methods as strings,
// which the compiler can't check, so each result passes through here.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Statistics: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

std::shared_ptr<const Engine::AnimatorController> TabGraph(Engine::Colour ground)
{
    // One graph per ground colour, shared by the tabs on it.
    static std::map<std::uint32_t, std::shared_ptr<const Engine::AnimatorController>> graphs;
    // Packs red, green and blue into eight bits each: (1.0, 0.5, 0.0) gives 255, 127 and 0, so
    // 0xFF7F00. Channels must lie in 0 to 1, or one would spill into its neighbour's bits. Alpha
    // is left out, and the clips below don't use the ground's alpha either.
    const std::uint32_t key = static_cast<std::uint32_t>(ground.r * 255.0f) << 16 |
                              static_cast<std::uint32_t>(ground.g * 255.0f) << 8 |
                              static_cast<std::uint32_t>(ground.b * 255.0f);
    // For a new key this inserts an empty pointer. The reference stays bound to the map's entry,
    // so the assignment at the end is what stores the finished graph for the next tab.
    auto& graph = graphs[key];
    if (graph)
        return graph;
    auto g = std::make_shared<Engine::AnimatorController>();
    auto off = Clip("tab_off", 0.0f);
    // The clips reach their targets by child name, so "Selected" and "Text" must stay the names
    // that Tab gives its children. Both clips hold the active flag and the caption colour, so that
    // entering either state undoes the other.
    Hold(*off, "Selected", "", "active", 0.0f);
    Hold(*off, "Text", c_text, "colour", 1.0f, 1.0f, 1.0f, 1.0f);
    auto on = Clip("tab_on", 0.2f);
    Hold(*on, "Selected", "", "active", 1.0f);
    // The white pill grows from 92% to full size over the clip's length of 0.2. The off clip holds
    // no scale, since the pill is inactive there.
    Key(*on, "Selected", "", "localScale", {{0.0f, 0.92f, 0.92f, 1.0f}, {0.2f, 1.0f, 1.0f, 1.0f}});
    Hold(*on, "Text", c_text, "colour", ground.r, ground.g, ground.b, 1.0f);
    g->AddState("tab_off", off);
    g->AddState("tab_on", on);
    // Starts false to match a tab as Tab leaves it: pill inactive, caption white.
    g->AddBool("on", false);
    // The two transitions test the same bool in opposite ways, so setting "on" is enough to switch
    // a tab in either direction.
    Engine::AnimatorTransition up;
    up.from = "tab_off";
    up.to = "tab_on";
    up.conditions.push_back({"on", Engine::ConditionMode::If, 0.0f});
    Add(*g, up);
    Engine::AnimatorTransition down;
    down.from = "tab_on";
    down.to = "tab_off";
    down.conditions.push_back({"on", Engine::ConditionMode::IfNot, 0.0f});
    Add(*g, down);
    graph = g;
    return graph;
}


// The list: a masked scroll view whose content grows with its rows.
void List(GameObject& screen, float top, float height)
{
    GameObject& scroll = Place("ScrollRect", screen, 40.0f, top, 1000.0f, height);
    scroll.AddComponent<Engine::RectMask>();
    // Fully transparent, so it draws nothing, but it gives the scroll view a surface for touches.
    // The rows turn their own raycast target off so that they don't catch a drag.
    Fill(scroll, WithAlpha(c_white, 0.0f));
    GameObject& content = Place("Content", scroll, 0.0f, 0.0f, 1000.0f, height);
    auto& rect = *content.GetComponent<Engine::RectTransform>();
    // Anchored to the whole top edge with the pivot on it, the content grows downwards and its
    // first row stays at the top.
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect.SetPivot({0.5f, 1.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    // Between stretched anchors the size delta counts from the parent's width, so 0 matches it.
    // The height is only a starting value, as the fitter below sets it from the rows.
    rect.SetSizeDelta({0.0f, height});
    auto& rows = content.AddComponent<Engine::VerticalLayoutGroup>();
    rows.SetChildControl(true, true);
    rows.SetChildForceExpand(true, false);
    // With 40 of padding at the bottom, three simple rows make a content height of 3 * 120 + 2 *
    // 18 + 40 = 436.
    rows.SetSpacing(18.0f);
    rows.SetPadding({0.0f, 0.0f, 0.0f, 40.0f});
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&rect);
    view.SetAxes(false, true);
    view.SetMovementType(Engine::ScrollView::Movement::Elastic);
}

} // namespace

namespace StatisticsView {


// `target` must offer "PlayAudio_BackClick" and "SetMainFlowTrigger" under exactly these names;
// the trigger is passed to the second as its argument.
void TitleBar(GameObject& screen, Engine::Component& target, const std::string& trigger, const std::string& titleKey)
{
    GameObject& back = Centre("BackButton", screen, 110.0f, 110.0f, 120.0f, 120.0f);
    back.SetTag("Common Back");
    auto& button = IconButton(back, "Art/back", WithAlpha(c_white, 0.18f), c_white);
    Bind(button.AddClickBinding(target, "PlayAudio_BackClick"));
    Bind(button.AddClickBinding(target, "SetMainFlowTrigger", trigger));
    GameLabel(Place("Title", screen, 200.0f, 50.0f, 680.0f, 120.0f), titleKey, c_titleFont, 76.0f, c_white);
}

// The returned button has no click bindings yet; the caller adds them.
Engine::Button& Tab(GameObject& node, const std::string& key, Engine::Colour ground)
{
    Fill(node, WithAlpha(c_white, 0.16f), Engine::Image::c_shapePill);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    // Made before the caption, so that the caption is drawn on top of the white pill. Neither
    // child is a raycast target, which leaves the press to the node that holds the button.
    GameObject& selected = Stretch("Selected", node);
    Fill(selected, c_white, Engine::Image::c_shapePill).SetRaycastTarget(false);
    selected.SetActive(false);
    GameLabel(Stretch("Text", node), key, c_titleFont, 42.0f, c_white).SetRaycastTarget(false);
    node.AddComponent<Engine::Animator>(TabGraph(ground));
    return button;
}

void RegisterTemplates()
{
    ScreenTemplates::Register(StatisticsScreen::c_simpleRowTemplate, &BuildRow);
    ScreenTemplates::Register(StatisticsScreen::c_listRowTemplate, &BuildListRow);
    ScreenTemplates::Register(StatisticsScreen::c_lineTemplate, &BuildValueLine);
}

GameObject& BuildRow(GameObject& parent)
{
    GameObject& row = Place("StatisticsEntry", parent, 0.0f, 0.0f, 1000.0f, 120.0f);
    Fill(row, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(36.0f);
    row.GetComponent<Engine::Image>()->SetRaycastTarget(false);
    // The list's layout group controls the heights of its children, so the row has to state its
    // 120 as a preferred height; the size given to Place would not hold by itself.
    row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(120.0f);
    LocalisedLabel(Place("Label", row, 44.0f, 0.0f, 540.0f, 120.0f), std::string(), c_mediumFont, 40.0f,
                   WithAlpha(c_white, 0.92f), Engine::TextAnchor::MiddleLeft)
        .SetWrap(true);
    // The bold face sits high in its line; a few units down lines it up with the label.
    Label(Place("Value", row, 560.0f, 6.0f, 400.0f, 114.0f), std::string(), c_titleFont, 50.0f, c_white,
          Engine::TextAnchor::MiddleRight)
        .SetWrap(true);
    return row;
}

// Column i starts at 44 + 228 * i, so at 44, 272, 500 and so on; four columns would end at 956 of
// the line's 1000. The texts start empty and are told apart by their names, "Value0" upwards.
GameObject& BuildValueLine(GameObject& parent)
{
    GameObject& line = Place("ValueLine0", parent, 0.0f, 0.0f, 1000.0f, 50.0f);
    line.AddComponent<Engine::LayoutElement>().SetPreferredHeight(50.0f);
    for (int i = 0; i < StatisticsScreen::c_valuesPerLine; ++i)
        Label(Place("Value" + std::to_string(i), line, 44.0f + 228.0f * static_cast<float>(i), 0.0f, 228.0f, 50.0f),
              std::string(), c_titleFont, 36.0f, c_white, Engine::TextAnchor::MiddleLeft)
            .SetWrap(false);
    return line;
}

GameObject& BuildListRow(GameObject& parent)
{
    GameObject& row = Place("StatisticsListEntry", parent, 0.0f, 0.0f, 1000.0f, 110.0f);
    Fill(row, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(36.0f);
    row.GetComponent<Engine::Image>()->SetRaycastTarget(false);
    auto& size = row.AddComponent<Engine::LayoutElement>();
    size.SetMinHeight(110.0f);
    size.SetPreferredHeight(110.0f);
    // The label sits above the lines, which stack from below it.
    auto& lines = row.AddComponent<Engine::VerticalLayoutGroup>();
    lines.SetChildControl(true, true);
    lines.SetChildForceExpand(true, false);
    // The top padding keeps the label's strip free: the first line takes 56 to 106 of the row's
    // 110.
    lines.SetPadding({0.0f, 0.0f, 56.0f, 0.0f});
    GameObject& holder = Place("LabelHolder", row, 0.0f, 0.0f, 1000.0f, 60.0f);
    // Without this the layout group would stack the holder as if it were one more value line.
    // Ignored, it keeps its place at the top of the row.
    holder.AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
    LocalisedLabel(Place("Label", holder, 44.0f, 8.0f, 912.0f, 50.0f), std::string(), c_mediumFont, 36.0f,
                   WithAlpha(c_white, 0.92f), Engine::TextAnchor::MiddleLeft);
    BuildValueLine(row);
    return row;
}

GameObject& Build(GameObject& menu)
{
    RegisterProperties();
    RegisterTemplates();
    GameObject& screen = Stretch("Statistics", menu);
    screen.AddComponent<Engine::CanvasGroup>();
    // Added before the title bar and the tabs, because their click bindings need this component as
    // the target.
    auto& statistics = screen.AddComponent<StatisticsScreen>();
    TitleBar(screen, statistics, "statistics_to_mainMenu", "ID_STATS_TITLE");

    GameObject& header = Place("Header", screen, 0.0f, 220.0f, 1080.0f, 110.0f);
    GameObject& tabs = Place("ButtonHolder", header, 40.0f, 0.0f, 1000.0f, 110.0f);
    auto& row = tabs.AddComponent<Engine::HorizontalLayoutGroup>();
    // The group sets the widths of the tabs itself, so the 230 given to Place below is not final.
    // With three tabs showing, 1000 - 2 * 16 = 968 is left for them to share.
    row.SetChildControl(true, true);
    row.SetChildForceExpand(true, true);
    row.SetSpacing(16.0f);
    const struct {
        const char* node;
        const char* key;
        const char* method;
    } c_tabs[] = {{"LastGameButton", "ID_STATS_FILTER_LAST_GAME", "OnButtonPress_FilterLastGame"},
                  {"OverallButton", "ID_STATS_FILTER_OVERALL", "OnButtonPress_FilterOverall"},
                  {"BestGameButton", "ID_STATS_FILTER_BEST_GAME", "OnButtonPress_FilterBestGame"},
                  {"WatchButton", "ID_STATS_FILTER_WATCH", "OnButtonPress_FilterWatch"}};
    for (const auto& tab : c_tabs) {
        auto& button = Tab(Place(tab.node, tabs, 0.0f, 0.0f, 230.0f, 110.0f), tab.key, c_ground);
        Bind(button.AddClickBinding(statistics, "PlayAudio_MenuClick"));
        Bind(button.AddClickBinding(statistics, tab.method));
    }
    // The tab is built and wired like the others but starts hidden. The result of Find is used
    // unchecked, so the name must match the table above.
    tabs.Find("WatchButton")->SetActive(false);

    // The header ends at 220 + 110 = 330, which leaves a gap of 40 above the list.
    List(screen, 370.0f, 1510.0f);
    GameLabel(Place("EmptyText", screen, 90.0f, 800.0f, 900.0f, 200.0f), "ID_STATS_NO_GAMES", c_mediumFont, 44.0f,
              WithAlpha(c_white, 0.85f))
        .SetWrap(true);
    screen.SetActive(false);
    return screen;
}

void WireMainMenuButton(GameObject& mainMenu)
{
    MenuWindow::WireStripButton(mainMenu, "StatisticsButton", "mainMenu_to_statistics", "Statistics");
}

void AddWindows(Engine::AnimatorController& g)
{
    // The path must match the node that Build creates under the menu, and the transitions below
    // rely on the state names that start with "Statistics".
    MenuWindow::AddStates(g, "Statistics",
                          {"Menu/Statistics", c_statisticsType, "TransitionBackgroundToGreen", "OnWindowEnter_Statistics",
                           "OnWindowExit_Statistics"},
                          false);
    g.AddTrigger("mainMenu_to_statistics");
    g.AddTrigger("statistics_to_mainMenu");
    // The screen opens from both main menu states, so a press is also taken before the menu has
    // reached its idle state.
    for (const char* from : {"MainMenu", "MainMenuIdle"})
        Add(g, On(from, "Statistics", "mainMenu_to_statistics"));
    Add(g, On("StatisticsIdle", "StatisticsClose", "statistics_to_mainMenu"));
    // Needs no trigger: once closing has been started from the idle state, the way back to the
    // main menu follows by itself.
    Add(g, After("StatisticsClose", "MainMenu"));
}

} // namespace StatisticsView
