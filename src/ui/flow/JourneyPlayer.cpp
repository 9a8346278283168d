/*
 * Plays the game unattended through simulated pointer and back-key presses, from boot through two
 * rounds to the quit popup, saving pictures and printing progress on the way. Begin starts Run,
 * one coroutine that awaits the visits in a fixed order; they act through Tap and TapPath, then
 * use Until to wait for the window graph to reach a named state. Failure travels through m_failed,
 * not exceptions: a failed step returns normally and nothing here clears the flag, so callers test
 * it after awaiting. Each visit ends in the window it started from, which the next step relies on.
 */
#include "ui/flow/JourneyPlayer.h"

#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/share/SocialShareScreen.h"
#include "services/ads/AdManager.h"
#include "services/ads/HouseAdvertView.h"
#include "services/promotion/BrandCampaignManager.h"
#include "ui/flow/BackKey.h"
#include "ui/screens/DictionaryWordItem.h"

#include <algorithm>
#include <array>

namespace {

// Code points of a word (UTF-8).
std::vector<std::string> Letters(const std::string& word)
{
    std::vector<std::string> letters;
    for (std::size_t at = 0; at < word.size();) {
        const auto lead = static_cast<unsigned char>(word[at]);
        // The lead byte gives the length: 0xC3 starts a two-byte letter, 0xE2 a three-byte one. A
        // stray continuation byte such as 0xA9 counts as one, so the loop moves on whatever the
        // input, and substr shortens a sequence cut off by the end of the word.
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        letters.push_back(word.substr(at, length));
        at += length;
    }
    return letters;
}

bool InState(const std::string& state, std::initializer_list<const char*> states)
{
    return std::any_of(states.begin(), states.end(), [&](const char* s) { return state == s; });
}

} // namespace

// The stream and the renderer are kept as plain pointers, so both must outlive the coroutine. With
// a null renderer or no capture folder the journey still plays, without pictures.
void JourneyPlayer::Begin(std::ostream& out, Engine::Renderer* renderer, std::optional<std::filesystem::path> captures,
                          bool confirmQuit)
{
    m_out = &out;
    m_renderer = renderer;
    m_captures = std::move(captures);
    m_confirmQuit = confirmQuit;
    // Run and its helpers read the members set above, so the coroutine starts last.
    StartCoroutine(Run());
}

Engine::GameObject* JourneyPlayer::Ui() const { return Engine::GameObject::FindObjectByName("UI"); }

// The graph is looked up on each call, so this can be asked before the scene exists: without UI or
// its Animator the result is empty, equals no window name, and a waiting step goes on waiting.
std::string JourneyPlayer::WindowState() const
{
    const Engine::GameObject* ui = Ui();
    const Engine::Animator* graph = ui != nullptr ? ui->GetComponent<Engine::Animator>() : nullptr;
    return graph != nullptr ? std::string(graph->CurrentState()) : std::string();
}

void JourneyPlayer::Update()
{
    const std::string state = WindowState();
    // Only changes are recorded: fifty frames in Settings make one entry, while Settings, Debug,
    // Settings makes three. A state entered and left between two updates does not appear.
    if (!state.empty() && (m_statesSeen.empty() || m_statesSeen.back() != state))
        m_statesSeen.push_back(state);
}

Engine::Vector2 JourneyPlayer::CentreOf(const Engine::GameObject& node)
{
    const Engine::Rect rect = Engine::RectTransform::ScreenRectOf(node);
    // A rectangle from (100, 40) with size (60, 20) gives (130, 50).
    return rect.min + rect.size * 0.5f;
}

Engine::Task JourneyPlayer::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        co_await Engine::NextFrame();
}

