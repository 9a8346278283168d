/*
 * Fills a scrolling list with the player's figures for one of four views. A tab press stores the
 * view in current_filter, restyles the tabs and rebuilds the list. The rebuild clears the old
 * rows, reads the tracker that belongs to the view, turns each figure into text with the Format
 * functions and hands it to AddSimpleEntry or AddListEntry, which copy a row template into the
 * content node. An absent tracker, content node or template means fewer rows, not an error for the
 * caller. Leaving the screen removes the rows but keeps current_filter, from which the next entry
 * rebuilds.
 */
#include "ui/screens/StatisticsScreen.h"

#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/stats/WatchStatsTracker.h"
#include "online/profile/ProfileManager.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/flow/ScreenTemplates.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Quendle::Core::FormatArg;

// Looks the key up in the string table and fills in the parameters. Without a table the bare key
// comes back and the parameters are dropped, so a time would read as its key.
std::string Translate(std::string_view key, std::span<const FormatArg> parameters)
{
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    if (table == nullptr)
        return std::string(key);
    return table->TranslateWithParameter(key, parameters);
}

// Gives a label its localisation key. A LocaliseText on the node is preferred, as it takes the key
// itself; a node with only a plain Text shows the key as written.
void ShowKey(Engine::GameObject* node, const std::string& key)
{
    if (node == nullptr)
        return;
    if (auto* localised = node->GetComponent<Quendle::Localisation::UI::LocaliseText>())
        localised->SetText(key);
    else if (auto* text = node->GetComponent<Engine::Text>())
        text->SetText(key);
}

// For text that is already final, such as formatted numbers and words. It goes straight to the
// Text component and must not be passed a key, which would show untranslated.
void ShowText(Engine::GameObject* node, std::string value)
{
    if (node == nullptr)
        return;
    if (auto* text = node->GetComponent<Engine::Text>())
        text->SetText(std::move(value));
}

} // namespace

// Registers the tab handlers under string names, after the base class has bound its own. The
// strings are separate from the C++ names, so renaming a method does not rename its binding.
void StatisticsScreen::BindMembers(Engine::TypeBinder<StatisticsScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonPress_FilterLastGame", &StatisticsScreen::OnButtonPress_FilterLastGame);
    binder.Method("OnButtonPress_FilterOverall", &StatisticsScreen::OnButtonPress_FilterOverall);
    binder.Method("OnButtonPress_FilterBestGame", &StatisticsScreen::OnButtonPress_FilterBestGame);
    binder.Method("OnButtonPress_FilterWatch", &StatisticsScreen::OnButtonPress_FilterWatch);
}

// Looks up only the handles that are still empty, so a node that is already set is kept and
// repeated calls are cheap. A node that was not found is searched for again on the next call.
void StatisticsScreen::FindNodes()
{
    Engine::GameObject& screen = gameObject();
    if (!container_object)
        container_object = screen.Find(c_contentPath);
    if (!filter_lastGame)
        filter_lastGame = screen.Find("Header/ButtonHolder/LastGameButton");
    if (!filter_overall)
        filter_overall = screen.Find("Header/ButtonHolder/OverallButton");
    if (!filter_bestGame)
        filter_bestGame = screen.Find("Header/ButtonHolder/BestGameButton");
    if (!filter_watch)
        filter_watch = screen.Find("Header/ButtonHolder/WatchButton");
}

void StatisticsScreen::OnScreenEntry()
{
    FindNodes();
    PopulateScreen();
    ApplyFilter();
    // The watch tab is shown only when a tracker exists and says there is something to show. The
    // tab state is set on each entry, so a change since the last visit is picked up here.
    const WatchStatsTracker* watch = WatchStatsTracker::Instance();
    if (Engine::GameObject* tab = filter_watch.Get())
        tab->SetActive(watch != nullptr && watch->ShouldShowWatchStats());
}

void StatisticsScreen::OnScreenExit() { StripList(); }

// The four tab handlers follow one pattern: current_filter must be set first, because both
// ApplyFilter and PopulateScreen read it.
void StatisticsScreen::OnButtonPress_FilterLastGame()
{
    current_filter = StatsFilter::LastGame;
    ApplyFilter();
    PopulateScreen();
}

void StatisticsScreen::OnButtonPress_FilterOverall()
{
    current_filter = StatsFilter::Overall;
    ApplyFilter();
    PopulateScreen();
}

void StatisticsScreen::OnButtonPress_FilterBestGame()
{
    current_filter = StatsFilter::BestGame;
    ApplyFilter();
    PopulateScreen();
}

void StatisticsScreen::OnButtonPress_FilterWatch()
{
    current_filter = StatsFilter::Watch;
    ApplyFilter();
    PopulateScreen();
}

