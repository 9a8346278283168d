/*
 * Runs a round of the word game, from binding its screen to handing over the results.
 * OnGameScreenCreated fills the handles, StartIntro resets the round through RestartGame, and
 * StartGame lets Step run the clock and the drag. CheckWord judges the word on the board; after a
 * correct one SelectNewEntry picks the next letter set and ResetEntry lays it out, while a wrong
 * one only lays out the same set again. GameOver stops play and settles the high score, and
 * FinaliseGame passes the totals on to statistics, achievements, the profile and analytics. Screen
 * nodes and managers may be absent, in which case their part is skipped.
 */
#include "game/round/GameController.h"

#include "core/platform/SystemLanguage.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"
#include "game/achievements/AchievementsManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameEndAnalytics.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/round/Utility.h"
#include "online/profile/ProfileManager.h"
#include "services/ads/AdManager.h"
#include "services/notifications/PushNotifications.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"

#include <algorithm>
#include <span>
#include <string>

bool GameController::s_returnKeyHeld = false;

namespace {

constexpr int c_spanishSystemLanguage = 34;
// The fixed deals of the previs mode, in order; previs_index points at the next one.
constexpr std::array<std::string_view, 7> c_previsWords{"YOUR", "NEXT", "MUST", "PLAY", "GAME", "HERE", "SOON"};

// Splits a word into its letters (UTF-8 code points), at most NumLetters of them.
std::array<std::string, GameController::NumLetters> LettersOf(std::string_view word)
{
    // Elements beyond the end of the word stay empty strings, so a short or empty word still gives
    // an array of full size.
    std::array<std::string, GameController::NumLetters> letters;
    std::size_t at = 0;
    for (std::string& letter : letters) {
        if (at >= word.size())
            break;
        std::size_t length = 1;
        // The lead byte tells how long a UTF-8 sequence is. The letter Ñ is stored as 0xC3 0x91;
        // 0xC3 falls in the two-byte range, so both bytes land in one element instead of being
        // split over two buttons.
        const auto lead = static_cast<unsigned char>(word[at]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // substr stops at the end of the word, so a cut-off sequence gives a shorter letter. The
        // position may then step past the end, which is why the loop tests with >= and not ==.
        letter.assign(word.substr(at, length));
        at += length;
    }
    return letters;
}

std::string Translate(std::string_view id)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    // With no string table the id itself is returned, so a label shows its id and not an empty
    // text.
    return table != nullptr ? table->Translate(id) : std::string(id);
}

std::string TranslateWithParameter(std::string_view id, int value)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    const Quendle::Core::FormatArg parameter(value);
    const std::span<const Quendle::Core::FormatArg> parameters(&parameter, 1);
    return table != nullptr ? table->TranslateWithParameter(id, parameters) : std::string(id);
}

void RoundLog(std::string_view message)
{
    // Step messages of the round are for debugging only.
    static_cast<void>(message);
}

// Answers the board's hit tests for one pointer position. It holds the board by reference and is
// built afresh for each DragStep call, so it must not be kept beyond that call.
class ScreenHits final : public LetterBoard::HitTest {
public:
    ScreenHits(const LetterBoard& board, Engine::Vector2 position) : m_board(board), m_position(position) {}

    bool InsideDragZone(int button) const override
    {
        const Engine::GameObject* zone = m_board.cross_letters[static_cast<std::size_t>(button)].DragZone();
        // A button with no bound drag zone counts as not hit, which lets the board work without a
        // screen.
        return zone != nullptr && Engine::RectTransform::ScreenRectOf(*zone).Contains(m_position);
    }

private:
    const LetterBoard& m_board;
    Engine::Vector2 m_position;
};

} // namespace

GameController::GameController()
{
    board.SetListener(this);
}

void GameController::BindMembers(Engine::TypeBinder<GameController>& binder)
{
    binder.Field("m_DebugSlowTimer", &GameController::m_DebugSlowTimer);
    binder.Field("m_DebugFastTimer", &GameController::m_DebugFastTimer);
    binder.Field("m_DebugEasyBonuses", &GameController::m_DebugEasyBonuses);
    binder.Field("m_DebugForceNUF", &GameController::m_DebugForceNUF);
    binder.Field("m_DebugShowInfo", &GameController::m_DebugShowInfo);
    binder.Field("m_DebugPrevisMode", &GameController::m_DebugPrevisMode);
    binder.Field("m_DebugDisableAnalytics", &GameController::m_DebugDisableAnalytics);
    binder.Field("m_DebugDisableDrag", &GameController::m_DebugDisableDrag);
    binder.Field("m_DebugEnableSwipeClear", &GameController::m_DebugEnableSwipeClear);
    binder.Field("m_DebugDisableTapClear", &GameController::m_DebugDisableTapClear);
}

