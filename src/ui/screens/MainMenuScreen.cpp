/*
 * Runs the home screen: each entry picks one of three top-panel faces from the play count, the
 * connection, the sign-in and the leaderboard held, and later events can change that choice. Start
 * subscribes to those events; OnScreenEntry shows what is already known and asks for a fresh
 * leaderboard, whose arrival leads to the leaderboard face or back to the title. Faces are
 * switched through the animator's "panel_id". Rows are rebuilt from scratch each time, and
 * leaderboard_objects maps player ids to rows so that a picture arriving late finds its place.
 * Managers are looked up per call and may be null.
 */
#include "ui/screens/MainMenuScreen.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "online/leaderboards/LeaderboardUIEntry.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "online/profile/ProfileManager.h"
#include "online/social/FacebookManager.h"
#include "services/ads/AdManager.h"
#include "services/promotion/CrossPromo.h"
#include "text/data/Database.h"
#include "text/data/StringTableData.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/flow/UIController.h"

#include <algorithm>

namespace {

// Paths are relative to the screen's node and have to match the names MainMenuView::Build gives
// its nodes. The lookups here accept a missing node, so after a rename on one side only, the
// feature stops working without an error.
constexpr std::string_view c_topPanel = "TopPanel";
constexpr std::string_view c_highScore = "TopPanel/HighScore/Value";
constexpr std::string_view c_leaderboard = "TopPanel/Online/Leaderboard";
constexpr std::string_view c_scrollRect = "TopPanel/Online/Leaderboard/ScrollRect";
constexpr std::string_view c_content = "TopPanel/Online/Leaderboard/ScrollRect/Content";
// The leader's row lives in the fixed header, outside the scrolled content, so StripLeaderboard
// does not destroy it and its entry can be kept between rebuilds.
constexpr std::string_view c_leaderRow = "TopPanel/Online/Leaderboard/Header/LeaderboardEntry_Leader";
constexpr std::string_view c_menuStrip = "MenuStrip";
constexpr std::string_view c_moreBadge = "MenuStrip/Holder/MoreButton/NewBadge";
constexpr std::string_view c_achievementsBadge = "MenuStrip/Holder/LayoutGroup/AchievementsButton/NewBadge";
constexpr std::string_view c_dictionaryBadge = "MenuStrip/Holder/LayoutGroup/DictionaryButton/NewBadge";

// A missing connection counts as not ready, which makes OnScreenEntry fall back to the title.
bool ConnectionReady()
{
    const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
    return connection != nullptr && connection->IsReady();
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

} // namespace

// Registers handlers under the names that MainMenuView passes to AddClickBinding. The strings are
// the link between the two, so a handler renamed here must be renamed there as well.
void MainMenuScreen::BindMembers(Engine::TypeBinder<MainMenuScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonPress_GameStart", &MainMenuScreen::OnButtonPress_GameStart);
    binder.Method("OnButtonPress_ToggleMenu", &MainMenuScreen::OnButtonPress_ToggleMenu);
    binder.Method("SetMenuUp", &MainMenuScreen::SetMenuUp);
    binder.Method("OnButtonPress_ConnectToFacebook", &MainMenuScreen::OnButtonPress_ConnectToFacebook);
    binder.Method("OnButtonPress_InviteFriends", &MainMenuScreen::OnButtonPress_InviteFriends);
    binder.Field("m_rowTemplate", &MainMenuScreen::m_rowTemplate);
    binder.Field("m_inviteRowTemplate", &MainMenuScreen::m_inviteRowTemplate);
}

Engine::Event<>& MainMenuScreen::OnMainMenuEnter()
{
    // One event serves all instances of the screen. It is created on first use, so a listener can
    // subscribe before any main menu exists.
    static Engine::Event<> event;
    return event;
}

void MainMenuScreen::Start()
{
    UISceneBase::Start();
    leaderboard_objects.clear();
    // The managers' events may fire after this screen is gone. The callbacks therefore capture a
    // handle and test it on each call, where a captured "this" could dangle.
    Engine::Handle<MainMenuScreen> self(this);
    if (LeaderboardManager* leaderboards = LeaderboardManager::Instance()) {
        leaderboards->EventLeaderboardResultsReturned.Add([self](LeaderboardManager::ELeaderboard board) {
            if (MainMenuScreen* screen = self.Get())
                screen->OnLeaderboardStateChanged(static_cast<int>(board));
        });
    }
    if (ProfileManager* profile = ProfileManager::Instance()) {
        profile->EventLoginStateChanged.Add([self](bool loggedIn) {
            if (MainMenuScreen* screen = self.Get())
                screen->OnLoginStateChanged(loggedIn);
        });
        profile->EventLoginFailed.Add([self] {
            if (MainMenuScreen* screen = self.Get())
                screen->OnLoginFailed();
        });
    }
    if (ProfileImageManager* pictures = ProfileImageManager::Instance()) {
        pictures->EventImageDownloaded.Add([self](const ProfileImageManager::ProfileImage& picture) {
            if (MainMenuScreen* screen = self.Get())
                screen->OnProfileImageDownloaded(picture);
        });
    }
}

void MainMenuScreen::Update()
{
    UISceneBase::Update();
    Engine::GameObject* panel = leaderboard_panel.Get();
    // Applies the scroll that ShowLeaderboardPanel asked for, once. Clearing the flag matters: if
    // it stayed set, every frame would pull the list back to the target and the player could not
    // scroll.
    if (update_leaderboard_panel_on_active && panel != nullptr && panel->activeSelf()) {
        ScreenTemplates::SetVerticalScroll(gameObject().Find(c_scrollRect), leaderboard_panel_target_pos);
        update_leaderboard_panel_on_active = false;
    }
}

void MainMenuScreen::OnScreenEntry()
{
    if (RemoteConfigSettings* settings = RemoteConfigSettings::Instance())
        settings->Reload();
    if (UIController* ui = UIController::Instance())
        ui->ResetMainFlowTrigger("common_back");

    // The animators are looked up on the first entry only, and the strip starts lowered then,
    // whatever SetMenuUp stored before. Later entries keep menu_up, so the strip comes back as the
    // player left it.
    if (first_entry) {
        if (Engine::GameObject* strip = gameObject().Find(c_menuStrip))
            menustrip_animator = strip->GetComponent<Engine::Animator>();
        if (Engine::GameObject* panel = gameObject().Find(c_topPanel))
            top_panel_animator = panel->GetComponent<Engine::Animator>();
        menu_up = false;
        if (Engine::Animator* strip = menustrip_animator.Get())
            strip->SetBool("active", false);
        first_entry = false;
    } else if (Engine::Animator* panel = top_panel_animator.Get()) {
        // Returns to the neutral state, from which the transition matching "panel_id" leads to a
        // face again. The chosen face thus replays its fade-in on each return to the menu.
        panel->CrossFade("ui_mainMenu_topPanel_decider", 0.0f);
    }

    UpdateHighScoreDisplay();

    const ProfileManager* profile = ProfileManager::Instance();
    const LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    // The order of these tests is the priority. A new player or a missing connection gets the
    // title before sign-in is even considered; the connect offer comes before the leaderboard; and
    // a signed-in player with no entries held gets the title, not an empty board.
    if (ShouldShowTitleOverride() || !ConnectionReady())
        ShowTitlePanel();
    else if (profile == nullptr || !profile->IsFacebookAuthenticated() || profile->AuthFailed)
        ShowConnectUpsellPanel();
    else if (leaderboards == nullptr || leaderboards->GetLeaderboardEntryCount(LeaderboardManager::ELeaderboard::Normal) <= 0)
        ShowTitlePanel();
    else
        ShowLeaderboardPanel();

    // The face above was chosen from the board already held. This asks for a newer one, and the
    // answer arrives through OnLeaderboardStateChanged, which chooses the face again.
    if (profile != nullptr && profile->m_loggedIn) {
        if (LeaderboardManager* board = LeaderboardManager::Instance())
            board->RequestLeaderboard(LeaderboardManager::ELeaderboard::Normal);
    }

    RefreshBannerAdvertState();
    RefreshCallouts();

    if (Engine::Animator* strip = menustrip_animator.Get())
        strip->SetBool("active", menu_up);
    Engine::Console::Info(std::string("!!! active ") + TrueFalse(menu_up));
    // Jumps straight to the raised state with no blend, so a strip that was left up does not have
    // to pass through the transition from the lowered state.
    if (menu_up) {
        if (Engine::Animator* strip = menustrip_animator.Get())
            strip->CrossFade("ui_mainMenu_menuStrip_active", 0.0f);
    }

    if (auto* promo = Quendle::CrossPromo::CrossPromo::Instance()) {
        promo->SetEnabled(true);
        promo->Resume();
    }

    if (AudioController* audio = AudioController::Instance())
        audio->StopResultsMusic();
    // Raised last, so listeners find the panel, the badges and the banner already brought up to
    // date.
    OnMainMenuEnter().Raise();
}

void MainMenuScreen::OnButtonPress_GameStart()
{
    DictionaryManager* dictionary = DictionaryManager::Instance();
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    // The settings were asked to reload on entry, so their resource version may have moved past
    // the dictionary's. The reload is requested before the controller hears of the game start. If
    // either object is missing there is nothing to compare and the current dictionary stays.
    if (dictionary != nullptr && settings != nullptr &&
        dictionary->CurrentRemoteConfigVersion() != settings->CurrentRemoteConfigResourceVersion()) {
        dictionary->ReloadDictionaryWithConfig();
    }
    if (UIController* ui = UIController::Instance())
        ui->OnButtonPress_GameStart();
    // Pauses the promotion for the length of the game; OnScreenEntry resumes it.
    if (Quendle::CrossPromo::CrossPromo::Exists())
        Quendle::CrossPromo::CrossPromo::Instance()->Pause();
}

void MainMenuScreen::OnButtonPress_ToggleMenu()
{
    // The field is the lasting record and the animator's flag only follows it. With no animator
    // the field still flips, and the next OnScreenEntry applies it.
    menu_up = !menu_up;
    Engine::Console::Info(std::string("!!! Toggle ") + TrueFalse(menu_up));
    if (Engine::Animator* strip = menustrip_animator.Get())
        strip->SetBool("active", menu_up);
}

void MainMenuScreen::OnButtonPress_ConnectToFacebook()
{
    if (ProfileManager* profile = ProfileManager::Instance())
        profile->SignInWithFacebook();
}

void MainMenuScreen::OnButtonPress_InviteFriends()
{
    // Only a player signed in to the backend through the social network invites friends.
    const Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager();
    const auto users = services != nullptr ? services->GetService<Quendle::Corvane::UserService>() : nullptr;
    // The conditional yields a temporary, because its other branch is nullptr; binding it to a
    // const reference keeps it alive until the end of the function.
    const auto& user = users != nullptr ? users->CurrentUser() : nullptr;
    if (user == nullptr || user->PrimaryType() != Quendle::Corvane::AuthType::Facebook)
        return;
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr)
        return;
    if (facebook->IsLoggedIn()) {
        // Null means there was no sign-in to wait for, so DoInviteFriends goes straight to
        // sending.
        DoInviteFriends(nullptr);
        return;
    }
    // The callback captures nothing and calls a static function, so it still works if this screen
    // has been destroyed by the time the sign-in ends.
    facebook->Login([](Quendle::Social::FacebookRequest* request) { DoInviteFriends(request); });
}

