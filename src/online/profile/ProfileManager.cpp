/*
 * Turns stored values, backend callbacks and play time into the player's signed-in state and the
 * advert decisions. Awake restores the saved user and subscribes to the backend; a ready
 * connection or a session error then leads to DoAutoLogin, and both kinds of login finish in
 * OnAutoLoginCompleted and then LoginEnded, which starts whatever waited. SetStoredUser is the
 * step that keeps m_storedUser and BackendUser in agreement, so changes of user go through it. The
 * advert checks share one play-time rule, and the save and reset paths walk the same five progress
 * keepers.
 */
#include "online/profile/ProfileManager.h"

#include "backend/login/ServerTaskMachine.h"
#include "backend/login/UserLoginTaskMachineFactory.h"
#include "backend/login/UserLoginTasks.h"
#include "backend/login/UserService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/CorvaneManager.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/IRequestManager.h"
#include "core/logging/ClassicLog.h"
#include "core/platform/Parameters.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "online/profile/LoginTokenProtector.h"
#include "services/analytics/Analytics.h"
#include "core/platform/NetworkState.h"
#include "engine/platform/Preferences.h"
#include "online/leaderboards/LeaderboardManager.h"
#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/settings/RemoteConfigSettings.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/stats/WatchStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "services/ads/Advertising.h"
#include "storage/KeyValueStorage.h"
#include "ui/audio/AudioController.h"
#include "ui/prompts/UpsellManager.h"

#include <memory>
#include <vector>

namespace {

// A keeper that was never created holds nothing beyond what is already stored, so it is
// not created just to write that back.
template <typename T>
void SaveKeeper()
{
    if (T::Exists()) {
        T::Instance()->Save();
    }
}

// Goes through Instance without asking Exists first, unlike SaveKeeper: progress already in
// storage has to be overwritten even when its keeper was not in use yet. The Save after Reset is
// what replaces the stored progress; a null instance is skipped.
template <typename T>
void ResetKeeper()
{
    if (T* keeper = T::Instance()) {
        keeper->Reset();
        keeper->Save();
    }
}

// A network holding a full-screen advert ready answers a pre-load request for its default
// placement with AdAlreadyCached (one still loading or without such adverts does not), so
// the providers are asked in list order and the first such answer counts. Asking a network
// that holds none starts its load, which the next request can then use. With no layer or
// no provider installed nothing is loaded.
bool InterstitialLoaded()
{
    using Quendle::Advertising::Advertising;
    if (!Advertising::Exists()) {
        return false;
    }
    // Held as a local vector, so the loop does not depend on the advert layer's own list while the
    // providers are being called.
    const std::vector<std::shared_ptr<Quendle::Advertising::AdvertisingProvider>> providers =
        Advertising::Instance()->Providers();
    for (const auto& provider : providers) {
        if (provider && provider->CacheInterstitial(std::string_view()) ==
                            Quendle::Advertising::CacheAdResponse::AdAlreadyCached) {
            return true;
        }
    }
    return false;
}

} // namespace

using Quendle::Corvane::ServerTaskMachine;
using Quendle::Corvane::User;