// Updates the choice and the tabs only. On a screen that is already open the rows stay those of
// the former view until PopulateScreen runs; before entry nothing more is needed, since
// OnScreenEntry populates.
void StatisticsScreen::SetFilter(StatsFilter filter)
{
    current_filter = filter;
    ApplyFilter();
}

// Brings the tabs in line with current_filter and leaves the rows alone. The node pointers are
// fetched from the handles for this call only and are not kept.
void StatisticsScreen::ApplyFilter()
{
    FindNodes();
    const struct Tab {
        Engine::GameObject* node;
        StatsFilter filter;
    } tabs[] = {{filter_lastGame.Get(), StatsFilter::LastGame},
                {filter_overall.Get(), StatsFilter::Overall},
                {filter_bestGame.Get(), StatsFilter::BestGame},
                {filter_watch.Get(), StatsFilter::Watch}};
    for (const Tab& tab : tabs) {
        if (tab.node == nullptr)
            continue;
        const bool selected = tab.filter == current_filter;
        if (auto* animator = tab.node->GetComponent<Engine::Animator>())
            animator->SetBool("on", selected);
        // The selected tab stops taking presses, and the other three are made interactable again
        // in the same pass.
        if (auto* button = tab.node->GetComponent<Engine::Button>())
            button->SetInteractable(!selected);
    }
}

