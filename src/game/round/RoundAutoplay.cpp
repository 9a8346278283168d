/*
 * Builds a round's screen in code and plays on it by sending clicks, drags and pointer moves
 * through the bound handlers, while a virtual clock supplies the frames. Tapping and dragging find
 * their nodes by path, so those paths must match the names the builder creates. StartRound sets
 * the game and screen pointers and has to run before words are played. PlayToGameOver then reads
 * the dealt entry, picks buttons by their letters and steps frames until the game ends, and
 * RunAutoplay wraps the whole sequence and prints the outcome.
 */
#include "game/round/RoundAutoplay.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/round/GameScreen.h"
#include "game/round/LetterColours.h"
#include "game/round/TimerController.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "text/localisation/UI/LocaliseText.h"

#include <algorithm>
#include <initializer_list>
#include <iomanip>

namespace {

using Engine::GameObject;
using Engine::Vector2;

// The controller holds just names: "idle" first, then the given states, triggers and floats. It is
// returned as shared and const, so one controller can be handed to all four letter animators.
std::shared_ptr<const Engine::AnimatorController> MakeController(std::initializer_list<const char*> states,
                                                                 std::initializer_list<const char*> triggers,
                                                                 std::initializer_list<const char*> floats = {})
{
    auto controller = std::make_shared<Engine::AnimatorController>();
    controller->AddState("idle");
    for (const char* state : states)
        controller->AddState(state);
    for (const char* trigger : triggers)
        controller->AddTrigger(trigger);
    for (const char* name : floats)
        controller->AddFloat(name);
    return controller;
}

GameObject& Node(std::string name, GameObject& parent)
{
    return GameObject::Create(std::move(name), &parent);
}

Engine::RectTransform& Place(GameObject& node, Vector2 anchor, Vector2 size)
{
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeDelta(size);
    return rect;
}

// Walks the path one segment at a time, reusing nodes that exist and creating those that don't,
// then puts the text on the last one. After "Idle/Text", the path "Idle/TextPrevious" finds the
// same "Idle" node and adds just the new child.
void AddText(GameObject& parent, const std::string& path)
{
    GameObject* at = &parent;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = at->Find(name);
        at = next != nullptr ? next : &Node(name, *at);
        // No further slash means this was the last segment, and `at` is now the node that gets the
        // text.
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    at->AddComponent<Engine::Text>();
}

// Creates the group node without looking for an existing one, so it must run before AddText uses
// the same group. In the other order there would be two nodes of that name below the parent.
void AddImages(GameObject& parent, std::string_view group)
{
    GameObject& holder = Node(std::string(group), parent);
    for (const char* name : {"Base", "Detail", "Shadow"})
        Node(name, holder).AddComponent<Engine::Image>();
}

// A refused binding is logged and building goes on, so a mistyped handler name shows up as a
// console error and a button that does nothing.
void Bind(Engine::BindError error, std::string_view what)
{
    if (error != Engine::BindError::None)
        Engine::Console::Error("Game screen: binding " + std::string(what) + " refused (" +
                               std::string(Engine::BindErrorName(error)) + ")");
}

// Code points of a word (UTF-8).
std::vector<std::string> Letters(const std::string& word)
{
    std::vector<std::string> letters;
    for (std::size_t at = 0; at < word.size();) {
        const auto lead = static_cast<unsigned char>(word[at]);
        // The lead byte gives the length of the code point: "é" is C3 A9, and C3 lies between C0
        // and E0, so two bytes are taken. This expects well-formed UTF-8. If the text ends inside
        // a code point, substr returns what is left and `at` moves past the end, which stops the
        // loop.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        letters.push_back(word.substr(at, length));
        at += length;
    }
    return letters;
}

} // namespace

