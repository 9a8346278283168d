/*
 * Answers calls made by name from the window animator's graph and the UI by finding the node
 * concerned under the UI root and running the matching step on its screen component. Start caches
 * the animator, background, menu, shield and banner, and subscribes to the advert events.
 * OnAnimEvent_BootStart then launches the boot coroutine, which waits for remote settings,
 * initialises the managers and fires the trigger that leaves the boot state. The game and results
 * screens are built afresh from templates each time the graph asks for them, while the other
 * screens are looked up by path. Control returns to the graph through triggers on the shared
 * animator.
 */
#include "ui/flow/UIController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "online/leaderboards/BackendUser.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "core/logging/ClassicLog.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/round/GameController.h"
#include "game/round/GameOverScreen.h"
#include "game/settings/RemoteConfigSettings.h"
#include "online/profile/ProfileManager.h"
#include "services/ads/AdManager.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/prompts/UpsellManager.h"
#include "ui/screens/AchievementsScreen.h"
#include "ui/screens/DefinitionPopup.h"
#include "ui/screens/DictionaryScreen.h"
#include "ui/prompts/FacebookConnectUpsellScreen.h"
#include "ui/prompts/PushNotificationUpsellScreen.h"
#include "ui/prompts/RateGameUpsellScreen.h"
#include "ui/screens/CreditsScreen.h"
#include "ui/screens/DebugScreen.h"
#include "ui/screens/LanguageScreen.h"
#include "online/share/SocialShareScreen.h"
#include "ui/screens/MainMenuScreen.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/screens/StatisticsScreen.h"

#include <memory>
#include <string>

