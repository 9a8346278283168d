/*
 * Builds the achievements screen in code: its nodes, the templates its rows come from and the
 * animator states that open and close it. Rows are built blank, and their item components fill
 * them later by child path, so the node names here have to match the paths used there; a renamed
 * node simply stays undrawn. Build registers the row templates before it creates the screen.
 * Buttons reach the screen and the rows through method names given as strings, and the main menu
 * button and the title bar use trigger names that AddWindows adds to the graph.
 */
#include "ui/screens/AchievementsView.h"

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
#include "ui/screens/AchievementsScreen.h"
#include "ui/screens/AchievementsScreenItem.h"
#include "ui/screens/MenuWindow.h"
#include "ui/screens/StatisticsView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_achievementsType(AchievementsScreen::c_fullTypeName);
// Shared by the rows and the scroll area, so a row fills the list from side to side. The parts
// within a row are placed for it: 44 on the left, 912 of content and 44 on the right.
constexpr float c_rowWidth = 1000.0f;

// Reports a refused click binding and carries on, so the rest of the screen is still built.
// Methods are named by strings, which the compiler cannot check, so this message is the sign of a
// button left without its call.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Achievements: a binding was refused (" + std::string(Engine::BindErrorName(error)) +
                               ")");
}

// Takes a decorative image out of hit testing, so a tap on it goes to the button or scroll area it
// belongs to. Returns the image so that further settings can be chained.
Engine::Image& Decor(Engine::Image& image)
{
    image.SetRaycastTarget(false);
    return image;
}

// The tab's caption is coloured by the screen; the graph only shows the selection pill.
std::shared_ptr<const Engine::AnimatorController> TabGraph()
{
    // Built on the first call and then shared by both tabs, which is why it is handed out as
    // const.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto off = Clip("tab_off", 0.0f);
        // The path is relative to the tab node that carries the Animator and has to match the
        // child Tab creates.
        Hold(*off, "Selected", "", "active", 0.0f);
        auto on = Clip("tab_on", 0.2f);
        Hold(*on, "Selected", "", "active", 1.0f);
        // The pill grows from 0.92 to full size over 0.2, the length of the clip.
        Key(*on, "Selected", "", "localScale", {{0.0f, 0.92f, 0.92f, 1.0f}, {0.2f, 1.0f, 1.0f, 1.0f}});
        g->AddState("tab_off", off);
        g->AddState("tab_on", on);
        // Starts false, so a tab shows no pill until the screen selects it. The two transitions
        // below follow this bool in both directions.
        g->AddBool("on", false);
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
        return g;
    }();
    return graph;
}

Engine::Button& Tab(GameObject& node, const char* captionName, const char* key)
{
    // Not passed through Decor, unlike the pill and caption below, because this image is the area
    // that takes the tap.
    Fill(node, WithAlpha(c_white, 0.10f), Engine::Image::c_shapePill);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    GameObject& selected = Stretch("Selected", node);
    Decor(Fill(selected, WithAlpha(c_white, 0.24f), Engine::Image::c_shapePill));
    // Matches the bool of the graph, which starts false.
    selected.SetActive(false);
    GameLabel(Stretch(captionName, node), key, c_titleFont, 46.0f, c_white).SetRaycastTarget(false);
    node.AddComponent<Engine::Animator>(TabGraph());
    return button;
}