// The condition is tested before the first wait and again before each time check, so one that
// already holds costs no frame and one that comes true on the last frame still counts. The
// arguments are taken by value because they must live on in the coroutine while it is suspended;
// what a lambda captures by reference must stay alive until the caller's co_await returns.
Engine::Task JourneyPlayer::Until(std::function<bool()> done, double seconds, std::string what)
{
    const double start = Engine::Time::realtimeSinceStartup();
    while (!done()) {
        if (Engine::Time::realtimeSinceStartup() - start > seconds) {
            Engine::Console::Error("Journey: gave up waiting for " + what + " (window state " + WindowState() + ")");
            m_failed = true;
            co_return;
        }
        co_await Engine::NextFrame();
    }
}

// The position is read once, before the press, so a node that moves meanwhile is pressed where it
// was. Two frames down and two up let the UI see the press and the release in separate frames; one
// tap therefore takes four frames. A null node fails the journey without a message, unlike
// TapPath, which names the path.
Engine::Task JourneyPlayer::Tap(Engine::GameObject* node)
{
    if (node == nullptr) {
        m_failed = true;
        co_return;
    }
    const Engine::Vector2 at = CentreOf(*node);
    Engine::Pointer::Press(at);
    co_await Frames(2);
    Engine::Pointer::Release();
    co_await Frames(2);
}

Engine::Task JourneyPlayer::TapPath(std::string path)
{
    Engine::GameObject* ui = Ui();
    Engine::GameObject* node = ui != nullptr ? ui->Find(path) : nullptr;
    if (node == nullptr) {
        Engine::Console::Error("Journey: no node at UI/" + path);
        m_failed = true;
        co_return;
    }
    co_await Tap(node);
}

// A picture that cannot be saved does not fail the journey. Its name is then not added to m_saved,
// which later steps use to choose a file name and to avoid taking the same picture twice.
Engine::Task JourneyPlayer::Capture(std::string name)
{
    if (m_renderer == nullptr || !m_captures)
        co_return;
    co_await Engine::WaitForEndOfFrame();
    // An offscreen renderer is made to draw here, so that the saved image shows the current frame.
    if (m_renderer->IsOffscreen())
        m_renderer->DrawFrame();
    if (Engine::FrameCapture::Save(*m_renderer, *m_captures, name)) {
        m_saved.push_back(name);
        if (m_out != nullptr)
            *m_out << "Saved " << (*m_captures / name).string() << "\n";
        if (m_captureListener)
            m_captureListener(name, *m_renderer);
    }
}