// The strings are the names by which methods are called from outside C++, so renaming a method
// here without changing its callers breaks the call without a compile error.
// OnInterstitialAdvertFinished and OnKiipPoptartFinished are not registered, because they are
// reached through the event subscriptions made in Start.
void UIController::BindMembers(Engine::TypeBinder<UIController>& binder)
{
    binder.Method("SetMainFlowTrigger", &UIController::SetMainFlowTrigger);
    binder.Method("ResetMainFlowTrigger", &UIController::ResetMainFlowTrigger);
    binder.Method("OnAnimEvent_DeactivateGameScreen", &UIController::OnAnimEvent_DeactivateGameScreen);
    binder.Method("OnAnimEvent_GameOverIntroFinished", &UIController::OnAnimEvent_GameOverIntroFinished);
    binder.Method("OnAnimEvent_DeactivateGameOverScreen", &UIController::OnAnimEvent_DeactivateGameOverScreen);
    binder.Method("DisableUIAnimator", &UIController::DisableUIAnimator);
    binder.Method("OnAnimEvent_BootStart", &UIController::OnAnimEvent_BootStart);
    binder.Method("RefreshBannerAdSizing", &UIController::RefreshBannerAdSizing);
    binder.Method("OnButtonPress_GameStart", &UIController::OnButtonPress_GameStart);
    binder.Method("TransitionBackgroundToRed", &UIController::TransitionBackgroundToRed);
    binder.Method("TransitionBackgroundToBeige", &UIController::TransitionBackgroundToBeige);
    binder.Method("TransitionBackgroundToYellow", &UIController::TransitionBackgroundToYellow);
    binder.Method("TransitionBackgroundToBlue", &UIController::TransitionBackgroundToBlue);
    binder.Method("TransitionBackgroundToGreen", &UIController::TransitionBackgroundToGreen);
    binder.Method("TransitionBackgroundToPurple", &UIController::TransitionBackgroundToPurple);
    binder.Method("ToggleLOCDebugMode", &UIController::ToggleLOCDebugMode);
    binder.Method("UpdateLOCDebugMode", &UIController::UpdateLOCDebugMode);
    binder.Method("OnButtonPress_PreviousLanguage", &UIController::OnButtonPress_PreviousLanguage);
    binder.Method("OnButtonPress_NextLanguage", &UIController::OnButtonPress_NextLanguage);
    binder.Method("ToggleAchievementDebugMode", &UIController::ToggleAchievementDebugMode);
    binder.Method("OnWindowEnter_MainMenu", &UIController::OnWindowEnter_MainMenu);
    binder.Method("OnWindowEnter_DictionaryScreen", &UIController::OnWindowEnter_DictionaryScreen);
    binder.Method("OnWindowExit_DictionaryScreen", &UIController::OnWindowExit_DictionaryScreen);
    binder.Method("OnWindowEnter_DefinitionPopup", &UIController::OnWindowEnter_DefinitionPopup);
    binder.Method("OnWindowExit_DefinitionPopup", &UIController::OnWindowExit_DefinitionPopup);
    binder.Method("OnWindowEnter_Settings", &UIController::OnWindowEnter_Settings);
    binder.Method("OnWindowEnter_Languages", &UIController::OnWindowEnter_Languages);
    binder.Method("OnWindowEnter_Credits", &UIController::OnWindowEnter_Credits);
    binder.Method("OnWindowEnter_Debug", &UIController::OnWindowEnter_Debug);
    binder.Method("OnWindowEnter_RateGameUpsell", &UIController::OnWindowEnter_RateGameUpsell);
    binder.Method("OnWindowEnter_FacebookConnectUpsell", &UIController::OnWindowEnter_FacebookConnectUpsell);
    binder.Method("OnWindowEnter_PushNotificationUpsell", &UIController::OnWindowEnter_PushNotificationUpsell);
    binder.Method("OnWindowEnter_SocialShare", &UIController::OnWindowEnter_SocialShare);
    binder.Method("OnAnimEvent_CreateGameScreen", &UIController::OnAnimEvent_CreateGameScreen);
    binder.Method("OnAnimEvent_StartGameScreenIntro", &UIController::OnAnimEvent_StartGameScreenIntro);
    binder.Method("OnAnimEvent_CreateGameOverScreen", &UIController::OnAnimEvent_CreateGameOverScreen);
    binder.Method("OnAnimEvent_SuspendGameOver", &UIController::OnAnimEvent_SuspendGameOver);
    binder.Method("OnAnimEvent_ResumeGameOver", &UIController::OnAnimEvent_ResumeGameOver);
    binder.Method("OnAnimEvent_RefreshDictionary", &UIController::OnAnimEvent_RefreshDictionary);
    binder.Method("OnWindowTransitionInEnd_InterstitialAdvert",
                  &UIController::OnWindowTransitionInEnd_InterstitialAdvert);
    binder.Method("OnWindowTransitionInEnd_KiipPoptart", &UIController::OnWindowTransitionInEnd_KiipPoptart);
    binder.Method("OnWindowEnter_Statistics", &UIController::OnWindowEnter_Statistics);
    binder.Method("OnWindowExit_Statistics", &UIController::OnWindowExit_Statistics);
    binder.Method("SetStatisticsFilter_LastGame", &UIController::SetStatisticsFilter_LastGame);
    binder.Method("SetStatisticsFilter_Overall", &UIController::SetStatisticsFilter_Overall);
    binder.Method("OnWindowEnter_AchievementsScreen", &UIController::OnWindowEnter_AchievementsScreen);
    binder.Method("OnWindowExit_Achievements", &UIController::OnWindowExit_Achievements);
}

