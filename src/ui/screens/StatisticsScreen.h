#pragma once
// The statistics screen, "Menu/Statistics": the player's figures in one of four views
// chosen by tabs (the last game, all games, the best game, companion-watch games), each a
// list of labelled rows built afresh under "ScrollRect/Content" whenever the view is shown
// and destroyed when the screen is left.
//
// Rows are the stored templates "Templates/StatisticsEntry" (a "Label" with a localised
// text and a "Value") and "Templates/StatisticsListEntry" (a "LabelHolder/Label" and lines
// "ValueLine0".. of four "Value0".."Value3" cells, its height set by a layout element; the
// lines after the first are copies of "Templates/StatisticsValueLine").
// The tabs are "Header/ButtonHolder/LastGameButton", "OverallButton", "BestGameButton" and
// "WatchButton", each showing selection through its animator's bool "on"; the selected one
// is not interactable. The view chosen survives leaving the screen (Overall at first).
//
// Numbers come from the lifetime, last/best-game and watch trackers and the dictionary;
// labels are localisation keys, times and the completion text formats of the game's string
// table. Counts are grouped in the current culture, averages have at most two decimals;
// the completion percentage is always "12.30%" (point, no space), and 0.00% with nothing to
// count. Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}

class StatisticsScreen : public UISceneBase {
    ENGINE_COMPONENT(StatisticsScreen, "StatisticsScreen")

public:
    enum class StatsFilter : std::int32_t { LastGame = 0, Overall = 1, BestGame = 2, Watch = 3 };

    static constexpr std::string_view c_simpleRowTemplate = "Templates/StatisticsEntry";
    static constexpr std::string_view c_listRowTemplate = "Templates/StatisticsListEntry";
    // One more line of four cells for a list row.
    static constexpr std::string_view c_lineTemplate = "Templates/StatisticsValueLine";
    static constexpr std::string_view c_contentPath = "ScrollRect/Content";
    static constexpr std::string_view c_scrollPath = "ScrollRect";
    static constexpr int c_valuesPerLine = 4;

    static void BindMembers(Engine::TypeBinder<StatisticsScreen>& binder);

    void OnScreenEntry();
    void OnScreenExit();
    void OnButtonPress_FilterLastGame();
    void OnButtonPress_FilterOverall();
    void OnButtonPress_FilterBestGame();
    void OnButtonPress_FilterWatch();
    // Chooses the view without rebuilding the list.
    void SetFilter(StatsFilter filter);
    void ApplyFilter();
    void StripList();
    void PopulateScreen();

    void AddSimpleEntry(const std::string& label, const std::string& value);
    void AddListEntry(const std::string& label, const std::vector<std::string>& values);

    // The integer grouped by the current culture, no decimals.
    static std::string FormatQuantity(std::int64_t n);
    // At most two decimals in the current culture.
    static std::string FormatAverage(float value);
    // Whole days, hours, minutes and seconds in the string table's formats; under a minute
    // the seconds with their fraction. Non-finite or negative times read as 0.
    static std::string FormatTime(float seconds);
    // The dictionary completion: the percentage with two decimals and a point, the found
    // count and the total, in the string table's completion format.
    static std::string FormatCompletion(int collected, int total);

    std::string m_simpleRowTemplate{c_simpleRowTemplate};
    std::string m_listRowTemplate{c_listRowTemplate};
    std::string m_lineTemplate{c_lineTemplate};
    Engine::Handle<Engine::GameObject> container_object;
    Engine::Handle<Engine::GameObject> filter_lastGame;
    Engine::Handle<Engine::GameObject> filter_overall;
    Engine::Handle<Engine::GameObject> filter_bestGame;
    Engine::Handle<Engine::GameObject> filter_watch;
    StatsFilter current_filter = StatsFilter::Overall;

private:
    void FindNodes();
    void AddRecordRows(bool bestGame);
};