void GameController::Start()
{
    // The handler captures this, so the token is kept for OnDestroy to remove it; a score posted
    // after destruction would otherwise call into a dead object.
    if (LeaderboardManager* leaderboards = LeaderboardManager::Instance()) {
        m_scorePostedToken = leaderboards->EventLeaderboardScorePosted.Add(
            [this](LeaderboardManager::ELeaderboard leaderboard) { OnLeaderboardScorePosted(leaderboard); });
    }
    Quendle::Notifications::PushNotifications::Instance().RegisterDevice();
    const ProfileManager* profile = ProfileManager::Instance();
    Engine::Console::Info(std::string("!!!Is Register=") +
                          (profile != nullptr && profile->GetDeviceRegisteredForPushNotifications() ? "True" : "False"));
}

void GameController::OnDestroy()
{
    // The manager may already be gone during teardown, so its existence is asked before it is
    // touched.
    if (m_scorePostedToken && LeaderboardManager::Exists())
        LeaderboardManager::Instance()->EventLeaderboardScorePosted.Remove(m_scorePostedToken);
    Singleton<GameController>::OnDestroy();
}

void GameController::SetupGame(GameDefines::EGameMode new_game_mode)
{
    // A palette already on the object is reused, so setting up a second game does not add another
    // component.
    letter_colours = gameObject().GetComponent<LetterColours>();
    if (!letter_colours)
        letter_colours = &gameObject().AddComponent<LetterColours>();
    game_mode = new_game_mode;
    const ProfileManager* profile = ProfileManager::Instance();
    const bool nufComplete = profile != nullptr && profile->GetNUFComplete();
    // A missing profile counts as an unfinished tutorial. The debug switch replays the tutorial
    // for a player who has completed it.
    nuf_active = !nufComplete || m_DebugForceNUF;
    // A round lasts about a minute, so an interstitial due by its end is loaded now.
    if (profile != nullptr && !profile->GetAdvertsDisabled() &&
        profile->ShouldCacheInterstitialAdvertWithinTime(InterstitialCacheLookAheadTime)) {
        if (Quendle::Advertising::AdManager* ads = Quendle::Advertising::AdManager::Instance())
            ads->CacheInterstitial();
    }
}

void GameController::SyncBoardOptions()
{
    // The values are matched by position, so their order has to follow the fields of the options
    // type. RestartGame refreshes them before each round.
    board.options() = {m_DebugDisableDrag, m_DebugEnableSwipeClear, m_DebugDisableTapClear};
}

void GameController::OnGameScreenCreated(Engine::GameObject& screen)
{
    // Every handle below is reassigned, with null where a node or component is missing, so nothing
    // from an earlier screen stays in use.
    game_screen = screen;
    screen_animator = screen.GetComponent<Engine::Animator>();
    Engine::GameObject* node = screen.Find("Score/Value");
    score_text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
    node = screen.Find("Hint/Text");
    hint_text = node != nullptr ? node->GetComponent<Quendle::Localisation::UI::LocaliseText>() : nullptr;
    node = screen.Find("CrossLetters/Timer");
    timer_controller = node != nullptr ? node->GetComponent<TimerController>() : nullptr;
    debug_node = screen.Find("CrossLetters/Debug");
    if (Engine::GameObject* debug = debug_node.Get())
        debug->SetActive(m_DebugShowInfo);
    if (Engine::GameObject* quit = screen.Find("Score/QuitButton")) {
        // Drops a show_confirm that HandleQuit may have left pending, so the quit prompt does not
        // open by itself.
        if (Engine::Animator* animator = quit->GetComponent<Engine::Animator>())
            animator->ResetTrigger("show_confirm");
    }
    for (int i = 0; i < NumLetters; ++i) {
        const std::string index = std::to_string(i);
        // A fresh object discards the previous screen's handles along with the letter, the used
        // flag and the slot link. If the node is not found the button stays unbound and still
        // holds its letter.
        board.cross_letters[static_cast<std::size_t>(i)] = CrossLetter();
        if (Engine::GameObject* letter = screen.Find("CrossLetters/Letter" + index))
            board.cross_letters[static_cast<std::size_t>(i)].Bind(*letter);
        board.cross_letters[static_cast<std::size_t>(i)].Rebind();
    }
    for (int i = 0; i < NumLetters; ++i) {
        const std::string index = std::to_string(i);
        board.word_letters[static_cast<std::size_t>(i)] = WordLetter();
        if (Engine::GameObject* slot = screen.Find("Word/Letter" + index))
            board.word_letters[static_cast<std::size_t>(i)].Bind(*slot);
        board.word_letters[static_cast<std::size_t>(i)].Rebind();
    }
}