namespace {

// Looks the manager up in the scene and takes the first one found. Null means there is none, which
// ConnectToBackend treats as "not yet connected".
Quendle::Corvane::CorvaneManager* FindCorvaneManager()
{
    const std::vector<Quendle::Corvane::CorvaneManager*> found =
        Engine::GameObject::FindObjectsOfType<Quendle::Corvane::CorvaneManager>();
    return found.empty() ? nullptr : found.front();
}

const char* ResultName(ServerTaskMachine::Result result)
{
    switch (result) {
    case ServerTaskMachine::Result::Success:
        return "Success";
    case ServerTaskMachine::Result::Failure:
        return "Failure";
    case ServerTaskMachine::Result::Undetermined:
        return "Undetermined";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new result is added without a name.
    return "Undetermined";
}

} // namespace

void ProfileManager::Awake()
{
    Singleton<ProfileManager>::Awake();
    // The user is restored before the backend is connected, because connecting can make the
    // manager's callbacks arrive and DoAutoLogin takes its credentials from m_storedUser.
    RestoreStoredUser();
    ConnectToBackend();
    m_loggedIn = false;
    AuthFailed = false;
    // When no value can be read for this key, it starts out as a copy of the adverts setting. Once
    // stored it stands by itself: a later change of the adverts setting does not alter it.
    bool kiip = false;
    if (!Quendle::Core::Storage::KeyValueStorage::TryGetValue(ProfileKeyID_KiipDisabled, kiip))
        Store(ProfileKeyID_KiipDisabled, Quendle::Core::Storage::Value(GetAdvertsDisabled()));
}

// Rebuilds the user from the save store. Type, token and auth id must all be present and the token
// must unseal; otherwise m_storedUser stays null and the next automatic login starts without a
// user.
void ProfileManager::RestoreStoredUser()
{
    using Quendle::Core::Storage::KeyValueStorage;
    m_storedUser.reset();
    if (KeyValueStorage::Contains(ProfileKeyID_CorvaneUserType) && KeyValueStorage::Contains(ProfileKeyID_CorvaneUserToken) &&
        KeyValueStorage::Contains(ProfileKeyID_CorvaneUserAuthID)) {
        const std::string type = StoredAs<std::string>(ProfileKeyID_CorvaneUserType, std::string());
        const std::string authId = StoredAs<std::string>(ProfileKeyID_CorvaneUserAuthID, std::string());
        const std::optional<std::string> token =
            Quendle::Online::LoginTokenProtector::Unprotect(StoredAs<std::string>(ProfileKeyID_CorvaneUserToken, std::string()));
        if (token)
            m_storedUser = std::make_shared<User>(type, authId, *token);
    }
    // The id is read even when no user could be rebuilt, and before SetStoredUser runs, since that
    // method falls back on it for a user whose own id is 0.
    m_storedCorvaneUserID = 0;
    std::int64_t id = 0;
    if (KeyValueStorage::TryGetValue(ProfileKeyID_CorvaneUserID, id))
        m_storedCorvaneUserID = id;
    if (m_storedUser)
        SetStoredUser(m_storedUser);
}

// Replaces the current user and mirrors it to BackendUser, from which the id, name and Facebook
// getters answer. A null user clears the mirror. The parameter is taken by value, so passing
// m_storedUser itself is fine.
void ProfileManager::SetStoredUser(std::shared_ptr<User> user)
{
    m_storedUser = std::move(user);
    if (!m_storedUser) {
        Quendle::Online::BackendUser::Clear();
        return;
    }
    // A user's own id wins over the stored one. For example, CorvaneID 0 with a stored id of 42
    // publishes 42, while CorvaneID 7 publishes 7.
    const std::int64_t id = m_storedUser->CorvaneID != 0 ? m_storedUser->CorvaneID : m_storedCorvaneUserID;
    Quendle::Online::BackendUser::Set(
        {id, m_storedUser->Name, m_storedUser->PrimaryType() == Quendle::Corvane::AuthType::Facebook});
}

// Subscribes to the manager once. The flag is set only after a manager was found, so a call made
// without one can be repeated later, while a call after a successful one adds no second set of
// handlers.
void ProfileManager::ConnectToBackend()
{
    Quendle::Corvane::CorvaneManager* manager = FindCorvaneManager();
    if (manager == nullptr || m_backendConnected)
        return;
    m_backendConnected = true;
    // The callbacks hold a handle instead of a plain pointer and resolve it on each call, so one
    // that arrives after the component is gone does nothing.
    Engine::Handle<ProfileManager> self(this);
    manager->ReadyStateChanged.Add(*this, [self](Quendle::Corvane::CorvaneManager&, bool ready) {
        if (ProfileManager* profile = self.Get())
            profile->OnReadyStateChanged(ready);
    });
    RegisterSessionErrorHandlers(*manager);
    manager->Initialised.Add(*this, [self](Quendle::Corvane::CorvaneManager&) {
        if (ProfileManager* profile = self.Get())
            profile->OnCorvaneManagerInitialised();
    });
    // Covers a manager that finished initialising before the handler above was added; its event
    // may already have passed.
    if (manager->IsInitialised())
        OnCorvaneManagerInitialised();
}

// The login-changed subscription waits for this point because it needs the registered user
// service. Without a service nothing is subscribed.
void ProfileManager::OnCorvaneManagerInitialised()
{
    const std::shared_ptr<Quendle::Corvane::UserService> users = Quendle::Corvane::RegisteredUserService();
    if (!users)
        return;
    Engine::Handle<ProfileManager> self(this);
    users->LoginChanged.Add(*this, [self](const std::shared_ptr<User>& user) {
        if (ProfileManager* profile = self.Get())
            profile->OnLoginChanged(user);
    });
    Engine::Console::Info("OnCorvaneManager was Initialised, adding callback to login changed action");
}

void ProfileManager::OnReadyStateChanged(bool ready)
{
    // The settings reload is requested before the login starts. When the connection drops, the
    // event is raised only on the change from logged in to logged out, so repeated "not ready"
    // reports notify listeners once.
    if (ready) {
        if (RemoteConfigSettings* settings = RemoteConfigSettings::Instance())
            settings->Reload();
        DoAutoLogin();
        return;
    }
    if (m_loggedIn) {
        m_loggedIn = false;
        EventLoginStateChanged.Raise(false);
    }
}

void ProfileManager::RegisterSessionErrorHandlers(Quendle::Corvane::IRequestErrorHandler& handlers)
{
    Engine::Handle<ProfileManager> self(this);
    const Quendle::Corvane::HandleRequestError handler([self](Quendle::Corvane::Request&) {
        if (ProfileManager* profile = self.Get())
            profile->OnInvalidSession();
    });
    handlers.AddErrorHandler(Quendle::Corvane::Error::InvalidSession, handler);
    handlers.AddErrorHandler(Quendle::Corvane::Error::ExpiredSession, handler);
}

// Logs in again only over a ready connection. If it is down, nothing is lost by returning:
// OnReadyStateChanged starts the login when the connection comes back.
void ProfileManager::OnInvalidSession()
{
    const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
    if (connection != nullptr && connection->IsReady())
        DoAutoLogin();
}

void ProfileManager::DoAutoLogin()
{
    Quendle::Core::ClassicLog::Debug("DoAutoLogin");
    // The pending mark is a flag and not a count, so five requests during one login leave a single
    // login to run. LoginEnded picks it up.
    if (m_loginInProgress) {
        m_loginPending = true;
        return;
    }
    // Set before Begin, so that a completion arriving from inside Begin is not followed by a late
    // assignment that would leave the flag true and block later logins.
    m_loginInProgress = true;
    std::optional<ServerTaskMachine::MetaData> metadata;
    // The login receives its own User object, separate from the m_storedUser the rest of the game
    // reads. With no stored user the metadata stays empty as a whole instead of carrying a null
    // "user" entry.
    if (m_storedUser) {
        metadata.emplace();
        (*metadata)["user"] = std::make_shared<User>(*m_storedUser);
    }
    Engine::Handle<ProfileManager> self(this);
    const std::shared_ptr<ServerTaskMachine> machine = Quendle::Corvane::UserLoginTaskMachineFactory::CreateAutoLoginNoReAuth();
    machine->Begin(
        [self](ServerTaskMachine& finished) {
            if (ProfileManager* profile = self.Get()) {
                // The result is handled while m_loginInProgress is still true. A listener that
                // asks for a login from one of the events is therefore queued, and LoginEnded
                // starts it afterwards.
                profile->OnAutoLoginCompleted(finished);
                profile->LoginEnded();
            }
        },
        std::move(metadata), true);
}

void ProfileManager::LoginEnded()
{
    // Cleared before anything else, since DoAutoLogin would otherwise only queue itself again.
    m_loginInProgress = false;
    // A waiting sign-in returns without touching m_loginPending, so an automatic login that also
    // waits runs after it. For example, two sign-ins and one session error during a login give one
    // sign-in that answers both completions, then one automatic login.
    if (m_signInPending) {
        m_signInPending = false;
        // The list is taken out and emptied before the sign-in starts, so a request made from then
        // on collects in a fresh list and no completion is called twice.
        std::vector<std::function<void(bool)>> completions = std::move(m_signInCompletions);
        m_signInCompletions.clear();
        StartSignIn(std::move(completions));
        return;
    }
    if (m_loginPending) {
        m_loginPending = false;
        DoAutoLogin();
    }
}

void ProfileManager::SignInWithFacebook(std::function<void(bool)> completion)
{
    // The social login itself is the social client's (through the backend's "facebook"
    // provider), asked once with the profile's permissions; the sign-in waits for a login
    // that runs.
    if (m_loginInProgress) {
        // The flag, not the list, decides that a sign-in waits: a caller without a completion
        // still gets its sign-in.
        m_signInPending = true;
        if (completion)
            m_signInCompletions.push_back(std::move(completion));
        return;
    }
    std::vector<std::function<void(bool)>> completions;
    if (completion)
        completions.push_back(std::move(completion));
    StartSignIn(std::move(completions));
}

// Runs one sign-in for all the given completions. The caller must have made sure that no login is
// running, because this method does not check.
void ProfileManager::StartSignIn(std::vector<std::function<void(bool)>> completions)
{
    m_loginInProgress = true;
    Engine::Handle<ProfileManager> self(this);
    ServerTaskMachine::MetaData metadata;
    metadata["service"] = std::string(Quendle::Corvane::AuthType::Facebook);
    const std::shared_ptr<ServerTaskMachine> machine = Quendle::Corvane::UserLoginTaskMachineFactory::CreateSignInWith();
    machine->Begin(
        [self, completions = std::move(completions)](ServerTaskMachine& finished) {
            ProfileManager* profile = self.Get();
            if (profile == nullptr)
                return;
            // The profile is brought up to date first, so a completion already sees the new user
            // and login state. LoginEnded comes last, so a login asked for inside a completion is
            // queued. If the component is gone by then, the completions are not called.
            profile->OnAutoLoginCompleted(finished);
            Engine::Console::Info(std::string("Tovrin : login on completed result ") + ResultName(finished.TaskResult));
            for (const auto& completion : completions) {
                Engine::Console::Info("Tovrin : login on completed not null");
                completion(finished.TaskResult == ServerTaskMachine::Result::Success);
            }
            profile->LoginEnded();
        },
        std::move(metadata), true);
}

// Shared end of the automatic login and the sign-in. A failure leaves the stored user and its
// saved credentials in place, so a later attempt can use them again.
void ProfileManager::OnAutoLoginCompleted(const ServerTaskMachine& machine)
{
    Quendle::Core::ClassicLog::Debug(std::string("Login returned - ") + ResultName(machine.TaskResult));
    AuthFailed = false;
    if (machine.TaskResult != ServerTaskMachine::Result::Success) {
        m_loggedIn = false;
        const auto& status = machine.RelevantRequestStatus;
        // A failure that carries no request status counts as an authentication failure, as do the
        // two rejected-token errors; any other error leaves this false. It is set before
        // EventLoginFailed so that listeners can read it.
        AuthFailed = !status || status->CorvaneError == Quendle::Corvane::Error::InvalidFacebookToken ||
                     status->CorvaneError == Quendle::Corvane::Error::InvalidGoogleToken;
        EventLoginFailed.Raise();
        return;
    }
    // A success without a user ends here: nothing is stored and no event is raised.
    const auto* found = machine.Meta<std::shared_ptr<User>>("user");
    if (found == nullptr || !*found)
        return;
    const std::shared_ptr<User> user = *found;
    m_loggedIn = true;
    using Quendle::Core::Storage::KeyValueStorage;
    using Quendle::Core::Storage::Value;
    // If the token cannot be sealed it is not stored in plain form. The older token is removed as
    // well, so it is not paired with the new type and auth id; the next start then finds a key
    // missing and restores no user.
    const std::optional<std::string> sealed = Quendle::Online::LoginTokenProtector::Protect(user->PrimaryToken());
    KeyValueStorage::SetValue(ProfileKeyID_CorvaneUserType, Value(user->PrimaryType()));
    if (sealed)
        KeyValueStorage::SetValue(ProfileKeyID_CorvaneUserToken, Value(*sealed));
    else if (KeyValueStorage::Contains(ProfileKeyID_CorvaneUserToken))
        KeyValueStorage::Remove(ProfileKeyID_CorvaneUserToken);
    KeyValueStorage::SetValue(ProfileKeyID_CorvaneUserAuthID, Value(user->PrimaryID()));
    KeyValueStorage::SetValue(ProfileKeyID_CorvaneUserID, Value(user->CorvaneID));
    KeyValueStorage::Flush();
    // Updated before SetStoredUser, whose fallback would otherwise give a new user with id 0 the
    // id of the previous one.
    m_storedCorvaneUserID = user->CorvaneID;
    SetStoredUser(user);
    // A user without an alias gets one made from the auth id: "123" gives "Player123". The new
    // alias reaches the profile through AliasChanged.
    if (user->Alias.empty())
        ChangeUserAlias("Player" + user->PrimaryID());
    EventLoginStateChanged.Raise(true);
}

void ProfileManager::ChangeUserAlias(std::string_view alias)
{
    const std::shared_ptr<Quendle::Corvane::UserService> users = Quendle::Corvane::RegisteredUserService();
    if (!users)
        return;
    Engine::Handle<ProfileManager> self(this);
    users->ChangeCurrentUserAlias(alias, [self](bool success, std::shared_ptr<User> user,
                                                const std::optional<Quendle::Corvane::RequestStatus>&) {
        if (ProfileManager* profile = self.Get())
            profile->AliasChanged(success, user);
    });
}

// Takes over the user the service answers with, alias included. On failure, or without a user, the
// current one stays.
void ProfileManager::AliasChanged(bool success, const std::shared_ptr<User>& user)
{
    if (success && user)
        SetStoredUser(user);
}

void ProfileManager::OnLoginChanged(const std::shared_ptr<User>& user)
{
    using Quendle::Core::Parameters;
    using Quendle::Analytics::Analytics;
    // The event is sent for a null user too, then without any of the fields below. An auth service
    // whose id or type is unset is reported with empty text.
    auto event = Analytics::Event("User Info", false);
    if (user) {
        event.AddString("Platform", Parameters::OS())
            .AddString("OS", Parameters::OsVersion())
            .AddString("Version", Parameters::AppVersion())
            .AddString("VersionCode", Parameters::AppVersionCode())
            .AddString("Language", Parameters::Language())
            .AddString("Locale", Parameters::Locale())
            .AddString("Device", Parameters::DeviceName())
            .AddString("DeviceType", Parameters::DeviceType())
            .AddString("Carrier", Parameters::Carrier())
            .AddString("UDID", Parameters::UDID())
            .AddString("Corvane ID", std::to_string(user->CorvaneID));
        if (const Quendle::Corvane::UserAuthService* primary = user->PrimaryAuthService()) {
            event.AddString("Corvane Auth ID", primary->ID.value_or(""));
            event.AddString("Corvane Auth Service", primary->Type.value_or(""));
        }
    }
    Analytics::Send(event);
}

// The choice is stored whether or not an audio controller exists. The setting says "disabled"
// while the controller takes "enabled", hence the negation.
void ProfileManager::SetMusicDisabled(bool disabled)
{
    Quendle::Core::Storage::KeyValueStorage::SetValue(ProfileKeyID_MusicDisabled, Quendle::Core::Storage::Value(disabled));
    if (AudioController* audio = AudioController::Instance()) {
        audio->SetMusicEnabled(!disabled);
    }
    Quendle::Core::Storage::KeyValueStorage::Flush();
}

void ProfileManager::SetSFXDisabled(bool disabled)
{
    Quendle::Core::Storage::KeyValueStorage::SetValue(ProfileKeyID_SFXDisabled, Quendle::Core::Storage::Value(disabled));
    if (AudioController* audio = AudioController::Instance()) {
        audio->SetSfxEnabled(!disabled);
    }
    Quendle::Core::Storage::KeyValueStorage::Flush();
}

bool ProfileManager::IsFacebookAuthenticated() const { return Quendle::Online::BackendUser::IsFacebookAuthenticated(); }

std::int64_t ProfileManager::GetUserID() const { return Quendle::Online::BackendUser::GetUserID(); }

// Read from m_storedUser because SetStoredUser passes only the id, the name and the Facebook flag
// to BackendUser.
std::string ProfileManager::GetUserAlias() const { return m_storedUser ? m_storedUser->Alias : std::string(); }

std::string ProfileManager::GetUserName() const { return Quendle::Online::BackendUser::GetUserName(); }

bool ProfileManager::DebugAlwaysShowInterstitial()
{
#ifdef NDEBUG
    return false;
#else
    // Exists is asked first, so that checking a debug switch does not bring an upsell manager into
    // being.
    return UpsellManager::Exists() && UpsellManager::Instance()->DebugAlwaysShowInterstitial;
#endif
}

// Without a tracker the play time counts as 0, which keeps adverts behind a positive threshold
// from becoming due early.
float ProfileManager::LifetimePlayTime()
{
    const OverallStatsTracker* stats = OverallStatsTracker::Instance();
    return stats != nullptr ? stats->StatPlayTime() : 0.0f;
}

// Adds the look-ahead to the play time and tests it against both remote limits. With a threshold
// of 600, play time 580 and 30 ahead give 610, so the first advert is due. After a show at 610
// with a gap of 300, play time 910 gives exactly 300 and is refused; 911 is granted. Missing
// remote settings mean no adverts.
bool ProfileManager::InterstitialDueWithinTime(float playTime, float seconds) const
{
    if (Quendle::Core::NetworkState::CurrentState() != Quendle::Core::NetworkState::Status::Online ||
        GetAdvertsDisabled()) {
        return false;
    }
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    if (remote == nullptr) {
        return false;
    }
    const float before = remote->PlayTimeBeforeInterstitialAdverts();
    if (before < 0.0f || playTime + seconds < before) {
        return false;
    }
    // An exact comparison is right here: the member holds this very value until the first grant.
    // The first advert of a run has no gap to wait for, only the threshold.
    if (m_lastInterstitialTime == std::numeric_limits<float>::lowest()) {
        return true;
    }
    return playTime - m_lastInterstitialTime + seconds > remote->MinPlayTimeBetweenInterstitialAdverts();
}

bool ProfileManager::ShouldCacheInterstitialAdvertWithinTime(float seconds) const
{
    return DebugAlwaysShowInterstitial() || InterstitialDueWithinTime(LifetimePlayTime(), seconds);
}

bool ProfileManager::ShouldShowInterstitialAdvert()
{
    if (DebugAlwaysShowInterstitial()) {
        return true;
    }
    // Read once, so the time that passes the rule is the same one that is recorded.
    const float playTime = LifetimePlayTime();
    // The rule is settled before the networks are asked, so no load starts for an advert
    // that is not due.
    if (!InterstitialDueWithinTime(playTime, 0.0f) || !InterstitialLoaded()) {
        return false;
    }
    // Recorded only after both checks passed, so a refused request does not push the next advert
    // further back.
    m_lastInterstitialTime = playTime;
    return true;
}

void ProfileManager::SaveProfile()
{
    SaveKeeper<DictionaryManager>();
    SaveKeeper<OverallStatsTracker>();
    SaveKeeper<GameStatsRecorder>();
    SaveKeeper<WatchStatsTracker>();
    SaveKeeper<AchievementsManager>();
    // Comes last so that it covers what the keepers have just written.
    Quendle::Core::Storage::KeyValueStorage::Flush();
}

// A missing or unreadable version counts as 0, which differs from 2, so a first run also takes the
// reset path. ResetProfile stores 2, and the next start leaves the profile alone.
void ProfileManager::Initialise()
{
    if (StoredAs<std::int32_t>(ProfileKeyID_Version, 0) != c_profileVersion) {
        Quendle::Core::ClassicLog::Debug("Version number mismatch, resetting profile");
        ResetProfile();
    }
}

void ProfileManager::ResetProfile()
{
    // The preferences are wiped before the keepers save their reset state, so the wipe cannot take
    // away anything they write.
    Engine::Preferences::App().DeleteAll();
    Engine::Preferences::App().Save();
    Quendle::Core::ClassicLog::Debug("ResetProfile");
    using Quendle::Core::Storage::KeyValueStorage;
    // The surviving auth id does not bring the user back at the next start: RestoreStoredUser also
    // needs the type and the token, which are removed here.
    for (const std::string_view key :
         {ProfileKeyID_Version, ProfileKeyID_SFXDisabled, ProfileKeyID_MusicDisabled, ProfileKeyID_AdvertsDisabled,
          ProfileKeyID_KiipDisabled, ProfileKeyID_NUFComplete, ProfileKeyID_CorvaneUserType,
          ProfileKeyID_CorvaneUserToken, ProfileKeyID_CorvaneUserID, ProfileKeyID_RateGameRated,
          ProfileKeyID_LastRateGameTime, ProfileKeyID_LastPushNotificationUpsellTime}) {
        if (KeyValueStorage::Contains(key))
            KeyValueStorage::Remove(key);
    }
    ResetKeeper<DictionaryManager>();
    ResetKeeper<OverallStatsTracker>();
    ResetKeeper<GameStatsRecorder>();
    ResetKeeper<WatchStatsTracker>();
    ResetKeeper<AchievementsManager>();
    // Written after the keepers are reset, so the current version stands for a completed reset.
    // The flush inside Store also covers the key removals above.
    Store(ProfileKeyID_Version, Quendle::Core::Storage::Value(c_profileVersion));
    if (LeaderboardManager* leaderboards = LeaderboardManager::Instance()) {
        leaderboards->InvalidateLeaderboard(LeaderboardManager::ELeaderboard::Normal);
        leaderboards->InvalidateLeaderboard(LeaderboardManager::ELeaderboard::Watch);
    }
}

bool ProfileManager::ShouldShowBannerAdverts() const
{
    if (Quendle::Core::NetworkState::CurrentState() != Quendle::Core::NetworkState::Status::Online ||
        GetAdvertsDisabled()) {
        return false;
    }
    const RemoteConfigSettings* remote = RemoteConfigSettings::Instance();
    if (remote == nullptr)
        return false;
    const float before = remote->PlayTimeBeforeBannerAdverts();
    // Strictly more play is needed, unlike the interstitial threshold, which is met on reaching
    // it. With a threshold of 0, a player with no play time yet sees no banner.
    return before >= 0.0f && LifetimePlayTime() > before;
}

void ProfileManager::OnDeviceRegisteredForPushNotifications(const std::string& /*error*/) const
{
    Engine::Console::Info("!!! Register Device");
}
