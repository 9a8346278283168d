/*
 * Builds the node tree of one round screen and the state graphs that animate it. Build adds the
 * GameScreen component near the start, because the buttons made afterwards bind to its methods by
 * name, and then hangs the score, tiles, timer, slots, hint and clear control below it. Clips
 * reach those nodes by path, relative to the node that carries the Animator, so a node renamed in
 * Build must be renamed in its graph too. Each graph is built on first use and then shared, while
 * triggers and timed clip events link it to the game code.
 */
#include "game/round/GameScreenView.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/round/GameScreen.h"
#include "game/round/TimerController.h"
#include "ui/flow/SceneKit.h"

#include <memory>
#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

// Positions assume a layout 1080 units wide. Tiles are 220 wide and 244 apart, which leaves gaps
// of 24 and side margins of 64: 174 - 110 on the left and 1080 - (906 + 110) on the right.
constexpr float c_tileSize = 220.0f;
constexpr float c_slotSize = 200.0f;
// Build indexes both centre arrays up to GameController::NumLetters, so that count must not exceed
// the four entries here.
constexpr float c_tileCentresX[4] = {174.0f, 418.0f, 662.0f, 906.0f};
// Slots are 200 wide and 230 apart, so the gaps are 30 and the margin on both sides is 195 - 100 =
// 95.
constexpr float c_slotCentresX[4] = {195.0f, 425.0f, 655.0f, 885.0f};
constexpr float c_tileCentreY = 1260.0f;
constexpr float c_slotCentreY = 780.0f;

// The graph functions read these strings when first called, so calling one from another file's
// static initialiser could find them not yet constructed.
const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_text(Engine::Text::c_fullTypeName);
const std::string c_image(Engine::Image::c_fullTypeName);

// Several states share a clip and differ only in their exits. cross_letter_available and
// cross_letter_used are resting states with no edge out, so LetterBoard first cross-fades to their
// twins, cross_letter_idle and cross_letter_selected, which look the same and carry the edge for
// the trigger it sets next.
std::shared_ptr<const Engine::AnimatorController> LetterGraph()
{
    // A function-local static is initialised once, on the first call. Later calls hand out the
    // same graph, so nothing in it may depend on one particular tile.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        const float s = 1.0f;
        auto setup = Clip("cross_letter_setup", 0.0f);
        // The tile is hidden by its scale alone, so the intro has to grow it from zero.
        Hold(*setup, "Idle", "", "localScale", 0.0f, 0.0f, 1.0f);
        auto intro = Clip("cross_letter_intro", 0.3f);
        // A key is a time, up to four values and then the ease, so the unused fourth value is
        // written out as 0 to reach the ease. The scale overshoots to 1.12 at 0.18 s and settles
        // at 1 by 0.3 s.
        Key(*intro, "Idle", "", "localScale",
            {{0.0f, 0.0f, 0.0f, 1.0f}, {0.18f, 1.12f, 1.12f, 1.0f}, {0.3f, s, s, 1.0f, 0.0f, Ease::EaseInOut}});
        Hold(*intro, "Idle", c_group, "alpha", 1.0f);
        auto full = Clip("cross_letter_full", 0.0f);
        Hold(*full, "Idle", "", "localScale", s, s, 1.0f);
        Hold(*full, "Idle", c_group, "alpha", 1.0f);
        auto faded = Clip("cross_letter_faded", 0.0f);
        Hold(*faded, "Idle", "", "localScale", s, s, 1.0f);
        Hold(*faded, "Idle", c_group, "alpha", 0.35f);
        auto use = Clip("cross_letter_use", 0.12f);
        // Ends on 0.35, the alpha that cross_letter_used holds, so moving on to that state shows
        // no jump. The return clip below starts from the same 0.35.
        Key(*use, "Idle", c_group, "alpha", {{0.0f, 1.0f}, {0.12f, 0.35f}});
        Key(*use, "Idle", "", "localScale", {{0.0f, 0.92f, 0.92f, 1.0f}, {0.12f, s, s, 1.0f}});
        auto back = Clip("cross_letter_back", 0.15f);
        Key(*back, "Idle", c_group, "alpha", {{0.0f, 0.35f}, {0.15f, 1.0f}});
        Hold(*back, "Idle", "", "localScale", s, s, 1.0f);
        auto change = Clip("cross_letter_change", 0.3f);
        Key(*change, "Idle", c_group, "alpha", {{0.0f, 0.35f}, {0.12f, 1.0f}});
        // The old letter is gone at 0.15 s and the new one starts to appear at 0.1 s, so the two
        // overlap briefly during the swap.
        Key(*change, "Idle/TextPrevious", c_text, "alpha", {{0.0f, 1.0f}, {0.15f, 0.0f}});
        Key(*change, "Idle/Text", c_text, "alpha", {{0.0f, 0.0f}, {0.1f, 0.0f}, {0.3f, 1.0f}});
        Key(*change, "Idle", "", "localScale",
            {{0.0f, 0.9f, 0.9f, 1.0f}, {0.18f, 1.06f, 1.06f, 1.0f}, {0.3f, s, s, 1.0f}});

        g->AddState("cross_letter_setup", setup);
        g->AddState("cross_letter_wait", setup);
        g->AddState("cross_letter_intro", intro);
        g->AddState("cross_letter_available", full);
        g->AddState("cross_letter_idle", full);
        g->AddState("cross_letter_using", use);
        g->AddState("cross_letter_used", faded);
        g->AddState("cross_letter_selected", faded);
        g->AddState("cross_letter_returning", back);
        g->AddState("cross_letter_change", change);
        for (const char* trigger : {"setup_complete", "start_intro", "idle_to_selected", "selected_to_idle", "change"})
            g->AddTrigger(trigger);
        Add(*g, On("cross_letter_setup", "cross_letter_wait", "setup_complete"));
        Add(*g, On("cross_letter_wait", "cross_letter_intro", "start_intro"));
        // start_intro has an edge from both setup and wait, so the intro can begin whether or not
        // setup_complete came first.
        Add(*g, On("cross_letter_setup", "cross_letter_intro", "start_intro"));
        Add(*g, After("cross_letter_intro", "cross_letter_available"));
        Add(*g, On("cross_letter_idle", "cross_letter_using", "idle_to_selected"));
        Add(*g, After("cross_letter_using", "cross_letter_used"));
        // The change edge leaves from cross_letter_selected alone, so a tile resting in
        // cross_letter_used must be cross-faded there before its letter can be swapped.
        Add(*g, On("cross_letter_selected", "cross_letter_change", "change"));
        Add(*g, On("cross_letter_selected", "cross_letter_returning", "selected_to_idle"));
        Add(*g, After("cross_letter_returning", "cross_letter_available"));
        Add(*g, After("cross_letter_change", "cross_letter_available"));
        return g;
    }();
    return graph;
}