// The menu's layout must be recorded before the closing RefreshBannerAdSizing call, which
// overwrites the same rectangle and works from the recorded values.
void UIController::Start()
{
    m_animator = gameObject().GetComponent<Engine::Animator>();
    if (const Engine::GameObject* background = gameObject().Find(c_backgroundPath))
        m_background = background->GetComponent<BackgroundScript>();
    m_menuNode = gameObject().Find(c_menuPath);
    m_inputShieldNode = gameObject().Find(c_inputShieldPath);
    // Without a menu or a RectTransform on it the recorded layout stays at zero, and
    // RefreshBannerAdSizing then finds no rectangle to change either.
    if (const Engine::GameObject* menu = m_menuNode.Get()) {
        if (const auto* rect = menu->GetComponent<Engine::RectTransform>()) {
            m_menuAnchoredPositionOriginal[0] = rect->anchoredPosition().x;
            m_menuAnchoredPositionOriginal[1] = rect->anchoredPosition().y;
            m_menuSizeDeltaOriginal[0] = rect->sizeDelta().x;
            m_menuSizeDeltaOriginal[1] = rect->sizeDelta().y;
        }
    }
    GameController::Instance();
    m_bannerNode = gameObject().Find(c_bannerPath);
    if (Quendle::Advertising::AdManager* ads = Quendle::Advertising::AdManager::Instance()) {
        // The callback captures a weak handle rather than this, since the advert manager may raise
        // the event after the controller is gone. In that case Get returns null and the event is
        // ignored.
        Engine::Handle<UIController> self(this);
        ads->EventInterstitialAdvertFinished.Add([self] {
            if (UIController* controller = self.Get())
                controller->OnInterstitialAdvertFinished();
        });
    }
    if (UpsellManager* upsell = UpsellManager::Instance()) {
        // Guarded by a weak handle for the same reason as the advert subscription above.
        Engine::Handle<UIController> self(this);
        upsell->EventKiipPoptartFinished.Add([self] {
            if (UIController* controller = self.Get())
                controller->OnKiipPoptartFinished();
        });
    }
    RefreshBannerAdSizing();
}

// Looks the node up on every call instead of caching it, because CreateScreen destroys and
// replaces screens and a kept pointer would dangle. Returns null both when the node is missing and
// when it lacks the component, so callers need a single test. The template is defined in this
// source file and can only be instantiated here.
template <typename Screen>
Screen* UIController::ScreenAt(std::string_view path) const
{
    Engine::GameObject* node = gameObject().Find(path);
    return node != nullptr ? node->GetComponent<Screen>() : nullptr;
}

// Reads the current advert state from the profile, so it has to be called again whenever
// ShouldShowBannerAdverts may have changed. A missing profile counts as no adverts, which gives
// the menu its full height and hides the banner.
void UIController::RefreshBannerAdSizing()
{
    const ProfileManager* profile = ProfileManager::Instance();
    const bool shown = profile != nullptr && profile->ShouldShowBannerAdverts();
    if (Engine::GameObject* menu = gameObject().Find(c_menuPath)) {
        if (auto* rect = menu->GetComponent<Engine::RectTransform>()) {
            if (shown) {
                rect->SetAnchoredPosition({m_menuAnchoredPositionOriginal[0], m_menuAnchoredPositionOriginal[1]});
                // The width keeps its recorded value and only the height term changes. For a menu
                // anchored to stretch vertically, -80 makes it 80 units shorter than its parent,
                // while the 0 in the other branch makes it exactly as tall.
                rect->SetSizeDelta({m_menuSizeDeltaOriginal[0], -80.0f});
            } else {
                rect->SetAnchoredPosition({m_menuAnchoredPositionOriginal[0], 0.0f});
                rect->SetSizeDelta({m_menuSizeDeltaOriginal[0], 0.0f});
            }
        }
    }
    // Falls back to a path lookup when the cached handle is empty, for instance when this is
    // called before Start has run.
    Engine::GameObject* banner = m_bannerNode.Get() != nullptr ? m_bannerNode.Get() : gameObject().Find(c_bannerPath);
    if (banner != nullptr)
        banner->SetActive(profile != nullptr && profile->ShouldShowBannerAdverts());
}

// Only prepares the game and fires no trigger of its own, unlike the new-player branch of
// DoBootSequence, which follows the same SetupGame call with "boot_to_game".
void UIController::OnButtonPress_GameStart()
{
    if (GameController* game = GameController::Instance())
        game->SetupGame(GameDefines::EGameMode::Normal);
}

namespace {

// Shared by the six colour methods below. An empty handle makes the request a no-op, and unlike
// WindowAnimator there is no fallback lookup, so colour changes requested before Start are
// dropped.
void Background(const Engine::Handle<BackgroundScript>& handle, BackgroundScript::BackgroundColour colour)
{
    if (BackgroundScript* background = handle.Get())
        background->TransitionToColour(colour);
}

} // namespace