void GameController::StartIntro()
{
    SetScreenTrigger(nuf_active ? "setup_to_nuf" : "setup_to_game");
    for (CrossLetter& cross : board.cross_letters) {
        if (Engine::Animator* animator = cross.GetAnimator())
            animator->SetTrigger("setup_complete");
    }
    for (WordLetter& slot : board.word_letters) {
        if (Engine::Animator* animator = slot.GetAnimator())
            animator->SetTrigger("setup_complete");
    }
    // This lays out the first letter set and raises OnGameStartEvent but leaves game_active alone,
    // so the clock does not move until StartGame is called.
    RestartGame();
}

void GameController::RestartGame()
{
    SyncBoardOptions();
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    float starting = settings != nullptr ? settings->InitialTimeRemaining() : 15.0f;
    // The slow timer wins when both debug switches are on, and either one overrides the settings.
    if (m_DebugSlowTimer)
        starting = InitialTimeRemainingSlow;
    else if (m_DebugFastTimer)
        starting = InitialTimeRemainingFast;
    // Written as a negated > so that a NaN is caught too, since a comparison with NaN is false.
    // Zero, negative and NaN values all become 15 seconds; the starting time also serves as the
    // full span from which the timer fraction is worked out.
    if (!(starting > 0.0f))
        starting = 15.0f;
    time_remaining = max_time_remaining = starting;
    SetTimeFraction(1.0f, false);

    time_decay_scale = 1.0f;
    current_entry.reset();
    bonus_combo = max_bonus_combo = score = words_spelled = 0;
    current_entry_attempts = std::make_shared<std::vector<std::string>>();
    game_paused = false;
    board.drag_active = false;
    if (m_DebugPrevisMode)
        previs_index = 0;

    if (GameStatsTracker* stats = GameStatsTracker::Instance())
        stats->Reset();
    if (LetterColours* colours = letter_colours.Get())
        colours->RandomiseStartingColour();
    // The dictionary has to know the game mode before SelectNewEntry below, so that the first pick
    // comes from this game's stock.
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->StartGameMode(game_mode);
    UpdateScore();

    // The entry is chosen first because ResetEntry reads current_entry for the button letters and
    // the hint. No transition is played here, so the word slots appear empty at once.
    SelectNewEntry();
    ResetEntry(false, false, false, true);
    OnGameStartEvent.Raise();
}

void GameController::StartGame()
{
    if (game_mode == GameDefines::EGameMode::NotSet)
        SetupGame(GameDefines::EGameMode::Normal);
    if (GameStatsTracker* stats = GameStatsTracker::Instance())
        stats->StartGame();
    game_active = true;
    // The flag belongs to one game: it is cleared here, and Step and FinaliseGame can only set it.
    foul_play_suspected = false;
    SetMusicIntensity(1);
}

void GameController::Update()
{
    Step(Engine::Time::deltaTime());
}