// Uses the same twin states as LetterGraph: word_letter_none and word_letter_full rest without a
// trigger edge, while word_letter_empty and word_letter_filled play the same clips and carry the
// edges. Every way out of a filled slot ends in word_letter_none.
std::shared_ptr<const Engine::AnimatorController> SlotGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        // Half the slot size is the resting centre of Filled. Build places that node at (100, 100)
        // inside the slot, and the anchoredPosition keys write the same point as (100, -100), so
        // both must change together.
        const float c = c_slotSize * 0.5f;
        auto hidden = Clip("word_letter_hidden", 0.0f);
        Hold(*hidden, "Filled", "", "active", 0.0f);
        Hold(*hidden, "Empty", c_group, "alpha", 0.0f);
        auto none = Clip("word_letter_none", 0.2f);
        Hold(*none, "Filled", "", "active", 0.0f);
        Key(*none, "Empty", c_group, "alpha", {{0.0f, 0.0f}, {0.2f, 1.0f}});
        auto fill = Clip("word_letter_fill", 0.12f);
        Hold(*fill, "Filled", "", "active", 1.0f);
        Hold(*fill, "Empty", c_group, "alpha", 1.0f);
        Key(*fill, "Filled", "", "localScale", {{0.0f, 0.6f, 0.6f, 1.0f}, {0.12f, 1.0f, 1.0f, 1.0f}});
        // The letter flies in from below: with c = 100 its y runs from -240 to -100 in 0.12 s
        // while the scale grows from 0.6 to 1.
        Key(*fill, "Filled", "Engine.UI.RectTransform", "anchoredPosition",
            {{0.0f, c, -c - 140.0f}, {0.12f, c, -c}});
        // The exit clips leave Filled at alpha 0, and three of them also show TextPrevious in
        // place of Text. Without these resets a slot used again would stay invisible or show the
        // wrong text.
        Hold(*fill, "Filled", c_group, "alpha", 1.0f);
        Hold(*fill, "Filled/Text", c_text, "alpha", 1.0f);
        Hold(*fill, "Filled/TextPrevious", c_text, "alpha", 0.0f);
        auto full = Clip("word_letter_full", 0.0f);
        Hold(*full, "Filled", "", "active", 1.0f);
        Hold(*full, "Filled", "", "localScale", 1.0f, 1.0f, 1.0f);
        Hold(*full, "Filled", "Engine.UI.RectTransform", "anchoredPosition", c, -c);
        Hold(*full, "Filled", c_group, "alpha", 1.0f);
        Hold(*full, "Filled/Text", c_text, "alpha", 1.0f);
        Hold(*full, "Filled/TextPrevious", c_text, "alpha", 0.0f);
        auto clear = Clip("word_letter_clear", 0.1f);
        Hold(*clear, "Filled", "", "active", 1.0f);
        Key(*clear, "Filled", "", "localScale", {{0.0f, 1.0f, 1.0f, 1.0f}, {0.1f, 0.5f, 0.5f, 1.0f, 0.0f, Ease::EaseIn}});
        Key(*clear, "Filled", c_group, "alpha", {{0.0f, 1.0f}, {0.1f, 0.0f, 0.0f, 0.0f, 0.0f, Ease::EaseIn}});
        Hold(*clear, "Empty", c_group, "alpha", 1.0f);
        // Spelled words keep showing their own letters (TextPrevious) while they leave.
        auto correct = Clip("word_letter_correct", 0.45f);
        Hold(*correct, "Filled", "", "active", 1.0f);
        Hold(*correct, "Filled/Text", c_text, "alpha", 0.0f);
        Hold(*correct, "Filled/TextPrevious", c_text, "alpha", 1.0f);
        Key(*correct, "Filled", "", "localScale",
            {{0.0f, 1.0f, 1.0f, 1.0f}, {0.12f, 1.1f, 1.1f, 1.0f}, {0.45f, 0.8f, 0.8f, 1.0f, 0.0f, Ease::EaseIn}});
        // The letter stays put until 0.15 s, then rises 160 units, from y = -100 to 60. It fades
        // from 0.2 s, and the empty slot comes back from 0.3 s, so the outline returns beneath the
        // leaving letter.
        Key(*correct, "Filled", "Engine.UI.RectTransform", "anchoredPosition",
            {{0.0f, c, -c}, {0.15f, c, -c}, {0.45f, c, -c + 160.0f, 0.0f, 0.0f, Ease::EaseIn}});
        Key(*correct, "Filled", c_group, "alpha", {{0.0f, 1.0f}, {0.2f, 1.0f}, {0.45f, 0.0f}});
        Key(*correct, "Empty", c_group, "alpha", {{0.0f, 0.0f}, {0.3f, 0.0f}, {0.45f, 1.0f}});
        // Follows the pattern of the correct clip with more weight: a peak scale of 1.22 instead
        // of 1.1, a rise of 220 instead of 160, and 0.55 s instead of 0.45 s.
        auto bonus = Clip("word_letter_bonus", 0.55f);
        Hold(*bonus, "Filled", "", "active", 1.0f);
        Hold(*bonus, "Filled/Text", c_text, "alpha", 0.0f);
        Hold(*bonus, "Filled/TextPrevious", c_text, "alpha", 1.0f);
        Key(*bonus, "Filled", "", "localScale",
            {{0.0f, 1.0f, 1.0f, 1.0f}, {0.14f, 1.22f, 1.22f, 1.0f}, {0.55f, 0.8f, 0.8f, 1.0f, 0.0f, Ease::EaseIn}});
        Key(*bonus, "Filled", "Engine.UI.RectTransform", "anchoredPosition",
            {{0.0f, c, -c}, {0.2f, c, -c}, {0.55f, c, -c + 220.0f, 0.0f, 0.0f, Ease::EaseIn}});
        Key(*bonus, "Filled", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.55f, 0.0f}});
        Key(*bonus, "Empty", c_group, "alpha", {{0.0f, 0.0f}, {0.4f, 0.0f}, {0.55f, 1.0f}});
        auto wrong = Clip("word_letter_wrong", 0.42f);
        Hold(*wrong, "Filled", "", "active", 1.0f);
        Hold(*wrong, "Filled/Text", c_text, "alpha", 0.0f);
        Hold(*wrong, "Filled/TextPrevious", c_text, "alpha", 1.0f);
        // Shakes sideways in shrinking swings of 22, 16 and 8 units and is back at the centre by
        // 0.3 s. The fade and the shrink start only then, so the shake is seen at full alpha.
        Key(*wrong, "Filled", "Engine.UI.RectTransform", "anchoredPosition",
            {{0.0f, c, -c, 0, 0, Ease::EaseInOut},
             {0.05f, c - 22.0f, -c, 0, 0, Ease::EaseInOut},
             {0.1f, c + 22.0f, -c, 0, 0, Ease::EaseInOut},
             {0.15f, c - 16.0f, -c, 0, 0, Ease::EaseInOut},
             {0.2f, c + 16.0f, -c, 0, 0, Ease::EaseInOut},
             {0.25f, c - 8.0f, -c, 0, 0, Ease::EaseInOut},
             {0.3f, c, -c}});
        Key(*wrong, "Filled", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.42f, 0.0f}});
        Key(*wrong, "Filled", "", "localScale", {{0.3f, 1.0f, 1.0f, 1.0f}, {0.42f, 0.7f, 0.7f, 1.0f}});
        Key(*wrong, "Empty", c_group, "alpha", {{0.0f, 0.0f}, {0.3f, 0.0f}, {0.42f, 1.0f}});

        g->AddState("word_letter_setup", hidden);
        g->AddState("word_letter_none", none);
        g->AddState("word_letter_empty", none);
        g->AddState("word_letter_fill", fill);
        g->AddState("word_letter_full", full);
        g->AddState("word_letter_filled", full);
        g->AddState("word_letter_clear", clear);
        g->AddState("word_letter_correct", correct);
        g->AddState("word_letter_bonus", bonus);
        g->AddState("word_letter_wrong", wrong);
        for (const char* trigger : {"setup_complete", "empty_to_filled", "filled_to_empty", "correct", "wrong", "bonus"})
            g->AddTrigger(trigger);
        // The hidden clip keeps both Filled and Empty out of sight. The outline first shows when
        // setup_complete leads to word_letter_none, which fades Empty in over 0.2 s.
        Add(*g, On("word_letter_setup", "word_letter_none", "setup_complete"));
        Add(*g, On("word_letter_empty", "word_letter_fill", "empty_to_filled"));
        Add(*g, After("word_letter_fill", "word_letter_full"));
        // Four triggers compete for the exits of word_letter_filled, so a leftover one could start
        // the wrong clip. LetterBoard clears the triggers before it sets a new one.
        Add(*g, On("word_letter_filled", "word_letter_clear", "filled_to_empty"));
        Add(*g, On("word_letter_filled", "word_letter_correct", "correct"));
        Add(*g, On("word_letter_filled", "word_letter_bonus", "bonus"));
        Add(*g, On("word_letter_filled", "word_letter_wrong", "wrong"));
        Add(*g, After("word_letter_clear", "word_letter_none"));
        Add(*g, After("word_letter_correct", "word_letter_none"));
        Add(*g, After("word_letter_bonus", "word_letter_none"));
        Add(*g, After("word_letter_wrong", "word_letter_none"));
        return g;
    }();
    return graph;
}