// The colour is chosen by which method is called, so a caller that knows only a bound name needs
// to pass no argument.
void UIController::TransitionBackgroundToRed() { Background(m_background, BackgroundScript::BackgroundColour::Red); }
void UIController::TransitionBackgroundToBeige() { Background(m_background, BackgroundScript::BackgroundColour::Beige); }
void UIController::TransitionBackgroundToYellow()
{
    Background(m_background, BackgroundScript::BackgroundColour::Yellow);
}
void UIController::TransitionBackgroundToBlue() { Background(m_background, BackgroundScript::BackgroundColour::Blue); }
void UIController::TransitionBackgroundToGreen() { Background(m_background, BackgroundScript::BackgroundColour::Green); }
void UIController::TransitionBackgroundToPurple()
{
    Background(m_background, BackgroundScript::BackgroundColour::Purple);
}

// The flag flips even when the overlay node is missing, so IsLOCDebugModeEnabled reports the
// requested state and not what is visible.
void UIController::ToggleLOCDebugMode()
{
    m_DebugEnableLOCDebug = !m_DebugEnableLOCDebug;
    if (Engine::GameObject* overlay = gameObject().Find("Menu/LOCDebug"))
        overlay->SetActive(m_DebugEnableLOCDebug);
    // The label is refreshed only when the overlay is switched on, because the language may have
    // changed since it was last shown.
    if (m_DebugEnableLOCDebug)
        UpdateLOCDebugMode();
}

// Does not look at the debug flag, so the language buttons can call it at any time. Without a
// label node, a Text on it or a loaded string table, the label keeps its old text.
void UIController::UpdateLOCDebugMode()
{
    Engine::GameObject* node = gameObject().Find("Menu/LOCDebug/CurrentLanguage");
    Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
    if (text == nullptr)
        return;
    if (const auto* table = Data::Database::Instance().GetData<Data::StringTableData>())
        text->SetText(table->GetCurrentLanguage());
}

// The override is switched first, because UpdateLOCDebugMode reads the current language back from
// the string table and would otherwise show the previous one.
void UIController::OnButtonPress_PreviousLanguage()
{
    Data::StringTableData::SetOverrideLanguage_Previous();
    UpdateLOCDebugMode();
}

// Needs the same order as OnButtonPress_PreviousLanguage: change the override, then redraw the
// label.
void UIController::OnButtonPress_NextLanguage()
{
    Data::StringTableData::SetOverrideLanguage_Next();
    UpdateLOCDebugMode();
}

void UIController::OnWindowEnter_MainMenu()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowEnter_MainMenu");
    if (MainMenuScreen* screen = ScreenAt<MainMenuScreen>(c_mainMenuPath))
        screen->OnScreenEntry();
    // An animator trigger stays set until a transition consumes it. Clearing this one on arrival
    // at the main menu keeps a leftover from an earlier game setup from firing a transition the
    // next time a state waits for it.
    if (Engine::Animator* animator = WindowAnimator())
        animator->ResetTrigger("game_setup_complete");
}

// The dictionary, definition popup, statistics and achievements screens have both an entry and an
// exit handler, whereas the screens served by EnterScreen are told only about entry.
void UIController::OnWindowEnter_DictionaryScreen()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowEnter_DictionaryScreen");
    if (DictionaryScreen* screen = ScreenAt<DictionaryScreen>(c_dictionaryPath))
        screen->OnScreenEntry();
}

// Finds the screen again by path instead of relying on the entry call, so an exit without a
// preceding entry is still delivered to the screen.
void UIController::OnWindowExit_DictionaryScreen()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowExit_DictionaryScreen");
    if (DictionaryScreen* screen = ScreenAt<DictionaryScreen>(c_dictionaryPath))
        screen->OnScreenExit();
}

void UIController::OnWindowEnter_DefinitionPopup()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowEnter_DefinitionPopup");
    if (DefinitionPopup* screen = ScreenAt<DefinitionPopup>(c_definitionPopupPath))
        screen->OnScreenEntry();
}

