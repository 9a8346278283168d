#pragma once
// The running record of one round: one entry per dealt letter set (the words tried, whether
// it was solved, how long it took), the solved Spanish entries, the words found for the
// first time, and the round's running time.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). The round drives it: Reset at every restart, StartGame when its clock starts,
// AddEntry per solved set and once more at game over for the set left unsolved, EndGame,
// then FinaliseGame, which folds the solved and failed sets into the dictionary's spell and
// fail counts. While the game timer runs it adds the scaled frame time every frame (a pause
// of the round does not stop it). The achievements and the game records read the queries,
// which all answer 0, -1, empty text or empty lists for an empty round.
//
// Entries share the dictionary's entry objects and the round's own attempt lists (the round
// hands over a new list per entry). Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "game/dictionary/DictionaryData.h"

#include <memory>
#include <string>
#include <vector>

class GameStatsTracker : public Quendle::Core::Singleton<GameStatsTracker> {
    ENGINE_COMPONENT(GameStatsTracker, "GameStatsTracker")

public:
    using DictionaryEntry = DictionaryModel::DictionaryEntry;
    using SingleWord = DictionaryModel::SingleWord;
    // The round's list of words tried on one entry, shared with the round.
    using AttemptList = std::shared_ptr<std::vector<std::string>>;

    // Marks an entry without a timed solve (the tutorial's first word).
    static constexpr float c_untimed = -1.0f;
    // Entries made faster than this count as spelled quickly.
    static constexpr float c_quickSpellTime = 1.0f;

    struct GameStatEntry {
        std::shared_ptr<DictionaryEntry> dictionary_entry;
        float time_elapsed = 0.0f;
        AttemptList attempts;
        bool success = false;

        // The last attempt, or empty text when there is none.
        std::string GetSuccessfulAttempt() const;
        bool IsTimed() const { return time_elapsed != c_untimed; }
    };

    struct WordTiming {
        std::string word;
        float time = 0.0f;

        friend bool operator==(const WordTiming&, const WordTiming&) = default;
    };

    void Reset();
    void StartGame();
    void EndGame();

    void AddEntry(std::shared_ptr<DictionaryEntry> dictionary_entry, float time_elapsed, AttemptList attempts,
                  bool success);
    void AddSPEntry(std::shared_ptr<DictionaryEntry> dictionary_entry);

    // Solved entries add one to their word's spell count (a word found for the first time
    // ever joins new_words first); failed entries add one to their set's fail count.
    void FinaliseGame();

    float GetGameTime() const { return game_timer; }
    // The entries minus the final, unsolved one; never below 0.
    int GetWordsSolvedCount() const;
    int GetWordsSolvedCountSP() const { return static_cast<int>(game_stat_entries_sp.size()); }
    int GetNewWordsSolvedCount() const { return static_cast<int>(new_words.size()); }
    // Every entry faster than one second, solved or not, timed or not.
    int GetWordsSpelledQuicklyCount() const;
    // Mean time of the solved, timed entries; 0 without any.
    float GetAverageSolveTime() const;
    // The first strictly fastest (slowest) solved, timed entry; time -1 and empty text
    // without any.
    void GetFastestSolveTime(std::string& word_out, float& time_out) const;
    void GetSlowestSolveTime(std::string& word_out, float& time_out) const;
    std::vector<std::string> GetWordsSolved() const;
    std::vector<std::string> GetNewWordsSolved() const;
    int GetMisspells() const;
    // The wrong attempts in game order, at most `return_number` of them (-1: all).
    std::vector<std::string> GetMisspellsList(int return_number) const;
    // The solved, timed entries from slowest to fastest (ties in game order), the first
    // `return_number` of them.
    std::vector<WordTiming> GetWorstWords(int return_number) const;
    // `return_number` distinct solved, timed entries drawn at random in the order drawn, or
    // all of them in game order when there are not more than that.
    std::vector<WordTiming> GetRandomWords(int return_number) const;

    bool game_active = false;
    float game_timer = 0.0f;
    std::vector<GameStatEntry> game_stat_entries;
    std::vector<GameStatEntry> game_stat_entries_sp;
    std::vector<std::shared_ptr<SingleWord>> new_words;

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<WordTiming> TimedSolves() const;
};
