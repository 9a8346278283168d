/*
 * Builds the game's scene in code: the graph that decides which window shows, the long-lived
 * services and the tree of UI nodes. The graph sits on the UI root's animator; triggers move it
 * from window to window, and its clips switch nodes on and off and raise named events at set
 * times. Clips find nodes by path under that root, so the names given in Build and the paths used
 * in WindowGraph have to change together. The screens' own view classes add their templates,
 * windows and nodes through calls made here.
 */
#include "ui/flow/GameScene.h"

#include "backend/login/AuthServiceManager.h"
#include "backend/login/GUIDAuthHandler.h"
#include "backend/services/LocalisedForcedUpgradeHandler.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/CorvaneManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/GameController.h"
#include "game/round/GameOverView.h"
#include "game/round/GameScreenView.h"
#include "game/round/LetterColours.h"
#include "engine/platform/DataFolder.h"
#include "online/social/DesktopFacebookSdk.h"
#include "online/social/FacebookAuthHandler.h"
#include "online/social/FacebookManager.h"
#include "online/share/SocialShareView.h"
#include "services/ads/DesktopAdProviders.h"
#include "services/promotion/CampaignViews.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/CorvaneServerSelector.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/flow/UIController.h"
#include "ui/prompts/PromptViews.h"
#include "ui/prompts/UpsellManager.h"
#include "ui/screens/AchievementsView.h"
#include "ui/screens/StatisticsView.h"
#include "ui/screens/MainMenuScreen.h"
#include "ui/screens/DefinitionPopupView.h"
#include "ui/screens/DictionaryView.h"
#include "ui/screens/MainMenuView.h"
#include "ui/screens/SettingsView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::Ease;
using Engine::GameObject;

const std::string c_group(Engine::CanvasGroup::c_fullTypeName);
const std::string c_mainMenuType(MainMenuScreen::c_fullTypeName);

// What every window state shows: the nodes it keeps active.
struct Shown {
    bool boot = false;
    bool mainMenu = false;
    bool quitPopup = false;
};

// Writes the boot panel and the quit popup as on or off in each clip it is given, so a state
// reached from several others does not inherit them. The main menu is written only when shown,
// because the clips that hide it differ: Game fades it out before switching it off, while Boot,
// GamePlaying and GameOver hold it off from their start.
void Windows(Engine::AnimationClip& clip, Shown shown)
{
    Hold(clip, "BootPanel", "", "active", shown.boot ? 1.0f : 0.0f);
    Hold(clip, "Menu/QuitPopup", "", "active", shown.quitPopup ? 1.0f : 0.0f);
    if (shown.mainMenu)
        Hold(clip, "Menu/MainMenu", "", "active", 1.0f);
}

} // namespace