void MainMenuScreen::DoInviteFriends(const Quendle::Social::FacebookRequest* login)
{
    // A sign-in that was waited for must have completed without an error; otherwise the invite is
    // dropped silently.
    if (login != nullptr && (!login->IsComplete() || login->IsErrored()))
        return;
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    const Data::StringTableData* table = Data::Database::Instance().GetData<Data::StringTableData>();
    if (facebook == nullptr || table == nullptr)
        return;
    const Quendle::Social::FacebookAppRequestConfig config(table->Translate(GameDefines::FacebookInviteMessageText), {}, {},
                                                           {}, std::nullopt, std::string(),
                                                           table->Translate(GameDefines::FacebookInviteMessageTitle));
    // A false return means that the request was not accepted. It is only logged, and the player
    // sees no message from here.
    if (!facebook->AppRequest(config, {}))
        Engine::Console::Warning("Main menu: the social network refused the invite");
}

void MainMenuScreen::HandleBackButton()
{
    UIController* ui = UIController::Instance();
    // While the input shield is up the back key is ignored, so it cannot set a second flow trigger
    // on top of whatever raised the shield.
    if (ui == nullptr || ui->IsInputShieldActive())
        return;
    ui->SetMainFlowTrigger("mainMenu_to_quitPopup");
}

