#pragma once
// The player profile: the player's stored choices and flags (puzzle and definition
// languages, the new-user-flow flag, the adverts setting) and the save hub of the game's
// progress keepers.
//
// A single-instance scene component (found in the scene or created on first use, kept
// across scene loads). Every setting lives in the save store and is read from it on each
// call, so nothing here is cached. SaveProfile writes the dictionary progress, the lifetime
// statistics, the game records, the watch statistics and the achievements, in that order,
// then flushes the store. The settings are defined here in the header because the game's
// own code reads them.
//
// It also paces the interstitial adverts by the player's lifetime play time: none while
// offline, with adverts switched off or with a negative remote before-threshold; the first
// of a run once the play time reaches that threshold, each later one only after more than
// the remote minimum gap of further play. Only a granted show records the play time, in
// memory, so the pacing starts afresh each run. In debug builds the upsell manager's
// always-show-interstitial switch grants every request without recording. The signed-in
// user is read from the backend user. Main thread only; not copyable (a component).
//
// Backend sign-in: at wake the profile restores the backend user it last signed in as
// (type, auth id and token, the token kept sealed at rest; one that does not unseal means
// no stored user), and each time the backend becomes ready, or a request fails for an
// invalid or expired session, it runs the automatic login. One login runs at a time: a
// request for another while one runs is remembered and started once the running one has
// ended, so a burst of session errors gives one more login, not one each (a social sign-in
// asked meanwhile goes first). A success stores
// the user (and mirrors it to the backend user), marks the player logged in and raises
// EventLoginStateChanged(true); a failure raises EventLoginFailed.

#include "backend/login/User.h"
#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"
#include "text/localisation/LocalisationManager.h"

#include <charconv>
#include <functional>
#include <vector>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {
class IRequestErrorHandler;
class ServerTaskMachine;
} // namespace Quendle::Corvane

class ProfileManager : public Quendle::Core::Singleton<ProfileManager> {
    ENGINE_COMPONENT(ProfileManager, "ProfileManager")

public:
    // Flags: English and Spanish; Both (3) means the two together.
    enum class PuzzleLanguages : std::int32_t { NotSet = 0, English = 1, Spanish = 2, Both = 3 };

    static constexpr std::string_view ProfileKeyID_Version = "Version";
    static constexpr std::string_view ProfileKeyID_SFXDisabled = "SFXDisabled";
    static constexpr std::string_view ProfileKeyID_MusicDisabled = "MusicDisabled";
    static constexpr std::string_view ProfileKeyID_KiipDisabled = "KiipDisabled";
    static constexpr std::string_view ProfileKeyID_CorvaneUserType = "Corvane.User.Type";
    static constexpr std::string_view ProfileKeyID_CorvaneUserToken = "Corvane.User.Token";
    static constexpr std::string_view ProfileKeyID_CorvaneUserID = "Corvane.User.ID";
    static constexpr std::string_view ProfileKeyID_CorvaneUserAuthID = "Corvane.User.AuthID";
    static constexpr std::string_view ProfileKeyID_RateGameRated = "RateGameRated";
    static constexpr std::string_view ProfileKeyID_LastRateGameTime = "LastRateGameTime";
    static constexpr std::string_view ProfileKeyID_LastPushNotificationUpsellTime = "LastPushNotificationUpsellTime";
    static constexpr std::int32_t c_profileVersion = 2;
    static constexpr std::string_view ProfileKeyID_AdvertsDisabled = "AdvertsDisabled";
    static constexpr std::string_view ProfileKeyID_NUFComplete = "NUFComplete";
    static constexpr std::string_view ProfileKeyID_PuzzleLanguage = "PuzzleLanguage";
    static constexpr std::string_view ProfileKeyID_DefinitionLanguage = "DefinitionLanguage";

    // The platform's system-language value of Spanish (the device's value comes from the
    // localisation layer's device language).
    static constexpr int c_systemLanguageSpanish = 34;

    PuzzleLanguages GetPuzzleLanguage() const;
    void SetPuzzleLanguage(PuzzleLanguages language);
    PuzzleLanguages GetDefinitionLanguage() const;
    void SetDefinitionLanguage(PuzzleLanguages language);
    // (language AND the current value) > 0.
    bool IsPuzzleLanguage(PuzzleLanguages language) const;
    bool IsDefinitionLanguage(PuzzleLanguages language) const;

    bool GetNUFComplete() const;
    // Stores true and flushes the save store.
    void SetNUFComplete();