namespace GameScene {

// Registers what is made by template name instead of being placed once. Build itself places no
// node for the game and game-over screens, only these templates; Build calls this before it
// creates its first node.
void RegisterTemplates()
{
    StatisticsView::RegisterTemplates();
    AchievementsView::RegisterTemplates();
    ScreenTemplates::Register(GameScreenView::c_templateName, &GameScreenView::Build);
    ScreenTemplates::Register(GameOverView::c_templateName, &GameOverView::Build);
    ScreenTemplates::Register(MainMenuView::c_rowTemplate, &MainMenuView::BuildRow);
    ScreenTemplates::Register(MainMenuView::c_inviteRowTemplate, &MainMenuView::BuildInviteRow);
    DictionaryView::RegisterTemplates();
    DefinitionPopupView::RegisterTemplates();
    SocialShareView::RegisterTemplates();
}

std::shared_ptr<const Engine::AnimatorController> WindowGraph()
{
    // Built by the static's initialiser on the first call and shared as const afterwards, so later
    // calls return the same graph. Inside, states and triggers are added before the transitions
    // that name them by string.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        RegisterProperties();
        // The main menu keeps its node (and its look) under the quit popup, but stops
        // answering the back key there.
        RegisterEnabled(c_mainMenuType.c_str());
        auto g = std::make_shared<Engine::AnimatorController>();

        auto boot = Clip("Boot", 0.4f);
        Windows(*boot, {.boot = true});
        Hold(*boot, "Menu/MainMenu", "", "active", 0.0f);
        Shield(*boot, 0.0f);
        Key(*boot, "BootPanel", c_group, "alpha", {{0.0f, 0.0f}, {0.4f, 1.0f}});
        Event(*boot, 0.0f, "TransitionBackgroundToRed");
        // Placed just after the event at 0 s, so the background has been asked for red before the
        // boot work begins.
        Event(*boot, 0.02f, "OnAnimEvent_BootStart");
        auto bootWait = Clip("BootWait", 0.9f, true);
        Windows(*bootWait, {.boot = true});
        Hold(*bootWait, "BootPanel", c_group, "alpha", 1.0f);
        // Each dot pulses 0.15 s after the one before. Dot 2 has `at` 0.3: it starts to grow at
        // 0.45 s, peaks at 0.6 s and is small again at 0.75 s. The first and last keys are equal,
        // so the clip repeats without a jump. A fourth dot would finish exactly on the last key at
        // 0.9 s, so more dots need a longer clip.
        for (int i = 0; i < 3; ++i) {
            const float at = 0.15f * static_cast<float>(i);
            Key(*bootWait, "BootPanel/Dots/Dot" + std::to_string(i), "", "localScale",
                {{0.0f, 0.7f, 0.7f, 1.0f, 0.0f, Ease::EaseInOut},
                 {at + 0.15f, 0.7f, 0.7f, 1.0f, 0.0f, Ease::EaseInOut},
                 {at + 0.3f, 1.25f, 1.25f, 1.0f, 0.0f, Ease::EaseInOut},
                 {at + 0.45f, 0.7f, 0.7f, 1.0f, 0.0f, Ease::EaseInOut},
                 {0.9f, 0.7f, 0.7f, 1.0f}});
        }

        auto mainMenu = Clip("MainMenu", 0.35f);
        Windows(*mainMenu, {.mainMenu = true});
        // The fade and the scaling end at 0.3 s, inside the 0.35 s clip, so both are complete when
        // the graph moves on to MainMenuIdle.
        Key(*mainMenu, "Menu/MainMenu", c_group, "alpha", {{0.0f, 0.0f}, {0.3f, 1.0f}});
        Key(*mainMenu, "Menu/MainMenu", "", "localScale", {{0.0f, 0.96f, 0.96f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
        // QuitPopup and QuitPopupClose switch this component off, so both main menu states have to
        // switch it on again.
        Hold(*mainMenu, "Menu/MainMenu", c_mainMenuType, "enabled", 1.0f);
        Shield(*mainMenu, 0.3f);
        Event(*mainMenu, 0.0f, "TransitionBackgroundToRed");
        Event(*mainMenu, 0.01f, "OnWindowEnter_MainMenu");
        auto mainMenuIdle = Clip("MainMenuIdle", 0.0f);
        Windows(*mainMenuIdle, {.mainMenu = true});
        // Set outright, not left over from the MainMenu clip, because QuitPopupClose leads
        // straight here without playing that clip.
        Hold(*mainMenuIdle, "Menu/MainMenu", c_group, "alpha", 1.0f);
        Hold(*mainMenuIdle, "Menu/MainMenu", c_mainMenuType, "enabled", 1.0f);
        Shield(*mainMenuIdle, 0.0f);

        auto quitPopup = Clip("QuitPopup", 0.25f);
        Windows(*quitPopup, {.mainMenu = true, .quitPopup = true});
        Hold(*quitPopup, "Menu/MainMenu", c_mainMenuType, "enabled", 0.0f);
        Key(*quitPopup, "Menu/QuitPopup", c_group, "alpha", {{0.0f, 0.0f}, {0.2f, 1.0f}});
        Key(*quitPopup, "Menu/QuitPopup/Panel", "", "localScale",
            {{0.0f, 0.85f, 0.85f, 1.0f}, {0.25f, 1.0f, 1.0f, 1.0f}});
        Shield(*quitPopup, 0.0f);
        auto quitClose = Clip("QuitPopupClose", 0.18f);
        // The menu stays off during the close as well, so it cannot answer the back key until the
        // popup has gone.
        Hold(*quitClose, "Menu/MainMenu", c_mainMenuType, "enabled", 0.0f);
        // The constant key keeps the popup active at full value until 0.17 s. Its fade ends at
        // 0.16 s, so the node goes only once it is transparent, and both changes fit in the 0.18 s
        // clip.
        Key(*quitClose, "Menu/QuitPopup", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.17f, 0.0f}});
        Key(*quitClose, "Menu/QuitPopup", c_group, "alpha", {{0.0f, 1.0f}, {0.16f, 0.0f}});
        Shield(*quitClose, 0.18f);

        // Hands over from the menu to the round in steps: the menu fades for 0.2 s, the game
        // screen is created behind that fade at 0.05 s, and its intro starts at 0.3 s when the
        // menu is off. The shield is on throughout. No transition below leaves this state on time
        // alone: it waits for game_setup_complete or for a trigger that ends the round.
        auto game = Clip("Game", 0.5f);
        Windows(*game, {});
        Key(*game, "Menu/MainMenu", c_group, "alpha", {{0.0f, 1.0f}, {0.2f, 0.0f}});
        Key(*game, "Menu/MainMenu", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.2f, 0.0f}});
        Hold(*game, "InputShield", "", "active", 1.0f);
        Event(*game, 0.0f, "TransitionBackgroundToBeige");
        Event(*game, 0.05f, "OnAnimEvent_CreateGameScreen");
        Event(*game, 0.3f, "OnAnimEvent_StartGameScreenIntro");
        auto gamePlaying = Clip("GamePlaying", 0.0f);
        Windows(*gamePlaying, {});
        // Game can be left before its 0.2 s key switches the menu off, so the menu is held off
        // here as well.
        Hold(*gamePlaying, "Menu/MainMenu", "", "active", 0.0f);
        Shield(*gamePlaying, 0.0f);