GameObject& GameScreenBuilder::Build()
{
    Engine::Canvas::SetScreenSize({c_screenWidth, c_screenHeight});
    GameObject& menu = GameObject::Create("Menu");
    menu.AddComponent<Engine::Canvas>();
    GameObject& screen = Node("Game", menu);
    auto& screenRect = screen.AddComponent<Engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the screen fill its parent, so the
    // fractional anchors of the tiles below are fractions of the whole canvas.
    screenRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    screenRect.SetSizeDelta({0.0f, 0.0f});
    // Added before the buttons because their bindings need this component as the target.
    auto& gameScreen = screen.AddComponent<GameScreen>();
    screen.AddComponent<Engine::Animator>(MakeController(
        {}, {"setup_to_nuf", "setup_to_game", "correct", "bonus", "wrong", "wrong_long", "game_over", "quit"},
        {"time_fraction"}));

    const auto crossController =
        MakeController({"cross_letter_setup", "cross_letter_idle", "cross_letter_selected"},
                       {"setup_complete", "start_intro", "idle_to_selected", "selected_to_idle", "change"});
    const auto wordController =
        MakeController({"word_letter_setup", "word_letter_empty", "word_letter_filled"},
                       {"setup_complete", "empty_to_filled", "filled_to_empty", "correct", "wrong", "bonus"});

    GameObject& crossLetters = Node("CrossLetters", screen);
    GameObject& word = Node("Word", screen);
    for (int i = 0; i < GameController::NumLetters; ++i) {
        const std::string index = std::to_string(i);
        GameObject& letter = Node("Letter" + index, crossLetters);
        // The anchors fall at 0.125, 0.375, 0.625 and 0.875 of the width. On 540 units the centres
        // are 135 apart, which leaves 25 between neighbouring tiles of 110.
        Place(letter, {0.125f + 0.25f * static_cast<float>(i), 0.4f}, {110.0f, 110.0f});
        letter.AddComponent<Engine::Animator>(crossController);
        auto& button = letter.AddComponent<Engine::Button>();
        Bind(button.AddClickBinding(gameScreen, "OnButtonPress_CrossLetter", i), "letter press");
        Bind(button.AddBeginDragBinding(gameScreen, "OnButtonDrag_CrossLetter", i), "letter drag");
        GameObject& zone = Node("DragZone", letter);
        // The zone is smaller than its button, 80 against 110, so neighbouring zones are 55 apart
        // and a pointer can be inside at most one of them. A drag crossing a button's edge does
        // not pick its letter.
        Place(zone, {0.5f, 0.5f}, {80.0f, 80.0f});
        AddImages(letter, "Idle");
        AddText(letter, "Idle/Text");
        AddText(letter, "Idle/TextPrevious");
        // "Selected" gets no images, so AddText creates that group node itself here.
        AddText(letter, "Selected/Text");

        GameObject& slot = Node("Letter" + index, word);
        Place(slot, {0.125f + 0.25f * static_cast<float>(i), 0.7f}, {110.0f, 110.0f});
        slot.AddComponent<Engine::Animator>(wordController);
        Bind(slot.AddComponent<Engine::Button>().AddClickBinding(gameScreen, "OnButtonPress_WordLetter", i),
             "slot press");
        AddImages(slot, "Filled");
        AddText(slot, "Filled/Text");
        AddText(slot, "Filled/TextPrevious");
    }
    AddText(word, "Bonus/Multiplier");
    AddText(word, "Bonus/Text");

    GameObject& timer = Node("Timer", crossLetters);
    for (const char* name : {"Timer", "TimerChange", "TimerBonus", "TimerWrong"})
        Node(name, timer).AddComponent<Engine::Image>();
    timer.AddComponent<TimerController>();
    GameObject& debug = Node("Debug", crossLetters);
    for (const char* name : {"WordCount/Value", "WordPool/Value", "Difficulty/Value", "MaxTime/Value"})
        AddText(debug, name);

    GameObject& scoreNode = Node("Score", screen);
    AddText(scoreNode, "Value");
    AddText(scoreNode, "Language");
    GameObject& quit = Node("QuitButton", scoreNode);
    quit.AddComponent<Engine::Animator>(MakeController({}, {"show_confirm"}));
    quit.SetTag("Common Back");
    Bind(quit.AddComponent<Engine::Button>().AddClickBinding(gameScreen, "OnButtonPress_Quit"), "quit");
    GameObject& confirm = Node("Confirm", quit);
    Bind(confirm.AddComponent<Engine::Button>().AddClickBinding(gameScreen, "OnButtonPress_QuitConfirm"),
         "quit confirm");

    GameObject& hint = Node("Text", Node("Hint", screen));
    auto& hintText = hint.AddComponent<Engine::Text>();
    hint.AddComponent<Quendle::Localisation::UI::LocaliseText>().SetTextComponent(&hintText);

    struct Control {
        const char* name;
        const char* method;
        bool drag;
    };
    // The `drag` flag chooses the kind of binding: the swipe reacts to the start of a drag, the
    // others to a click.
    for (const Control& control : {Control{"Clear", "OnButtonPress_Clear", false},
                                   {"Swipe", "OnButtonDrag_Swipe", true},
                                   {"Pause", "OnButtonPress_Pause", false},
                                   {"DebugAdvance", "OnButtonPress_DebugAdvance", false},
                                   {"DebugAdvanceBig", "OnButtonPress_DebugAdvanceBig", false}}) {
        auto& button = Node(control.name, screen).AddComponent<Engine::Button>();
        Bind(control.drag ? button.AddBeginDragBinding(gameScreen, control.method)
                          : button.AddClickBinding(gameScreen, control.method),
             control.name);
    }
    return screen;
}

