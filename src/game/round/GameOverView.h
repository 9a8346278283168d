#pragma once
// The results screen as the player sees it: the score counting up (a new high score in
// gold), the example word of the set left unsolved in tiles with the count of its other
// words, the ticker (a tip, a new achievement or a leaderboard move) and Continue. Made
// for every finished round as the stored template "Templates/GameOver", with the screen's
// and the ticker's animation graphs. Main thread only.

namespace Engine {
class GameObject;
}

namespace GameOverView {

inline constexpr const char* c_templateName = "Templates/GameOver";

Engine::GameObject& Build(Engine::GameObject& parent);

} // namespace GameOverView