    // The stored setting reads as 1.
    bool GetAdvertsDisabled() const;

    // The sound switches: stored, handed to the audio player, then the store is flushed.
    bool GetMusicDisabled() const { return StoredAs<bool>(ProfileKeyID_MusicDisabled, false); }
    void SetMusicDisabled(bool disabled);
    bool GetSFXDisabled() const { return StoredAs<bool>(ProfileKeyID_SFXDisabled, false); }
    void SetSFXDisabled(bool disabled);
    // Reward pop-ups switched off; stored and flushed.
    bool GetKiipDisabled() const { return StoredAs<bool>(ProfileKeyID_KiipDisabled, false); }
    void SetKiipDisabled(bool disabled) { Store(ProfileKeyID_KiipDisabled, Quendle::Core::Storage::Value(disabled)); }

    bool IsLoggedIn() const { return m_loggedIn; }
    // A backend user is stored and signed in through the social network.
    bool IsFacebookAuthenticated() const;
    // The stored backend user's id (or the stored id when the user carries none); 0 when
    // there is none.
    std::int64_t GetUserID() const;
    std::string GetUserAlias() const;
    std::string GetUserName() const;
    void ChangeUserAlias(std::string_view alias);

    // Starts the automatic login (or queues one behind the login that runs).
    void DoAutoLogin();
    // Signs in with the social network: the backend's "facebook" login, whose provider asks
    // the social client for its login (an anonymous player's account is upgraded, else the
    // social account's backend user is logged in or made). Asked while a login runs, it
    // starts once that one has ended. `completion` gets true on success.
    void SignInWithFacebook(std::function<void(bool)> completion = {});
    bool LoginInProgress() const { return m_loginInProgress; }
    // The backend connection became ready (remote configuration, then the automatic login)
    // or stopped being ready (a logged-in player is marked logged out).
    void OnReadyStateChanged(bool ready);
    // Logs in again after a request failed for an invalid or expired session.
    void RegisterSessionErrorHandlers(Quendle::Corvane::IRequestErrorHandler& handlers);

    // Whether an interstitial is due within `seconds` more play, so one can be pre-loaded;
    // records nothing and needs no advert to be loaded.
    bool ShouldCacheInterstitialAdvertWithinTime(float seconds) const;
    // Whether an interstitial may be shown now: the same rule with no extra play time, and a
    // full-screen advert must be loaded. A grant records the current lifetime play time.
    bool ShouldShowInterstitialAdvert();
    // The reward pop-up never follows a game.
    bool ShouldShowKiip() const { return false; }
    bool GetDeviceRegisteredForPushNotifications() const { return true; }
    // The push opt-in's debug registration: only writes "!!! Register Device" (never the text).
    void OnDeviceRegisteredForPushNotifications(const std::string& error) const;

    // Saves every progress keeper in a fixed order, then flushes the save store.
    void SaveProfile();
    // At start-up: a stored profile version other than the current one resets the profile.
    void Initialise();
    // Clears the stored preferences and the profile's own keys (the user's auth id, the
    // languages and the connect offer's time survive), resets and saves every progress
    // keeper, stores the version and forgets both leaderboards.
    void ResetProfile();
    // Online, adverts not switched off, and more lifetime play than the remote threshold
    // (a negative threshold turns banners off).
    bool ShouldShowBannerAdverts() const;

    // The last failed sign-in was rejected as an authentication failure.
    bool AuthFailed = false;
    Engine::Event<bool> EventLoginStateChanged;
    Engine::Event<> EventLoginFailed;

    // Signed in to the backend; read directly by the round and the leaderboard queue.
    bool m_loggedIn = false;
    // The backend user last signed in as; read directly by the settings screen.
    std::shared_ptr<Quendle::Corvane::User> m_storedUser;
    std::int64_t m_storedCorvaneUserID = 0;
    const std::vector<std::string> m_permissions{"public_profile", "user_friends"};

protected:
    void Awake() override;

private:
    void RestoreStoredUser();
    void ConnectToBackend();
    void OnCorvaneManagerInitialised();
    void OnInvalidSession();
    void OnLoginChanged(const std::shared_ptr<Quendle::Corvane::User>& user);
    void OnAutoLoginCompleted(const Quendle::Corvane::ServerTaskMachine& machine);
    void AliasChanged(bool success, const std::shared_ptr<Quendle::Corvane::User>& user);
    void SetStoredUser(std::shared_ptr<Quendle::Corvane::User> user);
    // Starts the login waiting behind the one that just ended, if any (a sign-in first).
    void LoginEnded();
    void StartSignIn(std::vector<std::function<void(bool)>> completions);

