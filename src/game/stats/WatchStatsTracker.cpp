/*
 * Figures for watch games are held in memory, filled from the save store on waking and raised by
 * one record at a time. Applying a record updates the totals, then the average and the score
 * window that build on it, then the spell counts of its words in the dictionary, and ends with an
 * analytics event. Storing the figures is a separate call that the caller makes afterwards. A rise
 * of the high score is also posted to the score outlet. A debug helper makes a random record and
 * writes it as an XML file.
 */
#include "game/stats/WatchStatsTracker.h"

#include "core/logging/ClassicLog.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/platform/FileSystem.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameEndAnalytics.h"
#include "game/stats/StatsScoreOutlet.h"
#include "game/stats/StatsStore.h"
#include "game/stats/WatchInterop.h"
#include "services/analytics/Analytics.h"

#include <pugixml.hpp>

#include <algorithm>
#include <span>
#include <sstream>

// The slot loops in Load and Save index the window without a bounds check and rely on these two
// sizes being equal.
static_assert(std::tuple_size_v<StatsMath::Window> == WatchStatsTracker::NumRollingAverageGames);

std::string WatchStatsTracker::RollingAverageScoreKey(int slot)
{
    return std::string(ProfileKey_WatchRollingAverageScore) + std::to_string(slot);
}

std::filesystem::path WatchStatsTracker::DebugRecordPath(int index)
{
    // Index 0 gives watch_game_0.xml inside the debug folder; the debug helper counts up from
    // there to find a free name.
    return std::filesystem::path(c_debugRecordFolder) / ("watch_game_" + std::to_string(index) + ".xml");
}

void WatchStatsTracker::Awake()
{
    // The base step runs before the load here, whereas OverallStatsTracker leaves it out.
    Singleton::Awake();
    Load();
}

void WatchStatsTracker::Reset()
{
    stat_high_score = 0;
    stat_game_count = 0;
    stat_play_time = 0.0f;
    stat_total_points = 0;
    stat_best_speed_bonus_combo = 0;
    stat_total_words_made_count = 0;
    stat_average_score = 0.0f;
    // Marks the slots as holding no score, so that they stay out of the mean; zeros would be
    // averaged as real games.
    stat_rolling_average_scores.fill(c_emptySlot);
}

void WatchStatsTracker::Load()
{
    Reset();
    // Assigned straight to the field: SetStatHighScore would see the stored score as a rise from
    // the 0 that Reset has just set and post it again on each load.
    stat_high_score = StatsStore::ReadInt(ProfileKey_WatchHighScore, 0);
    stat_game_count = StatsStore::ReadInt(ProfileKey_WatchGameCount, 0);
    stat_play_time = StatsStore::ReadFloat(ProfileKey_WatchPlayTime, 0.0f);
    stat_total_points = StatsStore::ReadInt(ProfileKey_WatchTotalPoints, 0);
    stat_best_speed_bonus_combo = StatsStore::ReadInt(ProfileKey_WatchBestSpeedBonusCombo, 0);
    stat_total_words_made_count = StatsStore::ReadInt(ProfileKey_WatchTotalWordsMadeCount, 0);
    stat_average_score = StatsStore::ReadFloat(ProfileKey_WatchAverageScore, 0.0f);
    for (int slot = 0; slot < NumRollingAverageGames; ++slot)
        stat_rolling_average_scores[static_cast<std::size_t>(slot)] =
            StatsStore::ReadInt(RollingAverageScoreKey(slot), c_emptySlot);
}

void WatchStatsTracker::Save() const
{
    StatsStore::WriteInt(ProfileKey_WatchHighScore, stat_high_score);
    StatsStore::WriteInt(ProfileKey_WatchGameCount, stat_game_count);
    StatsStore::WriteFloat(ProfileKey_WatchPlayTime, stat_play_time);
    StatsStore::WriteInt(ProfileKey_WatchTotalPoints, stat_total_points);
    StatsStore::WriteInt(ProfileKey_WatchBestSpeedBonusCombo, stat_best_speed_bonus_combo);
    StatsStore::WriteInt(ProfileKey_WatchTotalWordsMadeCount, stat_total_words_made_count);
    StatsStore::WriteFloat(ProfileKey_WatchAverageScore, stat_average_score);
    for (int slot = 0; slot < NumRollingAverageGames; ++slot)
        StatsStore::WriteInt(RollingAverageScoreKey(slot), stat_rolling_average_scores[static_cast<std::size_t>(slot)]);
}

