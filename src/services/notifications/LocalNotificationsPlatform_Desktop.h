#pragma once
// Local notifications on the desktop: kept in a file of the data folder until their time,
// then shown through a presenter.
//
// The scheduled notifications live in "notifications_pending.json" (rewritten whole, by
// replacing the file, after every change), so they survive a restart. Construction reads
// the file and shows at once every notification whose time passed while the game was not
// running; Poll shows those whose time has come, earliest first, each once, and forgets
// them. Scheduling an id that is already waiting replaces it. A damaged file is logged,
// moved aside as "notifications_pending.json.damaged" and the platform starts empty. The
// clock is the system clock unless a test gives its own.
//
// Presenters: the desktop's notification service (libnotify over the session bus; the body
// is escaped so it shows as plain text) when a session bus is there, else a recorder that
// appends one JSON line per notification to "notifications_shown.log" in the data folder.
// A notification the service refuses is recorded there too. Main thread only.

#include "services/notifications/ILocalNotificationsPlatform.h"
#include "services/notifications/LocalNotification.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace Quendle::Notifications {

class INotificationPresenter {
public:
    virtual ~INotificationPresenter() = default;
    virtual void Show(const LocalNotification& notification) = 0;
};

class RecordingNotificationPresenter final : public INotificationPresenter {
public:
    static constexpr const char* c_fileName = "notifications_shown.log";

    explicit RecordingNotificationPresenter(std::filesystem::path folder);
    void Show(const LocalNotification& notification) override;

private:
    std::filesystem::path m_file;
};

// libnotify when DBUS_SESSION_BUS_ADDRESS is set and the service starts, else none. A
// notification the service refuses is recorded in `folder`.
std::unique_ptr<INotificationPresenter> MakeDesktopNotificationService(const std::filesystem::path& folder);
// The desktop's notification service, else the recorder.
std::unique_ptr<INotificationPresenter> MakeDesktopNotificationPresenter(const std::filesystem::path& folder);

class LocalNotificationsPlatform_Desktop final : public ILocalNotificationsPlatform {
public:
    static constexpr const char* c_fileName = "notifications_pending.json";
    using WallClock = std::function<NotificationTime()>;

    LocalNotificationsPlatform_Desktop(std::filesystem::path folder, std::unique_ptr<INotificationPresenter> presenter,
                                       WallClock now = {});
    LocalNotificationsPlatform_Desktop(const LocalNotificationsPlatform_Desktop&) = delete;
    LocalNotificationsPlatform_Desktop& operator=(const LocalNotificationsPlatform_Desktop&) = delete;

    // The desktop has no icon badge; the call does nothing.
    void SetApplicationIconBadgeNumber(int32_t badge) override;
    void CancelNotification(int32_t id) override;
    void CancelAllNotifications() override;
    void ScheduleNotification(const LocalNotification& notification) override;
    void Poll() override;

    const std::vector<LocalNotification>& Pending() const { return m_pending; }

private:
    void Load();
    void Save() const;

    std::filesystem::path m_folder;
    std::unique_ptr<INotificationPresenter> m_presenter;
    WallClock m_now;
    std::vector<LocalNotification> m_pending;
};

} // namespace Quendle::Notifications
