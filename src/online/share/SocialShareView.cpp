/*
 * Builds the share screen's nodes in code and adds the window states that open it from the results
 * and close it again. Build makes the screen with its six cards, arrows, dot row and buttons, and
 * binds each button by method name to the SocialShareScreen component on the screen node. Cards
 * start hidden and with placeholder texts, for that component to fill and show. Node names, method
 * names and the paths in AddWindows are plain strings that must agree with each other and with the
 * component, and the compiler cannot check them.
 */
#include "online/share/SocialShareView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "online/share/SocialShareScreen.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/MainMenuView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);

constexpr float c_cardSide = 960.0f;
constexpr Engine::Colour c_cardInk = c_ink;

// Click bindings name their method as text, so a wrong name only shows at run time. A refusal is
// logged and the build goes on, with the button lacking that one binding.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Share screen: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

// Images that only decorate must not catch presses, or an icon laid over a button would take the
// press meant for it. Returns the same image so that further settings can be chained.
Engine::Image& Decor(Engine::Image& image)
{
    image.SetRaycastTarget(false);
    return image;
}

// The beige card every share shows, with the game's name in tiles across its top.
GameObject& Card(GameObject& zone, const char* name)
{
    GameObject& card = Stretch(name, zone);
    Decor(Fill(card, BackgroundScript::bg_colour_beige, Engine::Image::c_shapeRounded)).SetCornerRadius(64.0f);
    // The title strip is wider than the card: from -60 with a width of 1080 its middle is at -60 +
    // 540 = 480, half of the 960 card side.
    GameObject& brand = Place("Brand", card, -60.0f, 0.0f, 1080.0f, 200.0f);
    MainMenuView::Title(brand, 118.0f, 92.0f);
    Decor(Fill(Place("Rule", card, 330.0f, 206.0f, 300.0f, 6.0f), WithAlpha(c_cardInk, 0.12f), Engine::Image::c_shapePill));
    // The cards all stretch over the same zone, so two active ones would be drawn on top of each
    // other. They start off and the screen component picks the one to show.
    card.SetActive(false);
    return card;
}

// Four letter tiles in the colours of the title, centred on `cy`.
void Tiles(GameObject& parent, float cy, float tile)
{
    static constexpr Engine::Colour c_faces[] = {Engine::Colour::FromBytes(61, 158, 232), Engine::Colour::FromBytes(230, 190, 39),
                                                 Engine::Colour::FromBytes(59, 223, 115), Engine::Colour::FromBytes(118, 61, 232)};
    static constexpr Engine::Colour c_rings[] = {Engine::Colour::FromBytes(48, 118, 174), Engine::Colour::FromBytes(172, 144, 32),
                                                 Engine::Colour::FromBytes(46, 167, 88), Engine::Colour::FromBytes(92, 48, 174)};
    const float gap = tile * 0.16f;
    for (int i = 0; i < 4; ++i) {
        // The offsets -1.5, -0.5, 0.5 and 1.5 put the row evenly around the card's middle. With a
        // tile of 180 the gap is 28.8 and the step 208.8, which gives centres at 166.8, 375.6,
        // 584.4 and 793.2.
        const float cx = c_cardSide * 0.5f + (static_cast<float>(i) - 1.5f) * (tile + gap);
        GameObject& letter = Centre("Letter" + std::to_string(i), parent, cx, cy, tile, tile);
        Tile(letter, tile, false);
        // Recolours the parts that Tile has just made; it relies on children with these three
        // names, each with an Image.
        letter.Find("Base")->GetComponent<Engine::Image>()->SetColour(c_faces[i]);
        letter.Find("Detail")->GetComponent<Engine::Image>()->SetColour(c_rings[i]);
        letter.Find("Shadow")->GetComponent<Engine::Image>()->SetColour(c_rings[i]);
    }
}

void FindTheWord(GameObject& zone)
{
    GameObject& card = Card(zone, "FindTheWord");
    GameObject& left = Place("LeftBox", card, 60.0f, 250.0f, 840.0f, 150.0f);
    GameLabel(Stretch("Question", left), "ID_SHARE_FIND_THE_WORD", c_titleFont, 72.0f, c_cardInk).SetWrap(true);
    // This box has to span the full card width from x = 0, because Tiles centres its row on half
    // of c_cardSide and not on its parent's width.
    GameObject& right = Place("RightBox", card, 0.0f, 420.0f, c_cardSide, 500.0f);
    Tiles(Stretch("ExampleWord", right), 250.0f, 180.0f);
}