bool MainMenuScreen::ShouldShowTitleOverride() const
{
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    const int games = stats != nullptr ? stats->StatGameCount() : 0;
    const int threshold = settings != nullptr ? settings->PlayCountBeforeFacebookConnect() : 2;
    // True while the player has finished fewer games than the threshold. With the fallback of 2,
    // counts of 0 and 1 give the title and a count of 2 no longer does. Without a stats tracker
    // the count is 0, so the fallback threshold also gives the title.
    return games < threshold;
}

// Takes a face as a pair, the animator state and the "panel_id" that leads to it, and both must
// agree with the graph in MainMenuView. The animator is looked up here if the handle is empty,
// because an event can ask for a face before the first OnScreenEntry has run.
void MainMenuScreen::SetPanel(std::string_view state, int id)
{
    Engine::Animator* panel = top_panel_animator.Get();
    if (panel == nullptr) {
        if (Engine::GameObject* node = gameObject().Find(c_topPanel))
            top_panel_animator = node->GetComponent<Engine::Animator>();
        panel = top_panel_animator.Get();
    }
    // If the face is already the current state, the parameter is left as it is.
    if (panel != nullptr && panel->CurrentState() != state)
        panel->SetInteger("panel_id", id);
}

void MainMenuScreen::ShowTitlePanel() { SetPanel("ui_mainMenu_topPanel_title", top_panel_id_title); }