        auto gameOver = Clip("GameOver", 0.3f);
        Windows(*gameOver, {});
        Hold(*gameOver, "Menu/MainMenu", "", "active", 0.0f);
        // Input stays shielded in this state; the move to GameOverIdle waits for
        // gameOver_setup_complete, not for the end of the 0.3 s clip.
        Hold(*gameOver, "InputShield", "", "active", 1.0f);
        Event(*gameOver, 0.0f, "TransitionBackgroundToBlue");
        Event(*gameOver, 0.02f, "OnAnimEvent_CreateGameOverScreen");
        auto gameOverIdle = Clip("GameOverIdle", 0.0f);
        Windows(*gameOverIdle, {});
        Shield(*gameOverIdle, 0.0f);

        // A waiting state with no window of its own. It holds the shield up while the game decides
        // which prompt, advert or menu comes next, and one of the triggers below leads out. It
        // does not call Windows, so it writes nothing about the boot panel, the popup or the menu.
        auto chooser = Clip("UpsellChooser", 0.0f);
        Hold(*chooser, "InputShield", "", "active", 1.0f);
        auto interstitial = Clip("InterstitialAdvert", 0.1f);
        Hold(*interstitial, "InputShield", "", "active", 1.0f);
        // Raised at the clip's last moment, 0.1 s in, when the shield is already up.
        Event(*interstitial, 0.1f, "OnWindowTransitionInEnd_InterstitialAdvert");

