/*
 * Runs the settings screen: it flips the profile's sound settings, opens the support link and the
 * more-games page, and reveals the debug entry. The profile holds the truth about the switches; a
 * press changes it and then redraws the switches from it. Start subscribes to the page-close and
 * network events, which re-enable the screen or refresh the more-games button. A web view of the
 * screen's own is disposed when it closes but freed in the following Update.
 */
#include "ui/screens/SettingsScreen.h"

#include "core/config/LinkConfig.h"
#include "core/platform/Links.h"
#include "core/platform/NetworkState.h"
#include "core/platform/WebView.h"
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "online/profile/ProfileManager.h"
#include "services/promotion/WebUtil.h"
#include "ui/flow/UIController.h"

#include <string>

namespace {

using Quendle::Core::NetworkState;

// The cached pointer wins over the singleton. Both can be null, so callers test the result.
ProfileManager* Profile(ProfileManager* cached) { return cached != nullptr ? cached : ProfileManager::Instance(); }

// Keeps the label's red, green and blue and replaces just the alpha. A node without a "Text" child
// or label is left alone.
void SetTextAlpha(Engine::GameObject& node, float alpha)
{
    if (Engine::GameObject* text = node.Find("Text")) {
        if (auto* label = text->GetComponent<Engine::Text>()) {
            Engine::Colour colour = label->colour();
            colour.a = alpha;
            label->SetColour(colour);
        }
    }
}

// Logs a warning for a refused or failed open; other results pass without a message.
void OpenOutside(const std::string& link, std::string_view what)
{
    const Engine::UrlOpenResult result = Engine::UrlOpener::Open(link);
    if (result == Engine::UrlOpenResult::Refused || result == Engine::UrlOpenResult::Failed)
        Engine::Console::Warning("Settings: the " + std::string(what) + " could not be opened (\"" + link + "\").");
}

} // namespace

// The click bindings made in SettingsView refer to these methods by string, so a name changed here
// must change there too.
void SettingsScreen::BindMembers(Engine::TypeBinder<SettingsScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonClick_ToggleSFXEnabled", &SettingsScreen::OnButtonClick_ToggleSFXEnabled);
    binder.Method("OnButtonClick_ToggleMusicEnabled", &SettingsScreen::OnButtonClick_ToggleMusicEnabled);
    binder.Method("OnButtonClick_ToggleKiipEnabled", &SettingsScreen::OnButtonClick_ToggleKiipEnabled);
    binder.Method("OnButtonShowHiddenDebug", &SettingsScreen::OnButtonShowHiddenDebug);
    binder.Method("OnButtonClick_ContactUs", &SettingsScreen::OnButtonClick_ContactUs);
    binder.Method("OnButtonClick_MoreGames", &SettingsScreen::OnButtonClick_MoreGames);
    binder.Method("OnButtonClick_GooglePlayGames", &SettingsScreen::OnButtonClick_GooglePlayGames);
    binder.Method("EnableSelf", &SettingsScreen::EnableSelf);
}

void SettingsScreen::Start()
{
    UISceneBase::Start();
    if (Engine::GameObject* debug = gameObject().Find(c_debugButton))
        debug->SetActive(m_debugShow > 5);
    // SettingsView::Build creates both nodes; they are removed here, before the player can use
    // them.
    for (const char* unused : {"Button", "ScrollRect/Content/GooglePlayGamesButton"}) {
        if (Engine::GameObject* node = gameObject().Find(unused))
            Engine::Destroy(*node);
    }
    // The callbacks hold a handle, not a bare pointer, because the subscriptions are not removed
    // when the screen is destroyed. A late event then finds no screen and does nothing.
    Engine::Handle<SettingsScreen> self(this);
    Quendle::Promotion::WebUtil::CloseMoreGames().Add([self] {
        if (SettingsScreen* screen = self.Get())
            screen->EnableSelf();
    });
    // Either close event brings back the screen that OnButtonClick_MoreGames disabled. Enabling it
    // twice leaves it enabled.
    if (Quendle::Promotion::WebUtil* page = MoreGamesPage()) {
        page->m_OnCloseWeb.Add([self] {
            if (SettingsScreen* screen = self.Get())
                screen->EnableSelf();
        });
    }
    NetworkState::AddNetworkStateChanged([self](NetworkState::Status status) {
        if (SettingsScreen* screen = self.Get())
            screen->OnNetworkStateChanged(static_cast<int>(status));
    });
}

// Switches jump to their state without animating. Resetting "common_back" keeps a leftover back
// press from closing the window that has just opened.
void SettingsScreen::OnScreenEntry()
{
    RefreshButtonStates(false);
    if (UIController* ui = ui_controller != nullptr ? ui_controller : UIController::Instance())
        ui->ResetMainFlowTrigger("common_back");
}

void SettingsScreen::RefreshToggle(std::string_view path, bool on, bool transition)
{
    Engine::GameObject* node = gameObject().Find(path);
    if (node == nullptr)
        return;
    // The bool is set in both cases. For an immediate change the state is also entered with a
    // zero-length fade; the bool already agrees with it, so no transition leads back out.
    if (Engine::Animator* graph = node->GetComponent<Engine::Animator>()) {
        graph->SetBool("on", on);
        if (!transition)
            graph->CrossFade(on ? c_toggleOnState : c_toggleOffState, 0.0f);
    }
    SetTextAlpha(*node, on ? 1.0f : 0.5f);
}