void MainMenuScreen::ShowConnectUpsellPanel()
{
    SetPanel("ui_mainMenu_topPanel_connectUpsell", top_panel_id_connect);
}

// Picks the rows below the header. Index 0 is the leader, shown in the header, so a window never
// starts before 1. An empty window has last below first: n = 0 with p = -1 takes the second branch
// and gives 1 to -1, and n = 1 gives 1 to 0, so the caller's loop does not run.
MainMenuScreen::RowWindow MainMenuScreen::BodyRows(int n, int p)
{
    RowWindow window;
    if (p == 1) {
        window.first = 1;
        window.last = std::min(c_maxBodyRows, n - 1);
    } else if (p == n - 1) {
        window.first = std::max(1, p - c_maxBodyRows);
        window.last = p;
    } else {
        // For a player further down, the window ends on the player's own row: n = 50 and p = 30
        // give first = 31 - 20 = 11 and last = 30. Near the front the lower limit wins: p = 10
        // gives 1 to 20. An absent player, p = -1, also gets the rows from 1.
        window.first = std::max(1, std::min(n - 1, p + 1) - c_maxBodyRows);
        window.last = std::min(window.first + c_maxBodyRows - 1, n - 1);
    }
    // A scroll of 1 is the top of the list and 0 the bottom. Players at index 2 or above in the
    // ranking, and absent ones, need no scrolling.
    if (p < 3) {
        window.scroll = 1.0f;
    } else if (p == n - 1) {
        window.scroll = 0.0f;
    } else {
        const int h = window.last - window.first;
        // Keeps the division below valid: from here on h is at least 3, so h - 2 is at least 1.
        if (h + 1 < 4)
            window.scroll = 1.0f;
        else
            window.scroll = std::max(0.0f, 1.0f - static_cast<float>(p - 2) / static_cast<float>(h - 2));
    }
    return window;
}