void UIController::OnWindowExit_DefinitionPopup()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowExit_DefinitionPopup");
    if (DefinitionPopup* screen = ScreenAt<DefinitionPopup>(c_definitionPopupPath))
        screen->OnScreenExit();
}

// Common body of the handlers for screens that need nothing beyond their entry step. The handler
// argument is used only for the log text, so it has to be kept in step with the calling method's
// name by hand.
template <typename Screen>
void UIController::EnterScreen(std::string_view handler, std::string_view path)
{
    // Logged before the lookup, so the line appears even when the screen is missing. The
    // string_view is copied into a std::string because it cannot be joined to a literal with +.
    Quendle::Core::ClassicLog::Debug("UIController." + std::string(handler));
    if (Screen* screen = ScreenAt<Screen>(path))
        screen->OnScreenEntry();
}

void UIController::OnWindowEnter_Settings() { EnterScreen<SettingsScreen>("OnWindowEnter_Settings", "Menu/Settings"); }
void UIController::OnWindowEnter_Languages()
{
    EnterScreen<LanguageScreen>("OnWindowEnter_Languages", "Menu/Languages");
}
void UIController::OnWindowEnter_Credits() { EnterScreen<CreditsScreen>("OnWindowEnter_Credits", "Menu/Credits"); }
void UIController::OnWindowEnter_Debug() { EnterScreen<DebugScreen>("OnWindowEnter_Debug", "Menu/Debug"); }
void UIController::OnWindowEnter_RateGameUpsell()
{
    EnterScreen<RateGameUpsellScreen>("OnWindowEnter_RateGameUpsell", "Menu/RateGameUpsell");
}
void UIController::OnWindowEnter_FacebookConnectUpsell()
{
    EnterScreen<FacebookConnectUpsellScreen>("OnWindowEnter_FacebookConnectUpsell", "Menu/FacebookConnectUpsell");
}
void UIController::OnWindowEnter_PushNotificationUpsell()
{
    EnterScreen<PushNotificationUpsellScreen>("OnWindowEnter_PushNotificationUpsell", "Menu/PushNotificationUpsell");
}
void UIController::OnWindowEnter_SocialShare()
{
    EnterScreen<SocialShareScreen>("OnWindowEnter_SocialShare", "Menu/SocialShare");
}

// Each call destroys the previous game screen inside CreateScreen, so pointers into the old one
// are dead afterwards. OnGameScreenCreated is where the game controller receives the replacement.
// The intro is not started here but by a separate event, OnAnimEvent_StartGameScreenIntro, which
// lets the graph choose the moment.
void UIController::OnAnimEvent_CreateGameScreen()
{
    Engine::GameObject* screen = CreateScreen(c_gameScreenTemplate, "Game", c_gameScreenPath, 1);
    if (screen == nullptr)
        return;
    if (GameController* game = GameController::Instance())
        game->OnGameScreenCreated(*screen);
}

void UIController::OnAnimEvent_StartGameScreenIntro()
{
    if (GameController* game = GameController::Instance())
        game->StartIntro();
}

// The entry step runs directly on the new screen, as there is no window-enter handler for the
// results.
void UIController::OnAnimEvent_CreateGameOverScreen()
{
    Engine::GameObject* screen = CreateScreen(c_gameOverScreenTemplate, "GameOver", c_gameOverScreenPath, 2);
    if (screen == nullptr)
        return;
    if (GameOverScreen* results = screen->GetComponent<GameOverScreen>())
        results->OnScreenEntry();
}

// Suspend and resume act on the results screen already under the menu and create nothing. If it
// has not been built yet, the event has no effect.
void UIController::OnAnimEvent_SuspendGameOver()
{
    if (GameOverScreen* screen = ScreenAt<GameOverScreen>(c_gameOverScreenPath))
        screen->OnAnimEvent_Suspend();
}

void UIController::OnAnimEvent_ResumeGameOver()
{
    if (GameOverScreen* screen = ScreenAt<GameOverScreen>(c_gameOverScreenPath))
        screen->OnAnimEvent_Resume();
}

