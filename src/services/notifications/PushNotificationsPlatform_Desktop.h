#pragma once
// Push messages on the desktop, which has no push service of its own: the game's server
// keeps each player's pushes, and the running game collects them and shows them as desktop
// notifications.
//
// RegisterDevice loads (or makes) the device's push token (PushDeviceToken) and, as soon as
// a player is signed in and the connection is ready, binds it to that player with
// "/push/register" {"token"} under the player's session. Until then the registration waits.
// Success posts "OnPushNotificationsDeviceRegistered" with the token to the receiver
// object; a refusal or failure of the call, or a token that cannot be had, posts
// "OnPushNotificationsDeviceRegistrationError" with the reason, and nothing more happens
// until the next RegisterDevice. Once registered, the device stays registered for whoever
// is signed in: another player signing in on this device registers it again for them.
//
// While registered, Poll asks "/push/pending" {"token"} every PollIntervalSeconds of real
// time (the engine's clock, so tests run on virtual time), one call at a time, and shows
// each push of the answer through the presenter as plain text: control characters
// dropped, title and message cut to c_maxTitle and c_maxMessage characters, at most
// c_maxPushesPerAnswer pushes per answer (the rest are logged as dropped), each message id
// once. An answer that is not what the server sends is logged and ignored; an error of the
// call means the server no longer binds the token to this player, so the device registers
// again. UnregisterDevice stops both. Nothing here logs the token or the session.
//
// Requests go through the backend access given at construction (the game's connection and
// signed-in player by default); their completions may run after the platform is gone and
// then do nothing. Main thread only; not copyable.

#include "backend/login/User.h"
#include "backend/transport/IRequestManager.h"
#include "core/json/JSONValue.h"
#include "engine/platform/FileSystem.h"
#include "services/notifications/IPushNotificationsPlatform.h"
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class Request;
}

namespace Quendle::Notifications {

struct PushBackendAccess {
    std::function<Corvane::IRequestManager*()> connection;
    std::function<std::shared_ptr<const Corvane::User>()> signedInUser;

    // The backend manager's connection and the user service's current user, looked up at
    // each use.
    static PushBackendAccess Game();
};

struct PushDeliverySettings {
    double PollIntervalSeconds = 30.0;
};

class PushNotificationsPlatform_Desktop final : public IPushNotificationsPlatform {
public:
    static constexpr std::string_view c_registerURL = "/push/register";
    static constexpr std::string_view c_pendingURL = "/push/pending";
    static constexpr std::size_t c_maxPushesPerAnswer = 10;
    static constexpr std::size_t c_maxTitle = 64;
    static constexpr std::size_t c_maxMessage = 240;

    PushNotificationsPlatform_Desktop(std::string receiverName, Engine::FileSystem files,
                                      std::unique_ptr<INotificationPresenter> presenter,
                                      PushBackendAccess backend = PushBackendAccess::Game(),
                                      PushDeliverySettings settings = {});
    ~PushNotificationsPlatform_Desktop() override;
    PushNotificationsPlatform_Desktop(const PushNotificationsPlatform_Desktop&) = delete;
    PushNotificationsPlatform_Desktop& operator=(const PushNotificationsPlatform_Desktop&) = delete;

    void RegisterDevice() override;
    void UnregisterDevice() override;
    bool Enabled() const override { return true; }
    void Poll() override;

    // The player the device is registered for, 0 when none.
    std::int64_t RegisteredUserID() const { return m_registeredFor; }

    // What one answer of "/push/pending" gives to show: the well-formed pushes with message
    // ids above `lastShown`, in order and at most c_maxPushesPerAnswer of them, made plain;
    // how many were left out as malformed or beyond the bound; whether the answer held a
    // list of pushes at all; and the newest id shown.
    struct PushAnswer {
        std::vector<LocalNotification> notifications;
        std::size_t dropped = 0;
        bool readable = false;
        std::int64_t lastShown = 0;
    };
    static PushAnswer ReadPushes(const Core::JSONObject* answer, std::int64_t lastShown);

    // Player text as a notification shows it: no control characters (line breaks and tabs
    // become spaces), whole UTF-8 characters, at most `maxCharacters` of them.
    static std::string PlainText(std::string_view text, std::size_t maxCharacters);

private:
    struct Alive { };

    void SendRegistration(const std::shared_ptr<const Corvane::User>& user, Corvane::IRequestManager* connection);
    void SendPendingQuery(const std::shared_ptr<const Corvane::User>& user, Corvane::IRequestManager* connection);
    void OnRegistered(Corvane::Request& request, std::int64_t userId);
    void OnPending(Corvane::Request& request, std::int64_t userId);
    void ShowPushes(const Corvane::Request& request);
    void Answer(std::string_view method, const std::string& argument) const;

    std::string m_receiverName;
    Engine::FileSystem m_files;
    std::unique_ptr<INotificationPresenter> m_presenter;
    PushBackendAccess m_backend;
    PushDeliverySettings m_settings;
    std::optional<std::string> m_token;
    bool m_wanted = false;
    bool m_inFlight = false;
    std::int64_t m_registeredFor = 0;
    double m_nextQuery = 0.0;
    std::int64_t m_lastShown = 0;
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
};

} // namespace Quendle::Notifications