// Shows the quit confirmation for three seconds: it pops up in 0.15 s, stays until 2.8 s and then
// shrinks away. The one edge into quit_confirm comes from quit_hidden, so the trigger has no edge
// that would extend a confirmation already on show.
std::shared_ptr<const Engine::AnimatorController> QuitGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto hidden = Clip("quit_hidden", 0.0f);
        Hold(*hidden, "Confirm", "", "active", 0.0f);
        auto shown = Clip("quit_confirm", 3.0f);
        Hold(*shown, "Confirm", "", "active", 1.0f);
        Key(*shown, "Confirm", "", "localScale",
            {{0.0f, 0.6f, 0.6f, 1.0f}, {0.15f, 1.0f, 1.0f, 1.0f}, {2.8f, 1.0f, 1.0f, 1.0f}, {3.0f, 0.0f, 0.0f, 1.0f}});
        g->AddState("quit_hidden", hidden);
        g->AddState("quit_confirm", shown);
        g->AddTrigger("show_confirm");
        Add(*g, On("quit_hidden", "quit_confirm", "show_confirm"));
        // If the player does not confirm, the graph returns to quit_hidden by itself, and that
        // state deactivates the node.
        Add(*g, After("quit_confirm", "quit_hidden"));
        return g;
    }();
    return graph;
}