// What every row has: its panel, "Title", "Body", "NewBadge" and the four stars.
GameObject& RowBase(GameObject& parent, const char* name, float height)
{
    // The position is left at zero because the list's layout group places the rows.
    GameObject& row = Place(name, parent, 0.0f, 0.0f, c_rowWidth, height);
    Decor(Fill(row, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded)).SetCornerRadius(40.0f);
    // The list's layout group controls the height of its children, so the height has to be given
    // here as well as in the node's size. Word rows overwrite both values in Populate once the
    // number of lines is known.
    auto& size = row.AddComponent<Engine::LayoutElement>();
    size.SetMinHeight(height);
    size.SetPreferredHeight(height);
    LocalisedLabel(Place("Title", row, 44.0f, 20.0f, 620.0f, 60.0f), std::string(), c_titleFont, 48.0f, c_white,
                   Engine::TextAnchor::MiddleLeft);
    // Room for two lines: the word rows' heights leave no more.
    LocalisedLabel(Place("Body", row, 44.0f, 80.0f, 912.0f, 64.0f), std::string(), c_mediumFont, 30.0f,
                   WithAlpha(c_white, 0.9f), Engine::TextAnchor::MiddleLeft)
        .SetWrap(true);
    GameObject& stars = Place("stars", row, 660.0f, 20.0f, 300.0f, 60.0f);
    auto& line = stars.AddComponent<Engine::HorizontalLayoutGroup>();
    // Aligned to the right so that a row with fewer stars keeps them at its edge. Four stars take
    // 4 * 56 + 3 * 8 = 248 of the 300 available.
    line.SetChildAlignment(static_cast<int>(Engine::TextAnchor::MiddleRight));
    line.SetSpacing(8.0f);
    line.SetChildControl(true, true);
    line.SetChildForceExpand(false, false);
    for (int k = 1; k <= AchievementsScreenItem::max_display_stars; ++k) {
        GameObject& star = Place("star" + std::to_string(k), stars, 0.0f, 0.0f, 56.0f, 56.0f);
        auto& starSize = star.AddComponent<Engine::LayoutElement>();
        starSize.SetPreferredWidth(56.0f);
        starSize.SetPreferredHeight(56.0f);
        // Both versions of a star use the same picture and differ in opacity; SetTierCommon shows
        // one and hides the other.
        Decor(Fill(Stretch("off", star), WithAlpha(c_white, 0.3f), "Art/star"));
        Decor(Fill(Stretch("on", star), c_white, "Art/star"));
    }
    GameObject& badge = Centre("NewBadge", row, 52.0f, 8.0f, 104.0f, 44.0f);
    Decor(Fill(badge, c_gold, Engine::Image::c_shapePill));
    GameLabel(Stretch("Text", badge), "ID_MENU_NEW", c_titleFont, 30.0f, c_white).SetRaycastTarget(false);
    // Hidden until SetNewBadgeCommon finds a new state.
    badge.SetActive(false);
    return row;
}

// The overlay that says a grid is complete.
void CompleteMark(GameObject& lines)
{
    GameObject& complete = Stretch("Complete", lines);
    // Without this the vertical layout group of a word row would give the overlay a place in the
    // stack like one more line of words.
    complete.AddComponent<Engine::LayoutElement>().SetIgnoreLayout(true);
    GameLabel(complete, "ID_ACHIEVEMENTS_COMPLETE", c_titleFont, 60.0f, c_white).SetRaycastTarget(false);
    complete.SetActive(false);
}

// A letter grid is placed at a fixed size, unlike that of the word row, since the number of lines
// is known when the template is built.
GameObject& LetterRow(GameObject& parent, const char* name, int lines)
{
    // 72 for each line and 10 above and below. Three lines give 236 and a row of 164 + 236 + 26 =
    // 426; one line gives 92 and a row of 282.
    const float linesHeight = 72.0f * static_cast<float>(lines) + 20.0f;
    GameObject& row = RowBase(parent, name, 164.0f + linesHeight + 26.0f);
    GameObject& grid = Place("Lines", row, 44.0f, 164.0f, 912.0f, linesHeight);
    Decor(Fill(grid, WithAlpha(c_white, 0.10f), Engine::Image::c_shapeRounded)).SetCornerRadius(30.0f);
    for (int l = 0; l < 3; ++l) {
        GameObject& line = Place("ValueLine" + std::to_string(l), grid, 16.0f, 10.0f + 72.0f * static_cast<float>(l),
                                 880.0f, 72.0f);
        // Nine cells of 97.7 take 879.3 of the line's 880. RefreshLetters counts on nine cells to
        // a line and on these names.
        for (int c = 0; c < 9; ++c)
            Label(Place("Value" + std::to_string(c), line, 97.7f * static_cast<float>(c), 0.0f, 97.7f, 72.0f),
                  std::string(), c_titleFont, 54.0f, c_white)
                .SetRaycastTarget(false);
        // The vowel row draws one line; the others stay empty.
        line.SetActive(l < lines);
    }
    CompleteMark(grid);
    return row;
}