// Stores any value but posts only a rise: going from 40 to 50 posts 50, while setting 30
// afterwards just lowers the field. The field changes before the post, so code reached from the
// outlet already sees the new score.
void WatchStatsTracker::SetStatHighScore(std::int32_t value)
{
    const std::int32_t previous = stat_high_score;
    stat_high_score = value;
    if (value > previous)
        StatsScoreOutlet::Current().PostWatchHighScore(value);
}

float WatchStatsTracker::GetRollingAverageScore() const
{
    return StatsMath::Mean(stat_rolling_average_scores);
}

void WatchStatsTracker::ProcessWatchGameRecords()
{
    const WatchInterop* bridge = WatchInterop::Instance();
    const int records = bridge ? bridge->GetNumWatchGames() : 0;
    Quendle::Core::ClassicLog::Debug("Records {0}", records);
}

// Takes no note of which records it has seen, so applying one twice counts it twice. The figures
// change in memory only until Save is called.
void WatchStatsTracker::ApplyWatchGameRecord(const WatchGameRecord& record)
{
    stat_game_count = StatsMath::SaturatingAdd(stat_game_count, 1);
    // The check is needed because SetStatHighScore also accepts lower values; without it a weak
    // game would pull the high score down.
    if (record.score > stat_high_score)
        SetStatHighScore(record.score);

    stat_total_points = StatsMath::SaturatingAdd(stat_total_points, record.score);
    stat_play_time += record.play_time;
    // Every entry counts as one word made, repeats included.
    stat_total_words_made_count =
        StatsMath::SaturatingAdd(stat_total_words_made_count, static_cast<std::int32_t>(record.entries.size()));
    stat_best_speed_bonus_combo = std::max(stat_best_speed_bonus_combo, record.best_speed_combo);
    // Needs the new count and the new total: 9 games with 90 points and a record of 20 give 10
    // games, 110 points and an average of 11.
    stat_average_score = StatsMath::Average(stat_total_points, stat_game_count);
    StatsMath::Push(stat_rolling_average_scores, record.score);

    // A word the phone's dictionary does not hold (another version's list) counts in the
    // figures above but has no spell count to raise.
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    for (const WatchGameRecordEntry& entry : record.entries) {
        // Each entry is looked up by itself, so one unknown word does not stop the others. With no
        // dictionary at all, every entry ends in the warning below.
        const std::shared_ptr<DictionaryManager::SingleWord> word =
            dictionary ? dictionary->GetSpecificSingleWord(entry.word) : nullptr;
        if (word)
            word->spell_count += 1;
        else
            Engine::Console::Warning("WatchStatsTracker: the watch word '" + entry.word +
                                     "' is not in the dictionary; its spell count is not kept");
    }

    // The event is built from the record alone, so it describes this one game and not the lifetime
    // figures raised above.
    PostWatchGameAnalytics(record);
}

// Builds the event without sending it. The configuration version is passed in, so the result does
// not depend on whether the settings object exists.
Quendle::Analytics::AnalyticEvent WatchStatsTracker::BuildWatchGameEndEvent(
    const WatchGameRecord& record, const std::optional<std::string>& remote_config_version)
{
    // 0 stands for "not yet set"; a game without entries reports 0 for both.
    float fastest = 0.0f;
    float slowest = 0.0f;
    for (const WatchGameRecordEntry& entry : record.entries) {
        // The first entry sets both ends. Times of 2.5, 1.2 and 4.0 take fastest from 2.5 to 1.2,
        // where it stays, and slowest from 2.5 to 4.0.
        if (fastest == 0.0f || fastest > entry.spell_time)
            fastest = entry.spell_time;
        if (slowest == 0.0f || slowest < entry.spell_time)
            slowest = entry.spell_time;
    }
    Quendle::Analytics::AnalyticEvent event = Quendle::Analytics::Analytics::Event(c_watchGameEndEventName, false);
    event.AddString("wgm:length", GameEndAnalytics::FloatText(record.play_time));
    event.AddString("wgm:word_count", std::to_string(record.entries.size()));
    event.AddString("wgm:score", std::to_string(record.score));
    event.AddString("wgm:bonus", std::to_string(record.bonus_points));
    event.AddString("wgm:max_bonus", std::to_string(record.best_speed_combo));
    event.AddString("wgm:fastest_spell", GameEndAnalytics::FloatText(fastest));
    event.AddString("wgm:slowest_spell", GameEndAnalytics::FloatText(slowest));
    // The key is added even when no version is known, with an empty text as its value.
    event.AddString("wov:remote_config_version", remote_config_version.value_or(std::string()));
    return event;
}