// The centre is the rectangle's minimum corner plus half its size. A missing zone gives a default
// vector, which callers can't tell apart from a real position.
Vector2 GameScreenBuilder::DragZoneCentre(const GameObject& screen, int button)
{
    const GameObject* zone = screen.Find("CrossLetters/Letter" + std::to_string(button) + "/DragZone");
    if (zone == nullptr)
        return {};
    const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(*zone);
    return {rect.min.x + rect.size.x * 0.5f, rect.min.y + rect.size.y * 0.5f};
}

GameController& RoundAutoplay::StartRound(GameObject*& screen)
{
    // The owner node is made just once, so a second round reuses the existing controller, while
    // the screen below is built afresh on each call.
    if (!GameController::Exists()) {
        GameObject& owner = GameObject::Create("GameController");
        owner.AddComponent<LetterColours>();
        owner.AddComponent<GameController>();
    }
    m_game = GameController::Instance();
    m_screen = &GameScreenBuilder::Build();
    screen = m_screen;
    m_game->SetupGame(GameDefines::EGameMode::Normal);
    m_game->OnGameScreenCreated(*m_screen);
    StepFrames(1);
    // The order matters: the game is set up, the screen is bound to it, and one frame runs before
    // the intro begins. The animation events are then called by hand, one letter per frame, and
    // the game start comes last.
    m_game->StartIntro();
    auto* gameScreen = m_screen->GetComponent<GameScreen>();
    for (int i = 0; i < GameController::NumLetters; ++i) {
        gameScreen->OnAnimEvent_TriggerCrossLetterIntro(i);
        StepFrames(1);
    }
    gameScreen->OnAnimEvent_GameStart();
    return *m_game;
}

void RoundAutoplay::StepFrames(int frames)
{
    for (int i = 0; i < frames; ++i) {
        // The clock moves before the step so that the frame being run sees the time that has
        // passed. Sixty calls make one virtual second, however long they really take.
        m_clock.Advance(c_frameSeconds);
        m_runtime.Step();
    }
}

// Skipping used buttons is what makes repeated letters work: for "noon" the second "n" has to come
// from the other button showing it. Returns -1 when no free button shows the letter.
int RoundAutoplay::ButtonShowing(const std::string& letter) const
{
    for (int i = 0; i < GameController::NumLetters; ++i) {
        const CrossLetter& cross = m_game->board.cross_letters[static_cast<std::size_t>(i)];
        if (!cross.used && cross.letter == letter)
            return i;
    }
    return -1;
}

// Each button is looked up just before its click, because the earlier clicks change which ones are
// free. A letter without a free button ends the attempt, and the letters already tapped are not
// taken back.
void RoundAutoplay::TapWord(const std::string& word)
{
    for (const std::string& letter : Letters(word)) {
        const int button = ButtonShowing(letter);
        if (button < 0)
            return;
        if (GameObject* node = m_screen->Find("CrossLetters/Letter" + std::to_string(button)))
            node->GetComponent<Engine::Button>()->Click();
        StepFrames(1);
    }
}

void RoundAutoplay::DragWord(const std::string& word)
{
    std::vector<int> path;
    for (const std::string& letter : Letters(word)) {
        const int button = ButtonShowing(letter);
        if (button < 0 || std::find(path.begin(), path.end(), button) != path.end())
            return;
        path.push_back(button);
        // Mark it as planned by searching past it next time.
        m_game->board.cross_letters[static_cast<std::size_t>(button)].used = true;
    }
    // The planning marks must be gone before the drag begins. A drag step toggles buttons whose
    // state differs from its intent, so a button still marked as used would look already selected
    // and be passed over.
    for (int button : path)
        m_game->board.cross_letters[static_cast<std::size_t>(button)].used = false;
    if (path.empty())
        return;
    // The press comes before the begin-drag because a drag step that finds the pointer not held
    // ends the drag.
    Engine::Pointer::Press(GameScreenBuilder::DragZoneCentre(*m_screen, path.front()));
    m_screen->Find("CrossLetters/Letter" + std::to_string(path.front()))->GetComponent<Engine::Button>()->BeginDrag();
    StepFrames(1);
    for (std::size_t i = 1; i < path.size(); ++i) {
        // One frame per position, since hits are tested once a frame; two moves without a step
        // between them would skip a letter.
        Engine::Pointer::MoveTo(GameScreenBuilder::DragZoneCentre(*m_screen, path[i]));
        StepFrames(1);
    }
    Engine::Pointer::Release();
    // The drag notices the release on this frame and ends.
    StepFrames(1);
}