// Boot loads the dictionary through Initialise; this event makes the manager load it again later
// in the run.
void UIController::OnAnimEvent_RefreshDictionary()
{
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->ReloadDictionaryWithConfig();
}

// The graph waits on the advert window until "common_back" is set. If an advert is shown,
// OnInterstitialAdvertFinished sets it when the advert ends. If there is no manager or
// ShowInterstitial returns false, no finish event can be counted on, so the trigger is set at once
// and the flow does not stall.
void UIController::OnWindowTransitionInEnd_InterstitialAdvert()
{
    Quendle::Advertising::AdManager* ads = Quendle::Advertising::AdManager::Instance();
    if (ads != nullptr && ads->ShowInterstitial())
        return;
    if (Engine::Animator* animator = WindowAnimator())
        animator->SetTrigger("common_back");
}

// Only logs. The way back from this window is OnKiipPoptartFinished, which runs from the upsell
// manager's event.
void UIController::OnWindowTransitionInEnd_KiipPoptart()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowTransitionInEnd_KiipPoptart");
}

// Second half of OnWindowTransitionInEnd_InterstitialAdvert, reached through the subscription made
// in Start.
void UIController::OnInterstitialAdvertFinished()
{
    Engine::Console::Info("UIController.OnInterstitialAdvertFinished");
    if (Engine::Animator* animator = WindowAnimator())
        animator->SetTrigger("common_back");
}

// The event can arrive when neither of these windows is showing, and "common_back" would then act
// on whatever screen is open or stay set for a later one. The trigger is therefore sent only if at
// least one of the two nodes is active itself. Both are searched for by name and not by a path
// under the UI root.
void UIController::OnKiipPoptartFinished()
{
    const Engine::GameObject* advert = Engine::GameObject::FindObjectByName("InterstitialAdvert");
    const Engine::GameObject* poptart = Engine::GameObject::FindObjectByName("KiipPoptart");
    if ((advert != nullptr && advert->activeSelf()) || (poptart != nullptr && poptart->activeSelf())) {
        if (Engine::Animator* animator = WindowAnimator())
            animator->SetTrigger("common_back");
    }
}

// Returns as soon as the coroutine is started. The graph has to stay in its boot state until the
// sequence fires one of its two closing triggers.
void UIController::OnAnimEvent_BootStart()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnAnimEvent_BootStart");
    StartCoroutine(DoBootSequence());
}

