/*
 * Turns a finished round into one analytics event with text attributes. Post checks that the hub
 * and both statistics trackers exist, collects the collection counts and the settings version, and
 * passes them to Build, whose event it sends at once. Build changes none of its inputs, but it
 * reads the tracker's entries, so the round has to be complete before Post is called and the
 * tracker must not yet be reset.
 */
#include "game/stats/GameEndAnalytics.h"

#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameStatsTracker.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "services/analytics/Analytics.h"

#include <charconv>

namespace {

// Numbering follows the list index and so starts at 0: "gm:misspell_" with index 0 gives
// "gm:misspell_0".
std::string Indexed(const char* prefix, std::size_t index)
{
    return std::string(prefix) + std::to_string(index);
}

} // namespace

std::string GameEndAnalytics::FloatText(float value)
{
    // The shortest form of a float needs far fewer than 32 characters, so the conversion cannot
    // run out of room and its error code is not checked.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the text's end comes from result.ptr.
    return std::string(buffer, result.ptr);
}

Quendle::Analytics::AnalyticEvent GameEndAnalytics::Build(const RoundFigures& round, const GameStatsTracker& tracker,
                                                          const OverallStatsTracker& overall,
                                                          const CollectionFigures& collection,
                                                          const std::optional<std::string>& remote_config_version)
{
    Quendle::Analytics::AnalyticEvent event = Quendle::Analytics::Analytics::Event(c_eventName, false);
    event.AddString("gm:length", FloatText(tracker.game_timer));
    event.AddString("gm:word_count", std::to_string(round.words_spelled));
    event.AddString("gm:score", std::to_string(round.score));
    // Each spelled word counts as one point and the rest of the score is bonus: 25 points from 18
    // words give 7. GameStatsRecorder::FinaliseGame uses the same formula, so change both
    // together.
    event.AddString("gm:bonus", std::to_string(round.score - round.words_spelled));
    event.AddString("gm:max_bonus", std::to_string(round.max_bonus_combo));
    event.AddString("gm:misspells", std::to_string(tracker.GetMisspells()));
    // The list is capped while the total above is not: with 8 misspells, "gm:misspells" is "8" but
    // just the first five are listed, under 0 to 4.
    const std::vector<std::string> misspells = tracker.GetMisspellsList(c_listedCount);
    for (std::size_t i = 0; i < misspells.size(); ++i)
        event.AddString(Indexed("gm:misspell_", i), misspells[i]);
    event.AddString("gm:final_entry", round.final_entry);
    // Word and time share an index, which is how a reader of the event pairs them. A shorter list
    // simply produces fewer attributes.
    const std::vector<GameStatsTracker::WordTiming> worst = tracker.GetWorstWords(c_listedCount);
    for (std::size_t i = 0; i < worst.size(); ++i) {
        event.AddString(Indexed("gm:worst_word_", i), worst[i].word);
        event.AddString(Indexed("gm:worst_word_time_", i), FloatText(worst[i].time));
    }
    // Drawn afresh on each call from the same timed solves as the worst words, so a word may
    // appear in both lists, and two events built from equal input may differ.
    const std::vector<GameStatsTracker::WordTiming> random = tracker.GetRandomWords(c_listedCount);
    for (std::size_t i = 0; i < random.size(); ++i) {
        event.AddString(Indexed("gm:random_word_", i), random[i].word);
        event.AddString(Indexed("gm:random_word_time_", i), FloatText(random[i].time));
    }
    event.AddString("ov:game_count", std::to_string(overall.stat_game_count));
    event.AddString("ov:play_time", FloatText(overall.stat_play_time));
    event.AddString("ov:high_score", std::to_string(overall.stat_high_score));
    event.AddString("ov:average_score", FloatText(overall.stat_average_score));
    event.AddString("ov:rolling_average_score", FloatText(overall.GetRollingAverageScore()));
    event.AddString("ov:collected_words", std::to_string(collection.collected_words));
    event.AddString("ov:uncollected_words", std::to_string(collection.uncollected_words));
    event.AddString("ov:remote_config_version", remote_config_version.value_or(std::string()));
    return event;
}

void GameEndAnalytics::Post(const RoundFigures& round)
{
    if (!Quendle::Analytics::Analytics::Exists())
        return;
    const GameStatsTracker* tracker = GameStatsTracker::Instance();
    const OverallStatsTracker* overall = OverallStatsTracker::Instance();
    // Build takes both trackers by reference, so the event is dropped if either is absent.
    if (tracker == nullptr || overall == nullptr)
        return;
    // Without a dictionary both counts stay 0 and the event still goes out with them.
    CollectionFigures collection;
    if (const DictionaryManager* dictionary = DictionaryManager::Instance()) {
        const ProfileManager* profile = ProfileManager::Instance();
        // English stands in when there is no profile to name the puzzle language.
        const ProfileManager::PuzzleLanguages language =
            profile ? profile->GetPuzzleLanguage() : ProfileManager::PuzzleLanguages::English;
        dictionary->GetOverallStats(collection.collected_words, collection.uncollected_words, language);
    }
    std::optional<std::string> version;
    // The instance is asked for its version after Exists confirms it; otherwise the optional stays
    // unset.
    if (RemoteConfigSettings::Exists())
        version = RemoteConfigSettings::Instance()->CurrentRemoteConfigResourceVersion();
    Quendle::Analytics::Analytics::Send(Build(round, *tracker, *overall, collection, version));
}
