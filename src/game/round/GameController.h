#pragma once
// One round of the game: deals a letter set, checks the spelled word, scores with the
// speed-bonus combo, adds time to the draining clock and deals the next set, until the
// clock reaches zero; then game over, and finalisation in its fixed order (plausibility,
// per-game statistics, lifetime statistics, game records, achievements, profile save,
// "Game End"). The letter buttons and slots are a LetterBoard; the screen's nodes are
// bound by OnGameScreenCreated and held as weak handles, so a destroyed screen leaves the
// round running without visuals. Collaborators are the process's singletons, fetched by
// SetupGame (each may be absent: its step is then skipped). Single-instance component on
// the round's scene object (with LetterColours); main thread only.

#include "core/singletons/Singleton.h"
#include "engine/anim/Animator.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameDefines.h"
#include "game/round/LetterBoard.h"
#include "game/round/LetterColours.h"
#include "game/round/RoundRules.h"
#include "game/round/TimerController.h"
#include "online/leaderboards/LeaderboardManager.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Localisation::UI {
class LocaliseText;
}

class GameController : public Quendle::Core::Singleton<GameController>, private LetterBoard::Listener {
    ENGINE_COMPONENT(GameController, "GameController")

public:
    using CrossLetter = ::CrossLetter;
    using WordLetter = ::WordLetter;
    using DictionaryEntry = DictionaryModel::DictionaryEntry;

    static constexpr int NumLetters = LetterBoard::NumLetters;
    static constexpr float InitialTimeRemainingSlow = 200.0f;
    static constexpr float InitialTimeRemainingFast = 5.0f;
    // Seconds of play ahead for which set-up pre-loads a due interstitial.
    static constexpr float InterstitialCacheLookAheadTime = 60.0f;
    static constexpr int MaxWrongAnswersBeforeLongAnim = 4;
    static constexpr float SpeedBonusTimeEasy = 4.0f;
    static constexpr int PointsForNormalWord = 1;
    static constexpr int MusicIntensityWordThreshold_High = 40;
    static constexpr int MusicIntensityWordThreshold_Medium = 20;

    GameController();

    static void BindMembers(Engine::TypeBinder<GameController>& binder);

    void SetupGame(GameDefines::EGameMode new_game_mode);
    void OnGameScreenCreated(Engine::GameObject& screen);
    void StartIntro();
    void StartGame();
    void FinaliseGame();
    void HandlePause();
    void HandleQuit();
    void HandleQuitConfirm();
    void HandleDebugAdvance();
    void HandleDebugAdvanceBig();
    void OnLeaderboardScorePosted(LeaderboardManager::ELeaderboard leaderboard);

    void ResetEntry(bool play_transition, bool after_wrong_word, bool after_bonus, bool shuffle);
    void TriggerCrossLetterIntro(int letter_index);
    void HandleCrossLetterPress(int index) { board.HandleCrossLetterPress(index); }
    void HandleCrossLetterDrag(int index) { board.HandleCrossLetterDrag(index); }
    void HandleWordLetterPress(int index) { board.HandleWordLetterPress(index); }
    void HandleTapClear() { board.HandleTapClear(); }
    void HandleSwipeStart() { board.HandleSwipeStart(); }
    // One frame of the round with `seconds` of scaled time (the Update hook's body).
    void Step(float seconds);

    // The window layer reports the Return key; it ends a running round in debug builds only.
    static void SetReturnKeyHeld(bool held) { s_returnKeyHeld = held; }

    int GetScore() const { return score; }
    bool IsNewHighScore() const { return new_high_score; }
    int GetBonusPoints() const { return score - words_spelled; }
    int GetMaxBonusCombo() const { return max_bonus_combo; }
    const std::shared_ptr<DictionaryEntry>& GetLastEntry() const { return current_entry; }
    const std::array<std::string, NumLetters>& GetLastEntryLetterOrder() const { return current_entry_letter_order; }

    // Round state, read by the screens, the harness and the tests.
    GameDefines::EGameMode game_mode = GameDefines::EGameMode::NotSet;
    bool game_active = false;
    bool game_paused = false;
    bool nuf_active = false;
    bool foul_play_suspected = false;
    int score = 0;
    int words_spelled = 0;
    int bonus_combo = 0;
    int max_bonus_combo = 0;
    bool new_high_score = false;
    float word_time = 0.0f;
    float time_remaining = 0.0f;
    float max_time_remaining = 0.0f;
    float time_decay_scale = 1.0f;
    std::shared_ptr<DictionaryEntry> current_entry;
    std::array<std::string, NumLetters> current_entry_letter_order;
    std::shared_ptr<std::vector<std::string>> current_entry_attempts = std::make_shared<std::vector<std::string>>();
    int previs_index = 0;
    LetterBoard board;

    Engine::Event<> OnGameStartEvent;
    Engine::Event<> OnGameEndEvent;
    Engine::Event<const std::string&> OnWordSpelledEvent;

    bool m_DebugSlowTimer = false;
    bool m_DebugFastTimer = false;
    bool m_DebugEasyBonuses = false;
    bool m_DebugForceNUF = false;
    bool m_DebugShowInfo = false;
    bool m_DebugPrevisMode = false;
    bool m_DebugDisableAnalytics = false;
    bool m_DebugDisableDrag = false;
    bool m_DebugEnableSwipeClear = false;
    bool m_DebugDisableTapClear = false;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnWordComplete() override { CheckWord(); }
    void OnLetterClick() override;
    void OnMenuClick() override;

    void RestartGame();
    void SelectNewEntry();
    void CheckWord();
    void UpdateScore();
    void UpdateTimerScale();
    void GameOver();
    void PostGameOverAnalytics();
    void SetScreenTrigger(std::string_view trigger);
    void SetTimeFraction(float fraction, bool transition);
    void SetMusicIntensity(int intensity);
    void ShowDebugInfo(int pool_size);
    void SetTextAt(std::string_view path, const std::string& value);
    std::shared_ptr<DictionaryEntry> SpecificEntry(std::string_view word, bool active) const;
    void SyncBoardOptions();

    Engine::Handle<Engine::GameObject> game_screen;
    Engine::Handle<Engine::Animator> screen_animator;
    Engine::Handle<Engine::Text> score_text;
    Engine::Handle<Quendle::Localisation::UI::LocaliseText> hint_text;
    Engine::Handle<TimerController> timer_controller;
    Engine::Handle<Engine::GameObject> debug_node;
    Engine::Handle<LetterColours> letter_colours;
    Engine::EventToken m_scorePostedToken{};

    static bool s_returnKeyHeld;
};
