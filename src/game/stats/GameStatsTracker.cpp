/*
 * Collects a round's entries as they are played and answers questions about them afterwards. Most
 * queries scan the entry list anew on each call and cache nothing, so their answers follow each
 * added entry. FinaliseGame is the step that writes outside this component: it updates counts in
 * the shared dictionary objects and fills the list of new words. Reset has to come between rounds,
 * because StartGame clears only the clock.
 */
#include "game/stats/GameStatsTracker.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Relies on the solving word being the last one appended to the list. The success flag is not
// checked, so a failed entry would give its last wrong attempt.
std::string GameStatsTracker::GameStatEntry::GetSuccessfulAttempt() const
{
    if (!attempts || attempts->empty())
        return std::string();
    return attempts->back();
}

void GameStatsTracker::Awake()
{
    Singleton::Awake();
    Reset();
}

void GameStatsTracker::Update()
{
    if (game_active)
        game_timer += Engine::Time::deltaTime();
}

// Leaves game_timer alone, so the previous round's time stays readable until StartGame sets it to
// 0.
void GameStatsTracker::Reset()
{
    game_active = false;
    game_stat_entries = {};
    game_stat_entries_sp = {};
    new_words = {};
}

void GameStatsTracker::StartGame()
{
    game_active = true;
    game_timer = 0.0f;
}

void GameStatsTracker::EndGame()
{
    game_active = false;
}

// The attempt list is shared, not copied: a word added to it later would change this entry's
// solving word and its misspell count.
void GameStatsTracker::AddEntry(std::shared_ptr<DictionaryEntry> dictionary_entry, float time_elapsed,
                                AttemptList attempts, bool success)
{
    game_stat_entries.push_back(GameStatEntry{std::move(dictionary_entry), time_elapsed, std::move(attempts), success});
}

void GameStatsTracker::AddSPEntry(std::shared_ptr<DictionaryEntry> dictionary_entry)
{
    // Only the dictionary entry is set, leaving the time at 0 and success false. The separate list
    // keeps these entries out of the timing and misspell queries, where a time of 0 would count as
    // a quick spell.
    GameStatEntry entry;
    entry.dictionary_entry = std::move(dictionary_entry);
    game_stat_entries_sp.push_back(std::move(entry));
}

// Run it once per round: a second call would add to every spell and fail count again.
void GameStatsTracker::FinaliseGame()
{
    for (const GameStatEntry& entry : game_stat_entries) {
        if (!entry.dictionary_entry)
            continue;
        if (entry.success) {
            const std::shared_ptr<SingleWord> word = entry.dictionary_entry->GetWord(entry.GetSuccessfulAttempt());
            // A solving word that its entry cannot look up is skipped and changes no count.
            if (!word)
                continue;
            // Tested before the increment below. A new word solved twice in one round is therefore
            // listed once, as its count is already 1 the second time.
            if (word->spell_count == 0)
                new_words.push_back(word);
            word->spell_count += 1;
        } else {
            entry.dictionary_entry->fail_count += 1;
        }
    }
}

int GameStatsTracker::GetWordsSolvedCount() const
{
    // Converted to int before subtracting, as an unsigned size of 0 would wrap around. Eight
    // entries give 7, none gives 0.
    return std::max(0, static_cast<int>(game_stat_entries.size()) - 1);
}

int GameStatsTracker::GetWordsSpelledQuicklyCount() const
{
    return static_cast<int>(
        std::count_if(game_stat_entries.begin(), game_stat_entries.end(),
                      [](const GameStatEntry& entry) { return entry.time_elapsed < c_quickSpellTime; }));
}

float GameStatsTracker::GetAverageSolveTime() const
{
    float total = 0.0f;
    int count = 0;
    for (const GameStatEntry& entry : game_stat_entries) {
        // Untimed solves carry -1 and would pull the mean down: solves of 2, 4 and -1 seconds
        // average 3.
        if (entry.success && entry.IsTimed()) {
            total += entry.time_elapsed;
            ++count;
        }
    }
    return count == 0 ? 0.0f : total / static_cast<float>(count);
}

void GameStatsTracker::GetFastestSolveTime(std::string& word_out, float& time_out) const
{
    const GameStatEntry* fastest = nullptr;
    for (const GameStatEntry& entry : game_stat_entries) {
        // Without the timed check, -1 would win as the fastest. The strict comparison keeps the
        // earlier entry on a tie.
        if (entry.success && entry.IsTimed() && (fastest == nullptr || entry.time_elapsed < fastest->time_elapsed))
            fastest = &entry;
    }
    word_out = fastest ? fastest->GetSuccessfulAttempt() : std::string();
    time_out = fastest ? fastest->time_elapsed : c_untimed;
}

