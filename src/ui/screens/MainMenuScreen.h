#pragma once
// The home screen, "Menu/MainMenu": a top panel with one of three faces (the title, the
// friends' leaderboard around the player with the leader in a header row, or an offer to
// connect the social network), the lifetime high score, the start button and a menu strip
// that can be raised or lowered, with "new" badges. Entering it refreshes the remote
// configuration, the leaderboard and the banner advert, and tells listeners. The back key
// asks whether to quit.
//
// Row templates are stored templates named by resource ("Templates/LeaderboardEntry",
// "Templates/LeaderboardUpsell") unless the scene sets others. Nodes are found by the
// paths below under the screen. Main thread only; a scene component.

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "ui/flow/UISceneBase.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Engine {
class Animator;
class GameObject;
} // namespace Engine
class LeaderboardUIEntry;
namespace Quendle::Social {
class FacebookRequest;
}

class MainMenuScreen : public UISceneBase {
    ENGINE_COMPONENT(MainMenuScreen, "MainMenuScreen")

public:
    static constexpr int top_panel_id_title = 0;
    static constexpr int top_panel_id_leaderboard = 1;
    static constexpr int top_panel_id_connect = 2;
    static constexpr int c_maxBodyRows = 20;

    static void BindMembers(Engine::TypeBinder<MainMenuScreen>& binder);

    void OnScreenEntry();
    void OnButtonPress_GameStart();
    void OnButtonPress_ToggleMenu();
    void SetMenuUp(bool up) { menu_up = up; }
    void OnButtonPress_ConnectToFacebook();
    void OnButtonPress_InviteFriends();
    // Sends the invite (an app request to the player's friends) unless `login`, the
    // sign-in waited for, is unfinished or failed.
    static void DoInviteFriends(const Quendle::Social::FacebookRequest* login);
    void HandleBackButton() override;
    bool ShouldShowTitleOverride() const;
    void ShowTitlePanel();
    void ShowConnectUpsellPanel();
    void ShowLeaderboardPanel();
    void UpdateHighScoreDisplay();
    void RefreshBannerAdvertState();
    void RefreshCallouts();
    void StripLeaderboard();
    void OnLoginStateChanged(bool loggedIn);
    void OnLoginFailed();
    void OnLeaderboardStateChanged(int board);
    // A picture arrived: the row showing that player (if any) shows it.
    void OnProfileImageDownloaded(const ProfileImageManager::ProfileImage& picture);

    // The window of body rows for `count` rows with the player at `player` (-1: absent),
    // and the scroll target that goes with it.
    struct RowWindow {
        int first = 1;
        int last = 0;
        float scroll = 1.0f;
    };
    static RowWindow BodyRows(int count, int player);

    static Engine::Event<>& OnMainMenuEnter();

    bool first_entry = true;
    Engine::Handle<Engine::Animator> top_panel_animator;
    Engine::Handle<Engine::GameObject> leaderboard_panel;
    Engine::Handle<Engine::GameObject> leaderboard_container;
    Engine::Handle<LeaderboardUIEntry> leaderboard_first_entry;
    Engine::Handle<Engine::Animator> menustrip_animator;
    std::string m_rowTemplate = "Templates/LeaderboardEntry";
    std::string m_inviteRowTemplate = "Templates/LeaderboardUpsell";
    bool menu_up = false;
    float leaderboard_panel_target_pos = 1.0f;
    bool update_leaderboard_panel_on_active = false;
    std::map<double, Engine::Handle<LeaderboardUIEntry>> leaderboard_objects;

protected:
    void Start() override;
    void Update() override;

private:
    void ChooseAfterSignIn();
    void SetPanel(std::string_view state, int id);
};
