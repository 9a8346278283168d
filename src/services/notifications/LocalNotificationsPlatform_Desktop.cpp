/*
 * Holds the waiting notifications in m_pending and mirrors them to a JSON file, with ToRecord and
 * FromRecord as the two directions of the format. Scheduling and cancelling change the list and
 * then call Save; Poll takes out what is due, saves, and only then hands it to the presenter. The
 * constructor runs Load and Poll, so the presenter must be ready by then. File trouble is logged
 * and the list in memory carries on.
 */
#include "services/notifications/LocalNotificationsPlatform_Desktop.h"

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"
#include "engine/core/Console.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

namespace Quendle::Notifications {
namespace {

// An absent text is stored as a default JSON value, not as "", so that ReadText can bring it back
// as absent and the two cases stay apart across a restart.
Core::JSONValue OptionalText(const std::optional<std::string>& text)
{
    return text ? Core::JSONValue(*text) : Core::JSONValue();
}

// A missing key and a value that is not a string both read as absent, so a bad text never costs
// the whole record.
std::optional<std::string> ReadText(const Core::JSONObject& object, std::string_view key)
{
    const Core::JSONValue* value = object.Find(key);
    if (value == nullptr || value->AsString() == nullptr)
        return std::nullopt;
    return *value->AsString();
}

// On failure `out` is left untouched, which lets FromRecord use its initial values as defaults.
bool ReadInteger(const Core::JSONObject& object, std::string_view key, int64_t& out)
{
    const Core::JSONValue* value = object.Find(key);
    if (value == nullptr || value->AsInt64() == nullptr)
        return false;
    out = *value->AsInt64();
    return true;
}

// Fire times from 1900 to 2200 only: beyond that the clock's range runs out.
constexpr int64_t c_fireTimeLimitMs = 7'258'118'400'000;

bool FitsInt32(int64_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}

// The keys must match those FromRecord looks up. Renaming "id" or "fire_ms" would make every
// record already on disk unreadable.
Core::JSONObject ToRecord(const LocalNotification& notification)
{
    Core::JSONObject record;
    record.Set("id", notification.Identifier);
    record.Set("platform_id", notification.AndroidNotificationIdentifier);
    record.Set("fire_ms", notification.FireTimeMilliseconds());
    record.Set("title", OptionalText(notification.Title));
    record.Set("message", OptionalText(notification.Message));
    record.Set("icon", OptionalText(notification.Icon));
    record.Set("badge", notification.BadgeNumber);
    record.Set("deep_link", OptionalText(notification.DeepLink));
    record.Set("channel", OptionalText(notification.AndroidChannel));
    return record;
}

// Only "id" and "fire_ms" are required. A missing or non-integer "platform_id" becomes -1 and a
// missing "badge" becomes 0, but an integer outside 32 bits, such as a badge of 3000000000,
// rejects the record.
std::optional<LocalNotification> FromRecord(const Core::JSONValue& value)
{
    const Core::JSONObject* record = value.AsObject();
    if (record == nullptr)
        return std::nullopt;
    int64_t id = 0;
    int64_t platformId = -1;
    int64_t fireMs = 0;
    int64_t badge = 0;
    // The range is checked before the conversion to a clock time below, which could overflow. With
    // nanosecond ticks the upper limit becomes about 7.26e18, still under the 64-bit maximum of
    // about 9.22e18.
    if (!ReadInteger(*record, "id", id) || !ReadInteger(*record, "fire_ms", fireMs) || !FitsInt32(id)
        || fireMs > c_fireTimeLimitMs || fireMs < -2'208'988'800'000)
        return std::nullopt;
    if (ReadInteger(*record, "platform_id", platformId) && !FitsInt32(platformId))
        return std::nullopt;
    if (ReadInteger(*record, "badge", badge) && !FitsInt32(badge))
        return std::nullopt;
    LocalNotification notification;
    notification.Identifier = static_cast<int32_t>(id);
    notification.AndroidNotificationIdentifier = static_cast<int32_t>(platformId);
    notification.ScheduledTime = NotificationTime(std::chrono::milliseconds(fireMs));
    notification.BadgeNumber = static_cast<int32_t>(badge);
    notification.Title = ReadText(*record, "title");
    notification.Message = ReadText(*record, "message");
    notification.Icon = ReadText(*record, "icon");
    notification.DeepLink = ReadText(*record, "deep_link");
    notification.AndroidChannel = ReadText(*record, "channel");
    return notification;
}

class LibnotifyPresenter final : public INotificationPresenter {
public:
    explicit LibnotifyPresenter(std::filesystem::path folder) : m_fallback(std::move(folder)) { }