// Takes the round from setup through an intro to game_running and its reactions, then through
// game_over or game_quit to game_ended, which has no exit. Steps of the round hang on events
// inside the clips, so changing a clip's timing also changes when the game code is called.
std::shared_ptr<const Engine::AnimatorController> ScreenGraph()
{
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        auto setup = Clip("game_setup", 0.0f);
        Hold(*setup, "", c_group, "alpha", 0.0f);
        Hold(*setup, "TimeUp", "", "active", 0.0f);
        Hold(*setup, "Word/Bonus", c_group, "alpha", 0.0f);
        // Both intros come from this one builder and differ only in name and hint strength: full
        // alpha for game_intro_nuf, 0.8 for game_intro.
        const auto intro = [](std::string name, bool tutorial) {
            auto clip = Clip(std::move(name), 1.0f);
            Key(*clip, "", c_group, "alpha", {{0.0f, 0.0f}, {0.25f, 1.0f}});
            Key(*clip, "Score", c_group, "alpha", {{0.0f, 0.0f}, {0.35f, 1.0f}});
            Hold(*clip, "Hint", c_group, "alpha", tutorial ? 1.0f : 0.8f);
            for (int i = 0; i < 4; ++i) {
                // The tiles start at 0.2, 0.32, 0.44 and 0.56 s, each with its own click sound.
                // The event carries i to say which tile is meant.
                Event(*clip, 0.2f + 0.12f * static_cast<float>(i), "OnAnimEvent_TriggerCrossLetterIntro", i);
                Event(*clip, 0.2f + 0.12f * static_cast<float>(i), "PlayAudio_LetterClick");
            }
            // Has to lie inside the 1.0 s clip, because the graph moves on to game_running when
            // the clip ends.
            Event(*clip, 0.95f, "OnAnimEvent_GameStart");
            return clip;
        };
        auto running = Clip("game_running", 0.0f);
        Hold(*running, "", c_group, "alpha", 1.0f);
        Hold(*running, "Score", c_group, "alpha", 1.0f);
        // A new reaction can cut game_bonus short, so the bonus text is set back to 0 here and not
        // left at whatever alpha it had reached.
        Hold(*running, "Word/Bonus", c_group, "alpha", 0.0f);
        // Turns the bar blue again after game_running_low has coloured it.
        Hold(*running, "CrossLetters/Timer/Timer", c_image, "colour", c_timerBlue.r, c_timerBlue.g, c_timerBlue.b, 1.0f);
        // The last colour and scale keys repeat the first ones, so the 0.6 s pulse joins up
        // without a jump each time it loops.
        auto low = Clip("game_running_low", 0.6f, true);
        Hold(*low, "", c_group, "alpha", 1.0f);
        Key(*low, "CrossLetters/Timer/Timer", c_image, "colour",
            {{0.0f, c_bad.r, c_bad.g, c_bad.b, 1.0f, Ease::EaseInOut},
             {0.3f, 0.93f, 0.45f, 0.35f, 1.0f, Ease::EaseInOut},
             {0.6f, c_bad.r, c_bad.g, c_bad.b, 1.0f}});
        // The scale sits on the parent node, so the track and all the bars swell together. Only y
        // changes, up to 1.35, which leaves the bar's length readable as time.
        Key(*low, "CrossLetters/Timer", "", "localScale",
            {{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, Ease::EaseInOut},
             {0.3f, 1.0f, 1.35f, 1.0f, 0.0f, Ease::EaseInOut},
             {0.6f, 1.0f, 1.0f, 1.0f}});
        // The screen itself does not move for a correct word, as the motion is in the slot clips.
        // This state lasts 0.3 s and then returns to game_running.
        auto correct = Clip("game_correct", 0.3f);
        Hold(*correct, "", c_group, "alpha", 1.0f);
        auto bonus = Clip("game_bonus", 1.0f);
        Hold(*bonus, "", c_group, "alpha", 1.0f);
        Key(*bonus, "Word/Bonus", c_group, "alpha", {{0.0f, 0.0f}, {0.1f, 1.0f}, {0.7f, 1.0f}, {1.0f, 0.0f}});
        Key(*bonus, "Word/Bonus", "Engine.UI.RectTransform", "anchoredPosition",
            {{0.0f, 0.0f, -40.0f}, {1.0f, 0.0f, 60.0f, 0.0f, 0.0f, Ease::EaseOut}});
        auto wrong = Clip("game_wrong", 0.3f);
        Hold(*wrong, "", c_group, "alpha", 1.0f);
        auto wrongLong = Clip("game_wrong_long", 0.9f);
        Hold(*wrongLong, "", c_group, "alpha", 1.0f);
        // The hint swells to 1.12 at 0.2 s and is back to normal at 0.5 s; the rest of the 0.9 s
        // only prolongs the state.
        Key(*wrongLong, "Hint", "", "localScale",
            {{0.0f, 1.0f, 1.0f, 1.0f}, {0.2f, 1.12f, 1.12f, 1.0f}, {0.5f, 1.0f, 1.0f, 1.0f}});
        auto over = Clip("game_over", 1.7f);
        // The screen stays fully visible while the time-up text pops in, and fades out between 1.2
        // and 1.55 s.
        Key(*over, "", c_group, "alpha", {{0.0f, 1.0f}, {1.2f, 1.0f}, {1.55f, 0.0f}});
        Hold(*over, "TimeUp", "", "active", 1.0f);
        Key(*over, "TimeUp", "", "localScale",
            {{0.0f, 0.3f, 0.3f, 1.0f}, {0.25f, 1.1f, 1.1f, 1.0f}, {0.4f, 1.0f, 1.0f, 1.0f}});
        Key(*over, "CrossLetters", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 0.25f}});
        // The order of these events matters: finalising comes at 0.6 s, the game over intro starts
        // at 1.2 s together with the fade, and the outro is reported at 1.65 s, after the fade has
        // ended but before the clip does at 1.7 s.
        Event(*over, 0.6f, "OnAnimEvent_FinaliseGame");
        Event(*over, 1.2f, "OnAnimEvent_StartGameOverIntroAnim");
        Event(*over, 1.65f, "OnAnimEvent_GameOutroFinished");
        auto quit = Clip("game_quit", 0.4f);
        Key(*quit, "", c_group, "alpha", {{0.0f, 1.0f}, {0.3f, 0.0f}});
        // Quitting reports the same end of outro once its 0.3 s fade is done, but fires neither
        // the finalise event nor the game over intro.
        Event(*quit, 0.35f, "OnAnimEvent_GameOutroFinished");
        auto ended = Clip("game_ended", 0.0f);
        Hold(*ended, "", c_group, "alpha", 0.0f);

        g->AddState("game_setup", setup);
        g->AddState("game_intro_nuf", intro("game_intro_nuf", true));
        g->AddState("game_intro", intro("game_intro", false));
        g->AddState("game_running", running);
        g->AddState("game_running_low", low);
        g->AddState("game_correct", correct);
        g->AddState("game_bonus", bonus);
        g->AddState("game_wrong", wrong);
        g->AddState("game_wrong_long", wrongLong);
        g->AddState("game_over", over);
        g->AddState("game_quit", quit);
        g->AddState("game_ended", ended);
        for (const char* trigger :
             {"setup_to_nuf", "setup_to_game", "correct", "bonus", "wrong", "wrong_long", "game_over", "quit"})
            g->AddTrigger(trigger);
        // Starts at 1 so that a screen whose timer has not reported yet does not fall below the
        // 0.22 limit and enter the low state.
        g->AddFloat("time_fraction", 1.0f);
        Add(*g, On("game_setup", "game_intro_nuf", "setup_to_nuf"));
        Add(*g, On("game_setup", "game_intro", "setup_to_game"));
        Add(*g, After("game_intro_nuf", "game_running"));
        Add(*g, After("game_intro", "game_running"));
        // The round can end or be left from any state but its own ends.
        for (const char* from : {"game_setup", "game_intro_nuf", "game_intro", "game_running", "game_running_low",
                                 "game_correct", "game_bonus", "game_wrong", "game_wrong_long"}) {
            // The two outros and game_ended are not among the sources, so a late trigger has no
            // edge that would restart an outro and fire its events twice.
            Add(*g, On(from, "game_over", "game_over"));
            Add(*g, On(from, "game_quit", "quit"));
        }
        // One table feeds both loops below, the edges into each reaction and the edge back, so a
        // new reaction needs one row here besides its state and trigger.
        const struct Reaction {
            const char* trigger;
            const char* state;
        } reactions[] = {{"correct", "game_correct"},
                         {"bonus", "game_bonus"},
                         {"wrong", "game_wrong"},
                         {"wrong_long", "game_wrong_long"}};
        for (const char* from : {"game_running", "game_running_low", "game_correct", "game_bonus", "game_wrong",
                                 "game_wrong_long", "game_intro_nuf", "game_intro"}) {
            // Eight sources times four reactions give 32 edges. The reactions are sources
            // themselves, so a second word can start its reaction before the first has finished.
            for (const Reaction& reaction : reactions)
                Add(*g, On(from, reaction.state, reaction.trigger));
        }
        // A reaction returns to game_running even if it began in game_running_low. If time is
        // still short, the time_fraction edge below then leads back to the low state.
        for (const Reaction& reaction : reactions)
            Add(*g, After(reaction.state, "game_running"));
        Engine::AnimatorTransition toLow;
        toLow.from = "game_running";
        toLow.to = "game_running_low";
        // Both edges use the same limit: a fraction of 0.20 moves the screen to the low state, and
        // a gain in time that lifts it to 0.25 moves it back.
        toLow.conditions.push_back({"time_fraction", Engine::ConditionMode::Less, 0.22f});
        Add(*g, toLow);
        Engine::AnimatorTransition fromLow;
        fromLow.from = "game_running_low";
        fromLow.to = "game_running";
        fromLow.conditions.push_back({"time_fraction", Engine::ConditionMode::Greater, 0.22f});
        Add(*g, fromLow);
        Add(*g, After("game_over", "game_ended"));
        Add(*g, After("game_quit", "game_ended"));
        return g;
    }();
    return graph;
}