void GameController::Step(float seconds)
{
    if (!game_active || game_paused)
        return;
#ifndef NDEBUG
    if (s_returnKeyHeld) {
        GameOver();
        return;
    }
#endif
    // The tutorial has no clock. Neither word_time nor time_remaining moves, so it cannot time
    // out.
    if (!nuf_active) {
        word_time += seconds;
        // With 10 s left, a frame of 0.02 s and a decay scale of 1.5, 0.03 s are taken and 9.97 s
        // remain. The clamp turns an overshoot such as -0.01 into exactly 0, which the equality
        // test below needs to end the game.
        time_remaining = std::max(time_remaining - seconds * time_decay_scale, 0.0f);
        SetTimeFraction(RoundRules::Fraction(time_remaining, max_time_remaining), false);
        // Frame times are scaled by the engine, so any scale other than 1 makes the countdown run
        // faster or slower than real time. The flag stays set for the rest of the game and is
        // passed on by FinaliseGame.
        if (!foul_play_suspected && Engine::Time::timeScale() != 1.0f) {
            foul_play_suspected = true;
            RoundLog("Foul play suspected - time scale not 100%");
        }
        if (time_remaining == 0.0f)
            GameOver();
    }
    // game_active is tested again because GameOver may have ended the round a few lines above; a
    // drag still held would otherwise go on placing letters.
    if (game_active && board.drag_active) {
        const Engine::PointerState pointer = Engine::Pointer::Current();
        board.DragStep(pointer.primaryHeld, ScreenHits(board, pointer.position));
    }
}

std::shared_ptr<GameController::DictionaryEntry> GameController::SpecificEntry(std::string_view word, bool active) const
{
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    if (dictionary == nullptr)
        return nullptr;
    // The active lookup covers entries still to be dealt this game, while the other can also find
    // one already dealt. Both are const lookups, so the entry stays in the active list, unlike one
    // handed out by GetDictionaryEntry.
    auto entry = active ? dictionary->GetSpecificActiveDictionaryEntry(word)
                        : dictionary->GetSpecificDictionaryEntry(word, false);
    // An entry without words could not be solved, so it is treated like a missing one. The null
    // makes SelectNewEntry fall through to a normal pick.
    if (entry == nullptr || entry->words.empty()) {
        Engine::Console::Warning("Round: no entry holds \"" + std::string(word) + "\"; dealing a normal pick");
        return nullptr;
    }
    return entry;
}

void GameController::SelectNewEntry()
{
    std::shared_ptr<DictionaryEntry> entry;
    int poolSize = 0;
    if (m_DebugPrevisMode) {
        entry = SpecificEntry(c_previsWords[static_cast<std::size_t>(previs_index)], true);
        // The index moves on even when the lookup failed, so a missing word is skipped and not
        // asked for again. After the last word, (6 + 1) % 7 gives 0 and the sequence starts over.
        previs_index = (previs_index + 1) % static_cast<int>(c_previsWords.size());
    } else if (nuf_active) {
        entry = SpecificEntry(Quendle::Core::SystemLanguage::Current() == c_spanishSystemLanguage ? "HOLA" : "PLAY",
                              false);
        // The tutorial needs its word; without it the round starts as a normal one.
        if (entry == nullptr)
            nuf_active = false;
    }
    // Reached in normal play and also when a previs or tutorial word was not found.
    if (entry == nullptr) {
        const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
        RoundRules::BandBounds bounds;
        if (settings != nullptr) {
            bounds = {settings->DifficultyWordBounds1(), settings->DifficultyWordBounds2(),
                      settings->DifficultyWordBounds3(), settings->DifficultyWordBounds4()};
        }
        // The band depends on words_spelled alone, so the count has to be updated before a new
        // entry is selected, as CheckWord and the debug jumps do.
        const RoundRules::Band band = RoundRules::ChooseBand(words_spelled, bounds);
        if (DictionaryManager* dictionary = DictionaryManager::Instance())
            entry = dictionary->GetDictionaryEntry(band.min_pool, band.max_pool, poolSize);
    }
    if (entry == nullptr)
        Engine::Console::Error("Round: the dictionary has no entry to deal");
    // The entry may be null here. ResetEntry then leaves the old letters on the buttons and
    // CheckWord matches nothing, so code that reads the entry's members has to test it first.
    current_entry = std::move(entry);
    // A new list is made instead of clearing the old one, because the statistics were given the
    // same shared pointer for the previous word and clearing would empty their copy as well.
    current_entry_attempts = std::make_shared<std::vector<std::string>>();
    word_time = 0.0f;
    // poolSize is still 0 for a previs or tutorial word, as only GetDictionaryEntry fills it in.
    if (m_DebugShowInfo)
        ShowDebugInfo(poolSize);
    SetMusicIntensity(RoundRules::MusicIntensity(words_spelled));
}