void HighScore(GameObject& zone)
{
    GameObject& card = Card(zone, "HighScore");
    GameObject& left = Place("LeftBox", card, 60.0f, 270.0f, 840.0f, 110.0f);
    GameLabel(Stretch("Label", left), "ID_SHARE_MY_HIGH_SCORE", c_titleFont, 64.0f, c_inkSoft, Engine::TextAnchor::MiddleCenter,
              true);
    GameObject& right = Place("RightBox", card, 60.0f, 400.0f, 840.0f, 440.0f);
    // The "0" is a placeholder. Wrapping is off so that a long score stays on one line.
    Label(Stretch("Value", right), "0", c_titleFont, 300.0f, BackgroundScript::bg_colour_red).SetWrap(false);
}

void DictionaryCompletion(GameObject& zone)
{
    GameObject& card = Card(zone, "DictionaryCompletion");
    GameObject& right = Place("RightBox", card, 40.0f, 300.0f, 880.0f, 340.0f);
    Label(Stretch("Value", right), "0.00%", c_titleFont, 220.0f, c_good).SetWrap(false);
    GameObject& left = Place("LeftBox", card, 60.0f, 660.0f, 840.0f, 200.0f);
    GameLabel(Stretch("Label", left), "ID_SHARE_DICTIONARY_FOUND", c_mediumFont, 56.0f, c_inkSoft).SetWrap(true);
}

void WordDefinition(GameObject& zone)
{
    GameObject& card = Card(zone, "WordDefinition");
    GameObject& left = Place("LeftBox", card, 60.0f, 250.0f, 840.0f, 170.0f);
    Label(Stretch("Value", left), std::string(), c_titleFont, 150.0f, c_cardInk).SetWrap(false);
    GameObject& right = Place("RightBox", card, 80.0f, 450.0f, 800.0f, 470.0f);
    Label(Place("TopText", right, 0.0f, 0.0f, 800.0f, 240.0f), std::string(), c_mediumFont, 48.0f, c_cardInk,
          Engine::TextAnchor::MiddleCenter)
        .SetWrap(true);
    Decor(Fill(Place("Rule", right, 370.0f, 262.0f, 60.0f, 6.0f), WithAlpha(c_cardInk, 0.12f), Engine::Image::c_shapePill));
    auto& example = Label(Place("BottomText", right, 0.0f, 290.0f, 800.0f, 170.0f), std::string(), c_bodyFont, 44.0f,
                          c_cardInk, Engine::TextAnchor::UpperCenter);
    example.SetWrap(true);
    // Rich text is needed here because the example sentence arrives with the word greyed inside
    // the text itself (SocialShareScreen::HighlightWord).
    example.SetRichText(true);
}

// Makes both achievement cards. They share node names below the card, so the same filling code can
// serve either, but only the one made with withStars has a "stars" node.
void Achievement(GameObject& zone, const char* name, bool withStars)
{
    GameObject& card = Card(zone, name);
    GameObject& left = Place("LeftBox", card, 0.0f, 0.0f, c_cardSide, c_cardSide);
    GameObject& english = Centre("English", left, 480.0f, 290.0f, 150.0f, 70.0f);
    Decor(Fill(english, WithAlpha(c_cardInk, 0.10f), Engine::Image::c_shapePill));
    Label(Stretch("Text", english), "EN", c_titleFont, 40.0f, c_cardInk);
    GameObject& international = Centre("International", left, 480.0f, 290.0f, 150.0f, 70.0f);
    Decor(Fill(international, WithAlpha(c_cardInk, 0.10f), Engine::Image::c_shapePill));
    Decor(Fill(Centre("Globe", international, 75.0f, 35.0f, 52.0f, 52.0f), c_cardInk, "Art/globe"));
    // Both language badges sit on the same spot, so just one may be active at a time; the English
    // one is the starting state.
    international.SetActive(false);

    GameObject& right = Place("RightBox", card, 60.0f, 340.0f, 840.0f, 580.0f);
    GameLabel(Place("Header", right, 0.0f, 0.0f, 840.0f, 70.0f), "ID_SHARE_ACHIEVEMENT", c_semiBoldFont, 40.0f, c_inkSoft,
              Engine::TextAnchor::MiddleCenter, true);
    LocalisedLabel(Place("AchievementName", right, 0.0f, 80.0f, 840.0f, 170.0f), std::string(), c_titleFont, 76.0f,
                   c_cardInk)
        .SetWrap(true);
    LocalisedLabel(Place("AchievementDescription", right, 0.0f, 260.0f, 840.0f, 180.0f), std::string(), c_mediumFont, 46.0f,
                   c_inkSoft)
        .SetWrap(true);
    if (!withStars)
        return;
    GameObject& stars = Place("stars", right, 170.0f, 450.0f, 500.0f, 120.0f);
    for (int star = 1; star <= 4; ++star) {
        // The 500 wide row is split into four slots of 125, which puts the star centres at 62.5,
        // 187.5, 312.5 and 437.5.
        GameObject& node = Centre("star" + std::to_string(star), stars, 62.5f + 125.0f * static_cast<float>(star - 1),
                                  60.0f, 104.0f, 104.0f);
        // The first star is gold for good and has no "on" child. Stars two to four are faint with
        // a hidden gold "on" over them, so code that lights stars must start at the second.
        Decor(Fill(node, star == 1 ? c_gold : WithAlpha(c_cardInk, 0.16f), "Art/star"));
        if (star > 1) {
            GameObject& on = Stretch("on", node);
            Decor(Fill(on, c_gold, "Art/star"));
            on.SetActive(false);
        }
    }
}

} // namespace