// Sets alternate by their number from zero: the first is tapped, the second dragged. Wrong
// attempts use the count after the increment, so with wrong_every at 4 they come on the fourth and
// eighth sets, just before the right word is dragged.
std::vector<RoundAutoplay::PlayedWord> RoundAutoplay::PlayToGameOver(int think_frames, int wrong_every, int max_words)
{
    std::vector<PlayedWord> played;
    int sets = 0;
    while (m_game->game_active && static_cast<int>(played.size()) < max_words && m_game->current_entry != nullptr) {
        StepFrames(think_frames);
        // Thinking costs game time, so the clock may have run out during these frames.
        if (!m_game->game_active)
            break;
        // Copied as a string because solving the set can replace the current entry while the word
        // is still needed for the comparison and the result below.
        const std::string solution = m_game->current_entry->words.front()->letters;
        const bool byDrag = sets % 2 == 1;
        ++sets;
        if (wrong_every > 0 && sets % wrong_every == 0) {
            // Reversing whole code points keeps accented letters intact; reversing the bytes would
            // break them.
            std::vector<std::string> letters = Letters(solution);
            std::reverse(letters.begin(), letters.end());
            std::string wrong;
            for (const std::string& letter : letters)
                wrong += letter;
            // A reversed word may be a solution too, as "stop" gives "pots". Tapping it would
            // finish the set, so the wrong attempt is left out then.
            if (m_game->current_entry->GetWord(wrong) == nullptr)
                TapWord(wrong);
        }
        // Taken before the word is played. A different pointer afterwards shows that the set was
        // replaced, and the last attempt in the old list shows whether this word did it.
        const auto attempts = m_game->current_entry_attempts;
        if (byDrag)
            DragWord(solution);
        else
            TapWord(solution);
        // Score and time left are read after the play, so they describe the state following the
        // word. A word that did not go through is not recorded and doesn't count towards
        // max_words.
        if (m_game->current_entry_attempts != attempts && !attempts->empty() && attempts->back() == solution)
            played.push_back({solution, m_game->score, m_game->time_remaining, byDrag});
    }
    // The player stops; the clock runs out.
    while (m_game->game_active)
        StepFrames(1);
    return played;
}

void RoundAutoplay::Finalise()
{
    // Works before StartRound as well: without a screen the event is skipped and just the frame
    // runs.
    if (auto* gameScreen = m_screen != nullptr ? m_screen->GetComponent<GameScreen>() : nullptr)
        gameScreen->OnAnimEvent_FinaliseGame();
    StepFrames(1);
}

int RunAutoplay(std::uint32_t seed, std::ostream& out)
{
    auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    // Seeded before the managers and the round start, so that random draws they make from this
    // generator follow the seed.
    Engine::Random::Seed(seed);
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->Initialise();
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->Initialise();

    RoundAutoplay player(runtime, *clock);
    GameObject* screen = nullptr;
    GameController& game = player.StartRound(screen);
    out << "Round (seed " << seed << ")" << (game.nuf_active ? ", tutorial first" : "") << "\n";
    // Twenty frames of thinking are a third of a second per set, with a wrong attempt on every
    // fourth set and a limit of 40 recorded words.
    const auto words = player.PlayToGameOver(20, 4, 40);
    out << std::fixed << std::setprecision(2);
    for (const RoundAutoplay::PlayedWord& word : words) {
        out << "  " << word.word << (word.by_drag ? " (drag)" : " (tap)") << "  score " << word.score
            << "  time left " << word.time_left << " s\n";
    }
    out << "Game over: score " << game.GetScore() << ", words " << game.words_spelled << ", best combo "
        << game.GetMaxBonusCombo() << (game.IsNewHighScore() ? ", new high score" : "") << "\n";
    player.Finalise();

    const OverallStatsTracker* overall = OverallStatsTracker::Instance();
    const GameStatsRecorder* recorder = GameStatsRecorder::Instance();
    // Without both statistics components there is nothing to confirm the stored result with, so
    // the run counts as failed.
    if (overall == nullptr || recorder == nullptr)
        return 1;
    out << "Stored: games " << overall->StatGameCount() << ", high score " << overall->StatHighScore()
        << ", words made " << overall->StatTotalWordsMadeCount() << ", play time " << overall->StatPlayTime()
        << " s, best combo " << overall->StatBestSpeedBonusCombo() << "\n";
    out << "Last game: score " << recorder->GetLastGameStats().stat_total_score << ", words "
        << recorder->GetLastGameStats().stat_words_made_count << "\n";
    if (const AchievementsManager* achievements = AchievementsManager::Instance()) {
        const auto complete = achievements->GetNewlyCompleteAchievements();
        out << "Achievements completed: " << complete.size() << "\n";
        for (const auto& state : complete) {
            if (state != nullptr && state->achievement_data != nullptr)
                out << "  " << state->achievement_data->id << "\n";
        }
    }
    return overall->StatGameCount() > 0 ? 0 : 1;
}