void MainMenuScreen::ShowLeaderboardPanel()
{
    SetPanel("ui_mainMenu_topPanel_leaderboard", top_panel_id_leaderboard);
    if (leaderboard_container.Get() == nullptr)
        leaderboard_container = gameObject().Find(c_content);
    if (leaderboard_first_entry.Get() == nullptr) {
        if (Engine::GameObject* header = gameObject().Find(c_leaderRow))
            leaderboard_first_entry = header->GetComponent<LeaderboardUIEntry>();
    }
    // Runs after the container lookup, because it empties whatever that handle refers to. It also
    // clears the id map, which is filled again below.
    StripLeaderboard();

    const LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    const ProfileManager* profile = ProfileManager::Instance();
    // A copy of the scores, so the rest of the method works on one fixed list. It stays empty when
    // no leaderboard has been read.
    std::vector<Quendle::Corvane::Services::Deprecated::V1::LeaderboardScore> rows;
    if (leaderboards != nullptr && leaderboards->m_latestReadNormal)
        rows = leaderboards->m_latestReadNormal->Scores();
    const int n = static_cast<int>(rows.size());
    const std::int64_t self = profile != nullptr ? profile->GetUserID() : 0;
    // Stays -1 when the player is not on the board. No row is then marked as the player's own, and
    // BodyRows starts from the front.
    int p = -1;
    for (int i = 0; i < n; ++i) {
        if (rows[static_cast<std::size_t>(i)].UserID == self) {
            p = i;
            break;
        }
    }

    if (LeaderboardUIEntry* header = leaderboard_first_entry.Get()) {
        if (n == 0) {
            header->SetScore(std::nullopt, false);
        } else {
            header->SetScore(rows.front(), p == 0);
            // Registered like the body rows, so the leader's picture can arrive late too. The id
            // is stored as a double because that is the map's key type.
            leaderboard_objects[static_cast<double>(rows.front().UserID)] = header;
        }
    }

    const RowWindow window = BodyRows(n, p);
    Engine::GameObject* container = leaderboard_container.Get();
    // Shows the chosen window in ranking order. A missing container skips the loop, and a template
    // that can't be instantiated ends it.
    for (int i = window.first; i <= window.last && container != nullptr; ++i) {
        Engine::GameObject* row = ScreenTemplates::Instantiate(m_rowTemplate, *container);
        if (row == nullptr)
            break;
        row->transform().localScale = {1.0f, 1.0f, 1.0f};
        if (LeaderboardUIEntry* entry = row->GetComponent<LeaderboardUIEntry>()) {
            entry->SetScore(rows[static_cast<std::size_t>(i)], i == p);
            leaderboard_objects[static_cast<double>(rows[static_cast<std::size_t>(i)].UserID)] = entry;
        }
    }
    // Pads a short board with empty rows. Boards of one to four entries come to four body rows:
    // with n = 2 there is one real row and the loop adds three, for 2, 3 and 4. With n = 0 it adds
    // five, and from n = 5 it adds none.
    for (int empty = n; empty <= 4 && container != nullptr; ++empty) {
        Engine::GameObject* row = ScreenTemplates::Instantiate(m_rowTemplate, *container);
        if (row == nullptr)
            break;
        row->transform().localScale = {1.0f, 1.0f, 1.0f};
        if (LeaderboardUIEntry* entry = row->GetComponent<LeaderboardUIEntry>())
            entry->SetEmpty();
    }
    if (container != nullptr) {
        // Added after all the score rows, so the invitation is the last child of the list.
        if (Engine::GameObject* invite = ScreenTemplates::Instantiate(m_inviteRowTemplate, *container))
            invite->transform().localScale = {1.0f, 1.0f, 1.0f};
    }

    leaderboard_panel_target_pos = window.scroll;
    leaderboard_panel = gameObject().Find(c_leaderboard);
    // The scroll position is handed to Update instead of being set here, where the rows have only
    // just been created.
    update_leaderboard_panel_on_active = true;
}

void MainMenuScreen::UpdateHighScoreDisplay()
{
    Engine::GameObject* node = gameObject().Find(c_highScore);
    Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    // Shows 0 when there is no stats tracker.
    if (text != nullptr)
        text->SetText(std::to_string(stats != nullptr ? stats->StatHighScore() : 0));
}

void MainMenuScreen::RefreshBannerAdvertState()
{
    if (Quendle::Advertising::AdManager* ads = Quendle::Advertising::AdManager::Instance()) {
        const ProfileManager* profile = ProfileManager::Instance();
        // Without a profile the banner is hidden, since nothing says that this player should see
        // adverts.
        if (profile != nullptr && profile->ShouldShowBannerAdverts())
            ads->ShowBanner();
        else
            ads->HideBanner();
    }
    // Comes after the banner has been shown or hidden, so that the sizing follows the new state.
    if (UIController* ui = UIController::Instance())
        ui->RefreshBannerAdSizing();
}