Engine::Task UIController::DoBootSequence()
{
    // Taken before the settings are initialised, so that step uses up the budget too, although it
    // is not cut short by it. With the default 3 seconds, an initialisation of 1 second leaves 2
    // seconds for both waits below together, and one of 3 seconds or more leaves none.
    const double startTime = Engine::Time::realtimeSinceStartup();
    if (RemoteConfigSettings* settings = RemoteConfigSettings::Instance())
        co_await settings->Initialise();

    const double budget = m_maxWaitForCorvaneRemoteConfig;
    const auto withinBudget = [startTime, budget] { return Engine::Time::realtimeSinceStartup() - startTime < budget; };
    // A zero or negative budget skips the waits and the settings reload altogether, and boot
    // continues with what Initialise provided.
    if (budget > 0.0) {
        // Fetches the connection anew on every check, since it may not exist yet when the wait
        // begins.
        const auto connectionReady = [] {
            const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
            return connection != nullptr && connection->IsReady();
        };
        // Readiness is tested first, so a connection that is already up costs no frame. Yielding
        // each frame keeps the app drawing while it waits.
        while (!connectionReady() && withinBudget())
            co_await Engine::NextFrame();
        // Runs whether the connection came up or the time ran out, so a timeout does not prevent
        // the reload.
        if (RemoteConfigSettings* settings = RemoteConfigSettings::Instance())
            settings->Reload();
        // The shared pointer keeps the service alive across the frames in which this coroutine is
        // suspended. It stays empty without a service manager, and the next loop is then skipped.
        std::shared_ptr<Quendle::Corvane::RemoteConfigService> rcs;
        if (const auto* services = Quendle::Corvane::CoreObjectManager::ServiceManager())
            rcs = services->GetService<Quendle::Corvane::RemoteConfigService>();
        while (rcs && !rcs->ConfigLoadedFromServer() && withinBudget())
            co_await Engine::NextFrame();
        rcs.reset();
    }

    // The managers start only after the waits, so that remote configuration that arrived in time
    // is in place before they initialise.
    if (DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->Initialise();
    ProfileManager* profile = ProfileManager::Instance();
    if (profile != nullptr)
        profile->Initialise();
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->Initialise();

    Engine::Animator* animator = WindowAnimator();
    // Must come after the profile's Initialise, since the answer is read from the profile. A
    // missing profile is treated like a new player and leads into the first game.
    if (profile != nullptr && profile->GetNUFComplete()) {
        Engine::Console::Info("!!!NUFComplete");
        if (animator != nullptr)
            animator->SetTrigger("boot_to_mainMenu");
    } else {
        Engine::Console::Info("!!!NUF NOT Complete");
        // The game is set up before the trigger is fired, so it is ready when the graph moves on
        // and asks for the game screen.
        if (GameController* game = GameController::Instance())
            game->SetupGame(GameDefines::EGameMode::Normal);
        if (animator != nullptr)
            animator->SetTrigger("boot_to_game");
    }
}

// Returns null if the menu or the template cannot be had, and callers must test for it. The old
// screen is already destroyed by then, so a failure leaves no screen at the path. The path must
// equal the menu path plus the name, as "Menu/Game" does for "Game", or later lookups and the next
// replacement would miss the node.
Engine::GameObject* UIController::CreateScreen(std::string_view templateName, std::string_view name,
                                               std::string_view path, int index)
{
    // Removed before the new one is added, so that two siblings never share the name and a path
    // lookup cannot return the outgoing screen.
    if (Engine::GameObject* old = gameObject().Find(path))
        Engine::DestroyImmediate(*old);
    Engine::GameObject* menu = gameObject().Find(c_menuPath);
    if (menu == nullptr)
        return nullptr;
    Engine::GameObject* screen = ScreenTemplates::Instantiate(templateName, *menu, index);
    if (screen == nullptr)
        return nullptr;
    // Needed for lookups by path, which go by node names and not by the template's name.
    screen->SetName(std::string(name));
    // Copies the main menu's edges so that the new screen covers the same area. If either
    // rectangle is missing, the template's own offsets stay.
    if (const Engine::GameObject* mainMenu = gameObject().Find(c_mainMenuPath)) {
        const auto* from = mainMenu->GetComponent<Engine::RectTransform>();
        auto* to = screen->GetComponent<Engine::RectTransform>();
        if (from != nullptr && to != nullptr) {
            to->SetOffsetMin(from->offsetMin());
            to->SetOffsetMax(from->offsetMax());
        }
    }
    // Resets any scale the copy picked up from the template or from being placed under the menu.
    screen->transform().localScale = {1.0f, 1.0f, 1.0f};
    screen->SetActive(true);
    // Advances the screen's own animator by a tiny step straight after activation, so that its
    // starting pose is applied now and not on a later update.
    if (Engine::Animator* animator = screen->GetComponent<Engine::Animator>())
        animator->Update(0.001f);
    return screen;
}

Engine::Animator* UIController::WindowAnimator()
{
    // Triggers may be fired in the frame the controller was created, before its start-up.
    if (m_animator.Get() == nullptr)
        m_animator = gameObject().GetComponent<Engine::Animator>();
    // Still null when the root has no animator, which is why every caller tests the result.
    return m_animator.Get();
}

// Without an animator the trigger is dropped, not stored for later.
void UIController::SetMainFlowTrigger(std::string_view trigger)
{
    Engine::Animator* animator = WindowAnimator();
    if (animator == nullptr)
        return;
    if (!animator->enabled())
        animator->SetEnabled(true);
    animator->SetTrigger(trigger);
}

// Enables a disabled animator even though it only clears a trigger, so calling it can set a
// stopped graph running again.
void UIController::ResetMainFlowTrigger(std::string_view trigger)
{
    Engine::Animator* animator = WindowAnimator();
    if (animator == nullptr)
        return;
    if (!animator->enabled())
        animator->SetEnabled(true);
    animator->ResetTrigger(trigger);
}

// Falls back to a path lookup while the cached handle is empty. A missing shield counts as
// inactive, so back-key handling in UISceneBase goes ahead without one.
bool UIController::IsInputShieldActive() const
{
    const Engine::GameObject* shield =
        m_inputShieldNode.Get() != nullptr ? m_inputShieldNode.Get() : gameObject().Find(c_inputShieldPath);
    return shield != nullptr && shield->activeSelf();
}

std::int32_t UIController::GetNextTipIndex()
{
    // The upper bound is exclusive, so the first tip lies between 0 and 9.
    if (current_tip_index == -1) {
        current_tip_index = Engine::Random::Range(0, NumTips);
        return current_tip_index;
    }
    // For a signed-in player 6 becomes 7 and is moved on to 8; for anyone else it becomes 7. After
    // 9 the value reaches 10 and wraps to 0.
    std::int32_t next = current_tip_index + 1;
    if (next == FacebookTipIndex && Quendle::Online::BackendUser::IsFacebookAuthenticated())
        ++next;
    // Tested after the skip, so the index would still wrap correctly if the skipped tip were the
    // last one.
    if (next >= NumTips)
        next = 0;
    current_tip_index = next;
    return current_tip_index;
}

// Hides the node but keeps it in the scene, where path lookups can still address it. The game and
// results screens are destroyed only when CreateScreen builds their successors.
void UIController::DeactivateNode(std::string_view path)
{
    if (Engine::GameObject* node = gameObject().Find(path))
        node->SetActive(false);
}

void UIController::OnAnimEvent_DeactivateGameScreen() { DeactivateNode(c_gameScreenPath); }

void UIController::OnAnimEvent_DeactivateGameOverScreen() { DeactivateNode(c_gameOverScreenPath); }

// Unlike SetMainFlowTrigger, this does not enable a disabled animator first.
void UIController::OnAnimEvent_GameOverIntroFinished()
{
    // The controller's own handlers set triggers on the graph directly.
    if (Engine::Animator* animator = WindowAnimator())
        animator->SetTrigger("gameOver_setup_complete");
}

// Pairs with OnWindowExit_Statistics; both find the screen by path when called.
void UIController::OnWindowEnter_Statistics()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowEnter_Statistics");
    if (StatisticsScreen* screen = ScreenAt<StatisticsScreen>(c_statisticsPath))
        screen->OnScreenEntry();
}

