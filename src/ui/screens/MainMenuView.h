#pragma once
// The main menu and the quit confirmation as the player sees them: the title spelled in
// letter tiles (or the friends' leaderboard, or the connect offer) in the top panel, the
// high score, a big Play button, the strip of round buttons with their "new" badges, and
// the rows of the leaderboard as the stored templates "Templates/LeaderboardEntry" and
// "Templates/LeaderboardUpsell". Main thread only.

namespace Engine {
class GameObject;
}

namespace MainMenuView {

inline constexpr const char* c_rowTemplate = "Templates/LeaderboardEntry";
inline constexpr const char* c_inviteRowTemplate = "Templates/LeaderboardUpsell";

// "MainMenu" under `menu`, with its screen component and animators.
Engine::GameObject& Build(Engine::GameObject& menu);
// "QuitPopup" under `menu`.
Engine::GameObject& BuildQuitPopup(Engine::GameObject& menu);
// The game's name in letter tiles, centred in `parent` at height `cy`.
void Title(Engine::GameObject& parent, float cy, float tile);

Engine::GameObject& BuildRow(Engine::GameObject& parent);
Engine::GameObject& BuildInviteRow(Engine::GameObject& parent);

} // namespace MainMenuView