// The label serves as both node name and caption, so the labels within one holder should differ.
void DebugButton(GameObject& holder, AchievementsScreenItem_Simple& item, float x, const char* label, const char* method,
                 int amount)
{
    GameObject& node = Place(label, holder, x, 0.0f, 140.0f, 64.0f);
    Fill(node, WithAlpha(c_ink, 0.55f), Engine::Image::c_shapePill);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    // The amount is kept with the binding and passed to the method on a click, so two methods
    // serve four buttons. The item sits on the same row as the button.
    Bind(button.AddClickBinding(item, method, amount));
    Label(Stretch("Text", node), label, c_titleFont, 36.0f, c_white).SetRaycastTarget(false);
}


} // namespace

namespace AchievementsView {

void RegisterTemplates()
{
    // Each builder is registered under the name the screen's code asks for. The word line has an
    // entry of its own because Populate creates one for each line after the first.
    ScreenTemplates::Register(AchievementsScreen::c_simpleTemplate, &BuildSimpleRow);
    ScreenTemplates::Register(AchievementsScreen::c_letterTemplate, &BuildInitialLetterRow);
    ScreenTemplates::Register(AchievementsScreen::c_accentsTemplate, &BuildAccentsRow);
    ScreenTemplates::Register(AchievementsScreen::c_wordTemplate, &BuildWordRow);
    ScreenTemplates::Register(AchievementsScreenItem_WordCompletion::c_lineTemplate, &BuildWordLine);
}

GameObject& BuildSimpleRow(GameObject& parent)
{
    GameObject& row = RowBase(parent, "AchievementSimple", 236.0f);
    auto& item = row.AddComponent<AchievementsScreenItem_Simple>();
    GameObject& bar = Place("Bar", row, 44.0f, 172.0f, 590.0f, 30.0f);
    Decor(Fill(Stretch("bkg", bar), WithAlpha(c_white, 0.22f), Engine::Image::c_shapePill));
    // Empty until SetBarCommon sets the real amount.
    Decor(Fill(Stretch("fill", bar), c_white, Engine::Image::c_shapePill)).SetFillAmount(0.0f);
    GameObject& values = Place("ValueHolder", row, 650.0f, 156.0f, 310.0f, 62.0f);
    // Value1 is aligned right and ends at 160, Value2 is aligned left and starts at 162, so "12"
    // and "/50" read as one figure although they differ in size and opacity.
    for (Engine::Text* value : {&Label(Place("Value1", values, 0.0f, 0.0f, 160.0f, 62.0f), std::string(), c_titleFont,
                                       46.0f, c_white, Engine::TextAnchor::MiddleRight),
                                &Label(Place("Value2", values, 162.0f, 6.0f, 148.0f, 56.0f), std::string(), c_titleFont,
                                       32.0f, WithAlpha(c_white, 0.75f), Engine::TextAnchor::MiddleLeft)}) {
        value->SetRaycastTarget(false);
        value->SetWrap(false);
    }
    // Takes the same rectangle as "ValueHolder". The two do not collide, because Refresh empties
    // both values when the achievement is complete.
    GameObject& complete = Place("CompleteHolder", row, 650.0f, 156.0f, 310.0f, 62.0f);
    GameLabel(complete, "ID_ACHIEVEMENTS_COMPLETE", c_titleFont, 42.0f, c_white, Engine::TextAnchor::MiddleRight)
        .SetRaycastTarget(false);
    complete.SetActive(false);
    // Lies across the bar, with the same left edge and width. The buttons are 140 wide and start
    // 150 apart, so the last one ends at 590, the width of the holder.
    GameObject& debug = Place("Debug", row, 44.0f, 154.0f, 590.0f, 64.0f);
    // The amounts are positive for the minus buttons too, as the decrement method does the
    // subtracting.
    DebugButton(debug, item, 0.0f, "-10", "OnDebugButtonPress_Decrement", 10);
    DebugButton(debug, item, 150.0f, "-1", "OnDebugButtonPress_Decrement", 1);
    DebugButton(debug, item, 300.0f, "+1", "OnDebugButtonPress_Increment", 1);
    DebugButton(debug, item, 450.0f, "+10", "OnDebugButtonPress_Increment", 10);
    debug.SetActive(false);
    return row;
}

GameObject& BuildInitialLetterRow(GameObject& parent)
{
    GameObject& row = LetterRow(parent, "AchievementInitialLetter", 3);
    row.AddComponent<AchievementsScreenItem_InitialLetter>();
    return row;
}

GameObject& BuildAccentsRow(GameObject& parent)
{
    // One line is enough for the five vowels; LetterRow still creates the other two and switches
    // them off.
    GameObject& row = LetterRow(parent, "AchievementAccents", 1);
    row.AddComponent<AchievementsScreenItem_Accents>();
    return row;
}

// Used twice: for the first line of each word row and, through the registered template, for the
// further lines, which Populate then renames. Four cells of 228 fill the width of 912.
GameObject& BuildWordLine(GameObject& parent)
{
    GameObject& line = Place("ValueLine0", parent, 0.0f, 0.0f, 912.0f, 35.0f);
    // Populate counts 35 for each line when it works out the row's height, so the two have to
    // change together.
    line.AddComponent<Engine::LayoutElement>().SetPreferredHeight(35.0f);
    for (int c = 0; c < AchievementsScreenItem_WordCompletion::NumValuesPerLine; ++c)
        Label(Place("Value" + std::to_string(c), line, 228.0f * static_cast<float>(c), 0.0f, 228.0f, 35.0f),
              std::string(), c_titleFont, 30.0f, c_white)
            .SetRaycastTarget(false);
    return line;
}

GameObject& BuildWordRow(GameObject& parent)
{
    // The screen sets the height from the number of lines.
    GameObject& row = RowBase(parent, "AchievementWordCompletion", 200.0f);
    row.AddComponent<AchievementsScreenItem_WordCompletion>();
    GameObject& lines = Stretch("Lines", row);
    auto& rect = *lines.GetComponent<Engine::RectTransform>();
    // The grid stretches with the row and keeps fixed margins: 44 at the sides, 10 below and 148
    // above, where the body text ends at 144. A row of 235 leaves 77, enough for two lines of 35.
    rect.SetOffsetMin({44.0f, 10.0f});
    rect.SetOffsetMax({-44.0f, -148.0f});
    Decor(Fill(lines, WithAlpha(c_white, 0.10f), Engine::Image::c_shapeRounded)).SetCornerRadius(18.0f);
    auto& stack = lines.AddComponent<Engine::VerticalLayoutGroup>();
    stack.SetChildControl(true, true);
    stack.SetChildForceExpand(true, false);
    stack.SetPadding({0.0f, 0.0f, 3.0f, 0.0f});
    BuildWordLine(lines);
    CompleteMark(lines);
    return row;
}

GameObject& Build(GameObject& menu)
{
    RegisterProperties();
    RegisterTemplates();
    GameObject& screen = Stretch("Achievements", menu);
    screen.AddComponent<Engine::CanvasGroup>();
    auto& achievements = screen.AddComponent<AchievementsScreen>();
    // Opaque: over the results, nothing of them shows through or takes a tap.
    Fill(screen, BackgroundScript::bg_colour_yellow);
    StatisticsView::TitleBar(screen, achievements, "achievements_back", "ID_ACHIEVEMENTS_TITLE");

    // The two tabs sit centred in the width of 1080: 130 free on the left, 400 for each tab with
    // 20 between them, and 130 free on the right.
    GameObject& header = Place("Header", screen, 0.0f, 220.0f, 1080.0f, 110.0f);
    auto& normal = Tab(Place("NormalButton", header, 130.0f, 0.0f, 400.0f, 110.0f), "TextNormal",
                       "ID_ACHIEVEMENTS_FILTER_NORMAL");
    // Each tab carries two bindings, one for the click sound and one for the change of list.
    Bind(normal.AddClickBinding(achievements, "PlayAudio_MenuClick"));
    Bind(normal.AddClickBinding(achievements, "OnButtonPress_FilterNormal"));
    auto& secret =
        Tab(Place("SecretButton", header, 550.0f, 0.0f, 400.0f, 110.0f), "TextSecret", "ID_ACHIEVEMENTS_SECRET");
    Bind(secret.AddClickBinding(achievements, "PlayAudio_MenuClick"));
    Bind(secret.AddClickBinding(achievements, "OnButtonPress_FilterSecret"));

    GameObject& scroll = Place("ScrollRect", screen, 40.0f, 370.0f, c_rowWidth, 1510.0f);
    scroll.AddComponent<Engine::RectMask>();
    // Fully transparent and not passed through Decor, so the area can still take a drag that
    // starts between two rows.
    Fill(scroll, WithAlpha(c_white, 0.0f));
    GameObject& content = Place("Content", scroll, 0.0f, 0.0f, c_rowWidth, 1510.0f);
    auto& contentRect = *content.GetComponent<Engine::RectTransform>();
    // Anchored and pivoted at the top edge, so the content grows downward as rows are added and
    // the first row stays at the top.
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetAnchoredPosition({0.0f, 0.0f});
    contentRect.SetSizeDelta({0.0f, 1510.0f});
    auto& rows = content.AddComponent<Engine::VerticalLayoutGroup>();
    rows.SetChildControl(true, true);
    rows.SetChildForceExpand(true, false);
    rows.SetSpacing(22.0f);
    rows.SetPadding({0.0f, 0.0f, 16.0f, 40.0f});
    // The height follows the rows' preferred heights and replaces the 1510 set above; the width
    // stays with the anchors. This is what gives the scroll view its range, and why each row has
    // to state its height.
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&contentRect);
    // Scrolls up and down only, since the rows are exactly as wide as the area.
    view.SetAxes(false, true);
    view.SetMovementType(Engine::ScrollView::Movement::Elastic);
    screen.SetActive(false);
    return screen;
}

