/*
 * Runs a small state machine, stepped by Poll, that binds the device token to the signed-in player
 * and then fetches that player's pushes at intervals. m_wanted says whether registration is asked
 * for, m_registeredFor holds the player it succeeded for, and m_inFlight keeps register and query
 * calls from overlapping. Completions update these fields, and the next Poll decides what to send.
 * Fetched pushes pass through ReadPushes and PlainText before the presenter sees them, while
 * registration results go to the receiver as native messages.
 */
#include "services/notifications/PushNotificationsPlatform_Desktop.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/Request.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"
#include "engine/platform/NativeMessages.h"
#include "services/notifications/PushDeviceToken.h"
#include "services/notifications/PushNotificationsComponent.h"

#include <algorithm>
#include <utility>

namespace Quendle::Notifications {
namespace {

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    // 0xf4 is the last lead byte that can encode a code point up to U+10FFFF.
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// Builds text fit for the log and the error event. The server's description is made plain and cut
// to 120 characters; a request without a status gets a fixed sentence.
std::string ReasonOf(const Corvane::Request& request)
{
    if (!request.Status())
        return "the server gave no answer";
    const Corvane::RequestStatus& status = *request.Status();
    std::string reason = "error " + std::to_string(static_cast<std::int64_t>(status.CorvaneError));
    if (!status.Description.empty())
        reason += ": " + PushNotificationsPlatform_Desktop::PlainText(status.Description, 120);
    return reason;
}

} // namespace

PushBackendAccess PushBackendAccess::Game()
{
    PushBackendAccess access;
    access.connection = [] { return Corvane::CoreObjectManager::ServerConnection(); };
    // A missing service manager or user service gives a null user, which Poll treats as nobody
    // signed in.
    access.signedInUser = []() -> std::shared_ptr<const Corvane::User> {
        const Corvane::IOnlineServiceManager* services = Corvane::CoreObjectManager::ServiceManager();
        const std::shared_ptr<Corvane::UserService> users =
            services != nullptr ? services->GetService<Corvane::UserService>() : nullptr;
        return users ? users->CurrentUser() : nullptr;
    };
    return access;
}

PushNotificationsPlatform_Desktop::PushNotificationsPlatform_Desktop(std::string receiverName, Engine::FileSystem files,
                                                                     std::unique_ptr<INotificationPresenter> presenter,
                                                                     PushBackendAccess backend, PushDeliverySettings settings)
    : m_receiverName(std::move(receiverName))
    , m_files(std::move(files))
    , m_presenter(std::move(presenter))
    , m_backend(std::move(backend))
    , m_settings(settings)
{
}

PushNotificationsPlatform_Desktop::~PushNotificationsPlatform_Desktop() = default;

// Walks the text one UTF-8 sequence at a time. The limit counts characters put out, not bytes:
// with a limit of 3, "A", newline, "BC" gives "A B", and a two-byte letter counts once. Dropped
// bytes and controls use up none of the limit.
std::string PushNotificationsPlatform_Desktop::PlainText(std::string_view text, std::size_t maxCharacters)
{
    std::string plain;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size() && characters < maxCharacters;) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t length = SequenceLength(lead);
        // The length check comes first, so a sequence cut off at the end of the text is never read
        // past it.
        bool whole = length > 0 && at + length <= text.size();
        for (std::size_t i = 1; whole && i < length; ++i)
            whole = (static_cast<unsigned char>(text[at + i]) & 0xc0) == 0x80;
        if (!whole) {
            // Skips only the lead byte. In 0xe2 followed by "A", the "A" is looked at again as its
            // own character and kept.
            ++at;
            continue;
        }
        if (length == 1 && (lead < 0x20 || lead == 0x7f)) {
            if (lead == '\n' || lead == '\r' || lead == '\t') {
                plain.push_back(' ');
                ++characters;
            }
            ++at;
            continue;
        }
        // C1 controls (U+0080 to U+009F) are dropped too.
        if (length == 2 && lead == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0) {
            at += length;
            continue;
        }
        plain.append(text.substr(at, length));
        ++characters;
        at += length;
    }
    return plain;
}

void PushNotificationsPlatform_Desktop::RegisterDevice()
{
    // Loaded once and then held in memory; after a failure the next RegisterDevice tries again.
    if (!m_token)
        m_token = PushDeviceToken::LoadOrCreate(m_files);
    if (!m_token) {
        m_wanted = false;
        Answer(PushNotificationsComponent::DeviceRegistrationErrorMessage, "no push token could be kept on this device");
        return;
    }
    m_wanted = true;
    // Registered again on purpose: the answer tells the caller the device is registered now.
    m_registeredFor = 0;
    // Sends at once when a player and connection are ready. Otherwise, or while another call is
    // running, a later Poll sends it.
    Poll();
}

