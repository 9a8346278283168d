/*
 * Builds the results screen's node tree and the three animation graphs that drive it. Build puts
 * the components on their nodes first, then binds button clicks by method name to the screen and
 * ticker components it has just made. The graphs reach nodes by path and call handlers by event
 * name, so a node renamed in Build must be renamed in the clips too. Each graph is made on first
 * use and then shared by the screens built later.
 */
#include "game/round/GameOverView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"
#include "game/round/GameOverScreen.h"
#include "game/round/GameOverTicker.h"
#include "services/promotion/CampaignViews.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"

#include <memory>
#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

// Type names that tell a curve which component of a node it drives. Curves on the node itself,
// such as "active" and "localScale", pass an empty type instead.
const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_resultsType(GameOverScreen::c_fullTypeName);

// Tile centres are 230 apart, so 190-wide tiles leave gaps of 40. The row runs from 100 to 980,
// centred on the 1080-wide layout and 40 inside each edge of the panel behind it.
constexpr float c_tile = 190.0f;
constexpr float c_tileCentresX[4] = {195.0f, 425.0f, 655.0f, 885.0f};
constexpr float c_tileCentreY = 820.0f;

// Logs a refused binding and lets the build go on, leaving the button without that action.
// Handlers are named by strings, so a misspelt or renamed method shows up here at run time and not
// at compile time.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Results screen: a binding was refused (" + std::string(Engine::BindErrorName(error)) +
                               ")");
}