        g->AddState("Boot", boot);
        g->AddState("BootWait", bootWait);
        g->AddState("MainMenu", mainMenu);
        g->AddState("MainMenuIdle", mainMenuIdle);
        g->AddState("QuitPopup", quitPopup);
        g->AddState("QuitPopupClose", quitClose);
        g->AddState("Game", game);
        g->AddState("GamePlaying", gamePlaying);
        g->AddState("GameOver", gameOver);
        g->AddState("GameOverIdle", gameOverIdle);
        g->AddState("UpsellChooser", chooser);
        g->AddState("InterstitialAdvert", interstitial);
        // Transitions refer to these names by string, as does the code that fires them, so a
        // rename has to be made in each place.
        for (const char* trigger :
             {"boot_to_mainMenu", "boot_to_game", "game_setup_complete", "game_to_gameOver", "game_to_mainMenu",
              "gameOver_setup_complete", "gameOver_to_upsell", "to_rateGameUpsell", "to_facebookConnectUpsell",
              "to_pushNotificationUpsell", "to_kiipPoptart", "to_interstitialAdvert", "gameOver_to_mainMenu",
              "to_achievements", "to_languages", "to_definitionPopup", "mainMenu_to_quitPopup", "common_back",
              "mainMenu_to_game", "quitPopup_to_mainMenu"})
            g->AddTrigger(trigger);

        Add(*g, After("Boot", "BootWait"));
        // Both boot states answer both triggers, so a start-up that finishes within the first 0.4
        // s need not wait for the dots. The loops below pair an entry clip with its resting state
        // for the same reason: a tap during the entry still counts.
        for (const char* from : {"Boot", "BootWait"}) {
            Add(*g, On(from, "MainMenu", "boot_to_mainMenu", 0.0f));
            Add(*g, On(from, "Game", "boot_to_game", 0.0f));
        }
        Add(*g, After("MainMenu", "MainMenuIdle"));
        for (const char* from : {"MainMenu", "MainMenuIdle"}) {
            Add(*g, On(from, "Game", "mainMenu_to_game"));
            Add(*g, On(from, "QuitPopup", "mainMenu_to_quitPopup"));
        }
        Add(*g, On("QuitPopup", "QuitPopupClose", "quitPopup_to_mainMenu"));
        // Goes to the idle state and not to MainMenu, so closing the popup neither fades the menu
        // in again nor raises OnWindowEnter_MainMenu a second time.
        Add(*g, After("QuitPopupClose", "MainMenuIdle"));
        Add(*g, On("Game", "GamePlaying", "game_setup_complete"));
        for (const char* from : {"Game", "GamePlaying"}) {
            Add(*g, On(from, "GameOver", "game_to_gameOver"));
            Add(*g, On(from, "MainMenu", "game_to_mainMenu"));
        }
        Add(*g, On("GameOver", "GameOverIdle", "gameOver_setup_complete"));
        for (const char* from : {"GameOver", "GameOverIdle"}) {
            Add(*g, On(from, "MainMenu", "gameOver_to_mainMenu"));
            Add(*g, On(from, "UpsellChooser", "gameOver_to_upsell"));
        }
        Add(*g, On("UpsellChooser", "InterstitialAdvert", "to_interstitialAdvert"));
        // The views extend this same graph, and by now the base states and triggers exist for
        // their transitions to name.
        StatisticsView::AddWindows(*g);
        AchievementsView::AddWindows(*g);
        // The reward pop-up is never available; its turn leads straight on to the main menu.
        for (const char* trigger : {"to_kiipPoptart", "gameOver_to_mainMenu"})
            Add(*g, On("UpsellChooser", "MainMenu", trigger));
        PromptViews::AddWindows(*g);
        SettingsView::AddWindows(*g);
        Add(*g, On("InterstitialAdvert", "MainMenu", "common_back"));
        DictionaryView::AddWindows(*g);
        DefinitionPopupView::AddWindows(*g);
        SocialShareView::AddWindows(*g);
        return g;
    }();
    return graph;
}