// Spells up to the given number of words, one per dealt letter set. Each pass picks a word from
// the current entry, plans which tiles spell it, then enters it by taps or, for the second word
// when dragOne is set, by one drag.
Engine::Task JourneyPlayer::PlayRound(int words, bool dragOne)
{
    GameController* game = GameController::Instance();
    Engine::GameObject* ui = Ui();
    if (game == nullptr || ui == nullptr) {
        m_failed = true;
        co_return;
    }
    for (int played = 0; played < words; ++played) {
        co_await Until([game] { return game->game_active && game->current_entry != nullptr; }, 10.0,
                       "a dealt letter set");
        if (m_failed)
            co_return;
        co_await Frames(12);
        // The round can run out during the twelve frames; that ends the play early but is no
        // failure.
        if (!game->game_active)
            co_return;
        const auto& entry = game->current_entry;
        std::string word;
        for (const auto& candidate : entry->words) {
            if (candidate != nullptr && candidate->IsNormal()) {
                // The letters are copied, so the progress line printed after the last tile still
                // names this word if another set has been dealt by then. With no normal word in
                // the entry the string stays empty and the tile count check below fails the
                // journey.
                word = candidate->letters;
                break;
            }
        }
        // The buttons that spell the word, left to right in spelling order.
        std::vector<int> buttons;
        std::array<bool, GameController::NumLetters> planned{};
        for (const std::string& letter : Letters(word)) {
            for (int i = 0; i < GameController::NumLetters; ++i) {
                const CrossLetter& cross = game->board.cross_letters[static_cast<std::size_t>(i)];
                // A tile is planned once, which matters for repeated letters: if tiles 1 and 4
                // both show E, the first E of the word takes 1 and the second passes over it to 4.
                // Tiles already used in the game are left out too.
                if (!planned[static_cast<std::size_t>(i)] && !cross.used && cross.letter == letter) {
                    planned[static_cast<std::size_t>(i)] = true;
                    buttons.push_back(i);
                    break;
                }
            }
        }
        // The word must take up all the tiles. One letter without a free tile, or a word shorter
        // than NumLetters, leaves the list short and stops here, so the drag below can rely on a
        // first button.
        if (buttons.size() != static_cast<std::size_t>(GameController::NumLetters)) {
            Engine::Console::Error("Journey: cannot find the letters of " + word + " on the tiles");
            m_failed = true;
            co_return;
        }
        Engine::GameObject* screen = ui->Find("Menu/Game");
        if (screen == nullptr) {
            m_failed = true;
            co_return;
        }
        const auto tile = [screen](int i) { return screen->Find("CrossLetters/Letter" + std::to_string(i)); };
        const bool drag = dragOne && played == 1;
        if (drag) {
            Engine::GameObject* first = tile(buttons.front());
            // One press is held over the whole word: it begins on the first tile's DragZone and is
            // released only after the last tile has been reached.
            Engine::Pointer::Press(CentreOf(*first->Find("DragZone")));
            co_await Frames(2);
            for (std::size_t i = 1; i < buttons.size(); ++i) {
                // Both ends are read again for each leg, so tiles that shift during the drag are
                // still hit.
                const Engine::Vector2 from = CentreOf(*tile(buttons[i - 1])->Find("DragZone"));
                const Engine::Vector2 to = CentreOf(*tile(buttons[i])->Find("DragZone"));
                for (int step = 1; step <= 4; ++step) {
                    // Four steps of one frame each, so that the pointer travels between tiles and
                    // does not jump: from x 100 to x 180 it passes 120, 140 and 160 and lands on
                    // 180.
                    Engine::Pointer::MoveTo(from + (to - from) * (static_cast<float>(step) / 4.0f));
                    co_await Frames(1);
                }
            }
            Engine::Pointer::Release();
            co_await Frames(2);
        } else {
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                co_await Tap(tile(buttons[i]));
                // The picture is taken halfway through the third word, with two letters entered.
                // In the first round at most boot.png has been saved, so the count is below 3 and
                // the name is round1.png; by the second round the results and menu pictures have
                // raised it, giving round2.png.
                if (played == 2 && i == 1)
                    co_await Capture(m_saved.size() < 3 ? "round1.png" : "round2.png");
                co_await Frames(3);
            }
        }
        if (m_out != nullptr)
            *m_out << "  " << word << (drag ? " (drag)" : " (tap)") << "  score " << game->score << "\n";
        co_await Frames(20);
    }
}