// A refused binding is logged and building goes on, so the control appears but lacks that handler.
// Look in the console after renaming a GameScreen method.
void Bind(Engine::BindError error)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Game screen: a binding was refused (" + std::string(Engine::BindErrorName(error)) + ")");
}

} // namespace

namespace GameScreenView {

// Leaves the screen in its waiting state: texts that depend on the round are empty, and nodes such
// as Confirm, Debug, Filled and TimeUp start inactive.
GameObject& Build(GameObject& parent)
{
    SceneKit::RegisterProperties();
    GameObject& screen = Stretch("Game", parent);
    // ScreenGraph fades the whole screen through this group, using an empty path to mean the node
    // itself.
    screen.AddComponent<Engine::CanvasGroup>();
    auto& gameScreen = screen.AddComponent<GameScreen>();
    screen.AddComponent<Engine::Animator>(ScreenGraph());

    // Score and the quit control.
    GameObject& score = Place("Score", screen, 0.0f, 0.0f, 1080.0f, 280.0f);
    score.AddComponent<Engine::CanvasGroup>();
    GameObject& label = Place("Label", score, 70.0f, 100.0f, 400.0f, 60.0f);
    GameLabel(label, "ID_GAMEOVER_SCORE", c_titleFont, 52.0f, WithAlpha(c_inkSoft, 0.85f),
                   Engine::TextAnchor::MiddleLeft);
    GameObject& value = Place("Value", score, 66.0f, 150.0f, 600.0f, 110.0f);
    Label(value, "0", c_titleFont, 110.0f, c_ink, Engine::TextAnchor::MiddleLeft);
    GameObject& language = Place("Language", score, 300.0f, 104.0f, 160.0f, 52.0f);
    Fill(language, WithAlpha(c_ink, 0.08f), Engine::Image::c_shapePill).SetRaycastTarget(false);
    Label(language, "En", c_semiBoldFont, 30.0f, c_inkSoft);
    language.SetActive(false);
    GameObject& quit = Centre("QuitButton", score, 975.0f, 150.0f, 104.0f, 104.0f);
    quit.SetTag("Common Back");
    Bind(IconButton(quit, "Art/close", WithAlpha(c_ink, 0.10f), c_ink)
             .AddClickBinding(gameScreen, "OnButtonPress_Quit"));
    // QuitGraph looks for "Confirm" relative to this node, so the confirmation has to stay a
    // direct child of the quit button.
    quit.AddComponent<Engine::Animator>(QuitGraph());
    // A centre at x = -170 with a width of 340 puts the right edge at 0, flush with the left edge
    // of the quit button. y = 52 is half the button's height of 104, so the two are level.
    GameObject& confirm = Centre("Confirm", quit, -170.0f, 52.0f, 340.0f, 96.0f);
    Bind(PillButton(confirm, "ID_GAME_QUIT_CONFIRM", c_bad, c_white, 36.0f)
             .AddClickBinding(gameScreen, "OnButtonPress_QuitConfirm"));
    confirm.GetComponent<Engine::Button>()->SetTransition(Engine::Button::Transition::Scale);
    confirm.SetActive(false);

    // The swipe area under the letters starts a drag that began between tiles.
    GameObject& swipe = Place("Swipe", screen, 0.0f, 1100.0f, 1080.0f, 340.0f);
    // The fill is invisible but remains a raycast target, so the area still takes pointers. It
    // spans y 1100 to 1440 and so reaches past the tiles, which span 1150 to 1370.
    Fill(swipe, WithAlpha(c_white, 0.0f));
    Bind(swipe.AddComponent<Engine::Button>().AddBeginDragBinding(gameScreen, "OnButtonDrag_Swipe"));

    // The letters to spell with, and the timer bar above everything.
    GameObject& cross = Stretch("CrossLetters", screen);
    // game_over dims this group to 0.25, and with it both the tiles and the timer bar.
    cross.AddComponent<Engine::CanvasGroup>();
    for (int i = 0; i < GameController::NumLetters; ++i) {
        GameObject& letter = Centre("Letter" + std::to_string(i), cross, c_tileCentresX[i], c_tileCentreY, c_tileSize,
                                    c_tileSize);
        // The touch area sits on the tile's root, whose scale no clip changes. It therefore keeps
        // its full 220 units while Idle grows and shrinks.
        Fill(letter, WithAlpha(c_white, 0.0f));
        auto& button = letter.AddComponent<Engine::Button>();
        // The index travels with the binding, so one GameScreen method serves every tile.
        Bind(button.AddClickBinding(gameScreen, "OnButtonPress_CrossLetter", i));
        Bind(button.AddBeginDragBinding(gameScreen, "OnButtonDrag_CrossLetter", i));
        letter.AddComponent<Engine::Animator>(LetterGraph());
        GameObject& idle = Stretch("Idle", letter);
        idle.AddComponent<Engine::CanvasGroup>();
        // The change clip keys Text and TextPrevious directly under Idle, so the tile face must
        // have children with those names.
        Tile(idle, c_tileSize, true);
        GameObject& selected = Stretch("Selected", letter);
        Label(Stretch("Text", selected), std::string(), c_titleFont, c_tileSize * 0.68f, WithAlpha(c_ink, 0.0f));
        selected.SetActive(false);
        // Marks an area only and draws nothing. At 0.72 of the tile it is 158.4 units wide, inset
        // by 30.8 on each side, so a drag can brush a tile's edge without entering its zone.
        GameObject& zone = Centre("DragZone", letter, c_tileSize * 0.5f, c_tileSize * 0.5f, c_tileSize * 0.72f,
                                  c_tileSize * 0.72f);
        (void)zone;
    }
    GameObject& timer = Place("Timer", cross, 70.0f, 300.0f, 940.0f, 34.0f);
    Fill(Stretch("Track", timer), WithAlpha(c_ink, 0.12f), Engine::Image::c_shapePill).SetRaycastTarget(false);
    // Timer is last so that it is added above the other bars, and ScreenGraph finds it by this
    // name. The wrong and bonus bars start at alpha 0.
    const struct Bar {
        const char* name;
        Engine::Colour colour;
    } bars[] = {{"TimerChange", WithAlpha(c_good, 0.85f)},
                {"TimerWrong", WithAlpha(c_bad, 0.0f)},
                {"TimerBonus", WithAlpha(c_white, 0.0f)},
                {"Timer", c_timerBlue}};
    for (const Bar& bar : bars)
        Fill(Stretch(bar.name, timer), bar.colour, Engine::Image::c_shapePill).SetRaycastTarget(false);
    timer.AddComponent<TimerController>();
    GameObject& debug = Place("Debug", cross, 70.0f, 1440.0f, 940.0f, 60.0f);
    float x = 0.0f;
    for (const char* name : {"WordCount", "WordPool", "Difficulty", "MaxTime"}) {
        GameObject& item = Place(name, debug, x, 0.0f, 235.0f, 60.0f);
        Label(Stretch("Value", item), std::string(), c_mediumFont, 30.0f, c_inkSoft);
        // Four columns of 235 fill the row's 940 exactly.
        x += 235.0f;
    }
    debug.SetActive(false);

    // The word being spelled, with the bonus text above it.
    GameObject& word = Stretch("Word", screen);
    for (int i = 0; i < GameController::NumLetters; ++i) {
        GameObject& slot = Centre("Letter" + std::to_string(i), word, c_slotCentresX[i], c_slotCentreY, c_slotSize,
                                  c_slotSize);
        Fill(slot, WithAlpha(c_white, 0.0f));
        Bind(slot.AddComponent<Engine::Button>().AddClickBinding(gameScreen, "OnButtonPress_WordLetter", i));
        slot.AddComponent<Engine::Animator>(SlotGraph());
        GameObject& empty = Stretch("Empty", slot);
        empty.AddComponent<Engine::CanvasGroup>();
        // The outline and its backing ignore pointers, so a press reaches the button on the slot's
        // root.
        Fill(empty, WithAlpha(c_ink, 0.06f), Engine::Image::c_shapeRounded).SetRaycastTarget(false);
        Fill(Stretch("Outline", empty), WithAlpha(c_ink, 0.30f), "Art/slot_dashed").SetRaycastTarget(false);
        // Placed by its centre with a fixed size, so SlotGraph can move and scale the letter while
        // Empty stays where it is.
        GameObject& filled = Centre("Filled", slot, c_slotSize * 0.5f, c_slotSize * 0.5f, c_slotSize, c_slotSize);
        filled.AddComponent<Engine::CanvasGroup>();
        Tile(filled, c_slotSize, true);
        filled.SetActive(false);
    }
    GameObject& bonus = Place("Bonus", word, 0.0f, 470.0f, 1080.0f, 160.0f);
    // Hidden by alpha and left active, because ScreenGraph reveals it by keying this group.
    bonus.AddComponent<Engine::CanvasGroup>().SetAlpha(0.0f);
    Label(Place("Text", bonus, 0.0f, 0.0f, 1080.0f, 70.0f), std::string(), c_semiBoldFont, 46.0f, c_good);
    Label(Place("Multiplier", bonus, 0.0f, 70.0f, 1080.0f, 90.0f), std::string(), c_titleFont, 80.0f, c_good);

    // The hint line and the clear control.
    GameObject& hint = Place("Hint", screen, 60.0f, 1490.0f, 960.0f, 100.0f);
    hint.AddComponent<Engine::CanvasGroup>();
    GameObject& hintText = Stretch("Text", hint);
    LocalisedLabel(hintText, "ID_GAME_TUTORIAL_HINT", c_mediumFont, 40.0f, c_inkSoft).SetWrap(true);
    GameObject& clear = Place("Clear", screen, 420.0f, 1640.0f, 240.0f, 110.0f);
    Fill(clear, WithAlpha(c_ink, 0.10f), Engine::Image::c_shapePill);
    auto& clearButton = clear.AddComponent<Engine::Button>();
    clearButton.SetTransition(Engine::Button::Transition::Scale);
    Bind(clearButton.AddClickBinding(gameScreen, "OnButtonPress_Clear"));
    // The icon lets pointers through to the pill behind it, which is the part that carries the
    // button.
    Fill(Centre("Icon", clear, 120.0f, 55.0f, 56.0f, 56.0f), c_ink, "Art/back").SetRaycastTarget(false);

    GameObject& timeUp = Place("TimeUp", screen, 0.0f, 960.0f, 1080.0f, 140.0f);
    GameLabel(timeUp, "ID_GAME_TIME_UP", c_titleFont, 96.0f, c_bad);
    // game_setup holds this node inactive as well, and game_over is the state that turns it on.
    timeUp.SetActive(false);

    for (const char* name : {"DebugAdvance", "DebugAdvanceBig"}) {
        GameObject& node = Place(name, screen, 0.0f, 0.0f, 10.0f, 10.0f);
        // The string_view makes == compare the characters; two plain const char pointers would be
        // compared by address.
        Bind(node.AddComponent<Engine::Button>().AddClickBinding(
            gameScreen, std::string_view(name) == "DebugAdvance" ? "OnButtonPress_DebugAdvance"
                                                                  : "OnButtonPress_DebugAdvanceBig"));
        node.SetActive(false);
    }
    return screen;
}

} // namespace GameScreenView
