/*
 * Keeps two records of finished games in memory and moves them to and from StatsStore, field by
 * field, under prefixed keys. FinaliseGame fills the last-game record from the round and the
 * tracker, and may then copy it whole over the best-game record. It changes memory alone; the
 * result reaches the store when Save runs, and a Load before that replaces it with the stored
 * values.
 */
#include "game/stats/GameStatsRecorder.h"

#include "game/stats/GameStatsTracker.h"
#include "game/stats/StatsStore.h"

// Swaps the first "{0}" for the prefix, so "{0}:total_score" with "lg" becomes "lg:total_score". A
// pattern without the marker comes back unchanged, and both records would then share one key.
std::string GameStatsRecorder::Key(std::string_view pattern, std::string_view prefix)
{
    std::string key(pattern);
    const std::size_t marker = key.find("{0}");
    // The 3 is the length of "{0}" and must change with the marker.
    if (marker != std::string::npos)
        key.replace(marker, 3, prefix);
    return key;
}

void GameStatsRecorder::Awake()
{
    Singleton::Awake();
    Load();
}

GameStatsRecorder::GameStatRecord GameStatsRecorder::LoadRecord(std::string_view prefix)
{
    // A default-built record supplies the numeric fallbacks, so the initial values in the struct
    // are the single place to change them: a missing score reads as 0, a missing solve time as -1.
    const GameStatRecord defaults;
    GameStatRecord record;
    record.stat_total_score = StatsStore::ReadInt(Key(ProfileKey_TotalScore, prefix), defaults.stat_total_score);
    record.stat_words_made_count =
        StatsStore::ReadInt(Key(ProfileKey_WordsMadeCount, prefix), defaults.stat_words_made_count);
    record.stat_bonus_points = StatsStore::ReadInt(Key(ProfileKey_BonusPoints, prefix), defaults.stat_bonus_points);
    record.stat_highest_bonus = StatsStore::ReadInt(Key(ProfileKey_HighestBonus, prefix), defaults.stat_highest_bonus);
    record.stat_play_time = StatsStore::ReadFloat(Key(ProfileKey_PlayTime, prefix), defaults.stat_play_time);
    record.stat_average_solve_time =
        StatsStore::ReadFloat(Key(ProfileKey_AverageSolveTime, prefix), defaults.stat_average_solve_time);
    record.stat_fastest_solve_time =
        StatsStore::ReadFloat(Key(ProfileKey_FastestSolveTime, prefix), defaults.stat_fastest_solve_time);
    record.stat_fastest_solve_word = StatsStore::ReadText(Key(ProfileKey_FastestSolveWord, prefix), "");
    record.stat_slowest_solve_time =
        StatsStore::ReadFloat(Key(ProfileKey_SlowestSolveTime, prefix), defaults.stat_slowest_solve_time);
    record.stat_slowest_solve_word = StatsStore::ReadText(Key(ProfileKey_SlowestSolveWord, prefix), "");
    record.stat_words_made_list = StatsStore::ReadList(Key(ProfileKey_WordsMadeList, prefix));
    record.stat_new_words_made_list = StatsStore::ReadList(Key(ProfileKey_NewWordsMadeList, prefix));
    return record;
}

// Mirrors LoadRecord: each field needs the same key and the same value kind in both, or it will
// not survive a save and load. A new field of the record has to be added to both methods.
void GameStatsRecorder::SaveRecord(const GameStatRecord& record, std::string_view prefix)
{
    StatsStore::WriteInt(Key(ProfileKey_TotalScore, prefix), record.stat_total_score);
    StatsStore::WriteInt(Key(ProfileKey_WordsMadeCount, prefix), record.stat_words_made_count);
    StatsStore::WriteInt(Key(ProfileKey_BonusPoints, prefix), record.stat_bonus_points);
    StatsStore::WriteInt(Key(ProfileKey_HighestBonus, prefix), record.stat_highest_bonus);
    StatsStore::WriteFloat(Key(ProfileKey_PlayTime, prefix), record.stat_play_time);
    StatsStore::WriteFloat(Key(ProfileKey_AverageSolveTime, prefix), record.stat_average_solve_time);
    StatsStore::WriteFloat(Key(ProfileKey_FastestSolveTime, prefix), record.stat_fastest_solve_time);
    StatsStore::WriteText(Key(ProfileKey_FastestSolveWord, prefix), record.stat_fastest_solve_word);
    StatsStore::WriteFloat(Key(ProfileKey_SlowestSolveTime, prefix), record.stat_slowest_solve_time);
    StatsStore::WriteText(Key(ProfileKey_SlowestSolveWord, prefix), record.stat_slowest_solve_word);
    StatsStore::WriteList(Key(ProfileKey_WordsMadeList, prefix), record.stat_words_made_list);
    StatsStore::WriteList(Key(ProfileKey_NewWordsMadeList, prefix), record.stat_new_words_made_list);
}

void GameStatsRecorder::Load()
{
    record_last_game = LoadRecord(ProfilePrefix_LastGame);
    record_best_game = LoadRecord(ProfilePrefix_BestGame);
}

void GameStatsRecorder::Save() const
{
    SaveRecord(record_last_game, ProfilePrefix_LastGame);
    SaveRecord(record_best_game, ProfilePrefix_BestGame);
}

// Clears memory only; the stored records stay until Save overwrites them with these defaults.
void GameStatsRecorder::Reset()
{
    record_last_game = GameStatRecord{};
    record_best_game = GameStatRecord{};
}

void GameStatsRecorder::FinaliseGame(const RoundResult& round)
{
    // With no tracker both records stay as they are, even though the round's own figures are at
    // hand.
    if (const GameStatsTracker* tracker = GameStatsTracker::Instance())
        FinaliseGame(round, *tracker);
}

// Call it after the tracker's own FinaliseGame, since that is what fills the list of new words
// read here, and before the tracker is reset.
void GameStatsRecorder::FinaliseGame(const RoundResult& round, const GameStatsTracker& tracker)
{
    GameStatRecord& last = record_last_game;
    last.stat_total_score = round.score;
    last.stat_words_made_count = tracker.GetWordsSolvedCount();
    // The score less one point per spelled word: 25 points from 18 words leave 7.
    last.stat_bonus_points = round.score - round.words_spelled;
    last.stat_highest_bonus = round.max_bonus_combo;
    last.stat_play_time = tracker.game_timer;
    last.stat_average_solve_time = tracker.GetAverageSolveTime();

    // A game without a timed word stores -1 times and leaves the previous game's words as
    // they were.
    std::string word;
    // Both variables are reused for the slowest solve below; each query overwrites them, so
    // nothing carries over from the fastest one.
    float time = 0.0f;
    tracker.GetFastestSolveTime(word, time);
    last.stat_fastest_solve_time = time;
    // An exact float comparison is sound here because the tracker hands back the constant itself,
    // not a computed value.
    if (time != GameStatsTracker::c_untimed)
        last.stat_fastest_solve_word = word;
    tracker.GetSlowestSolveTime(word, time);
    last.stat_slowest_solve_time = time;
    if (time != GameStatsTracker::c_untimed)
        last.stat_slowest_solve_word = word;

    last.stat_words_made_list = tracker.GetWordsSolved();
    last.stat_new_words_made_list = tracker.GetNewWordsSolved();

    // Comes last so that the copy holds every field of this game, word lists included. An equal
    // score keeps the older best game, and a game scoring 0 does not replace a fresh best record,
    // whose score is also 0.
    if (record_best_game.stat_total_score < last.stat_total_score)
        record_best_game = last;
}
