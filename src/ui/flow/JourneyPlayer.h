#pragma once
// A scripted player for the whole game, driving it as a person would: through the pointer
// (press and release over the on-screen letter tiles and buttons, one drag across the
// tiles) and the back key, never by calling the screens. It plays from the start-up
// through the first round (the tutorial on a first launch), the results (opening a word's
// definition and the share screen there, sharing a card), the main menu, the statistics and achievements, the settings
// (unlocking the debug screen and switching the rate prompt on there, in debug builds),
// the credits and the languages, and a second
// round to its results, rates the game when the prompt shows, goes back to the main menu,
// opens the dictionary and a found word's definition, then asks to quit and confirms.
// With a renderer and a folder it saves a picture of every screen and of each round in
// play ("boot.png", "round1.png", "results1.png", "share.png", "mainmenu.png", "leaderboard.png" when the friends'
// leaderboard shows, "stats.png",
// "achievements.png", "settings.png", "debug.png", "credits.png", "languages.png",
// "round2.png", "results2.png", "rate.png", "dictionary.png", "definition.png",
// "quit.png"); an offscreen renderer draws only the frames it saves. When adverts are due
// (a backend that serves them), it also saves the first full-screen advert
// ("interstitial.png"), which it closes with its close control, and the first main menu
// with a banner ("banner.png"). When a sponsored campaign runs, the debug screen makes
// every word of the second round count for it, and the campaign's banner on those results
// is saved too ("campaign_results.png").
//
// It runs as a task on its own component, frame by frame, so it works on virtual time
// (headless) and in the real window alike; the window must not feed the pointer from the
// mouse meanwhile. A step that waits longer than its limit fails the journey (logged).
// Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Task.h"
#include "engine/ui/Vector2.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Renderer;
} // namespace Engine

class JourneyPlayer : public Engine::Component {
    ENGINE_COMPONENT(JourneyPlayer, "JourneyPlayer")

public:
    static void BindMembers(Engine::TypeBinder<JourneyPlayer>&) {}

    // Starts the journey; `out` (kept) receives the report, `renderer` (kept, may be null)
    // draws the pictures saved into `captures` (may be empty: none saved).
    void Begin(std::ostream& out, Engine::Renderer* renderer, std::optional<std::filesystem::path> captures,
               bool confirmQuit = true);

    // Called right after each picture is saved, while the screen still shows it.
    void SetCaptureListener(std::function<void(const std::string& name, Engine::Renderer& renderer)> listener)
    {
        m_captureListener = std::move(listener);
    }

    bool Finished() const noexcept { return m_finished; }
    bool Failed() const noexcept { return m_failed; }
    // The window graph's current state, and the pictures saved so far.
    std::string WindowState() const;
    const std::vector<std::string>& Saved() const noexcept { return m_saved; }
    // The window states seen, in order, each once when entered.
    const std::vector<std::string>& StatesSeen() const noexcept { return m_statesSeen; }

    // The centre of a node on the screen, in pointer space.
    static Engine::Vector2 CentreOf(const Engine::GameObject& node);

protected:
    void Update() override;

private:
    Engine::Task Run();
    Engine::Task Frames(int count);
    Engine::Task Until(std::function<bool()> done, double seconds, std::string what);
    Engine::Task Tap(Engine::GameObject* node);
    Engine::Task TapPath(std::string path);
    Engine::Task PlayRound(int words, bool dragOne);
    Engine::Task VisitMenus();
    Engine::Task AnswerPrompt();
    // The second results' campaign banner, once it shows, when sponsored words were made.
    Engine::Task CaptureCampaignBanner();
    Engine::Task Capture(std::string name);
    // The results screen's definition popup, opened and closed with the back key.
    Engine::Task VisitResultsDefinition();
    // The share screen from the results: every card, a share, and back with the back key.
    Engine::Task VisitResultsShare();
    // "leaderboard.png" when the main menu shows the friends' leaderboard.
    Engine::Task CaptureLeaderboard();
    // From the main menu: the dictionary, a found word's definition, and back.
    Engine::Task VisitDictionary();
    // The achievements opened from the first results, and back with the back key.
    Engine::Task VisitResultsAchievements();
    // From the main menu: the statistics (every view) and the achievements (both tabs).
    Engine::Task VisitStatisticsAndAchievements();
    // Raises the main menu's strip of buttons unless it is up.
    Engine::Task OpenMenuStrip();
    // After the results: through a full-screen advert, when one shows, to the main menu.
    Engine::Task ToMainMenuPastAdvert(std::string what);
    // On the main menu: the banner, once it shows, the first time one is due.
    Engine::Task CaptureBanner();
    Engine::GameObject* Ui() const;

    std::ostream* m_out = nullptr;
    Engine::Renderer* m_renderer = nullptr;
    std::optional<std::filesystem::path> m_captures;
    bool m_confirmQuit = true;
    bool m_finished = false;
    bool m_failed = false;
    std::vector<std::string> m_saved;
    std::vector<std::string> m_statesSeen;
    std::function<void(const std::string&, Engine::Renderer&)> m_captureListener;
};