// The login providers on the backend's node, and the social client over the development
// server's stand-in network (the backend's address), initialised at once so a sign-in kept
// from the last run is back before the menu asks for friends.
static void BuildSocialNetwork(GameObject& backend)
{
    auto& providers = backend.AddComponent<Quendle::Corvane::AuthServiceManager>();
    providers.AddHandler(backend.AddComponent<Quendle::Corvane::GUIDAuthHandler>());
    providers.AddHandler(backend.AddComponent<Quendle::Social::FacebookAuthHandler>());
    // Set before the manager's node is switched on below, since the manager initialises on start.
    // The settings are read when the factory is called, not here; if there are none, the client
    // gets an empty server address.
    Quendle::Social::FacebookManager::SetDefaultSdkFactory([] {
        const std::shared_ptr<Quendle::Corvane::ConnectionConfig> config = Quendle::Corvane::ConnectionConfig::Production();
        return std::make_shared<Quendle::Social::DesktopFacebookSdk>(config ? config->ServerURL : std::string(),
                                                                     Engine::DataFolder::Path());
    });
    // The manager's node outlives scene changes, so a later Build finds it here and keeps it with
    // its sign-in state.
    if (!Engine::GameObject::FindObjectsOfType<Quendle::Social::FacebookManager>().empty())
        return;
    GameObject& social = GameObject::Create(std::string(Quendle::Social::FacebookManager::c_objectName));
    // Kept inactive while the component is added and its fields are set, so that it starts with
    // the permissions and the init flag already in place.
    social.SetActive(false);
    auto& manager = social.AddComponent<Quendle::Social::FacebookManager>();
    // The profile's read permissions: the social login is asked once, here.
    manager.m_requiredPermissions = "public_profile,user_friends";
    manager.m_initOnStart = true;
    GameObject::DontDestroyOnLoad(social);
    social.SetActive(true);
}