    void Show(const LocalNotification& notification) override
    {
        // Notification servers may read the body as markup, so characters such as & and < are
        // escaped to appear literally. The -1 says the text ends at its null character.
        gchar* body = g_markup_escape_text(notification.Message.value_or("").c_str(), -1);
        NotifyNotification* shown = notify_notification_new(notification.Title.value_or("").c_str(), body,
                                                            notification.Icon ? notification.Icon->c_str() : nullptr);
        // libnotify keeps its own copy of the body, so this one can be freed before the
        // notification is shown.
        g_free(body);
        GError* error = nullptr;
        // A refusal may come with an error object, which then belongs to this method and must be
        // freed. The notification still leaves a trace through the recorder.
        if (!notify_notification_show(shown, &error)) {
            Engine::Console::Warning(std::string("Desktop notification service refused a notification: ")
                                     + (error != nullptr ? error->message : "unknown error"));
            if (error != nullptr)
                g_error_free(error);
            m_fallback.Show(notification);
        }
        // Gives back the reference from notify_notification_new on both paths; it does not close
        // what is on screen.
        g_object_unref(G_OBJECT(shown));
    }

private:
    RecordingNotificationPresenter m_fallback;
};

} // namespace

RecordingNotificationPresenter::RecordingNotificationPresenter(std::filesystem::path folder)
    : m_file(std::move(folder) / c_fileName)
{
}

// The file is opened for appending on each call, so earlier lines stay. "fire_ms" is the time the
// notification was scheduled for, not the time it was shown.
void RecordingNotificationPresenter::Show(const LocalNotification& notification)
{
    Core::JSONObject line;
    line.Set("id", notification.Identifier);
    line.Set("title", OptionalText(notification.Title));
    line.Set("message", OptionalText(notification.Message));
    line.Set("fire_ms", notification.FireTimeMilliseconds());
    const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(std::move(line)), false, true);
    std::ofstream out(m_file, std::ios::app | std::ios::binary);
    if (out && text)
        out << *text << '\n';
    if (!out)
        Engine::Console::Warning("Could not record a notification in " + m_file.string());
}

std::unique_ptr<INotificationPresenter> MakeDesktopNotificationService(const std::filesystem::path& folder)
{
    // The bus is checked first so libnotify is not started without one. An earlier successful
    // start is reused, and null tells the caller to choose another presenter.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus != nullptr && *bus != '\0' && (notify_is_initted() || notify_init("Zindle")))
        return std::make_unique<LibnotifyPresenter>(folder);
    return nullptr;
}

std::unique_ptr<INotificationPresenter> MakeDesktopNotificationPresenter(const std::filesystem::path& folder)
{
    if (std::unique_ptr<INotificationPresenter> service = MakeDesktopNotificationService(folder))
        return service;
    Engine::Console::Info("No desktop notification service; notifications are recorded in the data folder");
    return std::make_unique<RecordingNotificationPresenter>(folder);
}

// An empty `now` selects the system clock. Load must come before Poll, which would otherwise find
// nothing overdue, and Poll may call the presenter before construction ends, so `presenter` must
// not be null.
LocalNotificationsPlatform_Desktop::LocalNotificationsPlatform_Desktop(std::filesystem::path folder,
                                                                       std::unique_ptr<INotificationPresenter> presenter,
                                                                       WallClock now)
    : m_folder(std::move(folder))
    , m_presenter(std::move(presenter))
    , m_now(now ? std::move(now) : WallClock([] { return std::chrono::system_clock::now(); }))
{
    Load();
    Poll();
}

void LocalNotificationsPlatform_Desktop::SetApplicationIconBadgeNumber(int32_t /*badge*/) { }