void GameStatsTracker::GetSlowestSolveTime(std::string& word_out, float& time_out) const
{
    const GameStatEntry* slowest = nullptr;
    for (const GameStatEntry& entry : game_stat_entries) {
        if (entry.success && entry.IsTimed() && (slowest == nullptr || entry.time_elapsed > slowest->time_elapsed))
            slowest = &entry;
    }
    word_out = slowest ? slowest->GetSuccessfulAttempt() : std::string();
    time_out = slowest ? slowest->time_elapsed : c_untimed;
}

std::vector<std::string> GameStatsTracker::GetWordsSolved() const
{
    std::vector<std::string> words;
    for (const GameStatEntry& entry : game_stat_entries) {
        if (entry.success)
            words.push_back(entry.GetSuccessfulAttempt());
    }
    return words;
}

std::vector<std::string> GameStatsTracker::GetNewWordsSolved() const
{
    std::vector<std::string> words;
    words.reserve(new_words.size());
    // Empty until FinaliseGame has run. A null word still takes a slot, as empty text, so the
    // list's length matches GetNewWordsSolvedCount.
    for (const std::shared_ptr<SingleWord>& word : new_words)
        words.push_back(word ? word->letters : std::string());
    return words;
}

int GameStatsTracker::GetMisspells() const
{
    int misspells = 0;
    for (const GameStatEntry& entry : game_stat_entries) {
        const int attempts = entry.attempts ? static_cast<int>(entry.attempts->size()) : 0;
        // The last attempt of a solved entry is the right one: three attempts make 2 misspells if
        // solved, 3 if failed. The floor of 0 covers a solved entry without attempts.
        misspells += entry.success ? std::max(0, attempts - 1) : attempts;
    }
    return misspells;
}

std::vector<std::string> GameStatsTracker::GetMisspellsList(int return_number) const
{
    std::vector<std::string> misspells;
    // A negative limit means no limit; a limit of 0 is full from the start and gives an empty
    // list.
    const auto full = [&] { return return_number >= 0 && static_cast<int>(misspells.size()) >= return_number; };
    for (const GameStatEntry& entry : game_stat_entries) {
        if (!entry.attempts)
            continue;
        std::size_t wrong = entry.attempts->size();
        // Drops the solving word at the end; the check keeps the unsigned count from wrapping on
        // an empty list.
        if (entry.success && wrong > 0)
            --wrong;
        for (std::size_t i = 0; i < wrong; ++i) {
            if (full())
                return misspells;
            misspells.push_back((*entry.attempts)[i]);
        }
    }
    return misspells;
}

std::vector<GameStatsTracker::WordTiming> GameStatsTracker::TimedSolves() const
{
    std::vector<WordTiming> solves;
    for (const GameStatEntry& entry : game_stat_entries) {
        if (entry.success && entry.IsTimed())
            solves.push_back(WordTiming{entry.GetSuccessfulAttempt(), entry.time_elapsed});
    }
    return solves;
}

std::vector<GameStatsTracker::WordTiming> GameStatsTracker::GetWorstWords(int return_number) const
{
    std::vector<WordTiming> worst = TimedSolves();
    std::stable_sort(worst.begin(), worst.end(),
                     [](const WordTiming& a, const WordTiming& b) { return a.time > b.time; });
    // Only ever shrinks the list. A negative number gives an empty list here, unlike in
    // GetMisspellsList.
    worst.resize(std::min(worst.size(), static_cast<std::size_t>(std::max(0, return_number))));
    return worst;
}

std::vector<GameStatsTracker::WordTiming> GameStatsTracker::GetRandomWords(int return_number) const
{
    std::vector<WordTiming> candidates = TimedSolves();
    // Past this point fewer words are wanted than there are candidates, so the loop cannot run out
    // of them.
    if (return_number >= static_cast<int>(candidates.size()))
        return candidates;
    std::vector<WordTiming> picked;
    for (int i = 0; i < return_number; ++i) {
        // Relies on Range leaving out its upper bound, since an index equal to the size would lie
        // past the end.
        const int index = Engine::Random::Range(0, static_cast<int>(candidates.size()));
        picked.push_back(std::move(candidates[static_cast<std::size_t>(index)]));
        // Removing the drawn entry keeps it from being picked twice; the next draw uses the
        // reduced size.
        candidates.erase(candidates.begin() + index);
    }
    return picked;
}