    bool m_loginInProgress = false;
    bool m_loginPending = false;
    bool m_signInPending = false;
    std::vector<std::function<void(bool)>> m_signInCompletions;
    bool m_backendConnected = false;

    // The play-time part of the interstitial rule, given the lifetime play time.
    bool InterstitialDueWithinTime(float playTime, float seconds) const;
    static bool DebugAlwaysShowInterstitial();
    static float LifetimePlayTime();

    // Lifetime play time at the last granted interstitial of this run; lowest = none yet.
    float m_lastInterstitialTime = std::numeric_limits<float>::lowest();

    // A stored value read as T by the store's conversion rules; `fallback` when it is absent
    // or does not convert.
    template <typename T>
    static T StoredAs(std::string_view key, T fallback)
    {
        try {
            return static_cast<T>(Quendle::Core::Storage::KeyValueStorage::GetValue(key, Quendle::Core::Storage::Value(fallback)));
        } catch (const std::exception&) {
            return fallback;
        }
    }
    // The stored language: its text form read as a language number or name; 0 when absent or
    // not one.
    static std::int32_t StoredLanguage(std::string_view key);
    static bool DeviceIsSpanish()
    {
        return Quendle::Localisation::LocalisationManager::DeviceLanguage::Current().SystemLanguage ==
               c_systemLanguageSpanish;
    }
    static void Store(std::string_view key, Quendle::Core::Storage::Value value)
    {
        Quendle::Core::Storage::KeyValueStorage::SetValue(key, std::move(value));
        Quendle::Core::Storage::KeyValueStorage::Flush();
    }
};

inline std::int32_t ProfileManager::StoredLanguage(std::string_view key)
{
    std::string text = StoredAs<std::string>(key, std::string("0"));
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    const auto last = text.find_last_not_of(" \t\n\v\f\r");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    if (text == "English") {
        return 1;
    }
    if (text == "Spanish") {
        return 2;
    }
    const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

inline ProfileManager::PuzzleLanguages ProfileManager::GetPuzzleLanguage() const
{
    const std::int32_t stored = StoredLanguage(ProfileKeyID_PuzzleLanguage);
    if (stored == 2 || (stored == 0 && DeviceIsSpanish())) {
        return PuzzleLanguages::Spanish;
    }
    return stored == 3 ? PuzzleLanguages::Both : PuzzleLanguages::English;
}

inline void ProfileManager::SetPuzzleLanguage(PuzzleLanguages language)
{
    Store(ProfileKeyID_PuzzleLanguage, Quendle::Core::Storage::Value(static_cast<std::int32_t>(language)));
}

inline ProfileManager::PuzzleLanguages ProfileManager::GetDefinitionLanguage() const
{
    const std::int32_t stored = StoredLanguage(ProfileKeyID_DefinitionLanguage);
    if (stored == 0) {
        return DeviceIsSpanish() ? PuzzleLanguages::Spanish : PuzzleLanguages::English;
    }
    return stored == 2 ? PuzzleLanguages::Spanish : PuzzleLanguages::English;
}

inline void ProfileManager::SetDefinitionLanguage(PuzzleLanguages language)
{
    Store(ProfileKeyID_DefinitionLanguage, Quendle::Core::Storage::Value(static_cast<std::int32_t>(language)));
}

inline bool ProfileManager::IsPuzzleLanguage(PuzzleLanguages language) const
{
    return (static_cast<std::int32_t>(language) & static_cast<std::int32_t>(GetPuzzleLanguage())) > 0;
}

inline bool ProfileManager::IsDefinitionLanguage(PuzzleLanguages language) const
{
    return (static_cast<std::int32_t>(language) & static_cast<std::int32_t>(GetDefinitionLanguage())) > 0;
}

inline bool ProfileManager::GetNUFComplete() const { return StoredAs<bool>(ProfileKeyID_NUFComplete, false); }

inline void ProfileManager::SetNUFComplete() { Store(ProfileKeyID_NUFComplete, Quendle::Core::Storage::Value(true)); }

inline bool ProfileManager::GetAdvertsDisabled() const
{
    return StoredAs<std::int32_t>(ProfileKeyID_AdvertsDisabled, 0) == 1;
}