void GameController::ShowDebugInfo(int pool_size)
{
    SetTextAt("WordCount/Value", std::to_string(words_spelled));
    SetTextAt("WordPool/Value", std::to_string(pool_size));
    SetTextAt("Difficulty/Value", current_entry != nullptr ? std::to_string(current_entry->difficulty) : "");
    // The real seconds a full timer lasts at the present rate: 15 s at a decay scale of 1.5 run
    // out in 10 s.
    SetTextAt("MaxTime/Value", std::to_string(max_time_remaining / time_decay_scale));
}

void GameController::SetTextAt(std::string_view path, const std::string& value)
{
    if (Engine::GameObject* debug = debug_node.Get()) {
        if (Engine::GameObject* node = debug->Find(path)) {
            if (Engine::Text* text = node->GetComponent<Engine::Text>())
                text->SetText(value);
        }
    }
}

void GameController::ResetEntry(bool play_transition, bool after_wrong_word, bool after_bonus, bool shuffle)
{
    LetterColours::LetterColour colour = board.CurrentColour();
    // After a wrong word the same letter set stays in play and keeps its colour; otherwise the
    // palette moves on. Without a palette the board's present colour is used again.
    if (LetterColours* colours = letter_colours.Get())
        colour = after_wrong_word ? colours->GetCurrentColour() : colours->GetNextColour();
    board.SetCurrentColour(colour);
    for (int i = 0; i < NumLetters; ++i) {
        CrossLetter& cross = board.cross_letters[static_cast<std::size_t>(i)];
        // Has to run before SetLetter further down, which overwrites the label this copies from.
        cross.KeepPreviousText();
        cross.used = false;
        // Button and slot point at each other by index, through word_letter here and cross_letter
        // below. Both sides are cleared in the same pass so that no one-sided link remains.
        cross.word_letter = CrossLetter::c_noSlot;
        cross.SetColour(colour);
        cross.ClearTriggers();
        if (play_transition) {
            // Buttons that were not part of the word are forced into the selected state as well,
            // so that the change transition starts from the same point on each of them.
            cross.CrossFade("cross_letter_selected");
            cross.SetTrigger("change");
        }
        WordLetter& slot = board.word_letters[static_cast<std::size_t>(i)];
        slot.used = false;
        slot.cross_letter = WordLetter::c_noButton;
        slot.KeepPreviousText();
        slot.ClearTriggers();
        if (play_transition) {
            slot.CrossFade("word_letter_filled");
            // A wrong word takes precedence over a bonus, though CheckWord does not pass both
            // together.
            slot.SetTrigger(after_wrong_word ? "wrong" : (after_bonus ? "bonus" : "correct"));
        } else {
            slot.CrossFade("word_letter_empty");
        }
    }
    if (shuffle && current_entry != nullptr) {
        std::array<std::string, NumLetters> letters;
        // The tutorial uses a fixed order, not a random one: its first word with the third and
        // fourth letters swapped. PLAY would appear as P, L, Y, A.
        if (nuf_active && !current_entry->words.empty()) {
            letters = LettersOf(current_entry->words.front()->letters);
            std::swap(letters[2], letters[3]);
        } else {
            // An entry's letters are stored in sorted order, so they are shuffled before they are
            // shown.
            letters = LettersOf(current_entry->letters);
            Utility::ShuffleArray(std::span<std::string>(letters));
        }
        current_entry_letter_order = letters;
        for (int i = 0; i < NumLetters; ++i)
            board.cross_letters[static_cast<std::size_t>(i)].SetLetter(letters[static_cast<std::size_t>(i)]);
    }
    if (Quendle::Localisation::UI::LocaliseText* hint = hint_text.Get()) {
        // With no entry the count is 0, which takes the plural text.
        const std::size_t count = current_entry != nullptr ? current_entry->words.size() : 0;
        if (count == 1)
            hint->SetText(std::string("ID_GAME_ONE_POSSIBLE_WORD"));
        else
            hint->SetText(std::string("ID_GAME_POSSIBLE_WORDS"),
                          Quendle::Localisation::ParameterList{Quendle::Core::FormatArg(static_cast<int>(count))});
        hint->Localise();
    }
    // Done last, once letters and links have changed, so that a drag begun on the old layout does
    // not carry on over the new one.
    board.InvalidateDrag();
}