// Changes local state only. A call already under way still completes, but its handler sees
// m_wanted false and ignores the result. The token is kept for a later RegisterDevice.
void PushNotificationsPlatform_Desktop::UnregisterDevice()
{
    m_wanted = false;
    m_registeredFor = 0;
}

void PushNotificationsPlatform_Desktop::Poll()
{
    if (!m_wanted || m_inFlight)
        return;
    // Either accessor may be an empty function; calling one would throw, so it counts as not
    // available.
    const std::shared_ptr<const Corvane::User> user = m_backend.signedInUser ? m_backend.signedInUser() : nullptr;
    Corvane::IRequestManager* connection = m_backend.connection ? m_backend.connection() : nullptr;
    // Without a signed-in player or a ready connection there is nobody to bind the device
    // to yet; the registration waits.
    if (!user || !user->IsAuthenticated() || user->CorvaneID <= 0 || connection == nullptr || !connection->IsReady())
        return;
    // True for a new registration (0) and after a change of player: registered for 7 with 9 signed
    // in sends a registration for 9 before any query.
    if (m_registeredFor != user->CorvaneID) {
        SendRegistration(user, connection);
        return;
    }
    if (Engine::Time::realtimeSinceStartup() >= m_nextQuery)
        SendPendingQuery(user, connection);
}

void PushNotificationsPlatform_Desktop::SendRegistration(const std::shared_ptr<const Corvane::User>& user,
                                                         Corvane::IRequestManager* connection)
{
    Core::JSONObject arguments;
    arguments.Set("token", Core::JSONValue(*m_token));
    const Corvane::ServiceCall call{std::string(c_registerURL), user, true, true, std::move(arguments)};
    const std::shared_ptr<Corvane::Request> request = call.MakeRequest();
    // The platform holds the only lasting reference to m_alive, so this expires with it. The
    // callback must test it before touching this.
    const std::weak_ptr<Alive> alive = m_alive;
    // The player is fixed at sending time, because someone else may be signed in when the answer
    // comes.
    const std::int64_t userId = user->CorvaneID;
    request->SetCompleteCallback([this, alive, userId](Corvane::Request& finished) {
        if (!alive.expired())
            OnRegistered(finished, userId);
    });
    // Set before Send: if the completion ran inside Send, setting it afterwards would leave it
    // true and block every later Poll.
    m_inFlight = true;
    Corvane::ServiceCall::Send(connection, request);
}

void PushNotificationsPlatform_Desktop::SendPendingQuery(const std::shared_ptr<const Corvane::User>& user,
                                                         Corvane::IRequestManager* connection)
{
    Core::JSONObject arguments;
    arguments.Set("token", Core::JSONValue(*m_token));
    const Corvane::ServiceCall call{std::string(c_pendingURL), user, true, true, std::move(arguments)};
    const std::shared_ptr<Corvane::Request> request = call.MakeRequest();
    const std::weak_ptr<Alive> alive = m_alive;
    const std::int64_t userId = user->CorvaneID;
    request->SetCompleteCallback([this, alive, userId](Corvane::Request& finished) {
        if (!alive.expired())
            OnPending(finished, userId);
    });
    m_inFlight = true;
    // Counted from the sending, so a failed query also waits a full interval: sent at 100.0 with
    // the default 30, the next is due at 130.0.
    m_nextQuery = Engine::Time::realtimeSinceStartup() + m_settings.PollIntervalSeconds;
    Corvane::ServiceCall::Send(connection, request);
}

void PushNotificationsPlatform_Desktop::OnRegistered(Corvane::Request& request, std::int64_t userId)
{
    // Cleared before any return, since Poll sends nothing while it is set.
    m_inFlight = false;
    if (!m_wanted)
        return;
    if (!Corvane::RequestSucceeded(request)) {
        // Ends the attempt, so Poll does not repeat a failing registration every frame.
        m_wanted = false;
        m_registeredFor = 0;
        const std::string reason = ReasonOf(request);
        Engine::Console::Warning("Push: the device could not be registered (" + reason + ")");
        Answer(PushNotificationsComponent::DeviceRegistrationErrorMessage, reason);
        return;
    }
    Engine::Console::Info("Push: the device is registered for push messages");
    // Records the player the call was made for. If another has signed in since, the next Poll sees
    // the difference and registers again.
    m_registeredFor = userId;
    m_nextQuery = Engine::Time::realtimeSinceStartup() + m_settings.PollIntervalSeconds;
    Answer(PushNotificationsComponent::DeviceRegisteredMessage, *m_token);
}