Engine::Task JourneyPlayer::Run()
{
    const auto state = [this] { return WindowState(); };
    co_await Frames(20);
    co_await Capture("boot.png");
    // A start can lead straight into a round or to the main menu, so any of these states ends the
    // wait. Both ways meet again at GamePlaying below.
    co_await Until([&] { return InState(state(), {"Game", "GamePlaying", "MainMenuIdle"}); }, 20.0,
                   "the first screen");
    if (m_failed)
        co_return;
    if (state() == "MainMenuIdle") {
        // A returning player starts on the main menu.
        const Engine::GameObject* ui = Ui();
        const Engine::GameObject* high = ui != nullptr ? ui->Find("Menu/MainMenu/TopPanel/HighScore/Value") : nullptr;
        const Engine::Text* text = high != nullptr ? high->GetComponent<Engine::Text>() : nullptr;
        if (m_out != nullptr)
            *m_out << "Main menu first, high score " << (text != nullptr ? text->text() : std::string("?")) << "\n";
        co_await TapPath("Menu/MainMenu/PlayButton");
        if (m_failed)
            co_return;
    }
    const GameController* game = GameController::Instance();
    if (m_out != nullptr)
        *m_out << "First round" << (game != nullptr && game->nuf_active ? " (tutorial)" : "") << "\n";
    co_await Until([&] { return state() == "GamePlaying"; }, 10.0, "the round to start");
    if (m_failed)
        co_return;
    co_await PlayRound(5, true);
    if (m_failed)
        co_return;
    // Nothing is pressed after the last word, so this waits for the round to end by itself, hence
    // the long limit.
    co_await Until([&] { return state() == "GameOverIdle"; }, 240.0, "the results");
    if (m_failed)
        co_return;
    co_await Frames(30);
    co_await Capture("results1.png");
    // The three visits start from the results and must come back to them, because Continue leaves
    // that screen for good.
    co_await VisitResultsAchievements();
    if (m_failed)
        co_return;
    co_await VisitResultsDefinition();
    if (m_failed)
        co_return;
    co_await VisitResultsShare();
    if (m_failed)
        co_return;
    co_await TapPath("Menu/GameOver/Continue");
    if (m_failed)
        co_return;
    co_await ToMainMenuPastAdvert("the main menu");
    if (m_failed)
        co_return;
    co_await Frames(20);
    co_await Capture("mainmenu.png");
    // Neither this nor CaptureBanner taps or uses Until, so they cannot set m_failed and need no
    // check.
    co_await CaptureLeaderboard();
    co_await CaptureBanner();
    co_await VisitStatisticsAndAchievements();
    if (m_failed)
        co_return;
    // Goes before the second round on purpose: the debug switches flipped there bring about the
    // rate prompt and the sponsored words that the second results are visited for.
    co_await VisitMenus();
    if (m_failed)
        co_return;
    co_await TapPath("Menu/MainMenu/PlayButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "GamePlaying"; }, 10.0, "the second round");
    if (m_failed)
        co_return;
    if (m_out != nullptr)
        *m_out << "Second round\n";
    co_await PlayRound(4, true);
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "GameOverIdle"; }, 240.0, "the second results");
    if (m_failed)
        co_return;
    co_await Frames(30);
    co_await Capture("results2.png");
    co_await CaptureCampaignBanner();
    co_await TapPath("Menu/GameOver/Continue");
    if (m_failed)
        co_return;
    co_await AnswerPrompt();
    if (m_failed)
        co_return;
    co_await ToMainMenuPastAdvert("the main menu again");
    if (m_failed)
        co_return;
    // A second chance for the banner; it returns at once if the picture was saved on the first
    // visit.
    co_await CaptureBanner();
    co_await VisitDictionary();
    if (m_failed)
        co_return;
    co_await Frames(10);
    // On the main menu the back key asks to quit, where in the other windows it closes the window.
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "QuitPopup"; }, 5.0, "the quit popup");
    if (m_failed)
        co_return;
    co_await Frames(20);
    co_await Capture("quit.png");
    if (const OverallStatsTracker* stats = OverallStatsTracker::Instance(); stats != nullptr && m_out != nullptr)
        *m_out << "Stored: games " << stats->StatGameCount() << ", high score " << stats->StatHighScore() << "\n";
    if (m_failed)
        co_return;
    // Reached only when no step has failed, and set before the quit button is tapped, so the
    // result already stands if confirming ends the program.
    m_finished = true;
    if (m_confirmQuit)
        co_await TapPath("Menu/QuitPopup/Panel/QuitButton");
}

Engine::Task JourneyPlayer::VisitResultsDefinition()
{
    const auto state = [this] { return WindowState(); };
    co_await TapPath("Menu/GameOver/ExampleWord/Letter3/DefinitionButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "GameOverDefinition"; }, 5.0, "the definition from the results");
    if (m_failed)
        co_return;
    co_await Frames(30);
    if (m_out != nullptr)
        *m_out << "Definition from the results, closed with the back key\n";
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "GameOverIdle"; }, 5.0, "the results again");
    co_await Frames(15);
}