void MainMenuScreen::RefreshCallouts()
{
    const AchievementsManager* achievements = AchievementsManager::Instance();
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    const bool a = achievements != nullptr && achievements->ShouldShowCallouts();
    const bool d = dictionary != nullptr && dictionary->GetAnyNewWords();
    if (Engine::GameObject* badge = gameObject().Find(c_achievementsBadge))
        badge->SetActive(a);
    if (Engine::GameObject* badge = gameObject().Find(c_dictionaryBadge))
        badge->SetActive(d);
    // The badge on the button that opens the strip stands for both others, which can't be seen
    // while the strip is lowered.
    if (Engine::GameObject* badge = gameObject().Find(c_moreBadge))
        badge->SetActive(a || d);
}

void MainMenuScreen::StripLeaderboard()
{
    if (Engine::GameObject* container = leaderboard_container.Get()) {
        // Destroys from the end until no child is left. The loop relies on Engine::Destroy taking
        // the child out of its parent at once; with a delayed removal the count would never fall.
        while (container->ChildCount() > 0)
            Engine::Destroy(container->Child(container->ChildCount() - 1));
    }
    leaderboard_objects.clear();
}

// Shared by a failed sign-in and by login changes that don't lead to the leaderboard. The connect
// offer needs both conditions here, so a player who is not authenticated with Facebook gets the
// title.
void MainMenuScreen::ChooseAfterSignIn()
{
    const ProfileManager* profile = ProfileManager::Instance();
    if (profile != nullptr && profile->IsFacebookAuthenticated() && profile->AuthFailed)
        ShowConnectUpsellPanel();
    else
        ShowTitlePanel();
}

void MainMenuScreen::OnLoginStateChanged(bool loggedIn)
{
    if (loggedIn && !ShouldShowTitleOverride()) {
        if (LeaderboardManager* board = LeaderboardManager::Instance())
            board->RequestLeaderboard(LeaderboardManager::ELeaderboard::Normal);
        const ProfileManager* profile = ProfileManager::Instance();
        // An authenticated player keeps the current face for now; the board requested above picks
        // the next one when its result arrives.
        if (profile == nullptr || !profile->IsFacebookAuthenticated())
            ShowConnectUpsellPanel();
        return;
    }
    ChooseAfterSignIn();
}

void MainMenuScreen::OnLoginFailed() { ChooseAfterSignIn(); }

void MainMenuScreen::OnLeaderboardStateChanged(int board)
{
    // Results for other boards have no place on this screen.
    if (board != static_cast<int>(LeaderboardManager::ELeaderboard::Normal))
        return;
    UpdateHighScoreDisplay();
    const LeaderboardManager* leaderboards = LeaderboardManager::Instance();
    // Three cases end at the title: no manager, no board read yet, and a board without scores.
    // Past this point there is at least one row to show.
    if (leaderboards == nullptr || !leaderboards->m_latestReadNormal || leaderboards->m_latestReadNormal->Scores().empty()) {
        ShowTitlePanel();
        return;
    }
    if (ProfileImageManager* pictures = ProfileImageManager::Instance())
        pictures->RequestLeaderboardImages(LeaderboardManager::ELeaderboard::Normal);
    ShowLeaderboardPanel();
}

void MainMenuScreen::OnProfileImageDownloaded(const ProfileImageManager::ProfileImage& picture)
{
    // Pictures can arrive for players outside the current window; they have no entry in the map
    // and are ignored here.
    auto found = leaderboard_objects.find(picture.user_id);
    if (found == leaderboard_objects.end())
        return;
    LeaderboardUIEntry* row = found->second.Get();
    // The map holds handles, so a row destroyed in the meantime reads as null and is not touched.
    if (row == nullptr)
        return;
    const ProfileManager* profile = ProfileManager::Instance();
    const auto userId = static_cast<std::int64_t>(picture.user_id);
    // The second argument tells the row whether the picture belongs to the signed-in player;
    // without a profile it is false.
    row->RefreshImage(userId, profile != nullptr && userId == profile->GetUserID());
}