void GameController::TriggerCrossLetterIntro(int letter_index)
{
    // A negative index has to be rejected before the cast, where -1 would become a huge unsigned
    // number.
    if (letter_index < 0 || letter_index >= NumLetters)
        return;
    if (Engine::Animator* animator = board.cross_letters[static_cast<std::size_t>(letter_index)].GetAnimator())
        animator->SetTrigger("start_intro");
}

void GameController::CheckWord()
{
    const std::string spelled = board.SpelledWord();
    // Recorded before the match is looked up, so the list includes the present attempt. The
    // wrong-answer count and the statistics below both rely on this.
    current_entry_attempts->push_back(spelled);
    std::shared_ptr<DictionaryModel::SingleWord> match;
    if (current_entry != nullptr) {
        for (const auto& word : current_entry->words) {
            // An exact comparison of bytes, so the button letters and the stored words have to
            // agree in case and encoding.
            if (word != nullptr && word->letters == spelled) {
                match = word;
                break;
            }
        }
    }
    ProfileManager* profile = ProfileManager::Instance();
    GameStatsTracker* stats = GameStatsTracker::Instance();
    AudioController* audio = AudioController::Instance();
    if (match == nullptr) {
        bonus_combo = 0;
        if (audio != nullptr)
            audio->PlayWrong();
        // The present attempt is already counted, so with a limit of 3 the fourth wrong answer
        // would be the first to play the long animation.
        SetScreenTrigger(static_cast<int>(current_entry_attempts->size()) > MaxWrongAnswersBeforeLongAnim ? "wrong_long"
                                                                                                           : "wrong");
        // No new entry is selected: the same letters are shuffled again, and word_time and the
        // attempt list carry on. A speed bonus is therefore measured from when the set was dealt,
        // not from the last attempt.
        ResetEntry(true, true, false, true);
        return;
    }
    bool bonus = false;
    if (nuf_active) {
        // Cleared before SelectNewEntry at the end of this method, which then makes a normal pick,
        // and the clock starts with the next Step. The tutorial word adds no points and does not
        // count in words_spelled.
        nuf_active = false;
        if (stats != nullptr) {
            // word_time stood still during the tutorial, so the word is filed as untimed and not
            // as solved in 0 seconds.
            stats->AddEntry(current_entry, GameStatsTracker::c_untimed, current_entry_attempts, true);
            if (profile != nullptr && profile->GetPuzzleLanguage() == ProfileManager::PuzzleLanguages::Spanish)
                stats->AddSPEntry(current_entry);
        }
        if (profile != nullptr)
            profile->SetNUFComplete();
        SetScreenTrigger("correct");
        if (audio != nullptr)
            audio->PlayCorrect();
    } else {
        const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
        words_spelled += 1;
        const float window = m_DebugEasyBonuses ? SpeedBonusTimeEasy
                                                : (settings != nullptr ? settings->SpeedBonusTime() : 1.45f);
        bonus = RoundRules::IsSpeedBonus(word_time, window);
        if (bonus) {
            bonus_combo += 1;
            max_bonus_combo = std::max(max_bonus_combo, bonus_combo);
            const int step = RoundRules::CappedCombo(bonus_combo, settings != nullptr ? settings->MaxBonus() : 10);
            // The label below shows the step alone, while the score also takes the normal points:
            // a step of 3 reads "+3" and adds 3 + PointsForNormalWord. The combo text and
            // max_bonus_combo use the full streak.
            score += step + PointsForNormalWord;
            if (Engine::GameObject* screen = game_screen.Get()) {
                if (Engine::GameObject* node = screen->Find("Word/Bonus/Multiplier")) {
                    if (Engine::Text* text = node->GetComponent<Engine::Text>())
                        text->SetText("+" + std::to_string(step));
                }
                if (Engine::GameObject* node = screen->Find("Word/Bonus/Text")) {
                    if (Engine::Text* text = node->GetComponent<Engine::Text>()) {
                        text->SetText(bonus_combo == 1
                                          ? Translate("ID_GAME_SPEED_BONUS")
                                          : TranslateWithParameter("ID_GAME_SPEED_BONUS_COMBO", bonus_combo));
                    }
                }
            }
            SetScreenTrigger("bonus");
        } else {
            bonus_combo = 0;
            score += PointsForNormalWord;
            SetScreenTrigger("correct");
        }
        if (stats != nullptr) {
            stats->AddEntry(current_entry, word_time, current_entry_attempts, true);
            // Goes by the language of the matched word and not by the profile, because the
            // combined list holds words of both languages.
            if (match->language == ProfileManager::PuzzleLanguages::Spanish)
                stats->AddSPEntry(current_entry);
        }
        UpdateScore();
        time_remaining = RoundRules::AddTime(
            time_remaining, settings != nullptr ? settings->TimeBonusForCorrectAnswer() : 5.0f, max_time_remaining);
        if (TimerController* timer = timer_controller.Get())
            timer->SetBonusColour(Engine::Colour::White());
        SetTimeFraction(RoundRules::Fraction(time_remaining, max_time_remaining), true);
        // words_spelled has already gone up, so the new rate applies from the next Step, when the
        // following word is in play.
        UpdateTimerScale();
        // Raised once score, time and rate are up to date but before the next entry is selected,
        // so listeners still find the solved word's entry in place. The tutorial word does not
        // raise it.
        OnWordSpelledEvent.Raise(spelled);
        if (audio != nullptr) {
            if (bonus)
                audio->PlayBonus();
            else
                audio->PlayCorrect();
        }
    }
    SelectNewEntry();
    ResetEntry(true, false, bonus, true);
}