void UIController::OnWindowExit_Statistics()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowExit_Statistics");
    if (StatisticsScreen* screen = ScreenAt<StatisticsScreen>(c_statisticsPath))
        screen->OnScreenExit();
}

// Goes through the screen's own button handler, so a filter set from the graph or from a
// UISceneBase behaves like a press of the button.
void UIController::SetStatisticsFilter_LastGame()
{
    if (StatisticsScreen* screen = ScreenAt<StatisticsScreen>(c_statisticsPath))
        screen->OnButtonPress_FilterLastGame();
}

void UIController::SetStatisticsFilter_Overall()
{
    if (StatisticsScreen* screen = ScreenAt<StatisticsScreen>(c_statisticsPath))
        screen->OnButtonPress_FilterOverall();
}

void UIController::OnWindowEnter_AchievementsScreen()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowEnter_AchievementsScreen");
    if (AchievementsScreen* screen = ScreenAt<AchievementsScreen>(c_achievementsPath))
        screen->OnScreenEntry();
}

// Bound without the "Screen" suffix that the matching entry handler carries, so the two names
// cannot be derived from each other.
void UIController::OnWindowExit_Achievements()
{
    Quendle::Core::ClassicLog::Debug("UIController.OnWindowExit_Achievements");
    if (AchievementsScreen* screen = ScreenAt<AchievementsScreen>(c_achievementsPath))
        screen->OnScreenExit();
}