// Sets up the services first and the UI tree after them, then returns the UI root. The services
// tested with Exists are made only when absent, so one that is already running keeps its state;
// the event system, the backend node and the UI root are created on each call.
GameObject& Build()
{
    RegisterTemplates();
    GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();

    GameObject& backend = GameObject::Create("Corvane");
    // Made before the manager, which receives a handle to it.
    auto& upgrade = backend.AddComponent<Quendle::Corvane::AppIntegration::LocalisedForcedUpgradeHandler>();
    upgrade.SetTitle("ID_FORCE_UPGRADE_TITLE");
    upgrade.SetBody("ID_FORCE_UPGRADE_BODY");
    upgrade.SetButton("ID_FORCE_UPGRADE_BUTTON");
    auto& manager = backend.AddComponent<Quendle::Corvane::CorvaneManager>();
    manager.m_upgradeHandler = Engine::Handle<Quendle::Corvane::AppIntegration::ForceUpgradeHandler>(&upgrade);
    // This and the checker look for the manager on their own node when they start or wake, so both
    // belong on this node and after the manager. A checker that woke without one would not
    // subscribe and would go on reporting false.
    backend.AddComponent<CorvaneServerSelector>();
    backend.AddComponent<CorvaneInitialisationChecker>();
    BuildSocialNetwork(backend);

    if (!GameController::Exists()) {
        GameObject& round = GameObject::Create("GameController");
        round.AddComponent<LetterColours>();
        round.AddComponent<GameController>();
    }
    // The long-lived services may already be up (the audio player starts with the app).
    if (!AudioController::Exists())
        GameObject::Create("AudioController").AddComponent<AudioController>();
    if (!UpsellManager::Exists())
        GameObject::Create("UpsellManager").AddComponent<UpsellManager>();
    if (!Quendle::Advertising::Advertising::Exists()) {
        auto& adverts = GameObject::Create("Advertising").AddComponent<Quendle::Advertising::Advertising>();
        adverts.ProviderCollection = Quendle::Advertising::DesktopAdProviders::Make();
    }

    GameObject& ui = GameObject::Create("UI");
    ui.AddComponent<Engine::Canvas>();
    // Clip paths such as "Menu/MainMenu" start from this node, so the panels below have to be its
    // children under exactly those names.
    ui.AddComponent<Engine::Animator>(WindowGraph());

    GameObject& background = Stretch("Background", ui);
    Fill(background, BackgroundScript::bg_colour_red).SetFillWindow(true);
    background.AddComponent<BackgroundScript>();

    GameObject& boot = Stretch("BootPanel", ui);
    boot.AddComponent<Engine::CanvasGroup>();
    MainMenuView::Title(boot, 860.0f, 132.0f);
    GameObject& dots = Place("Dots", boot, 440.0f, 1080.0f, 200.0f, 60.0f);
    // Centres fall at 40, 100 and 160 in the 200-wide row, evenly about its middle. The names Dot0
    // to Dot2 and the count of three match the loop that animates them in the BootWait clip.
    for (int i = 0; i < 3; ++i)
        Fill(Centre("Dot" + std::to_string(i), dots, 40.0f + 60.0f * static_cast<float>(i), 30.0f, 30.0f, 30.0f),
             WithAlpha(c_white, 0.9f), Engine::Image::c_shapeCircle)
            .SetRaycastTarget(false);

    GameObject& menu = Stretch("Menu", ui);
    // Starts inactive; the main menu clips switch it on.
    MainMenuView::Build(menu).SetActive(false);
    SettingsView::BuildMenus(menu);
    PromptViews::BuildPrompts(menu);
    MainMenuView::BuildQuitPopup(menu);
    // The result of Find is dereferenced at once, so this call and the two like it below have to
    // come after MainMenuView::Build, and the node has to keep the name "MainMenu".
    DictionaryView::WireMainMenuButton(*menu.Find("MainMenu"));
    DictionaryView::Build(menu);
    DefinitionPopupView::Build(menu);
    SocialShareView::Build(menu);
    // The text-language debug overlay: the string table's language, and buttons to step it.
    GameObject& languages = Place("LOCDebug", menu, 240.0f, 40.0f, 600.0f, 110.0f);
    Fill(languages, WithAlpha(c_ink, 0.75f), Engine::Image::c_shapePill);
    Label(Place("CurrentLanguage", languages, 110.0f, 0.0f, 380.0f, 110.0f), std::string(), c_semiBoldFont, 36.0f,
          c_white);
    // The 90-wide buttons span 10 to 100 and 500 to 590 of the 600-wide pill, clear of the label
    // between 110 and 490. They stay bare nodes until the controller that answers their clicks
    // exists.
    GameObject& previous = Centre("Previous", languages, 55.0f, 55.0f, 90.0f, 90.0f);
    GameObject& next = Centre("Next", languages, 545.0f, 55.0f, 90.0f, 90.0f);
    languages.SetActive(false);
    Stretch("InterstitialAdvert", menu).SetActive(false);
    Stretch("KiipPoptart", menu).SetActive(false);
    StatisticsView::Build(menu);
    StatisticsView::WireMainMenuButton(*menu.Find("MainMenu"));
    AchievementsView::Build(menu);
    AchievementsView::WireMainMenuButton(*menu.Find("MainMenu"));

    Quendle::BrandCampaign::CampaignViews::PlaceObjects(ui);

    // Transparent but still an image, so it can take pointer events while a window changes. It is
    // created after the menus because it has to lie over them, and the window clips switch it on
    // and off.
    GameObject& shield = Stretch("InputShield", ui);
    Fill(shield, WithAlpha(c_white, 0.0f));
    shield.SetActive(false);
    GameObject& banner = Place("Banner", ui, 0.0f, 0.0f, 1080.0f, 80.0f);
    Fill(banner, WithAlpha(c_ink, 0.2f));
    banner.SetActive(false);

    // Added once the tree above is complete; the language buttons can only now be given their
    // click target.
    auto& controller = ui.AddComponent<UIController>();
    // Methods are bound by name, so a wrong name is found only at run time. It is logged and the
    // scene is still built, with that button left unbound.
    const auto bind = [](Engine::Button& button, UIController& target, const char* method) {
        if (button.AddClickBinding(target, method) != Engine::BindError::None)
            Engine::Console::Error(std::string("Scene: cannot bind ") + method);
    };
    bind(IconButton(previous, "Art/back", WithAlpha(c_white, 0.2f), c_white), controller,
         "OnButtonPress_PreviousLanguage");
    bind(IconButton(next, "Art/play", WithAlpha(c_white, 0.2f), c_white), controller, "OnButtonPress_NextLanguage");
    return ui;
}

} // namespace GameScene
