/*
 * Builds the dictionary screen's object tree in code, along with the animator graphs that show its
 * toggles and letter pop-up. Build creates the screen component first and binds the buttons to it
 * by method name, so those names must match what DictionaryScreen registers. The graphs reach
 * nodes by path, so renaming or moving a node means changing its clip paths too. Rows and letter
 * buttons come from separate builders registered as templates. AddWindows and WireMainMenuButton
 * connect the screen to the window graph through shared trigger names.
 */
#include "ui/screens/DictionaryView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/DictionaryFilterItem.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/screens/DictionaryWordItem.h"
#include "ui/screens/MenuWindow.h"

#include <string>
#include <vector>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

// Component type names as strings, ready to pass to Hold and Key when a clip animates a
// component's property.
const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_text(Engine::Text::c_fullTypeName);
const std::string c_dictionaryType(DictionaryScreen::c_fullTypeName);
// Also the ink on white faces, so a selected caption has the same purple as the ground behind the
// screen.
constexpr Engine::Colour c_ground = BackgroundScript::bg_colour_purple;

// A rounded shape that only decorates: it takes no taps.
void Decor(Engine::Image& image, float radius)
{
    image.SetCornerRadius(radius);
    image.SetRaycastTarget(false);
}

void Bind(Engine::BindError error)
{
    // A refusal is only logged and building goes on, so a misspelt method name shows up as a
    // console error and a button that lacks that action.
    if (error != Engine::BindError::None)
        Engine::Console::Error("Dictionary: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

void Colour(Engine::AnimationClip& clip, const std::string& path, Engine::Colour colour)
{
    // All four channels are held together, so a state sets the ink's alpha as well as its hue.
    Hold(clip, path, c_text, "colour", colour.r, colour.g, colour.b, colour.a);
}

// Makes a new graph on each call, because the look's ink colours and the text paths are written
// into the clips. Paths are relative to the node that carries the animator.
std::shared_ptr<const Engine::AnimatorController> ToggleGraph(const DictionaryView::ToggleLook& look,
                                                             const std::vector<std::string>& texts)
{
    auto g = std::make_shared<Engine::AnimatorController>();
    auto off = Clip("toggle_off", 0.0f);
    Hold(*off, "button_off/Selected", "", "active", 0.0f);
    auto on = Clip("toggle_on", 0.2f);
    Hold(*on, "button_off/Selected", "", "active", 1.0f);
    // The selected face grows from 0.9 to full size over 0.2 seconds, the whole length of the
    // clip.
    Key(*on, "button_off/Selected", "", "localScale", {{0.0f, 0.9f, 0.9f, 1.0f}, {0.2f, 1.0f, 1.0f, 1.0f}});
    // Both clips write the same paths, so each state gives every listed text its own ink and none
    // depends on the state before.
    for (const std::string& path : texts) {
        Colour(*off, path, look.offInk);
        Colour(*on, path, look.onInk);
    }
    g->AddState("toggle_off", off);
    g->AddState("toggle_on", on);
    g->AddBool("on", false);
    Engine::AnimatorTransition up;
    up.from = "toggle_off";
    up.to = "toggle_on";
    // The two transitions test the same bool in opposite ways, so the pill follows "on" in both
    // directions and needs no trigger.
    up.conditions.push_back({"on", Engine::ConditionMode::If, 0.0f});
    Add(*g, up);
    Engine::AnimatorTransition down;
    down.from = "toggle_on";
    down.to = "toggle_off";
    down.conditions.push_back({"on", Engine::ConditionMode::IfNot, 0.0f});
    Add(*g, down);
    return g;
}

// The letter pop-up is a state of the screen's own graph.
std::shared_ptr<const Engine::AnimatorController> ScreenGraph()
{
    // Built on the first call and shared from then on. Unlike ToggleGraph it takes no parameters,
    // so one constant graph can serve every caller.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto idle = Clip("dictionary_idle", 0.15f);
        // The fade ends at 0.12 seconds, before the pop-up is switched off at 0.14; the other
        // order would cut the fade short. Both fit in the 0.15 second clip.
        Key(*idle, "FilterPopup", c_group, "alpha", {{0.0f, 1.0f}, {0.12f, 0.0f, 0, 0, 0, Ease::EaseIn}});
        // Constant easing keeps the value at 1 right up to the second key instead of sliding
        // towards 0 between them.
        Key(*idle, "FilterPopup", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.14f, 0.0f}});
        auto filter = Clip("dictionary_filter", 0.25f);
        // Active from the start of the clip, since the fade-in and the panel's growth could not be
        // seen on an inactive pop-up.
        Hold(*filter, "FilterPopup", "", "active", 1.0f);
        Key(*filter, "FilterPopup", c_group, "alpha", {{0.0f, 0.0f}, {0.2f, 1.0f}});
        Key(*filter, "FilterPopup/Panel", "", "localScale", {{0.0f, 0.9f, 0.9f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
        // Hides the pop-up with no fade, whereas dictionary_idle begins at full alpha and fades
        // out. No transition leads back here: after the first opening the graph moves between
        // dictionary_filter and dictionary_idle.
        auto closed = Clip("dictionary_closed", 0.0f);
        Hold(*closed, "FilterPopup", "", "active", 0.0f);
        g->AddState("dictionary_closed", closed);
        g->AddState("dictionary_idle", idle);
        g->AddState("dictionary_filter", filter);
        g->AddTrigger("to_filter");
        g->AddTrigger("to_idle");
        // The pop-up can open from either hidden state: the one before its first use and the one
        // it returns to after closing.
        for (const char* from : {"dictionary_closed", "dictionary_idle"})
            Add(*g, On(from, "dictionary_filter", "to_filter"));
        Add(*g, On("dictionary_filter", "dictionary_idle", "to_idle"));
        return g;
    }();
    return graph;
}


// Makes the scrolling content of a list and attaches the ScrollView to `scroll`. The caller adds
// the layout group to the returned node; the height given here is only a starting size that the
// fitter replaces.
GameObject& GridContent(GameObject& scroll, float width, float height)
{
    GameObject& content = Place("Content", scroll, 0.0f, 0.0f, width, height);
    auto& rect = *content.GetComponent<Engine::RectTransform>();
    // Anchored along the top edge and stretched across the parent, so the zero width in the size
    // delta means exactly as wide as the parent.
    rect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    // With the pivot on the top edge, added rows extend the content downwards and the first row
    // stays in place.
    rect.SetPivot({0.5f, 1.0f});
    rect.SetAnchoredPosition({0.0f, 0.0f});
    rect.SetSizeDelta({0.0f, height});
    // The width is left to the anchors; the height follows the layout group, which gives the view
    // its scrolling range.
    content.AddComponent<Engine::ContentSizeFitter>().SetFit(Engine::ContentSizeFitter::Fit::Unconstrained,
                                                           Engine::ContentSizeFitter::Fit::PreferredSize);
    auto& view = scroll.AddComponent<Engine::ScrollView>();
    view.SetContent(&rect);
    // The grids have a fixed number of columns and grow by rows, so only vertical scrolling is
    // enabled.
    view.SetAxes(false, true);
    view.SetMovementType(Engine::ScrollView::Movement::Elastic);
    return content;
}

} // namespace

namespace DictionaryView {


Engine::Button& TogglePill(GameObject& node, std::string text, bool translated, float fontSize, const ToggleLook& look)
{
    // Fully transparent, but still a raycast target: it gives the button its tap area while the
    // visible faces below turn theirs off.
    Fill(node, WithAlpha(c_white, 0.0f), Engine::Image::c_shapePill);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    GameObject& off = Stretch("button_off", node);
    Fill(off, look.offFace, Engine::Image::c_shapePill).SetRaycastTarget(false);
    GameObject& selected = Stretch("Selected", off);
    Fill(selected, look.onFace, Engine::Image::c_shapePill).SetRaycastTarget(false);
    // Starts in the unselected look, the same as toggle_off.
    selected.SetActive(false);
    // Created after "Selected" so that the caption lies over the selected face instead of under
    // it.
    GameObject& caption = Stretch("Text", off);
    if (translated)
        GameLabel(caption, std::move(text), c_titleFont, fontSize, look.offInk);
    else
        Label(caption, std::move(text), c_titleFont, fontSize, look.offInk);
    // The animator sits on `node` itself, which is why the clip paths begin with "button_off".
    node.AddComponent<Engine::Animator>(ToggleGraph(look, {"button_off/Text"}));
    return button;
}

void RegisterTemplates()
{
    ScreenTemplates::Register(DictionaryScreen::c_rowTemplate, &BuildRow);
    ScreenTemplates::Register(DictionaryScreen::c_letterTemplate, &BuildLetterButton);
}

// Builds both faces of a row at once. DictionaryWordItem::Refresh later picks one and finds the
// parts by path, so the names used here must match the paths in that class.
GameObject& BuildRow(GameObject& parent)
{
    GameObject& row = Place("DictionaryWordItem", parent, 0.0f, 0.0f, 320.0f, 150.0f);
    Fill(row, WithAlpha(c_white, 0.0f), Engine::Image::c_shapeRounded).SetCornerRadius(36.0f);
    auto& item = row.AddComponent<DictionaryWordItem>();
    auto& button = row.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    Bind(button.AddClickBinding(item, "OnClick"));

    GameObject& off = Stretch("WordOff", row);
    Decor(Fill(off, WithAlpha(c_white, 0.07f), Engine::Image::c_shapeRounded), 36.0f);
    // Four slots whatever the word's length, so a locked row does not reveal it. The centres fall
    // at 88, 136, 184 and 232, evenly about the row's middle at 160, with gaps of 12 between the
    // 36-wide slots.
    for (int i = 0; i < 4; ++i)
        Decor(Fill(Centre("Slot" + std::to_string(i), off, 88.0f + 48.0f * static_cast<float>(i), 75.0f, 36.0f, 36.0f),
             WithAlpha(c_white, 0.16f), Engine::Image::c_shapeRounded), 9.0f);

    GameObject& on = Stretch("WordOn", row);
    Decor(Fill(on, WithAlpha(c_white, 0.16f), Engine::Image::c_shapeRounded), 36.0f);
    // Empty until Refresh writes the word's letters.
    Label(Place("Text", on, 24.0f, 10.0f, 200.0f, 136.0f), std::string(), c_titleFont, 62.0f, c_white,
          Engine::TextAnchor::MiddleLeft)
        .SetWrap(false);
    GameObject& badge = Centre("NewBadge", on, 302.0f, 18.0f, 24.0f, 24.0f);
    Fill(badge, c_gold, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    // Each circle holds both looks, and both start active; Refresh leaves just one of them
    // showing.
    const auto circle = [](GameObject& holder, const std::string& name, float cx, float cy) {
        GameObject& node = Centre(name, holder, cx, cy, 22.0f, 22.0f);
        Fill(Stretch("Empty", node), WithAlpha(c_white, 0.28f), Engine::Image::c_shapeCircle).SetRaycastTarget(false);
        Fill(Stretch("Filled", node), c_gold, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    };
    GameObject& single = Place("CircleHolderSingle", on, 218.0f, 55.0f, 90.0f, 40.0f);
    // Centres at 15, 45 and 75 spread three circles evenly over the 90-wide holder, with gaps of 8
    // between them.
    for (int i = 0; i < DictionaryWordItem::c_singleCircles; ++i)
        circle(single, "Circle" + std::to_string(i), 15.0f + 30.0f * static_cast<float>(i), 20.0f);
    GameObject& twoLines = Place("CircleHolderDouble", on, 218.0f, 40.0f, 90.0f, 70.0f);
    // Two lines of c_singleCircles make the six circles of c_doubleCircles. The lines take 0 to 34
    // and 36 to 70, filling the holder's height of 70.
    for (const char* line : {"TopLine", "BottomLine"}) {
        GameObject& holder =
            Place(line, twoLines, 0.0f, std::string_view(line) == "TopLine" ? 0.0f : 36.0f, 90.0f, 34.0f);
        for (int i = 0; i < DictionaryWordItem::c_singleCircles; ++i)
            circle(holder, "Circle" + std::to_string(i), 15.0f + 30.0f * static_cast<float>(i), 17.0f);
    }
    // The row starts with its locked face and the single circle line, until Refresh decides
    // otherwise.
    twoLines.SetActive(false);
    on.SetActive(false);
    return row;
}

GameObject& BuildLetterButton(GameObject& parent)
{
    GameObject& letter = Place("DictionaryFilterItem", parent, 0.0f, 0.0f, 132.0f, 132.0f);
    Fill(letter, c_white, Engine::Image::c_shapeRounded).SetCornerRadius(30.0f);
    auto& item = letter.AddComponent<DictionaryFilterItem>();
    auto& button = letter.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    // The tap goes to the item on this node and not to the screen, so each button can act for its
    // own letter.
    Bind(button.AddClickBinding(item, "OnClick"));
    Label(Stretch("Text", letter), std::string(), c_titleFont, 72.0f, c_ground);
    return letter;
}

GameObject& Build(GameObject& menu)
{
    RegisterProperties();
    RegisterTemplates();
    GameObject& screen = Stretch("Dictionary", menu);
    screen.AddComponent<Engine::CanvasGroup>();
    // Added before any button, because the bindings below take a reference to this component.
    auto& dictionary = screen.AddComponent<DictionaryScreen>();
    // The graph's paths start at this node, so "FilterPopup" must stay its direct child and
    // "Panel" a direct child of that.
    screen.AddComponent<Engine::Animator>(ScreenGraph());

    const ToggleLook light{WithAlpha(c_white, 0.14f), c_white, c_white, c_ground};

    GameObject& back = Centre("BackButton", screen, 110.0f, 110.0f, 120.0f, 120.0f);
    back.SetTag("Common Back");
    auto& backButton = IconButton(back, "Art/back", WithAlpha(c_white, 0.18f), c_white);
    Bind(backButton.AddClickBinding(dictionary, "PlayAudio_BackClick"));
    // The trigger name must be the one AddWindows registers, or the tap will not lead back to the
    // main menu.
    Bind(backButton.AddClickBinding(dictionary, "SetMainFlowTrigger", std::string("dictionary_to_mainMenu")));
    GameLabel(Place("Title", screen, 200.0f, 50.0f, 680.0f, 120.0f), "ID_DICTIONARY_TITLE", c_titleFont, 76.0f, c_white);

    GameObject& header = Place("Header", screen, 0.0f, 210.0f, 1080.0f, 250.0f);
    GameObject& languages = Place("LanguageHolder", header, 140.0f, 0.0f, 800.0f, 104.0f);
    Fill(languages, WithAlpha(c_white, 0.10f), Engine::Image::c_shapePill).SetRaycastTarget(false);
    // The unselected face is fully transparent here, so the shared pill of "LanguageHolder" shows
    // through and the two buttons read as one switch.
    const ToggleLook segment{WithAlpha(c_white, 0.0f), c_white, c_white, c_ground};
    // The halves span 6 to 400 and 400 to 794 in a holder 800 wide, leaving a margin of 6 at both
    // ends; the height works the same way, 6 + 92 + 6 = 104.
    Bind(TogglePill(Place("EnglishFilterButton", languages, 6.0f, 6.0f, 394.0f, 92.0f), "ID_DICTIONARY_ENGLISH", true,
                    46.0f, segment)
             .AddClickBinding(dictionary, "OnButton_ApplyEnglishFilter"));
    Bind(TogglePill(Place("SpanishFilterButton", languages, 400.0f, 6.0f, 394.0f, 92.0f), "ID_DICTIONARY_SPANISH", true,
                    46.0f, segment)
             .AddClickBinding(dictionary, "OnButton_ApplySpanishFilter"));
    GameObject& filters = Place("ButtonHolder", header, 60.0f, 140.0f, 620.0f, 96.0f);
    Bind(TogglePill(Place("AllFilterButton", filters, 0.0f, 0.0f, 290.0f, 96.0f), "ID_DICTIONARY_ALL", true, 44.0f,
                    light)
             .AddClickBinding(dictionary, "OnButton_ClearFilter"));
    Bind(TogglePill(Place("CollectedFilterButton", filters, 310.0f, 0.0f, 290.0f, 96.0f), "ID_DICTIONARY_FOUND", true,
                    44.0f, light)
             .AddClickBinding(dictionary, "OnButton_ApplyCollectedFilter"));
    Fill(Centre("CountIcon", header, 770.0f, 188.0f, 60.0f, 60.0f), WithAlpha(c_white, 0.85f), "Art/book")
        .SetRaycastTarget(false);
    Label(Place("completed_amount", header, 810.0f, 140.0f, 220.0f, 96.0f), "0/0", c_titleFont, 52.0f, c_white,
          Engine::TextAnchor::MiddleRight)
        .SetWrap(false);

    GameObject& scroll = Place("ScrollRect", screen, 30.0f, 480.0f, 1020.0f, 1170.0f);
    scroll.AddComponent<Engine::RectMask>();
    // Invisible, but it keeps its raycast target, so a drag that begins between two rows can still
    // reach the list.
    Fill(scroll, WithAlpha(c_white, 0.0f));
    GameObject& content = GridContent(scroll, 1020.0f, 1170.0f);
    auto& grid = content.AddComponent<Engine::GridLayoutGroup>();
    grid.SetCellSize({320.0f, 150.0f});
    grid.SetSpacing({20.0f, 20.0f});
    // Three cells of 320, two gaps of 20 and side padding of 10 each make 1020, exactly the list's
    // width. Changing one of these means changing another.
    grid.SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount, 3);
    grid.SetPadding({10.0f, 10.0f, 10.0f, 20.0f});

    GameObject& footer = Place("Footer", screen, 0.0f, 1680.0f, 1080.0f, 200.0f);
    GameObject& previous = Centre("PrevButton", footer, 110.0f, 100.0f, 120.0f, 120.0f);
    Bind(IconButton(previous, "Art/back", WithAlpha(c_white, 0.18f), c_white)
             .AddClickBinding(dictionary, "OnButton_PrevPage"));
    Label(Place("PageInfo", footer, 180.0f, 40.0f, 220.0f, 120.0f), std::string(), c_titleFont, 52.0f, c_white)
        .SetWrap(false);
    GameObject& next = Centre("NextButton", footer, 470.0f, 100.0f, 120.0f, 120.0f);
    Bind(IconButton(next, "Art/play", WithAlpha(c_white, 0.18f), c_white)
             .AddClickBinding(dictionary, "OnButton_NextPage"));
    GameObject& letterButton = Place("LetterFilterButton", footer, 600.0f, 45.0f, 420.0f, 110.0f);
    auto& letter = TogglePill(letterButton, "ID_DICTIONARY_LETTER", true, 44.0f, light);
    // One tap carries two bindings: the click sound and the opening of the pop-up.
    Bind(letter.AddClickBinding(dictionary, "PlayAudio_MenuClick"));
    Bind(letter.AddClickBinding(dictionary, "OnButton_ShowFilter"));
    // The caption sits left and the chosen letter in "button_off/Text" on the right.
    GameObject* caption = letterButton.Find("button_off/Text");
    // Renamed before the new node is made, so that "button_off/Text" then means the chosen letter
    // alone.
    caption->SetName("Caption");
    auto& captionRect = *caption->GetComponent<Engine::RectTransform>();
    // The caption ends at 0.72 of the 420-wide pill, about 302, leaving the right end to the
    // letter centred at 350.
    captionRect.SetAnchors({0.0f, 0.0f}, {0.72f, 1.0f});
    GameObject& chosen = Centre("Text", *letterButton.Find("button_off"), 350.0f, 55.0f, 110.0f, 110.0f);
    Label(chosen, std::string(), c_titleFont, 60.0f, c_white).SetWrap(false);
    // The graph made by TogglePill colours only "button_off/Text". This replacement colours the
    // renamed caption as well, which would otherwise keep its unselected ink on the white face.
    letterButton.GetComponent<Engine::Animator>()->SetController(
        ToggleGraph(light, {"button_off/Text", "button_off/Caption"}));

    GameLabel(Place("EmptyText", screen, 90.0f, 900.0f, 900.0f, 200.0f), "ID_DICTIONARY_EMPTY", c_mediumFont, 44.0f,
              WithAlpha(c_white, 0.8f))
        .SetWrap(true);

    // Created after the screen's other children so that it covers them, and stretched so that its
    // dimmed backdrop spans the whole screen.
    GameObject& popup = Stretch("FilterPopup", screen);
    popup.AddComponent<Engine::CanvasGroup>();
    Fill(popup, WithAlpha(c_ink, 0.55f));
    auto& dismiss = popup.AddComponent<Engine::Button>();
    // The backdrop is itself a button, so a tap beside the panel closes the pop-up just as the
    // close button does.
    Bind(dismiss.AddClickBinding(dictionary, "OnButton_HideFilter"));
    GameObject& panel = Place("Panel", popup, 90.0f, 380.0f, 900.0f, 1160.0f);
    Fill(panel, BackgroundScript::bg_colour_beige, Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);
    GameLabel(Place("Title", panel, 40.0f, 40.0f, 700.0f, 100.0f), "ID_DICTIONARY_CHOOSE_LETTER", c_titleFont, 60.0f,
              c_ink, Engine::TextAnchor::MiddleLeft);
    GameObject& close = Centre("CloseButton", panel, 820.0f, 90.0f, 100.0f, 100.0f);
    Bind(IconButton(close, "Art/close", WithAlpha(c_ink, 0.10f), c_ink).AddClickBinding(dictionary, "OnButton_HideFilter"));
    GameObject& letters = Place("ScrollRect", panel, 40.0f, 170.0f, 820.0f, 950.0f);
    letters.AddComponent<Engine::RectMask>();
    Fill(letters, WithAlpha(c_white, 0.0f));
    GameObject& letterContent = GridContent(letters, 820.0f, 950.0f);
    auto& letterGrid = letterContent.AddComponent<Engine::GridLayoutGroup>();
    letterGrid.SetCellSize({132.0f, 132.0f});
    letterGrid.SetSpacing({22.0f, 22.0f});
    // Five cells of 132 and four gaps of 22 take 748 of the 820 width; centring leaves 36 on each
    // side.
    letterGrid.SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount, 5);
    letterGrid.SetPadding({0.0f, 0.0f, 10.0f, 10.0f});
    letterGrid.SetChildAlignment(static_cast<int>(Engine::TextAnchor::UpperCenter));
    // Built here and not from the letter template, since it acts on the screen directly. As the
    // first child of the grid it takes the first cell, ahead of letters appended later.
    GameObject& all = Place("DictionaryFilterAll", letterContent, 0.0f, 0.0f, 132.0f, 132.0f);
    Fill(all, c_ground, Engine::Image::c_shapeRounded).SetCornerRadius(30.0f);
    auto& allButton = all.AddComponent<Engine::Button>();
    allButton.SetTransition(Engine::Button::Transition::Scale);
    Bind(allButton.AddClickBinding(dictionary, "PlayAudio_MenuClick"));
    // Clears through the same method as "AllFilterButton" in the header, then closes the pop-up.
    Bind(allButton.AddClickBinding(dictionary, "OnButton_ClearFilter"));
    Bind(allButton.AddClickBinding(dictionary, "OnButton_HideFilter"));
    GameLabel(Stretch("Text", all), "ID_DICTIONARY_ALL", c_titleFont, 40.0f, c_white);
    // Matches dictionary_closed, so the pop-up is hidden even before the animator has run.
    popup.SetActive(false);

    screen.SetActive(false);
    return screen;
}

void WireMainMenuButton(GameObject& mainMenu)
{
    MenuWindow::WireStripButton(mainMenu, "DictionaryButton", "mainMenu_to_dictionary", "Dictionary");
}

void AddWindows(Engine::AnimatorController& g)
{
    // The transitions below rely on this call for the states "Dictionary", "DictionaryIdle" and
    // "DictionaryClose".
    MenuWindow::AddStates(g, "Dictionary",
                          {"Menu/Dictionary", c_dictionaryType, "TransitionBackgroundToPurple",
                           "OnWindowEnter_DictionaryScreen", "OnWindowExit_DictionaryScreen"},
                          false);
    // The same names appear in WireMainMenuButton and in the back button's binding in Build; all
    // of them must change together.
    g.AddTrigger("mainMenu_to_dictionary");
    g.AddTrigger("dictionary_to_mainMenu");
    // Accepted from both menu states, so the button works whether or not the menu has settled into
    // its idle state.
    for (const char* from : {"MainMenu", "MainMenuIdle"})
        Add(g, On(from, "Dictionary", "mainMenu_to_dictionary"));
    // Leaving takes two steps: the trigger moves the idle state to the closing one, and that one
    // leads on to the main menu without a trigger of its own.
    Add(g, On("DictionaryIdle", "DictionaryClose", "dictionary_to_mainMenu"));
    Add(g, After("DictionaryClose", "MainMenu"));
}

} // namespace DictionaryView