Engine::Task JourneyPlayer::CaptureLeaderboard()
{
    // Only a player signed in through the social network, with friends on the board, has one.
    const Engine::GameObject* ui = Ui();
    const Engine::GameObject* online = ui != nullptr ? ui->Find("Menu/MainMenu/TopPanel/Online") : nullptr;
    const Engine::GameObject* rows = ui != nullptr ? ui->Find("Menu/MainMenu/TopPanel/Online/Leaderboard/ScrollRect/Content") : nullptr;
    if (online == nullptr || !online->activeSelf() || rows == nullptr || rows->ChildCount() == 0)
        co_return;
    // Pictures come in over a few frames.
    co_await Frames(60);
    co_await Capture("leaderboard.png");
}

Engine::Task JourneyPlayer::VisitResultsShare()
{
    const auto state = [this] { return WindowState(); };
    co_await TapPath("Menu/GameOver/ShareButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "GameOverShareIdle"; }, 5.0, "the share screen from the results");
    if (m_failed)
        co_return;
    co_await Frames(20);
    co_await Capture("share.png");
    // Every card once, round to the first again, then the find-the-word card is shared.
    const SocialShareScreen* share = nullptr;
    if (Engine::GameObject* ui = Ui(); ui != nullptr) {
        if (Engine::GameObject* node = ui->Find("Menu/SocialShare"))
            share = node->GetComponent<SocialShareScreen>();
    }
    // Without the screen component there are no cards to page through, and the share button is
    // still tapped. With five cards, five taps on NextButton show each one and come back to the
    // start.
    const std::size_t cards = share != nullptr ? share->Items().size() : 0;
    for (std::size_t i = 0; i < cards; ++i) {
        co_await TapPath("Menu/SocialShare/NextButton");
        co_await Frames(4);
    }
    while (share != nullptr && share->DisplayedItem() != 0) {
        co_await TapPath("Menu/SocialShare/PrevButton");
        co_await Frames(4);
    }
    co_await TapPath("Menu/SocialShare/ShareButton");
    co_await Frames(10);
    if (m_out != nullptr)
        *m_out << "Share: " << cards << " cards, shared " << (share != nullptr ? share->ShareMessageTwitter() : "")
               << ", closed with the back key\n";
    // The back key has to wait until the share is no longer being processed, so that it closes the
    // share screen itself.
    co_await Until([share] { return share == nullptr || !share->IsProcessing(); }, 5.0, "the share sheet to close");
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "GameOverIdle"; }, 5.0, "the results after sharing");
    co_await Frames(15);
}

Engine::Task JourneyPlayer::VisitDictionary()
{
    const auto state = [this] { return WindowState(); };
    co_await Frames(20);
    co_await OpenMenuStrip();
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/DictionaryButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "DictionaryIdle"; }, 5.0, "the dictionary");
    if (m_failed)
        co_return;
    // The rows of the first page appear one per frame.
    co_await Frames(70);
    co_await Capture("dictionary.png");
    // The found words only, where the words of the rounds just played are.
    co_await TapPath("Menu/Dictionary/Header/ButtonHolder/CollectedFilterButton");
    co_await Frames(5);
    Engine::GameObject* ui = Ui();
    Engine::GameObject* content = ui != nullptr ? ui->Find("Menu/Dictionary/ScrollRect/Content") : nullptr;
    Engine::GameObject* found = nullptr;
    // Takes the first row that is active, holds a word and has been spelled at least once.
    // Inactive rows are passed over, since they can still hold a word without being on show.
    for (std::size_t i = 0; content != nullptr && i < content->ChildCount() && found == nullptr; ++i) {
        Engine::GameObject& row = content->Child(i);
        const DictionaryWordItem* item = row.GetComponent<DictionaryWordItem>();
        if (row.activeSelf() && item != nullptr && item->current_word != nullptr && item->current_word->spell_count > 0)
            found = &row;
    }
    // Words were spelled in the rounds before this visit, so an empty result counts as a failure
    // and not as a list with nothing in it.
    if (found == nullptr) {
        Engine::Console::Error("Journey: no found word on the dictionary's first page");
        m_failed = true;
        co_return;
    }
    if (m_out != nullptr)
        *m_out << "Dictionary: " << found->GetComponent<DictionaryWordItem>()->current_word->letters << "\n";
    co_await Tap(found);
    co_await Until([&] { return state() == "DictionaryDefinition"; }, 5.0, "the definition popup");
    if (m_failed)
        co_return;
    co_await Frames(30);
    co_await Capture("definition.png");
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "DictionaryIdle"; }, 5.0, "the dictionary again");
    if (m_failed)
        co_return;
    co_await Frames(10);
    co_await TapPath("Menu/Dictionary/BackButton");
    co_await Until([&] { return state() == "MainMenuIdle"; }, 5.0, "the main menu from the dictionary");
}

