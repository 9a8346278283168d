/*
 * Builds the definition popup's nodes and its cell template, and defines the animation that shows
 * and hides it. Two state machines cooperate: PopupGraph fades and scales the card, while
 * AddWindows adds states to the window flow that activate the popup and later deactivate it.
 * DefinitionPopup::OnButton_Close fires a trigger in both, so their clip times have to fit
 * together. Nodes, methods and animated properties are joined by name, and those names must match
 * the paths and bindings in DefinitionPopup.
 */
#include "ui/screens/DefinitionPopupView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/DefinitionPopup.h"
#include "ui/screens/DefinitionWordItem.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/screens/DictionaryView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_dictionaryType(DictionaryScreen::c_fullTypeName);

// A rounded shape that only decorates: it takes no taps.
void Decor(Engine::Image& image, float radius)
{
    image.SetCornerRadius(radius);
    image.SetRaycastTarget(false);
}

// A refused binding is logged and building goes on, so a misspelt method name shows up as a
// console error and a button without that action.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Definition popup: a binding was refused (" +
                               std::string(Engine::BindErrorName(error)) + ")");
}

// Opens whenever the popup is shown (an animator starts again from its first state when its
// object is activated); closes on "to_close", then lets the results screen answer again.
std::shared_ptr<const Engine::AnimatorController> PopupGraph()
{
    // Built on the first call and shared by later ones; the graph is const, so popups can share
    // it.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto open = Clip("definition_open", 0.25f);
        // The empty path is the node that holds the animator, here the popup with its CanvasGroup,
        // so the dimmed backdrop fades along with the card. "Panel" is its child and is the part
        // that scales.
        Key(*open, "", c_group, "alpha", {{0.0f, 0.0f}, {0.2f, 1.0f}});
        Key(*open, "Panel", "", "localScale", {{0.0f, 0.88f, 0.88f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
        auto idle = Clip("definition_idle", 0.0f);
        Hold(*idle, "", c_group, "alpha", 1.0f);
        auto close = Clip("definition_close", 0.2f);
        Key(*close, "", c_group, "alpha", {{0.0f, 1.0f}, {0.18f, 0.0f, 0, 0, 0, Ease::EaseIn}});
        Key(*close, "Panel", "", "localScale", {{0.0f, 1.0f, 1.0f, 1.0f}, {0.18f, 0.94f, 0.94f, 1.0f}});
        // Timed for the moment the alpha reaches 0. The name must be registered in
        // DefinitionPopup::BindMembers.
        Event(*close, 0.18f, "EnableGameoverSceneComp");
        auto closed = Clip("definition_closed", 0.0f);
        // Keeps the popup invisible between the end of the close clip at 0.2 s and its
        // deactivation by the window flow at 0.24 s.
        Hold(*closed, "", c_group, "alpha", 0.0f);
        g->AddState("definition_open", open);
        g->AddState("definition_idle", idle);
        g->AddState("definition_close", close);
        g->AddState("definition_closed", closed);
        g->AddTrigger("to_close");
        Add(*g, After("definition_open", "definition_idle"));
        // Closing is accepted from both states, so a press during the 0.25 s opening is not held
        // until the idle state.
        for (const char* from : {"definition_open", "definition_idle"})
            Add(*g, On(from, "definition_close", "to_close"));
        Add(*g, After("definition_close", "definition_closed"));
        return g;
    }();
    return graph;
}

} // namespace

namespace DefinitionPopupView {

// Registers the builder under the same key that m_cellTemplate starts with, which is how Populate
// reaches BuildCell.
void RegisterTemplates() { ScreenTemplates::Register(DefinitionPopup::c_cellTemplate, &BuildCell); }

// Makes a cell with two faces, four blank slots under "Empty" and a word with a badge under
// "Full". Nothing here binds a word; DefinitionPopup::Refresh does that through SetWord.
GameObject& BuildCell(GameObject& parent)
{
    GameObject& cell = Place("DefinitionWordItem", parent, 0.0f, 0.0f, 250.0f, 100.0f);
    // Fully transparent, but left able to take taps, unlike the decorative shapes below.
    Fill(cell, WithAlpha(c_white, 0.0f), Engine::Image::c_shapePill);
    auto& item = cell.AddComponent<DefinitionWordItem>();
    auto& button = cell.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    Bind(button.AddClickBinding(item, "OnClick"));
    GameObject& empty = Stretch("Empty", cell);
    Fill(empty, WithAlpha(c_ink, 0.07f), Engine::Image::c_shapePill).SetRaycastTarget(false);
    // Slot centres fall at 68, 106, 144 and 182, which average 125, the middle of the 250-wide
    // cell.
    for (int i = 0; i < 4; ++i)
        Decor(Fill(Centre("Slot" + std::to_string(i), empty, 68.0f + 38.0f * static_cast<float>(i), 50.0f, 28.0f, 28.0f),
             WithAlpha(c_ink, 0.15f), Engine::Image::c_shapeRounded), 7.0f);
    GameObject& full = Stretch("Full", cell);
    Fill(full, c_white, Engine::Image::c_shapePill).SetRaycastTarget(false);
    Label(Stretch("Word", full), std::string(), c_titleFont, 52.0f, c_ink).SetWrap(false);
    GameObject& badge = Centre("NewBadge", full, 228.0f, 18.0f, 26.0f, 26.0f);
    Fill(badge, c_gold, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    // Starts hidden, so a cell shows its blank slots until a word is set.
    full.SetActive(false);
    return cell;
}

GameObject& Build(GameObject& menu)
{
    // Runs before PopupGraph makes its clips. AddWindows calls it too, so neither function depends
    // on the other having run first.
    RegisterProperties();
    RegisterTemplates();
    GameObject& popup = Stretch("DefinitionPopup", menu);
    // The popup's clips animate this group's alpha, so it must sit on the same node as the
    // animator.
    popup.AddComponent<Engine::CanvasGroup>();
    auto& definition = popup.AddComponent<DefinitionPopup>();
    popup.AddComponent<Engine::Animator>(PopupGraph());
    // The dimmed screen behind the card takes the taps that miss the card.
    Fill(popup, WithAlpha(c_ink, 0.6f));

    // The name is part of the paths DefinitionPopup searches, such as "Panel/Word"; renaming it
    // would leave those texts unfilled.
    GameObject& panel = Place("Panel", popup, 60.0f, 190.0f, 960.0f, 1540.0f);
    Fill(panel, BackgroundScript::bg_colour_beige, Engine::Image::c_shapeRounded).SetCornerRadius(64.0f);

    GameObject& back = Centre("BackButton", panel, 870.0f, 90.0f, 110.0f, 110.0f);
    back.SetTag("Common Back");
    auto& backButton = IconButton(back, "Art/close", WithAlpha(c_ink, 0.10f), c_ink);
    Bind(backButton.AddClickBinding(definition, "PlayAudio_BackClick"));
    Bind(backButton.AddClickBinding(definition, "OnButton_Close"));

    const DictionaryView::ToggleLook look{WithAlpha(c_ink, 0.0f), c_inkSoft, c_ink, c_white};
    GameObject& languages = Place("LanguageHolder", panel, 60.0f, 45.0f, 340.0f, 96.0f);
    Fill(languages, WithAlpha(c_ink, 0.08f), Engine::Image::c_shapePill).SetRaycastTarget(false);
    // The two pills fill the holder exactly: 6 + 164 + 164 + 6 = 340 across and 6 + 84 + 6 = 96
    // down.
    auto& english = DictionaryView::TogglePill(Place("EnglishDefinitionButton", languages, 6.0f, 6.0f, 164.0f, 84.0f),
                                               "EN", false, 42.0f, look);
    Bind(english.AddClickBinding(definition, "PlayAudio_MenuClick"));
    // The number is cast to PuzzleLanguages in SetWordLanguage, so it must stay equal to that
    // language's value.
    Bind(english.AddClickBinding(definition, "SetWordLanguage", 1));
    auto& spanish = DictionaryView::TogglePill(Place("SpanishDefinitionButton", languages, 170.0f, 6.0f, 164.0f, 84.0f),
                                               "ES", false, 42.0f, look);
    Bind(spanish.AddClickBinding(definition, "PlayAudio_MenuClick"));
    Bind(spanish.AddClickBinding(definition, "SetWordLanguage", 2));

    // One line without wrapping. The 120 is the full size from which FitHeadline scales long
    // headlines down.
    Label(Place("Word", panel, 40.0f, 180.0f, 880.0f, 170.0f), std::string(), c_titleFont, 120.0f, c_ink).SetWrap(false);
    Fill(Place("Rule", panel, 330.0f, 360.0f, 300.0f, 6.0f), WithAlpha(c_ink, 0.12f), Engine::Image::c_shapePill)
        .SetRaycastTarget(false);

    GameLabel(Place("DefinitionLabel", panel, 70.0f, 400.0f, 820.0f, 50.0f), "ID_DEFINITION_TITLE", c_semiBoldFont, 34.0f,
              c_inkSoft, Engine::TextAnchor::MiddleLeft, true);
    Label(Place("Definition", panel, 70.0f, 460.0f, 820.0f, 290.0f), std::string(), c_bodyFont, 46.0f, c_ink,
          Engine::TextAnchor::UpperLeft)
        .SetWrap(true);
    GameLabel(Place("ExampleLabel", panel, 70.0f, 770.0f, 820.0f, 50.0f), "ID_DEFINITION_EXAMPLE", c_semiBoldFont, 34.0f,
              c_inkSoft, Engine::TextAnchor::MiddleLeft, true);
    auto& example = Label(Place("Example", panel, 70.0f, 830.0f, 820.0f, 260.0f), std::string(), c_mediumFont, 44.0f,
                          Engine::Colour::FromBytes(128, 120, 106), Engine::TextAnchor::UpperLeft);
    example.SetWrap(true);
    // HighlightWord marks the word with colour tags; without rich text the tags themselves would
    // be shown. The softer base colour lets the black word stand out.
    example.SetRichText(true);

    Label(Place("OtherWordsTitle", panel, 70.0f, 1120.0f, 820.0f, 60.0f), std::string(), c_semiBoldFont, 36.0f,
          c_inkSoft, Engine::TextAnchor::MiddleLeft);
    GameObject& cells = Place("OtherWordsContainer", panel, 70.0f, 1200.0f, 820.0f, 300.0f);
    auto& grid = cells.AddComponent<Engine::GridLayoutGroup>();
    grid.SetCellSize({250.0f, 100.0f});
    grid.SetSpacing({35.0f, 30.0f});
    // Three columns fill the container exactly: 3 * 250 + 2 * 35 = 820. Two rows take 100 + 30 +
    // 100 = 230 of its 300 height.
    grid.SetConstraint(Engine::GridLayoutGroup::Constraint::FixedColumnCount, 3);

    // Left inactive until a window clip activates it, which also starts the popup's animator from
    // its opening state.
    popup.SetActive(false);
    return popup;
}

// Extends a window graph that must already hold "DictionaryIdle" and "GameOverIdle", since the
// transitions below start from them and return to them.
void AddWindows(Engine::AnimatorController& g)
{
    RegisterProperties();
    // The dictionary's opening clip animates this component's "enabled" property, so its type is
    // registered before the clip is made.
    RegisterEnabled(c_dictionaryType.c_str());

    // The dictionary under the popup keeps its look but stops answering the back key, so one
    // press closes the popup only (the results screen stops while it is suspended, and the
    // popup's own close clip lets it answer again).
    const auto open = [](std::string name, bool results) {
        auto clip = Clip(std::move(name), 0.3f);
        Hold(*clip, "Menu/DefinitionPopup", "", "active", 1.0f);
        // Left out for the results screen, under which the dictionary is not the window being
        // covered.
        if (!results)
            Hold(*clip, "Menu/Dictionary", c_dictionaryType, "enabled", 0.0f);
        Shield(*clip, 0.28f);
        Event(*clip, 0.01f, "OnWindowEnter_DefinitionPopup");
        return clip;
    };
    const auto close = [](std::string name, bool results) {
        auto clip = Clip(std::move(name), 0.25f);
        // Constant easing keeps the popup active right up to 0.24 s, when it switches off in one
        // step. The card's own fade has ended by then, at 0.18 s.
        Key(*clip, "Menu/DefinitionPopup", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.24f, 0.0f}});
        // Held for the whole clip, so taps stay blocked while the popup is going away.
        Hold(*clip, "InputShield", "", "active", 1.0f);
        if (results)
            Event(*clip, 0.02f, "OnAnimEvent_ResumeGameOver");
        // Comes 0.02 s before the popup is deactivated, so the exit handling runs while its node
        // is still active.
        Event(*clip, 0.22f, "OnWindowExit_DefinitionPopup");
        return clip;
    };
    // Each opener has its own pair of states, because the closing state has to know which idle
    // state to return to.
    g.AddState("DictionaryDefinition", open("DictionaryDefinition", false));
    g.AddState("DictionaryDefinitionClose", close("DictionaryDefinitionClose", false));
    g.AddState("GameOverDefinition", open("GameOverDefinition", true));
    g.AddState("GameOverDefinitionClose", close("GameOverDefinitionClose", true));
    g.AddTrigger("definitionPopup_back");
    // "to_definitionPopup" is used here without being added, so the graph must already have that
    // trigger; "definitionPopup_back" is added above.
    Add(g, On("DictionaryIdle", "DictionaryDefinition", "to_definitionPopup"));
    Add(g, On("DictionaryDefinition", "DictionaryDefinitionClose", "definitionPopup_back"));
    Add(g, After("DictionaryDefinitionClose", "DictionaryIdle"));
    Add(g, On("GameOverIdle", "GameOverDefinition", "to_definitionPopup"));
    Add(g, On("GameOverDefinition", "GameOverDefinitionClose", "definitionPopup_back"));
    Add(g, After("GameOverDefinitionClose", "GameOverIdle"));
}

} // namespace DefinitionPopupView