void PushNotificationsPlatform_Desktop::OnPending(Corvane::Request& request, std::int64_t userId)
{
    m_inFlight = false;
    // An answer that outlived its registration is dropped, so one player's pushes are not shown
    // after the device was registered for another.
    if (!m_wanted || m_registeredFor != userId)
        return;
    if (Corvane::RequestSucceeded(request)) {
        ShowPushes(request);
        return;
    }
    // Only an error inside an HTTP 200 answer counts as a refusal. Other failures, such as no
    // answer at all, keep the registration, and the query is tried again at its next time.
    const bool refused = request.Status() && request.Status()->CorvaneError != Corvane::Error::None
        && request.Status()->HttpStatusCode == 200;
    if (refused) {
        // The server no longer binds the token to this player (it moved to another one,
        // or its records were lost): register again.
        Engine::Console::Warning("Push: the server refused the push query (" + ReasonOf(request)
                                 + "); registering the device again");
        m_registeredFor = 0;
    }
}

// Works on its arguments alone and changes no platform state. Ids must rise to be shown: with
// lastShown 5, the ids 4, 6, 6, 8 give notifications for 6 and 8 and a new lastShown of 8.
PushNotificationsPlatform_Desktop::PushAnswer PushNotificationsPlatform_Desktop::ReadPushes(const Core::JSONObject* answer,
                                                                                             std::int64_t lastShown)
{
    PushAnswer read;
    read.lastShown = lastShown;
    const Core::JSONValue* pushes = answer != nullptr ? answer->Find("pushes") : nullptr;
    const Core::JSONArray* list = pushes != nullptr ? pushes->AsArray() : nullptr;
    if (list == nullptr)
        return read;
    // An empty list is readable too; it just gives nothing to show.
    read.readable = true;
    for (const Core::JSONValue& element : *list) {
        const Core::JSONObject* push = element.AsObject();
        const Core::JSONValue* id = push != nullptr ? push->Find("msg_id") : nullptr;
        const Core::JSONValue* title = push != nullptr ? push->Find("title") : nullptr;
        const Core::JSONValue* message = push != nullptr ? push->Find("message") : nullptr;
        if (id == nullptr || id->AsInt64() == nullptr || *id->AsInt64() <= 0 || title == nullptr
            || title->AsString() == nullptr || message == nullptr || message->AsString() == nullptr) {
            ++read.dropped;
            continue;
        }
        const std::int64_t messageId = *id->AsInt64();
        // Already shown, so it is passed over without counting as dropped.
        if (messageId <= read.lastShown)
            continue;
        // Checked before lastShown moves, so pushes beyond the bound are not marked as shown.
        // Twelve new ones give ten notifications and two dropped.
        if (read.notifications.size() == c_maxPushesPerAnswer) {
            ++read.dropped;
            continue;
        }
        read.lastShown = messageId;
        // The mask keeps the low 31 bits, so the notification id fits and is never negative:
        // 2147483649 becomes 1. Duplicates are judged by the full 64-bit id above.
        read.notifications.push_back(LocalNotification::Builder()
                                         .SetID(static_cast<std::int32_t>(messageId & 0x7fffffff))
                                         .SetTitle(PlainText(*title->AsString(), c_maxTitle))
                                         .SetMessage(PlainText(*message->AsString(), c_maxMessage))
                                         .Build());
    }
    return read;
}

void PushNotificationsPlatform_Desktop::ShowPushes(const Corvane::Request& request)
{
    PushAnswer read = ReadPushes(request.ResponseData() ? &*request.ResponseData() : nullptr, m_lastShown);
    if (!read.readable) {
        Engine::Console::Warning("Push: the server's answer holds no list of pushes; ignored");
        return;
    }
    // Moved on even when there is no presenter, so these pushes are not taken again from the next
    // answer.
    m_lastShown = read.lastShown;
    if (read.dropped > 0)
        Engine::Console::Warning("Push: " + std::to_string(read.dropped) + " pushes of the server's answer were dropped");
    for (LocalNotification& notification : read.notifications) {
        notification.ScheduledTime = std::chrono::system_clock::now();
        if (m_presenter)
            m_presenter->Show(notification);
    }
}

// Uses the message names the native plugin is given, so the receiver and the facade handle both
// platforms alike.
void PushNotificationsPlatform_Desktop::Answer(std::string_view method, const std::string& argument) const
{
    Engine::NativeMessages::Post(Engine::NativeMessage{m_receiverName, std::string(method), argument});
}

} // namespace Quendle::Notifications