// Taps MoreButton only while the strip is closed, so callers can ask for it each time they return
// to the main menu without knowing how they left it.
Engine::Task JourneyPlayer::OpenMenuStrip()
{
    const Engine::GameObject* ui = Ui();
    const Engine::GameObject* strip = ui != nullptr ? ui->Find("Menu/MainMenu/MenuStrip/Holder/LayoutGroup") : nullptr;
    if (strip != nullptr && strip->activeSelf())
        co_return;
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/MoreButton");
    co_await Frames(20);
}

Engine::Task JourneyPlayer::VisitStatisticsAndAchievements()
{
    const auto state = [this] { return WindowState(); };
    co_await OpenMenuStrip();
    // A failure while opening the strip is not tested separately: m_failed stays set, so the check
    // after this tap catches both.
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/StatisticsButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "StatisticsIdle"; }, 5.0, "the statistics");
    if (m_failed)
        co_return;
    co_await Frames(10);
    co_await Capture("stats.png");
    // The tab taps do not wait for a window state, because the graph stays in StatisticsIdle; a
    // few frames are left for each view. A missing tab shows up at the check after the window has
    // closed.
    for (const char* tab : {"LastGameButton", "BestGameButton", "OverallButton"}) {
        co_await TapPath(std::string("Menu/Statistics/Header/ButtonHolder/") + tab);
        co_await Frames(8);
    }
    if (m_out != nullptr)
        *m_out << "Statistics: every view, closed with the back key\n";
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "MainMenuIdle"; }, 5.0, "the main menu from the statistics");
    if (m_failed)
        co_return;
    co_await Frames(10);
    co_await OpenMenuStrip();
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/AchievementsButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "AchievementsIdle"; }, 5.0, "the achievements");
    if (m_failed)
        co_return;
    co_await Frames(10);
    co_await Capture("achievements.png");
    co_await TapPath("Menu/Achievements/Header/SecretButton");
    co_await Frames(8);
    co_await TapPath("Menu/Achievements/Header/NormalButton");
    co_await Frames(8);
    if (m_out != nullptr)
        *m_out << "Achievements: both tabs, closed with the back button\n";
    co_await TapPath("Menu/Achievements/BackButton");
    co_await Until([&] { return state() == "MainMenuIdle"; }, 5.0, "the main menu from the achievements");
    co_await Frames(10);
}

Engine::Task JourneyPlayer::VisitResultsAchievements()
{
    const auto state = [this] { return WindowState(); };
    co_await TapPath("Menu/GameOver/AchievementButton");
    if (m_failed)
        co_return;
    co_await Until([&] { return state() == "ResultsAchievementsIdle"; }, 5.0, "the achievements from the results");
    if (m_failed)
        co_return;
    co_await Frames(10);
    if (m_out != nullptr)
        *m_out << "Achievements from the results, closed with the back key\n";
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "GameOverIdle"; }, 5.0, "the results after the achievements");
    co_await Frames(15);
}