void StatisticsScreen::StripList()
{
    if (!container_object)
        container_object = gameObject().Find(c_contentPath);
    if (Engine::GameObject* content = container_object.Get()) {
        // Copied first: destroying detaches each row from the list at once.
        while (content->ChildCount() > 0)
            Engine::Destroy(content->Child(content->ChildCount() - 1));
    }
    // The scroll reset and the layout rebuild run even when there is no content node or it was
    // already empty.
    ScreenTemplates::SetVerticalScroll(gameObject().Find(c_scrollPath), 1.0f);
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

// Clears the list first, so calling it again replaces the rows instead of adding a second set. A
// case whose tracker is absent breaks out early and falls through to the empty-list check at the
// end.
void StatisticsScreen::PopulateScreen()
{
    StripList();
    switch (current_filter) {
    case StatsFilter::Overall: {
        const OverallStatsTracker* overall = OverallStatsTracker::Instance();
        if (overall == nullptr)
            break;
        AddSimpleEntry("ID_STATS_GAMES_PLAYED", FormatQuantity(overall->StatGameCount()));
        AddSimpleEntry("ID_STATS_TOTAL_PLAY_TIME", FormatTime(overall->StatPlayTime()));
        AddSimpleEntry("ID_STATS_TOTAL_WORDS_MADE", FormatQuantity(overall->StatTotalWordsMadeCount()));
        AddSimpleEntry("ID_STATS_HIGHEST_SPEED_BONUS", FormatQuantity(overall->StatBestSpeedBonusCombo()));
        AddSimpleEntry("ID_STATS_AVERAGE_SCORE", FormatAverage(overall->StatAverageScore()));
        AddSimpleEntry("ID_STATS_AVERAGE_SCORE_5_GAMES", FormatAverage(overall->GetRollingAverageScore()));
        // Both counts start at zero because GetOverallStats is skipped when there is no
        // dictionary; the rows then show 0 and 0.00%. Without a profile the English dictionary is
        // counted.
        int collected = 0;
        int uncollected = 0;
        const ProfileManager* profile = ProfileManager::Instance();
        if (const DictionaryManager* dictionary = DictionaryManager::Instance()) {
            dictionary->GetOverallStats(collected, uncollected,
                                        profile != nullptr ? profile->GetPuzzleLanguage()
                                                           : ProfileManager::PuzzleLanguages::English);
        }
        AddSimpleEntry("ID_STATS_UNIQUE_WORDS_MADE", FormatQuantity(collected));
        // The total is the sum of both counts: 5 collected and 15 uncollected give 5 of 20, shown
        // as 25.00%.
        AddSimpleEntry("ID_STATS_DICTIONARY_COMPLETION", FormatCompletion(collected, collected + uncollected));
        break;
    }
    case StatsFilter::Watch: {
        const WatchStatsTracker* watch = WatchStatsTracker::Instance();
        if (watch == nullptr)
            break;
        AddSimpleEntry("ID_LEADERBOARD_NAME", FormatQuantity(watch->StatHighScore()));
        AddSimpleEntry("ID_STATS_GAMES_PLAYED", FormatQuantity(watch->StatGameCount()));
        AddSimpleEntry("ID_STATS_TOTAL_PLAY_TIME", FormatTime(watch->StatPlayTime()));
        AddSimpleEntry("ID_STATS_TOTAL_WORDS_MADE", FormatQuantity(watch->StatTotalWordsMadeCount()));
        AddSimpleEntry("ID_STATS_HIGHEST_SPEED_BONUS", FormatQuantity(watch->StatBestSpeedBonusCombo()));
        AddSimpleEntry("ID_STATS_AVERAGE_SCORE", FormatAverage(watch->StatAverageScore()));
        AddSimpleEntry("ID_STATS_AVERAGE_SCORE_5_GAMES", FormatAverage(watch->GetRollingAverageScore()));
        break;
    }
    case StatsFilter::LastGame: AddRecordRows(false); break;
    case StatsFilter::BestGame: AddRecordRows(true); break;
    }
    // A view with nothing to show says so.
    if (Engine::GameObject* empty = gameObject().Find("EmptyText")) {
        const Engine::GameObject* content = container_object.Get();
        empty->SetActive(content == nullptr || content->ChildCount() == 0);
    }
}

// Adds the rows for a single game, the best or the last one. Figures the record lacks are left
// out, so the number of rows varies from game to game.
void StatisticsScreen::AddRecordRows(bool bestGame)
{
    const GameStatsRecorder* recorder = GameStatsRecorder::Instance();
    if (recorder == nullptr)
        return;
    const GameStatsRecorder::GameStatRecord& record =
        bestGame ? recorder->GetBestGameStats() : recorder->GetLastGameStats();
    // No game yet.
    if (!(record.stat_play_time > 0.0f))
        return;
    AddSimpleEntry("ID_STATS_TOTAL_SCORE", FormatQuantity(record.stat_total_score));
    AddSimpleEntry("ID_STATS_WORDS_MADE_COUNT", FormatQuantity(record.stat_words_made_count));
    // The highest bonus depends on the points as well: a game without bonus points shows neither
    // row.
    if (record.stat_bonus_points > 0) {
        AddSimpleEntry("ID_STATS_SPEED_BONUS_POINTS", FormatQuantity(record.stat_bonus_points));
        AddSimpleEntry("ID_STATS_HIGHEST_SPEED_BONUS", FormatQuantity(record.stat_highest_bonus));
    }
    AddSimpleEntry("ID_STATS_PLAY_TIME", FormatTime(record.stat_play_time));
    // -1 marks a solve time the record does not have.
    if (record.stat_average_solve_time != -1.0f)
        AddSimpleEntry("ID_STATS_AVERAGE_SOLVE_TIME", FormatTime(record.stat_average_solve_time));
    if (record.stat_fastest_solve_time != -1.0f)
        AddSimpleEntry("ID_STATS_FASTEST_SOLVE_TIME", FormatTime(record.stat_fastest_solve_time) + " (" +
                                                          record.stat_fastest_solve_word + ")");
    if (record.stat_slowest_solve_time != -1.0f)
        AddSimpleEntry("ID_STATS_SLOWEST_SOLVE_TIME", FormatTime(record.stat_slowest_solve_time) + " (" +
                                                          record.stat_slowest_solve_word + ")");
    if (!record.stat_words_made_list.empty())
        AddListEntry("ID_STATS_WORDS_MADE_LIST", record.stat_words_made_list);
    if (!record.stat_new_words_made_list.empty())
        AddListEntry("ID_STATS_NEW_WORDS_MADE", record.stat_new_words_made_list);
}

// The label is a localisation key, while the value must already be formatted, as it is shown
// unchanged.
void StatisticsScreen::AddSimpleEntry(const std::string& label, const std::string& value)
{
    FindNodes();
    Engine::GameObject* content = container_object.Get();
    if (content == nullptr)
        return;
    Engine::GameObject* row = ScreenTemplates::Instantiate(m_simpleRowTemplate, *content);
    if (row == nullptr)
        return;
    ShowKey(row->Find("Label"), label);
    ShowText(row->Find("Value"), value);
    row->transform().localScale = {1.0f, 1.0f, 1.0f};
}

// Adds one row that holds a whole word list, spread over lines of c_valuesPerLine cells. The row
// grows in two ways: extra line nodes are copied in, and its layout height is raised to match.
void StatisticsScreen::AddListEntry(const std::string& label, const std::vector<std::string>& values)
{
    FindNodes();
    Engine::GameObject* content = container_object.Get();
    if (content == nullptr)
        return;
    Engine::GameObject* row = ScreenTemplates::Instantiate(m_listRowTemplate, *content);
    if (row == nullptr)
        return;
    ShowKey(row->Find("LabelHolder/Label"), label);
    // Division rounded up: 9 values at 4 a line give (9 + 3) / 4 = 3 lines, and 8 values give 11 /
    // 4 = 2.
    const std::size_t lines = (values.size() + c_valuesPerLine - 1) / c_valuesPerLine;
    Engine::GameObject* first = row->Find("ValueLine0");
    if (first == nullptr) {
        Engine::Console::Error("Statistics: the list row has no ValueLine0");
        return;
    }
    std::vector<Engine::GameObject*> made{first};
    for (std::size_t line = 1; line < lines; ++line) {
        Engine::GameObject* copy = ScreenTemplates::Instantiate(m_lineTemplate, *row);
        if (copy == nullptr)
            break;
        copy->SetName("ValueLine" + std::to_string(line));
        made.push_back(copy);
    }
    for (std::size_t line = 0; line < made.size(); ++line) {
        for (int cell = 0; cell < c_valuesPerLine; ++cell) {
            Engine::GameObject* node = made[line]->Find("Value" + std::to_string(cell));
            if (node == nullptr)
                continue;
            const std::size_t index = line * c_valuesPerLine + static_cast<std::size_t>(cell);
            node->SetActive(index < values.size());
            if (index < values.size())
                ShowText(node, values[index]);
        }
    }
    // 50 units for each line plus a fixed 60: three lines make 210. Minimum and preferred height
    // are set alike so that the layout reserves the same space by either measure.
    const float height = 50.0f * static_cast<float>(lines) + 60.0f;
    if (auto* element = row->GetComponent<Engine::LayoutElement>()) {
        element->SetMinHeight(height);
        element->SetPreferredHeight(height);
    }
    row->transform().localScale = {1.0f, 1.0f, 1.0f};
}

std::string StatisticsScreen::FormatQuantity(std::int64_t n)
{
    return Quendle::Core::StringUtils::Format("{0:N0}", FormatArg(n));
}

// Trailing zeros are not shown: 12.5 stays 12.5, 12 has no decimals and 3.14159 becomes 3.14.
std::string StatisticsScreen::FormatAverage(float value)
{
    return Quendle::Core::StringUtils::Format("{0:0.##}", FormatArg(value));
}

// Picks the table format by the largest unit that is not zero, and each format takes its own
// number of parameters, largest unit first. Smaller units are passed even when they are zero.
std::string StatisticsScreen::FormatTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    // Short times keep up to two decimals, which suits solve times: 4.256 seconds shows as 4.26.
    // From 60 seconds on the fraction is cut off.
    if (seconds < 60.0f) {
        const std::string shown = FormatAverage(seconds);
        const FormatArg value[] = {FormatArg(shown)};
        return Translate("ID_STATS_TIME_FORMAT_SECONDS", value);
    }
    // Whole seconds from here on, split by integer division so no rounding creeps in.
    const auto total = static_cast<std::int64_t>(seconds);
    // Each remainder strips the larger units before dividing: 93784 seconds are 1 day, then 7384 /
    // 3600 = 2 hours, 184 / 60 = 3 minutes and 4 seconds.
    const std::int64_t days = total / 86400;
    const std::int64_t hours = total % 86400 / 3600;
    const std::int64_t minutes = total % 3600 / 60;
    const std::int64_t whole = total % 60;
    if (days > 0) {
        const FormatArg values[] = {FormatArg(days), FormatArg(hours), FormatArg(minutes), FormatArg(whole)};
        return Translate("ID_STATS_TIME_FORMAT_DAYS", values);
    }
    if (hours > 0) {
        const FormatArg values[] = {FormatArg(hours), FormatArg(minutes), FormatArg(whole)};
        return Translate("ID_STATS_TIME_FORMAT_HOURS", values);
    }
    const FormatArg values[] = {FormatArg(minutes), FormatArg(whole)};
    return Translate("ID_STATS_TIME_FORMAT_MINUTES", values);
}

std::string StatisticsScreen::FormatCompletion(int collected, int total)
{
    // Hundredths of a percent, rounded half away from zero; nothing to count is 0.00%.
    long long hundredths = 0;
    // Adding total before dividing by twice the total adds the half that rounds: 2 of 3 gives
    // (40000 + 3) / 6 = 6667, or 66.67%. The product is taken in long long because an int would
    // overflow from 107375 words. The check on total also guards the division.
    if (total > 0 && collected > 0)
        hundredths = (static_cast<long long>(collected) * 20000 + total) / (2LL * total);
    char percent[32];
    // Built from integers so that the culture's decimal separator plays no part. The remainder is
    // padded to two digits: 1205 becomes 12.05%, not 12.5%.
    std::snprintf(percent, sizeof percent, "%lld.%02lld%%", hundredths / 100, hundredths % 100);
    const std::string shown(percent);
    const std::string found = FormatQuantity(collected);
    const std::string all = FormatQuantity(total);
    const FormatArg values[] = {FormatArg(shown), FormatArg(found), FormatArg(all)};
    return Translate("ID_STATS_DICTIONARY_COMPLETION_FORMAT", values);
}
