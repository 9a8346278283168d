#pragma once
// One notification the device shows at a given time, described once and then left as it
// is, and the fluent builder that makes it.
//
// Texts that are absent stay absent (a missing title is written as JSON null). The
// scheduled time is a point on the system clock (UTC); LocalTimeToUtc turns a local
// calendar time into one. PlatformIdentifier is the id the device notification gets:
// AndroidNotificationIdentifier when it is 0 or more, else Identifier. Payload is the
// compact JSON object handed to the platform: "title", "message", "small_icon",
// "badge_number", "notification_id", "channel_id" and, only with a deep link, "deep_link"
// holding the link's path alone (no scheme, host or query).

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Notifications {

using NotificationTime = std::chrono::system_clock::time_point;

class LocalNotification {
public:
    class Builder;

    int32_t Identifier = 0;
    std::optional<std::string> Icon;
    std::optional<std::string> Title;
    std::optional<std::string> Message;
    NotificationTime ScheduledTime {};
    int32_t BadgeNumber = 0;
    std::optional<std::string> DeepLink;
    int32_t AndroidNotificationIdentifier = -1;
    std::optional<std::string> AndroidChannel;

    int32_t PlatformIdentifier() const;
    // Milliseconds since 1970-01-01 00:00 UTC, rounded to the nearest (halves to even).
    int64_t FireTimeMilliseconds() const;
    std::string Payload() const;

    // The path part of a link: "https://host/a/b?q=1" gives "/a/b"; a link without a path
    // gives "/".
    static std::string LinkPath(std::string_view link);
    // A local calendar time (tm_isdst is worked out) as a point on the system clock.
    static NotificationTime LocalTimeToUtc(std::tm localTime);
};

class LocalNotification::Builder {
public:
    Builder& SetID(int32_t id);
    Builder& SetIcon(std::string icon);
    Builder& SetTitle(std::string title);
    Builder& SetMessage(std::string message);
    Builder& SetScheduledTime(NotificationTime time);
    Builder& SetBadgeNumber(int32_t badge);
    Builder& SetDeepLink(std::string link);
    Builder& SetAndroidChannel(std::string channel);
    Builder& SetAndroidNotificationIdentifier(int32_t id);
    LocalNotification Build() const { return m_notification; }

private:
    LocalNotification m_notification;
};

} // namespace Quendle::Notifications
