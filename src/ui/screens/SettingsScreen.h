#pragma once
// The settings screen, "Menu/Settings": the sound-effects and music switches (profile
// settings the profile hands to the audio player), a contact link that opens the support
// page outside the app with the device's details in its query, the more-games page, and a
// hidden entry to the debug screen that shows once a hidden spot was pressed more than
// five times in this run (it then stays). The reward pop-up switch exists but is hidden on
// every refresh.
//
// Switch nodes are found by path under the screen ("ScrollRect/Content/SFXToggleButton",
// ".../MusicToggleButton", each with an animator that has the bool "on" and the states
// c_toggleOnState / c_toggleOffState, and a child "Text"). Entering the screen shows the
// switches in their state at once; pressing one animates. The more-games button is dimmed
// and disabled unless the network is online, and follows the network state by itself; it
// shows the more-games page: the one kept loaded by a WebUtil on the button when it has
// loaded (the screen rests, disabled, until that page is closed by its close button or the
// back key), otherwise in a web view of its own (one at a time: pressing again while it is
// open does nothing), which the screen owns and releases once the player has closed it. The
// support link is opened only through the safe link opener. Main thread only; a scene
// component.

#include "core/platform/WebView.h"
#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Promotion {
class WebUtil;
}

class SettingsScreen : public UISceneBase {
    ENGINE_COMPONENT(SettingsScreen, "SettingsScreen")

public:
    static constexpr std::string_view c_toggleOnState = "ui_buttonToggle_on";
    static constexpr std::string_view c_toggleOffState = "ui_buttonToggle_off";
    static constexpr std::string_view c_sfxToggle = "ScrollRect/Content/SFXToggleButton";
    static constexpr std::string_view c_musicToggle = "ScrollRect/Content/MusicToggleButton";
    static constexpr std::string_view c_kiipToggle = "ScrollRect/Content/KiipToggleButton";
    static constexpr std::string_view c_moreGamesButton = "ScrollRect/Content/MoreGamesButton";
    static constexpr std::string_view c_debugButton = "ScrollRect/Content/DebugScreenButton";

    static void BindMembers(Engine::TypeBinder<SettingsScreen>& binder);

    void OnScreenEntry();
    void RefreshButtonStates(bool transition);
    void OnButtonClick_ToggleSFXEnabled();
    void OnButtonClick_ToggleMusicEnabled();
    void OnButtonClick_ToggleKiipEnabled();
    void OnButtonShowHiddenDebug();
    void OnButtonClick_ContactUs();
    void OnButtonClick_MoreGames();
    // The web view's closed event: the view is disposed now and released at the next frame
    // (the event is raised from inside the view).
    void OnMoreGamesClosed();
    void OnButtonClick_GooglePlayGames() {}
    void OnNetworkStateChanged(int status);
    void EnableSelf() { SetEnabled(true); }

    // The support page's address followed by the query: os, osversion, device, locale,
    // appname, bundleversion, datetime (local, "dd-MM-yyyy HH:mm"), facebook_connected, and
    // currentid when the profile has a backend user; values form-encoded. Empty (logged)
    // when no support page is configured.
    static std::string SupportLink();

    ~SettingsScreen() override;

    // The open more-games page, or none.
    std::unique_ptr<Quendle::Core::WebView> m_moreGames;
    // Presses of the hidden spot since the app started.
    int m_debugShow = 0;

protected:
    void Start() override;
    void Update() override;

private:
    // The more-games page kept loaded on the more-games button, when there is one.
    Quendle::Promotion::WebUtil* MoreGamesPage();
    void RefreshToggle(std::string_view path, bool on, bool transition);

    bool m_releaseMoreGames = false;
};