// The path through the states is setup, one of two intros, idle, then outro and gone, with a side
// loop from idle through suspended and resumed. The static is filled once by the lambda and handed
// out as const, since screens share it.
std::shared_ptr<const Engine::AnimatorController> ScreenGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        // The suspended and resumed clips animate "enabled" on this type, so the property is
        // registered before they are made.
        SceneKit::RegisterEnabled(c_resultsType.c_str());
        auto g = std::make_shared<Engine::AnimatorController>();
        // Keeps the screen invisible until to_score or to_high_score arrives; no timed transition
        // leaves this state.
        auto setup = Clip("gameover_setup", 0.0f);
        Hold(*setup, "", c_group, "alpha", 0.0f);
        // Both intros come from this one lambda, so their timings and events stay identical and
        // just the high-score line differs.
        const auto intro = [](std::string name, bool high) {
            auto clip = Clip(std::move(name), 1.6f);
            Key(*clip, "", c_group, "alpha", {{0.0f, 0.0f}, {0.3f, 1.0f}});
            // The score grows to full size by 0.3 s, stays still while it counts, then pops to
            // 1.12 from 0.75 s, the moment the count-up ends.
            Key(*clip, "Score", "", "localScale",
                {{0.0f, 0.6f, 0.6f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}, {0.75f, 1.0f, 1.0f, 1.0f},
                 {0.9f, 1.12f, 1.12f, 1.0f}, {1.05f, 1.0f, 1.0f, 1.0f}});
            // Written in both variants, so the ordinary intro hides the line explicitly and does
            // not rely on its earlier state.
            Hold(*clip, "NewHighScore", "", "active", high ? 1.0f : 0.0f);
            // The line stays at zero scale until 0.8 s, just after the count-up ends, so it does
            // not give the result away early.
            if (high)
                Key(*clip, "NewHighScore", "", "localScale",
                    {{0.0f, 0.0f, 0.0f, 1.0f}, {0.8f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.15f, 1.15f, 1.0f},
                     {1.15f, 1.0f, 1.0f, 1.0f}});
            for (int i = 0; i < 4; ++i) {
                // Tiles pop in one after another: letter 0 starts at 0.45 s and letter 3 at 0.75
                // s, which settles at 1.0 s. The bubble event fires at each tile's start, so
                // changing the stagger moves the events with it.
                const float at = 0.45f + 0.1f * static_cast<float>(i);
                const std::string path = "ExampleWord/Letter" + std::to_string(i);
                Key(*clip, path, "", "localScale",
                    {{0.0f, 0.0f, 0.0f, 1.0f}, {at, 0.0f, 0.0f, 1.0f}, {at + 0.15f, 1.1f, 1.1f, 1.0f},
                     {at + 0.25f, 1.0f, 1.0f, 1.0f}});
                Event(*clip, at, "OnAnimEvent_LetterBubble");
            }
            // The label fades in from 0.9 s, and Continue from 1.1 s to 1.4 s. IntroFinished
            // follows at 1.45 s, when both are fully visible and the clip still has 0.15 s to run.
            Key(*clip, "ExampleWord/LabelBottomMask", c_group, "alpha", {{0.0f, 0.0f}, {0.9f, 0.0f}, {1.2f, 1.0f}});
            Key(*clip, "Continue", c_group, "alpha", {{0.0f, 0.0f}, {1.1f, 0.0f}, {1.4f, 1.0f}});
            // These two events frame a 0.4 s count-up. The score's pop above starts at the same
            // 0.75 s, so move them together.
            Event(*clip, 0.35f, "OnAnimEvent_StartScoreCountUp");
            Event(*clip, 0.75f, "OnAnimEvent_EndScoreCountUp");
            Event(*clip, 1.45f, "OnAnimEvent_IntroFinished");
            return clip;
        };
        // Holds the values the intro ended on, so the screen stays visible however idle was
        // reached, from an intro or from resumed.
        auto idle = Clip("gameover_idle", 0.0f);
        Hold(*idle, "", c_group, "alpha", 1.0f);
        Hold(*idle, "Continue", c_group, "alpha", 1.0f);
        Hold(*idle, "ExampleWord/LabelBottomMask", c_group, "alpha", 1.0f);
        // While a window opened from the results shows, the results stop answering the
        // back key, so one press leaves only that window.
        auto suspended = Clip("gameover_suspended", 0.2f);
        Key(*suspended, "", c_group, "alpha", {{0.0f, 1.0f}, {0.2f, 0.3f}});
        Hold(*suspended, "", c_resultsType, "enabled", 0.0f);
        // Mirrors the suspended clip: the fade starts at 0.3, where that one ended, so brightness
        // does not jump. It must also switch the component back on, because idle does not touch
        // "enabled".
        auto resumed = Clip("gameover_resumed", 0.2f);
        Key(*resumed, "", c_group, "alpha", {{0.0f, 0.3f}, {0.2f, 1.0f}});
        Hold(*resumed, "", c_resultsType, "enabled", 1.0f);
        auto outro = Clip("gameover_outro", 0.35f);
        // The fade is done at 0.3 s, the event fires at 0.32 s and the clip ends at 0.35 s.
        // Handlers therefore run once the screen is invisible but before the graph moves on to
        // gone.
        Key(*outro, "", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 0.0f, 0.0f, 0.0f, 0.0f, Ease::EaseIn}});
        Event(*outro, 0.32f, "OnAnimEvent_OutroFinished");
        // An end state: no transition leaves it, so the screen stays invisible after the outro.
        auto gone = Clip("gameover_gone", 0.0f);
        Hold(*gone, "", c_group, "alpha", 0.0f);

        g->AddState("gameover_setup", setup);
        g->AddState("gameover_score", intro("gameover_score", false));
        g->AddState("gameover_high_score", intro("gameover_high_score", true));
        g->AddState("gameover_idle", idle);
        g->AddState("gameover_suspended", suspended);
        g->AddState("gameover_resumed", resumed);
        g->AddState("gameover_outro", outro);
        g->AddState("gameover_gone", gone);
        for (const char* trigger : {"to_score", "to_high_score", "to_suspended", "to_unsuspended", "to_outro"})
            g->AddTrigger(trigger);
        Add(*g, On("gameover_setup", "gameover_score", "to_score"));
        Add(*g, On("gameover_setup", "gameover_high_score", "to_high_score"));
        Add(*g, After("gameover_score", "gameover_idle"));
        Add(*g, After("gameover_high_score", "gameover_idle"));
        // Suspension starts from idle alone, so an intro is not cut short by a window opening over
        // it.
        Add(*g, On("gameover_idle", "gameover_suspended", "to_suspended"));
        Add(*g, On("gameover_suspended", "gameover_resumed", "to_unsuspended"));
        Add(*g, After("gameover_resumed", "gameover_idle"));
        // Leaving is possible during either intro, so the player need not wait for it to finish. A
        // suspended screen has no direct way out and has to pass through resumed first.
        for (const char* from : {"gameover_idle", "gameover_score", "gameover_high_score", "gameover_resumed"})
            Add(*g, On(from, "gameover_outro", "to_outro"));
        Add(*g, After("gameover_outro", "gameover_gone"));
        return g;
    }();
    return graph;
}

