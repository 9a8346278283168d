/*
 * Builds the debug screen's nodes under the menu and wires its buttons, by method name, to a
 * single DebugScreen component. Two tables drive the work: the switch rows pair by position with
 * DebugScreen::c_items, while the action rows carry their own node names. A button may pass a
 * stored number to its handler, which is how several rows share one method. The finished tree is
 * handed back inactive.
 */
#include "ui/screens/DebugView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/DebugScreen.h"
#include "ui/screens/SettingsView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::GameObject;
using SettingsView::Bind;

constexpr float c_debugRow = 120.0f;

} // namespace

namespace DebugView {

GameObject& Build(GameObject& menu)
{
    GameObject& screen = SettingsView::Screen(menu, "Debug");
    auto& debug = screen.AddComponent<DebugScreen>();
    SettingsView::Header(screen, debug, "ID_SETTINGS_DEBUG", "common_back");
    GameObject& content = SettingsView::Column(screen, 1860.0f, 16.0f);

    struct Toggle {
        const char* label;
        const char* method;
        Engine::ArgumentValue argument;
    };
    // Row i labels and wires item i of c_items, so both lists must be reordered together. The
    // argument is the handler's own number and not the row index: the push opt-in row is index 8
    // but passes 4.
    const Toggle toggles[DebugScreen::c_items.size()] = {
        {"Slow game timer (200 s)", "OnButtonClick_ToggleSlowGameTimer", {}},
        {"Easy speed bonuses (4 s)", "OnButtonClick_ToggleEasyBonuses", {}},
        {"Text language overlay", "OnButtonClick_ToggleLOCDebug", {}},
        {"Achievement debug buttons", "OnButtonClick_ToggleAchievementsDebug", {}},
        {"Deal special Spanish letters", "OnButtonClick_UseSpanishSpecialWords", {}},
        {"Always: reward pop-up", "OnButtonClick_EnableDisableUpsellStat", 0},
        {"Always: interstitial advert", "OnButtonClick_EnableDisableUpsellStat", 1},
        {"Always: rate prompt", "OnButtonClick_EnableDisableUpsellStat", 2},
        {"Always: push opt-in", "OnButtonClick_EnableDisableUpsellStat", 4},
        {"Always: connect offer", "OnButtonClick_EnableDisableUpsellStat", 5},
        {"Every word sponsored", "OnButtonClick_ToggleAllWordsBrandCampaign", {}},
        {"Rewards network words", "OnButtonClick_ToggleAllWordsLootsie", {}},
    };
    for (std::size_t i = 0; i < DebugScreen::c_items.size(); ++i) {
        // Copied because Row takes a C string. The push item's trailing blank survives into the
        // node name, so a lookup has to include it.
        const std::string item(DebugScreen::c_items[i]);
        GameObject& row = SettingsView::Row(content, item.c_str(), toggles[i].label, true, c_debugRow);
        // The switch fills the right-hand 240 units of the row. DebugScreen reaches its animator
        // through the name "ToggleButton".
        GameObject& node = Place("ToggleButton", row, SettingsView::c_rowWidth - 240.0f, 0.0f, 240.0f, c_debugRow);
        Engine::Button& button = SettingsView::Switch(node);
        Bind(button.AddClickBinding(debug, toggles[i].method, toggles[i].argument));
    }

    struct Action {
        const char* name;
        const char* label;
        const char* method;
        Engine::ArgumentValue argument;
    };
    // The 50 in a label is plain text and the 50 beside it is what the handler receives, so change
    // both together.
    const Action actions[] = {
        {"ResetProfileButton", "Reset profile", "OnButtonClick_ResetProfile", {}},
        {"ResetAchievementsButton", "Reset achievements", "OnButtonClick_ResetAchievements", {}},
        {"CollectAllWordsButton", "Collect every English word", "OnButtonClick_CollectAllWords", {}},
        {"CollectAllWordsSPButton", "Collect every Spanish word", "OnButtonClick_CollectAllWordsSP", {}},
        {"CollectRandomWordsButton", "Collect 50 English words", "OnButtonClick_CollectRandomWords", 50},
        {"CollectRandomWordsSPButton", "Collect 50 Spanish words", "OnButtonClick_CollectRandomWordsSP", 50},
        {"AddWatchGameButton", "Add a watch game", "OnButtonClick_AddWatchGame", {}},
        {"ProcessWatchGamesButton", "Process watch games", "OnButtonClick_ProcessWatchGames", {}},
    };
    for (const Action& action : actions) {
        Engine::Button& button = SettingsView::LinkRow(content, action.name, action.label, true);
        // Two bindings on one button: the click sound is added first, then the action with its
        // argument.
        Bind(button.AddClickBinding(debug, "PlayAudio_MenuClick"));
        Bind(button.AddClickBinding(debug, action.method, action.argument));
    }
    screen.SetActive(false);
    return screen;
}

} // namespace DebugView