namespace SocialShareView {

// The name comes from the constant in the screen class, so the registration and the lookup cannot
// drift apart.
void RegisterTemplates() { ScreenTemplates::Register(SocialShareScreen::c_dotTemplate, &BuildDot); }

GameObject& BuildDot(GameObject& parent)
{
    GameObject& dot = Place("ShareDot", parent, 0.0f, 0.0f, 34.0f, 34.0f);
    auto& element = dot.AddComponent<Engine::LayoutElement>();
    element.SetPreferredWidth(34.0f);
    element.SetPreferredHeight(34.0f);
    Decor(Fill(dot, WithAlpha(c_white, 0.35f), Engine::Image::c_shapeCircle));
    // "Full" covers the faint disc at the same size, so switching this child on or off is enough
    // to mark a page as current or not.
    Decor(Fill(Stretch("Full", dot), c_white, Engine::Image::c_shapeCircle));
    return dot;
}

GameObject& Build(GameObject& menu)
{
    // AddWindows makes the same call, so neither of the two depends on the other having run first.
    RegisterProperties();
    RegisterTemplates();
    GameObject& screen = Stretch("SocialShare", menu);
    // The window clips fade the whole screen through the alpha of this group.
    screen.AddComponent<Engine::CanvasGroup>();
    Fill(screen, BackgroundScript::bg_colour_blue).SetFillWindow(true);
    // The component has to exist before the buttons, since each binding below takes it as its
    // target.
    auto& share = screen.AddComponent<SocialShareScreen>();

    GameObject& back = Centre("BackButton", screen, 110.0f, 130.0f, 120.0f, 120.0f);
    back.SetTag("Common Back");
    auto& backButton = IconButton(back, "Art/back", WithAlpha(c_white, 0.18f), c_white);
    Bind(backButton.AddClickBinding(share, "PlayAudio_BackClick"));
    // Must be the same trigger name that AddWindows uses for the way back to the results.
    Bind(backButton.AddClickBinding(share, "SetMainFlowTrigger", std::string("common_back")));
    GameLabel(Place("Title", screen, 200.0f, 80.0f, 680.0f, 100.0f), "ID_SHARE_TITLE", c_titleFont, 72.0f, c_white);

    GameObject& zone = Place("ScreenshotZone", screen, 60.0f, 260.0f, c_cardSide, c_cardSide);
    FindTheWord(zone);
    HighScore(zone);
    DictionaryCompletion(zone);
    WordDefinition(zone);
    Achievement(zone, "Achievement", true);
    Achievement(zone, "SecretAchievement", false);

    GameObject& previous = Centre("PrevButton", screen, 150.0f, 1330.0f, 120.0f, 120.0f);
    auto& previousButton = IconButton(previous, "Art/chevron_left", WithAlpha(c_white, 0.18f), c_white);
    Bind(previousButton.AddClickBinding(share, "PlayAudio_MenuClick"));
    Bind(previousButton.AddClickBinding(share, "OnButtonPress_Prev"));
    GameObject& next = Centre("NextButton", screen, 930.0f, 1330.0f, 120.0f, 120.0f);
    auto& nextButton = IconButton(next, "Art/chevron_right", WithAlpha(c_white, 0.18f), c_white);
    Bind(nextButton.AddClickBinding(share, "PlayAudio_MenuClick"));
    Bind(nextButton.AddClickBinding(share, "OnButtonPress_Next"));
    GameObject& dots = Place("OrsinDots", screen, 240.0f, 1300.0f, 600.0f, 60.0f);
    auto& row = dots.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetSpacing(26.0f);
    // The dots keep their own size of 34 instead of being stretched over the row. Ten of them take
    // 10 * 34 + 9 * 26 = 574 of the 600 available.
    row.SetChildControl(false, false);
    row.SetChildForceExpand(false, false);
    row.SetChildAlignment(4);

    GameObject& shareNode = Place("ShareButton", screen, 240.0f, 1470.0f, 600.0f, 150.0f);
    auto& shareButton = PillButton(shareNode, "ID_SHARE_TITLE", c_white, BackgroundScript::bg_colour_blue, 64.0f);
    Bind(shareButton.AddClickBinding(share, "PlayAudio_MenuClick"));
    Bind(shareButton.AddClickBinding(share, "OnButtonPress_Share"));
    Decor(Fill(Centre("Icon", shareNode, 130.0f, 75.0f, 70.0f, 70.0f), BackgroundScript::bg_colour_blue, "Art/share"));

    GameObject& photo = Place("PhotoButton", screen, 290.0f, 1660.0f, 500.0f, 110.0f);
    auto& photoButton = PillButton(photo, "ID_SHARE_POST_PHOTO", WithAlpha(c_white, 0.18f), c_white, 44.0f);
    Bind(photoButton.AddClickBinding(share, "PlayAudio_MenuClick"));
    // Passing true makes a press run the same path as a sign-in that has just succeeded.
    Bind(photoButton.AddClickBinding(share, "OnSignInFinished", true));
    // Hidden until the screen component shows it, as posting needs a player signed in to the
    // social network.
    photo.SetActive(false);

    share.orsin_dots_container = &dots;
    share.m_screenShotZone = &zone;
    // The "active" track of the opening clip switches the screen on, so it must not be visible
    // before that.
    screen.SetActive(false);
    return screen;
}

// Adds a loop that starts and ends at GameOverIdle: the trigger plays the opening clip, which runs
// on into the idle state, and the back trigger plays the closing clip, which returns to the
// results by itself.
void AddWindows(Engine::AnimatorController& g)
{
    RegisterProperties();
    auto open = Clip("GameOverShare", 0.3f);
    Hold(*open, "Menu/SocialShare", "", "active", 1.0f);
    Key(*open, "Menu/SocialShare", c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
    Key(*open, "Menu/SocialShare/ScreenshotZone", "", "localScale", {{0.0f, 0.94f, 0.94f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
    Shield(*open, 0.28f);
    Event(*open, 0.01f, "OnWindowEnter_SocialShare");
    auto idle = Clip("GameOverShareIdle", 0.0f);
    // Repeats the end values of the opening clip (active, alpha 1, scale 1), so the screen does
    // not jump when the state changes.
    Hold(*idle, "Menu/SocialShare", "", "active", 1.0f);
    Hold(*idle, "Menu/SocialShare", c_group, "alpha", 1.0f);
    Hold(*idle, "Menu/SocialShare/ScreenshotZone", "", "localScale", 1.0f, 1.0f, 1.0f);
    auto close = Clip("GameOverShareClose", 0.25f);
    // Constant easing keeps the node on until 0.24 and then switches it off. The fade below ends
    // at 0.22, so the screen is already invisible by then, and the switch still falls inside the
    // 0.25 clip.
    Key(*close, "Menu/SocialShare", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.24f, 0.0f}});
    Key(*close, "Menu/SocialShare", c_group, "alpha", {{0.0f, 1.0f}, {0.22f, 0.0f, 0, 0, 0, Ease::EaseIn}});
    Hold(*close, "InputShield", "", "active", 1.0f);
    // Fires near the start of the clip, so the results are resumed while this screen is still
    // fading over them.
    Event(*close, 0.02f, "OnAnimEvent_ResumeGameOver");
    g.AddState("GameOverShare", open);
    g.AddState("GameOverShareIdle", idle);
    g.AddState("GameOverShareClose", close);
    g.AddTrigger("to_socialShare");
    Add(g, On("GameOverIdle", "GameOverShare", "to_socialShare"));
    Add(g, After("GameOverShare", "GameOverShareIdle"));
    // Back can be triggered while the opening clip still plays, so both states need the way out.
    for (const char* from : {"GameOverShare", "GameOverShareIdle"})
        Add(g, On(from, "GameOverShareClose", "common_back"));
    Add(g, After("GameOverShareClose", "GameOverIdle"));
}

} // namespace SocialShareView