Engine::Task JourneyPlayer::VisitMenus()
{
    const auto state = [this] { return WindowState(); };
    const auto reach = [&](const char* window) {
        // The inner lambda captures window by value because the task runs on after reach has
        // returned and its parameter is gone. Passing a string literal keeps the pointer itself
        // valid.
        return Until([this, window] { return WindowState() == window; }, 5.0, std::string("the window ") + window);
    };
    co_await OpenMenuStrip();
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/SettingsButton");
    co_await reach("Settings");
    if (m_failed)
        co_return;
    co_await Frames(25);
    co_await Capture("settings.png");
    // The hidden spot, six times, shows the debug button.
    for (int i = 0; i < 6; ++i)
        co_await TapPath("Menu/Settings/Header/HiddenSpot");
    co_await TapPath("Menu/Settings/ScrollRect/Content/DebugScreenButton");
    co_await reach("Debug");
    if (m_failed)
        co_return;
    co_await Frames(20);
    // AnswerPrompt counts on this switch to meet the rate prompt after the second round, though it
    // also accepts the main menu.
    co_await TapPath("Menu/Debug/ScrollRect/Content/AlwaysShowRateGameUpsell/ToggleButton");
    // With a sponsored campaign running, every word of the next round counts for it.
    if (const auto* campaign = Quendle::BrandCampaign::BrandCampaignManager::Find(); campaign != nullptr && campaign->CampaignData()) {
        co_await TapPath("Menu/Debug/ScrollRect/Content/BrandDebugItem/ToggleButton");
        if (m_out != nullptr)
            *m_out << "Debug: every word counts for the campaign " << campaign->CampaignData()->analytics_campaign_id << "\n";
    }
    co_await Frames(20);
    co_await Capture("debug.png");
    // Debug was opened from Settings and closes back to it, not to the main menu. Debug and
    // Settings are left with the back key, Credits and Languages with their own buttons, so both
    // ways out are used.
    Quendle::UI::BackKey::Press();
    co_await reach("Settings");
    if (m_failed)
        co_return;
    co_await Frames(20);
    co_await TapPath("Menu/Settings/ScrollRect/Content/CreditsButton");
    co_await reach("Credits");
    if (m_failed)
        co_return;
    co_await Frames(60);
    co_await Capture("credits.png");
    co_await TapPath("Menu/Credits/Header/BackButton");
    co_await reach("Settings");
    if (m_failed)
        co_return;
    co_await Frames(20);
    Quendle::UI::BackKey::Press();
    co_await Until([&] { return state() == "MainMenuIdle"; }, 5.0, "the main menu after the settings");
    if (m_failed)
        co_return;
    co_await Frames(10);
    co_await OpenMenuStrip();
    co_await TapPath("Menu/MainMenu/MenuStrip/Holder/LayoutGroup/LanguagesButton");
    co_await reach("Languages");
    if (m_failed)
        co_return;
    co_await Frames(25);
    co_await Capture("languages.png");
    co_await TapPath("Menu/Languages/Header/BackButton");
    co_await Until([&] { return state() == "MainMenuIdle"; }, 5.0, "the main menu after the languages");
    co_await Frames(10);
}

Engine::Task JourneyPlayer::CaptureCampaignBanner()
{
    Engine::GameObject* ui = Ui();
    Engine::GameObject* banner = ui != nullptr ? ui->Find("Menu/GameOver/QuendlePointsBanner") : nullptr;
    const auto* campaign = Quendle::BrandCampaign::BrandCampaignManager::Find();
    // Without a campaign, or with no sponsored word spelled, there is no banner to wait for and
    // the step is passed over. Once a word has counted, the banner is expected, and its failure to
    // appear within 5 s fails the journey.
    if (banner == nullptr || campaign == nullptr || campaign->NumCampaignWordsSpelled() == 0)
        co_return;
    co_await Until([banner] { return banner->activeSelf(); }, 5.0, "the campaign banner");
    if (m_failed)
        co_return;
    co_await Frames(30);
    if (m_out != nullptr)
        *m_out << "Campaign banner: " << campaign->NumCampaignWordsSpelled() << " sponsored words\n";
    co_await Capture("campaign_results.png");
}