// Without a profile both sound switches show as on. The profile stores "disabled" flags, hence the
// negation. The last call brings the more-games button in line with the current network state,
// which may have changed since the last event.
void SettingsScreen::RefreshButtonStates(bool transition)
{
    const ProfileManager* profile = Profile(profile_manager);
    RefreshToggle(c_sfxToggle, profile == nullptr || !profile->GetSFXDisabled(), transition);
    RefreshToggle(c_musicToggle, profile == nullptr || !profile->GetMusicDisabled(), transition);
    if (Engine::GameObject* kiip = gameObject().Find(c_kiipToggle))
        kiip->SetActive(false);
    OnNetworkStateChanged(static_cast<int>(NetworkState::CurrentState()));
}

// Without a profile nothing is stored, and the redraw shows the switch as on again.
void SettingsScreen::OnButtonClick_ToggleSFXEnabled()
{
    if (ProfileManager* profile = Profile(profile_manager))
        profile->SetSFXDisabled(!profile->GetSFXDisabled());
    RefreshButtonStates(true);
}

void SettingsScreen::OnButtonClick_ToggleMusicEnabled()
{
    if (ProfileManager* profile = Profile(profile_manager))
        profile->SetMusicDisabled(!profile->GetMusicDisabled());
    RefreshButtonStates(true);
}

void SettingsScreen::OnButtonClick_ToggleKiipEnabled()
{
    if (ProfileManager* profile = Profile(profile_manager))
        profile->SetKiipDisabled(!profile->GetKiipDisabled());
    RefreshButtonStates(true);
}

// The sixth press reveals the entry: the fifth leaves the count at 5, which is not above 5.
// Further presses activate it again, with no effect.
void SettingsScreen::OnButtonShowHiddenDebug()
{
    ++m_debugShow;
    if (m_debugShow > 5) {
        if (Engine::GameObject* debug = gameObject().Find(c_debugButton))
            debug->SetActive(true);
    }
}

// Takes the status as an int, cast from NetworkState::Status by both callers here. A status other
// than Online dims the label to half and blocks the button.
void SettingsScreen::OnNetworkStateChanged(int status)
{
    Engine::GameObject* node = gameObject().Find(c_moreGamesButton);
    if (node == nullptr)
        return;
    const bool online = status == static_cast<int>(NetworkState::Status::Online);
    SetTextAlpha(*node, online ? 1.0f : 0.5f);
    if (Engine::Button* button = node->GetComponent<Engine::Button>())
        button->SetInteractable(online);
}

std::string SettingsScreen::SupportLink()
{
    const std::shared_ptr<Quendle::Core::LinkConfig> config = Quendle::Core::LinkConfig::Configured();
    if (!config || config->SupportURL().empty()) {
        Engine::Console::Error("Settings: no support page is configured.");
        return {};
    }
    // The device and app details, in their order, with the local date and time.
    Quendle::Core::SupportArgs details;
    Quendle::Core::DefaultSupportInfoProvider().AppendSupportArgs(details);
    std::string query;
    // The first pair gets "?" and later ones "&": a=1 and b=2 give "?a=1&b=2". Values are encoded,
    // but keys are inserted as they stand.
    for (const auto& [key, value] : details) {
        query += query.empty() ? "?" : "&";
        query += key + "=" + Quendle::Core::Links::FormEncode(value);
    }
    const ProfileManager* profile = ProfileManager::Instance();
    const bool facebook = profile != nullptr && profile->IsFacebookAuthenticated();
    query += facebook ? "&facebook_connected=true" : "&facebook_connected=false";
    // An id of 0 stands for no user, and "currentid" is then left out.
    const std::int64_t id = profile != nullptr ? profile->GetUserID() : 0;
    if (id != 0)
        query += "&currentid=" + std::to_string(id);
    return config->SupportURL() + query;
}

// An empty link has already been logged by SupportLink, so it is dropped here without a second
// message.
void SettingsScreen::OnButtonClick_ContactUs()
{
    const std::string link = SupportLink();
    if (!link.empty())
        OpenOutside(link, "support page");
}

// Disposes a view that is still held before the unique_ptr frees it.
SettingsScreen::~SettingsScreen()
{
    if (m_moreGames)
        m_moreGames->Dispose();
}

// Frees the closed view here, outside its own event handler. Until this runs, m_moreGames stays
// set and a new press on the button is ignored.
void SettingsScreen::Update()
{
    if (m_releaseMoreGames) {
        m_releaseMoreGames = false;
        m_moreGames.reset();
    }
    UISceneBase::Update();
}

// Null when the button or its WebUtil component is absent; callers then do without a preloaded
// page.
Quendle::Promotion::WebUtil* SettingsScreen::MoreGamesPage()
{
    Engine::GameObject* node = gameObject().Find(c_moreGamesButton);
    return node != nullptr ? node->GetComponent<Quendle::Promotion::WebUtil>() : nullptr;
}

void SettingsScreen::OnButtonClick_MoreGames()
{
    if (m_moreGames)
        return;
    // The preloaded page shows at once; the screen rests until it is closed.
    if (Quendle::Promotion::WebUtil* page = MoreGamesPage(); page != nullptr && page->PageLoaded()) {
        page->ShowPage();
        SetEnabled(false);
        return;
    }
    const std::string link = Quendle::Core::Links::MoreGames();
    if (link.empty())
        return;
    m_moreGames = std::make_unique<Quendle::Core::WebView>("CrossClose", std::string(), false);
    Engine::Handle<SettingsScreen> self(this);
    // Subscribed before the page is loaded and shown, so that no close can come ahead of the
    // handler.
    m_moreGames->WebViewClosed.Add([self] {
        if (SettingsScreen* screen = self.Get())
            screen->OnMoreGamesClosed();
    });
    m_moreGames->Load(link);
    m_moreGames->Show();
}

void SettingsScreen::OnMoreGamesClosed()
{
    // Ignores a repeated close event while the view waits for Update to free it.
    if (!m_moreGames || m_releaseMoreGames)
        return;
    m_moreGames->Dispose();
    m_releaseMoreGames = true;
}