// Each state shows one of the three bubbles, or none, and a trigger switches between them. The
// graph is separate from the screen's, so the ticker can change while the screen rests in idle.
std::shared_ptr<const Engine::AnimatorController> TickerGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        const auto show = [](std::string name, const char* node, float length, bool displayedEvent) {
            auto clip = Clip(std::move(name), length);
            // Every bubble clip writes "active" for all three nodes, which turns off whichever
            // bubble was showing before. The string_view makes this a comparison of text; two
            // const char pointers would compare addresses.
            for (const char* other : {"Tip", "Achievement", "Leaderboard"})
                Hold(*clip, other, "", "active", std::string_view(other) == node ? 1.0f : 0.0f);
            Key(*clip, node, c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
            Key(*clip, node, "", "localScale", {{0.0f, 0.9f, 0.9f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
            // Placed just inside the clip's end: the 2.6 s achievement clip reports at 2.55 s,
            // leaving time to read the name before the ticker is told it was displayed.
            if (displayedEvent)
                Event(*clip, length - 0.05f, "OnAnimEvent_AchievementDisplayed");
            return clip;
        };
        auto hidden = Clip("ticker_hidden", 0.0f);
        for (const char* node : {"Tip", "Achievement", "Leaderboard"})
            Hold(*hidden, node, "", "active", 0.0f);
        g->AddState("ticker_hidden", hidden);
        g->AddState("ticker_tip", show("ticker_tip", "Tip", 0.3f, false));
        g->AddState("ticker_achievement", show("ticker_achievement", "Achievement", 2.6f, true));
        g->AddState("ticker_leaderboard", show("ticker_leaderboard", "Leaderboard", 0.3f, false));
        // Uses the same hidden clip but is a separate state, because it is missing from the list
        // of sources below. Once "end" has fired, no later trigger brings a bubble back.
        g->AddState("ticker_end", hidden);
        for (const char* trigger : {"achievement", "leaderboard", "tip", "end"})
            g->AddTrigger(trigger);
        // Any of these states can go to any bubble, itself included. The step from
        // ticker_achievement to itself lets the next achievement replay the fade and send its
        // event again.
        for (const char* from : {"ticker_hidden", "ticker_tip", "ticker_achievement", "ticker_leaderboard"}) {
            Add(*g, On(from, "ticker_achievement", "achievement"));
            Add(*g, On(from, "ticker_leaderboard", "leaderboard"));
            Add(*g, On(from, "ticker_tip", "tip"));
            Add(*g, On(from, "ticker_end", "end"));
        }
        return g;
    }();
    return graph;
}

// The definition button stays out of sight until the intro has shown the example word.
std::shared_ptr<const Engine::AnimatorController> DefinitionButtonGraph()
{
    // A one-way graph: "activate" pops the button in and nothing hides it again, so a new screen
    // needs a new animator.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto hidden = Clip("definition_hidden", 0.0f);
        Hold(*hidden, "", "", "localScale", 0.0f, 0.0f, 1.0f);
        auto shown = Clip("definition_shown", 0.3f);
        Key(*shown, "", "", "localScale",
            {{0.0f, 0.0f, 0.0f, 1.0f}, {0.2f, 1.15f, 1.15f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
        g->AddState("definition_hidden", hidden);
        g->AddState("definition_shown", shown);
        g->AddTrigger("activate");
        Add(*g, On("definition_hidden", "definition_shown", "activate"));
        return g;
    }();
    return graph;
}

} // namespace

namespace GameOverView {

// Makes the whole tree under the parent and returns its root. The screen and ticker components are
// created before the buttons, because the click bindings need references to them.
GameObject& Build(GameObject& parent)
{
    SceneKit::RegisterProperties();
    GameObject& screen = Stretch("GameOver", parent);
    screen.AddComponent<Engine::CanvasGroup>();
    auto& results = screen.AddComponent<GameOverScreen>();
    // Starts disabled, and the intro and idle clips leave the flag alone; in the graph, the
    // suspended and resumed clips are the ones that write it.
    results.SetEnabled(false);
    screen.AddComponent<GameOverChecker>();
    screen.AddComponent<Engine::Animator>(ScreenGraph());

    GameObject& title = Place("Title", screen, 0.0f, 150.0f, 1080.0f, 70.0f);
    GameLabel(title, "ID_GAMEOVER_SCORE", c_titleFont, 60.0f, WithAlpha(c_white, 0.8f));
    GameObject& score = Place("Score", screen, 140.0f, 220.0f, 800.0f, 220.0f);
    // The mask lies inside Score, the node the intro scales, so the clipping box and the digits
    // grow together.
    GameObject& scoreMask = Stretch("ScoreMask", score);
    scoreMask.AddComponent<Engine::RectMask>();
    Label(Stretch("Value", scoreMask), "0", c_titleFont, 210.0f, c_white);
    GameObject& highScore = Place("NewHighScore", screen, 0.0f, 450.0f, 1080.0f, 70.0f);
    // A decoration, so it is taken out of hit testing and does not catch taps.
    Fill(Centre("Pill", highScore, 540.0f, 35.0f, 560.0f, 80.0f), WithAlpha(c_white, 0.18f), Engine::Image::c_shapePill)
        .SetRaycastTarget(false);
    GameLabel(Stretch("Text", highScore), "ID_GAMEOVER_NEW_HIGH_SCORE", c_semiBoldFont, 42.0f, c_gold);
    highScore.SetActive(false);

    // The example word: white tiles on the results colour.
    GameObject& example = Stretch("ExampleWord", screen);
    Fill(Place("Panel", example, 60.0f, 640.0f, 960.0f, 420.0f), WithAlpha(c_white, 0.12f), Engine::Image::c_shapeRounded)
        .SetCornerRadius(56.0f);
    // The names Letter0 to Letter3 match the paths the intro clips animate, so changing the number
    // of tiles means changing both loops.
    for (int i = 0; i < 4; ++i) {
        GameObject& letter =
            Centre("Letter" + std::to_string(i), example, c_tileCentresX[i], c_tileCentreY, c_tile, c_tile);
        Tile(letter, c_tile, false);
        // These lookups are used without a null check and rely on Tile having made children with
        // exactly these names.
        letter.Find("Base")->GetComponent<Engine::Image>()->SetColour(c_white);
        letter.Find("Detail")->GetComponent<Engine::Image>()->SetColour(WithAlpha(c_ink, 0.15f));
        letter.Find("Shadow")->GetComponent<Engine::Image>()->SetColour(WithAlpha(c_ink, 0.35f));
        letter.Find("Text")->GetComponent<Engine::Text>()->SetColour(c_ink);
    }
    // A child of the last tile, so it moves and scales with it. The factors put its centre at
    // 178.6 and 11.4 on a 190 tile, at a corner. The loop above must already have made Letter3.
    GameObject& definition = Centre("DefinitionButton", *example.Find("Letter3"), c_tile * 0.94f, c_tile * 0.06f, 96.0f, 96.0f);
    // Matches the hidden clip, so the button does not show even before its animator first writes
    // the scale.
    definition.transform().localScale = {0.0f, 0.0f, 1.0f};
    auto& definitionButton = IconButton(definition, "Art/book", c_gold, c_white);
    Bind(definitionButton.AddClickBinding(results, "PlayAudio_MenuClick"));
    Bind(definitionButton.AddClickBinding(results, "OnButtonPress_Definition"));
    definition.AddComponent<Engine::Animator>(DefinitionButtonGraph());
    GameObject& labelMask = Place("LabelBottomMask", example, 60.0f, 950.0f, 960.0f, 80.0f);
    // The intro fades this group's alpha, while the mask clips the text inside to the 80-high
    // strip.
    labelMask.AddComponent<Engine::CanvasGroup>();
    labelMask.AddComponent<Engine::RectMask>();
    LocalisedLabel(Stretch("LabelBottom", labelMask), std::string(), c_mediumFont, 40.0f, WithAlpha(c_white, 0.9f));

    // The ticker: one bubble at a time.
    GameObject& ticker = Place("Ticker", screen, 60.0f, 1120.0f, 960.0f, 300.0f);
    auto& tickerComponent = ticker.AddComponent<GameOverTicker>();
    ticker.AddComponent<Engine::Animator>(TickerGraph());
    GameObject& tip = Stretch("Tip", ticker);
    tip.AddComponent<Engine::CanvasGroup>();
    GameObject& tipBubble = Stretch("Bubble", tip);
    Fill(tipBubble, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    GameObject& tipText = Place("TipText", tipBubble, 50.0f, 30.0f, 860.0f, 240.0f);
    LocalisedLabel(tipText, std::string(), c_mediumFont, 42.0f, c_white).SetWrap(true);
    tip.SetActive(false);

    GameObject& achievement = Stretch("Achievement", ticker);
    achievement.AddComponent<Engine::CanvasGroup>();
    Fill(achievement, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    GameObject& name = Place("AchievementName", achievement, 50.0f, 40.0f, 860.0f, 120.0f);
    LocalisedLabel(name, std::string(), c_titleFont, 56.0f, c_white).SetWrap(true);
    // The shown stars sit centred in a row (a tier of one shows one star in the middle).
    GameObject& stars = Place("stars", achievement, 50.0f, 180.0f, 860.0f, 80.0f);
    auto& row = stars.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetChildAlignment(static_cast<int>(Engine::TextAnchor::MiddleCenter));
    row.SetSpacing(24.0f);
    // The row sizes its children itself, so each star needs the preferred size set below. Four
    // stars take 4 x 72 + 3 x 24 = 360 of the 860 available.
    row.SetChildControl(true, true);
    row.SetChildForceExpand(false, false);
    for (int star = 1; star <= 4; ++star) {
        GameObject& node = Centre("star" + std::to_string(star), stars, 36.0f, 40.0f, 72.0f, 72.0f);
        Fill(node, c_gold, "Art/star").SetRaycastTarget(false);
        auto& size = node.AddComponent<Engine::LayoutElement>();
        size.SetPreferredWidth(72.0f);
        size.SetPreferredHeight(72.0f);
    }
    GameObject& badge = Centre("NewBadge", achievement, 900.0f, 40.0f, 120.0f, 56.0f);
    Fill(badge, c_gold, Engine::Image::c_shapePill).SetRaycastTarget(false);
    GameLabel(Stretch("Text", badge), "ID_MENU_NEW", c_titleFont, 34.0f, c_white);
    badge.SetActive(false);
    // Gives the ticker this badge directly; the node stays inactive until it is switched on.
    tickerComponent.m_newBadge = &badge;
    achievement.SetActive(false);

    GameObject& board = Stretch("Leaderboard", ticker);
    board.AddComponent<Engine::CanvasGroup>();
    GameObject& bubble = Stretch("bubble", board);
    Fill(bubble, WithAlpha(c_white, 0.14f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    // The 150-wide picture area spans 55 to 205 in the bubble, which leaves a gap of 35 before the
    // text at 240.
    GameObject& mask = Centre("Mask", bubble, 130.0f, 150.0f, 150.0f, 150.0f);
    mask.AddComponent<Engine::RectMask>();
    Fill(Stretch("Backing", mask), WithAlpha(c_white, 0.25f), Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    Fill(Stretch("ProfilePic", mask), c_white, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    GameObject& boardText = Place("Text", bubble, 240.0f, 30.0f, 680.0f, 240.0f);
    LocalisedLabel(boardText, std::string(), c_mediumFont, 42.0f, c_white, Engine::TextAnchor::MiddleLeft).SetWrap(true);
    board.SetActive(false);

    Quendle::BrandCampaign::CampaignViews::BuildBanner(screen);

    GameObject& next = Place("Continue", screen, 240.0f, 1560.0f, 600.0f, 150.0f);
    // The intro and idle clips drive this group's alpha through the path "Continue", so the node
    // needs both the name and the group.
    next.AddComponent<Engine::CanvasGroup>();
    next.SetTag("Common Back");
    Bind(PillButton(next, "ID_GAMEOVER_CONTINUE", c_white, BackgroundScript::bg_colour_blue, 64.0f)
             .AddClickBinding(results, "OnButtonPress_Continue"));

    // The achievements, opened over the results; its badge tells of new completions.
    GameObject& achievements = Centre("AchievementButton", screen, 960.0f, 110.0f, 120.0f, 120.0f);
    // The two clicks go to different components: the screen plays the sound and the ticker opens
    // the achievements.
    auto& achievementsButton = IconButton(achievements, "Art/trophy", WithAlpha(c_white, 0.18f), c_white);
    Bind(achievementsButton.AddClickBinding(results, "PlayAudio_MenuClick"));
    Bind(achievementsButton.AddClickBinding(tickerComponent, "OnButtonPress_ViewAchievements"));
    Badge(achievements);

    GameObject& share = Centre("ShareButton", screen, 120.0f, 110.0f, 120.0f, 120.0f);
    auto& shareButton = IconButton(share, "Art/share", WithAlpha(c_white, 0.18f), c_white);
    Bind(shareButton.AddClickBinding(results, "PlayAudio_MenuClick"));
    Bind(shareButton.AddClickBinding(results, "OnButtonPress_Share"));
    return screen;
}

} // namespace GameOverView