// Matches on Identifier, not on the platform id, and leaves the file alone when nothing was
// waiting under that id.
void LocalNotificationsPlatform_Desktop::CancelNotification(int32_t id)
{
    const auto removed = std::erase_if(m_pending, [id](const LocalNotification& n) { return n.Identifier == id; });
    if (removed > 0)
        Save();
}

void LocalNotificationsPlatform_Desktop::CancelAllNotifications()
{
    m_pending.clear();
    Save();
}

// Nothing is shown from here: a notification whose time has already passed waits in the list for
// the next Poll.
void LocalNotificationsPlatform_Desktop::ScheduleNotification(const LocalNotification& notification)
{
    const int32_t id = notification.Identifier;
    std::erase_if(m_pending, [id](const LocalNotification& n) { return n.Identifier == id; });
    LocalNotification kept = notification;
    // Kept to the millisecond, as the file holds it.
    kept.ScheduledTime = NotificationTime(std::chrono::milliseconds(notification.FireTimeMilliseconds()));
    m_pending.push_back(std::move(kept));
    Save();
}

void LocalNotificationsPlatform_Desktop::Poll()
{
    // The clock is read once, so all entries are judged against the same instant. A time equal to
    // it counts as due.
    const NotificationTime now = m_now();
    std::vector<LocalNotification> due;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->ScheduledTime <= now) {
            due.push_back(std::move(*it));
            // erase returns the position after the removed entry, so the iterator must not also be
            // advanced on this branch.
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    // Poll can run every frame; returning here keeps frames with nothing due from rewriting the
    // file.
    if (due.empty())
        return;
    // Forgotten before showing, so a failure while showing never shows one twice.
    Save();
    // The list is in scheduling order, and the stable sort keeps that order for equal times: A at
    // 10:05, B at 10:00 and C at 10:05 are shown as B, A, C.
    std::stable_sort(due.begin(), due.end(),
                     [](const LocalNotification& a, const LocalNotification& b) { return a.ScheduledTime < b.ScheduledTime; });
    for (const LocalNotification& notification : due)
        m_presenter->Show(notification);
}

void LocalNotificationsPlatform_Desktop::Load()
{
    const std::filesystem::path file = m_folder / c_fileName;
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return;
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Core::JSONValue document = Core::JSON::Deserialise(std::string_view(text));
    const Core::JSONArray* records = document.AsArray();
    // A document that is not an array is damaged as a whole, while an empty array is a valid empty
    // list.
    bool damaged = records == nullptr;
    if (records != nullptr) {
        for (const Core::JSONValue& record : *records) {
            // One bad entry marks the file as damaged but does not stop the loop: of three records
            // with the middle one unreadable, the other two are still scheduled.
            if (std::optional<LocalNotification> notification = FromRecord(record))
                m_pending.push_back(std::move(*notification));
            else
                damaged = true;
        }
    }
    if (damaged) {
        Engine::Console::Warning("Damaged scheduled notifications file " + file.string()
                                 + "; kept aside, unreadable entries dropped");
        std::filesystem::path aside = file;
        aside += ".damaged";
        // The move comes before Save because Save replaces the file of this name, and the damaged
        // content would be lost.
        std::filesystem::rename(file, aside, error);
        Save();
    }
}

// Writes a complete ".new" file beside the real one and renames it over, so a write that fails
// midway leaves the previous list intact. The change then lives only in memory until a later save
// succeeds.
void LocalNotificationsPlatform_Desktop::Save() const
{
    Core::JSONArray records;
    records.reserve(m_pending.size());
    for (const LocalNotification& notification : m_pending)
        records.emplace_back(ToRecord(notification));
    const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(std::move(records)), false, true);
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    const std::filesystem::path file = m_folder / c_fileName;
    std::filesystem::path temporary = file;
    temporary += ".new";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out && text)
            out << *text;
        // Flushing pushes buffered text out now, so that a failed write shows up in the check
        // below.
        out.flush();
        if (!out || !text) {
            Engine::Console::Warning("Could not save the scheduled notifications in " + file.string());
            return;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error)
        Engine::Console::Warning("Could not save the scheduled notifications in " + file.string() + ": " + error.message());
}

} // namespace Quendle::Notifications