Engine::Task JourneyPlayer::AnswerPrompt()
{
    co_await Until([this] { return InState(WindowState(), {"RateGameUpsell", "MainMenuIdle"}); }, 10.0,
                   "the rate prompt or the main menu");
    // Arriving at the main menu without a prompt is a normal outcome, so it returns with m_failed
    // unset.
    if (m_failed || WindowState() != "RateGameUpsell")
        co_return;
    co_await Frames(30);
    co_await Capture("rate.png");
    co_await TapPath("Menu/RateGameUpsell/Upsell/Panel/RateButton");
    // The thanks panel follows the tap on RateButton; these frames give it time to come up before
    // its own button is tapped.
    co_await Frames(20);
    co_await TapPath("Menu/RateGameUpsell/Thanks/Panel/ContinueButton");
}

namespace {

Quendle::Advertising::HouseAdvertView* AdvertView()
{
    Engine::GameObject* adverts =
        Engine::GameObject::FindObjectByName(std::string(Quendle::Advertising::HouseAdvertView::c_objectName));
    return adverts != nullptr ? adverts->GetComponent<Quendle::Advertising::HouseAdvertView>() : nullptr;
}

} // namespace

Engine::Task JourneyPlayer::ToMainMenuPastAdvert(std::string what)
{
    // The view and its node are looked up at each use, so no pointer to an advert is held across
    // frames in which it may close.
    const auto advert = [] {
        const Quendle::Advertising::HouseAdvertView* view = AdvertView();
        return view != nullptr ? view->AdvertNode() : nullptr;
    };
    // A full-screen advert is fetched and shown while its window is open; the window closes
    // by itself when none can be shown.
    co_await Until([&] { return WindowState() == "MainMenuIdle" || advert() != nullptr; }, 15.0, what);
    // With the main menu reached and no advert on screen there is nothing to close.
    if (m_failed || advert() == nullptr)
        co_return;
    co_await Frames(20);
    // This runs after both rounds, but the picture is taken only once.
    if (std::find(m_saved.begin(), m_saved.end(), "interstitial.png") == m_saved.end())
        co_await Capture("interstitial.png");
    if (m_out != nullptr)
        *m_out << "Full-screen advert, closed with its close control\n";
    // The advert may have gone during the frames above, so it is asked for again; if it has, only
    // the wait for the main menu remains. An advert without a Close node fails the journey through
    // Tap.
    if (Engine::GameObject* node = advert())
        co_await Tap(node->Find("Close"));
    co_await Until([this] { return WindowState() == "MainMenuIdle"; }, 10.0, what + " after the advert");
}

Engine::Task JourneyPlayer::CaptureBanner()
{
    const Quendle::Advertising::AdManager* ads = Quendle::Advertising::AdManager::Instance();
    if (ads == nullptr || !ads->HeldBanner() || std::find(m_saved.begin(), m_saved.end(), "banner.png") != m_saved.end())
        co_return;
    const auto shown = [] {
        const Quendle::Advertising::HouseAdvertView* view = AdvertView();
        return view != nullptr && view->BannerNode() != nullptr;
    };
    // The banner is fetched once the menu asks for it; a failed one is let go.
    const double start = Engine::Time::realtimeSinceStartup();
    // Written out instead of using Until because a missing banner must not fail the journey. The
    // wait ends when the banner shows, when the manager lets it go, or after 10 s, and only the
    // first of these leads to a picture.
    while (!shown() && ads->HeldBanner() && Engine::Time::realtimeSinceStartup() - start < 10.0)
        co_await Engine::NextFrame();
    if (!shown())
        co_return;
    co_await Frames(10);
    co_await Capture("banner.png");
}