void GameController::UpdateScore()
{
    if (Engine::Text* text = score_text.Get())
        text->SetText(std::to_string(score));
}

void GameController::UpdateTimerScale()
{
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    RoundRules::DecaySettings decay;
    if (settings != nullptr) {
        decay = {settings->TimerDecayBounds1(),           settings->TimerDecayBounds2(),
                 settings->TimeDecayScaleInitial(),       settings->TimeDecayIncreasePerWordEarly(),
                 settings->TimeDecayIncreasePerWordMid(), settings->TimeDecayIncreasePerWordLate()};
    }
    // The scale is worked out afresh from words_spelled and not added to step by step, so a debug
    // jump of 5 or 10 words gives the same rate as reaching that count in play.
    time_decay_scale = RoundRules::TimerScale(words_spelled, decay);
}

void GameController::GameOver()
{
    SetMusicIntensity(0);
    if (AudioController* audio = AudioController::Instance())
        audio->PlayGameOver();
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->OnGameEnd();
    if (GameStatsTracker* stats = GameStatsTracker::Instance()) {
        // Files the word that was still open when time ran out, with false where CheckWord passes
        // true for a solved one. It has to come before EndGame closes the game.
        stats->AddEntry(current_entry, word_time, current_entry_attempts, false);
        stats->EndGame();
    }
    const OverallStatsTracker* overall = OverallStatsTracker::Instance();
    // The old record is read now, before FinaliseGame gives this score to the same tracker. If it
    // already contained this game, the test below could not find a new record. An equal score does
    // not count as one.
    const int highScore = overall != nullptr ? overall->StatHighScore() : 0;
    LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    if (score > highScore) {
        new_high_score = true;
        if (leaderboards != nullptr)
            leaderboards->PostHighScoreToLeaderboard(LeaderboardManager::ELeaderboard::Normal, score);
    } else {
        new_high_score = false;
        const ProfileManager* profile = ProfileManager::Instance();
        // Without a new record nothing is posted, so the table is requested directly. After a
        // post, OnLeaderboardScorePosted makes the request instead.
        if (profile != nullptr && profile->IsLoggedIn() && leaderboards != nullptr)
            leaderboards->RequestLeaderboard(LeaderboardManager::ELeaderboard::Normal);
    }
    // Set before OnGameEndEvent is raised, so its listeners see a finished round, and Step skips
    // the drag for the rest of the frame.
    game_active = false;
    SetScreenTrigger("game_over");
    OnGameEndEvent.Raise();
}

void GameController::OnLeaderboardScorePosted(LeaderboardManager::ELeaderboard leaderboard)
{
    const ProfileManager* profile = ProfileManager::Instance();
    if (profile != nullptr && profile->IsLoggedIn()) {
        if (LeaderboardManager* leaderboards = LeaderboardManager::Instance())
            leaderboards->RequestLeaderboard(leaderboard);
    }
}