void WatchStatsTracker::PostWatchGameAnalytics(const WatchGameRecord& record) const
{
    // Without analytics only the event is skipped; the figures and spell counts have already been
    // raised by then.
    if (!Quendle::Analytics::Analytics::Exists())
        return;
    std::optional<std::string> version;
    // Leaves the version unset when there are no remote settings, which the event then reports as
    // an empty text.
    if (RemoteConfigSettings::Exists())
        version = RemoteConfigSettings::Instance()->CurrentRemoteConfigResourceVersion();
    BuildWatchGameEndEvent(record, version).Send();
}

// Writes every field of the record as a child element, with numbers as text and one nested element
// per word, in the order of the entries.
std::string WatchStatsTracker::SerialiseRecord(const WatchGameRecord& record)
{
    pugi::xml_document document;
    // XML allows the declaration only at the very start, so it is appended before the root. Having
    // one in the document also keeps pugixml from writing its own default declaration.
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = document.append_child("WatchGameRecord");
    // Values are given as plain text; pugixml escapes characters such as & when it saves the
    // document.
    const auto text = [](pugi::xml_node parent, const char* name, const std::string& value) {
        parent.append_child(name).text().set(value.c_str());
    };
    text(root, "score", std::to_string(record.score));
    text(root, "play_time", GameEndAnalytics::FloatText(record.play_time));
    text(root, "bonus_points", std::to_string(record.bonus_points));
    text(root, "best_speed_combo", std::to_string(record.best_speed_combo));
    // Added even for a game without words, so the entries element is present in every file.
    pugi::xml_node entries = root.append_child("entries");
    for (const WatchGameRecordEntry& entry : record.entries) {
        pugi::xml_node element = entries.append_child("WatchGameRecordEntry");
        text(element, "word", entry.word);
        text(element, "spell_time", GameEndAnalytics::FloatText(entry.spell_time));
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Returns the path of the new file, or nothing when the folder or the file cannot be written. The
// record is only saved to disk; it is not applied to the figures.
std::optional<std::filesystem::path> WatchStatsTracker::DebugCreateDebugWatchGameRecord()
{
    WatchGameRecord record;
    const int words = Engine::Random::Range(0, c_debugMaxWords);
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    for (int i = 0; i < words; ++i) {
        const float time = Engine::Random::Range(1.0f, 10.0f);
        // One point per word keeps the score equal to the number of entries. Times of 1.2, 3.0 and
        // 1.4 give a score of 3, a play time of 5.6, 2 bonus points and a best combo of 1.
        record.score += 1;
        record.play_time += time;
        if (time < 1.5f) {
            record.bonus_points += 1;
            // Set and not counted up, so a generated record has a best combo of 0 or 1 however
            // many quick words follow each other.
            record.best_speed_combo = 1;
        }
        const std::shared_ptr<DictionaryManager::SingleWord> word = dictionary ? dictionary->GetRandomWord() : nullptr;
        // A missing word becomes an empty text but keeps its entry, so the number of entries still
        // matches the score and the times still add up to the play time.
        record.entries.push_back(WatchGameRecordEntry{word ? word->letters : std::string(), time});
    }

    const Engine::FileSystem files = Engine::FileSystem::Data();
    if (const Engine::FileStatus made = files.CreateFolder(c_debugRecordFolder); !made) {
        Engine::Console::Error("WatchStatsTracker: cannot make the debug record folder: " + made.Text());
        return std::nullopt;
    }
    int index = 0;
    // Stops at the first unused number: with files 0 and 1 present it picks 2, and a deleted 0 is
    // filled again before higher numbers are tried.
    while (files.Exists(DebugRecordPath(index)))
        ++index;
    const std::filesystem::path path = DebugRecordPath(index);
    const std::string xml = SerialiseRecord(record);
    // The span only points at the bytes of the text and does not own them, so the string has to
    // stay alive and unchanged until the write has returned.
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    if (const Engine::FileStatus written = files.WriteAtomically(path, view); !written) {
        Engine::Console::Error("WatchStatsTracker: cannot write the debug record: " + written.Text());
        return std::nullopt;
    }
    return path;
}