void WireMainMenuButton(GameObject& mainMenu)
{
    // The trigger has to be the one AddWindows adds and uses for the transition out of the main
    // menu.
    MenuWindow::WireStripButton(mainMenu, "AchievementsButton", "mainMenu_to_achievements", "Achievements");
}

void AddWindows(Engine::AnimatorController& g)
{
    // The screen opens over the main menu (which goes away) or over the results (which
    // wait below, suspended; the screen keeps the back key to itself meanwhile).
    const auto windows = [&g](const std::string& state, bool overResults) {
        // The states made here are reached below by the base name and by its "Idle" and "Close"
        // forms, so the base name has to differ for each way in.
        MenuWindow::AddStates(g, state,
                              {"Menu/Achievements", c_achievementsType, "TransitionBackgroundToYellow",
                               "OnWindowEnter_AchievementsScreen", "OnWindowExit_Achievements"},
                              overResults);
        Add(g, On(state + "Idle", state + "Close", "achievements_back"));
    };

    g.AddTrigger("mainMenu_to_achievements");
    g.AddTrigger("achievements_back");
    windows("Achievements", false);
    // The button works both while the menu is in its first state and once it is idle.
    for (const char* from : {"MainMenu", "MainMenuIdle"})
        Add(g, On(from, "Achievements", "mainMenu_to_achievements"));
    // The menu went away when the screen opened, so closing leads to its first state and not to
    // the idle one.
    Add(g, After("AchievementsClose", "MainMenu"));
    // The same window gets a second set of states because closing has to lead somewhere else; with
    // a single set, the close state could not tell which screen it was opened from.
    windows("ResultsAchievements", true);
    Add(g, On("GameOverIdle", "ResultsAchievements", "to_achievements"));
    // The results were only waiting, so the graph returns straight to their idle state without
    // bringing them in again.
    Add(g, After("ResultsAchievementsClose", "GameOverIdle"));
}

} // namespace AchievementsView