void GameController::FinaliseGame()
{
    GameStatsTracker* stats = GameStatsTracker::Instance();
    // The solved count is read before the tracker is finalised below, and this one value serves
    // both the plausibility check and the overall totals.
    const int solved = stats != nullptr ? stats->GetWordsSolvedCount() : 0;
    if (!foul_play_suspected) {
        const RoundRules::FinishedGame game{solved, score, stats != nullptr ? stats->GetAverageSolveTime() : 0.0f,
                                            max_bonus_combo};
        // Each failed check is reported, and a single one is enough to set the flag. This runs
        // before OverallStatsTracker is called, which receives the flag along with the totals.
        for (std::string_view failure : RoundRules::CheckPlausibility(game)) {
            foul_play_suspected = true;
            RoundLog(failure);
        }
    }
    if (stats != nullptr)
        stats->FinaliseGame();
    if (OverallStatsTracker* overall = OverallStatsTracker::Instance()) {
        overall->FinaliseGame(score, stats != nullptr ? stats->GetGameTime() : 0.0f, solved,
                              stats != nullptr ? stats->GetWordsSpelledQuicklyCount() : 0, max_bonus_combo,
                              foul_play_suspected);
    }
    if (GameStatsRecorder* recorder = GameStatsRecorder::Instance())
        recorder->FinaliseGame({score, words_spelled, max_bonus_combo});
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->OnGameEnd();
    // Saved after the trackers and achievements have run, so that any change they make to the
    // profile is written too.
    if (ProfileManager* profile = ProfileManager::Instance())
        profile->SaveProfile();
    if (!m_DebugDisableAnalytics)
        PostGameOverAnalytics();
}

void GameController::PostGameOverAnalytics()
{
    // The letter set in play when the game ended, or an empty text when no entry was dealt.
    const std::string final_entry = current_entry != nullptr ? current_entry->letters : std::string();
    GameEndAnalytics::Post({score, words_spelled, max_bonus_combo, final_entry});
}

void GameController::HandlePause()
{
    // This is a toggle, so each pause needs a matching second call. While it is set, Step returns
    // early and both the clock and the drag stand still.
    game_paused = !game_paused;
}

void GameController::HandleQuit()
{
    if (Engine::GameObject* screen = game_screen.Get()) {
        if (Engine::GameObject* quit = screen->Find("Score/QuitButton")) {
            if (Engine::Animator* animator = quit->GetComponent<Engine::Animator>())
                animator->SetTrigger("show_confirm");
        }
    }
}

void GameController::HandleQuitConfirm()
{
    // A quit round does not go through GameOver: no unfinished word is filed, no score is posted
    // and OnGameEndEvent is not raised.
    game_active = false;
    if (UIController* ui = UIController::Instance())
        ui->SetMainFlowTrigger("game_to_mainMenu");
    SetMusicIntensity(0);
    SetScreenTrigger("quit");
}

void GameController::HandleDebugAdvance()
{
    // Jumps ahead as if five more words had been spelled, without adding points or time. The count
    // drives the decay rate, the difficulty band and the music, so it is raised before the calls
    // below.
    words_spelled += 5;
    UpdateTimerScale();
    SelectNewEntry();
    ResetEntry(true, false, false, true);
}

void GameController::HandleDebugAdvanceBig()
{
    words_spelled += 10;
    UpdateTimerScale();
    SelectNewEntry();
    ResetEntry(true, false, false, true);
}

void GameController::OnLetterClick()
{
    if (AudioController* audio = AudioController::Instance())
        audio->PlayLetterClick();
}

void GameController::OnMenuClick()
{
    if (AudioController* audio = AudioController::Instance())
        audio->PlayMenuButtonClick();
}

void GameController::SetScreenTrigger(std::string_view trigger)
{
    if (Engine::Animator* animator = screen_animator.Get())
        animator->SetTrigger(trigger);
}

void GameController::SetTimeFraction(float fraction, bool transition)
{
    // The timer and the screen animator are given the same fraction, so what they show stays in
    // step; 1 stands for a full timer.
    if (TimerController* timer = timer_controller.Get())
        timer->SetTimer(fraction, transition);
    if (Engine::Animator* animator = screen_animator.Get())
        animator->SetFloat("time_fraction", fraction);
}

void GameController::SetMusicIntensity(int intensity)
{
    if (AudioController* audio = AudioController::Instance())
        audio->SetMusicIntensity(intensity, true);
}
