/*
 * Holds the data of a local notification and turns it into what a platform service needs: an id, a
 * time in milliseconds and a JSON payload. The builder's setters each fill one field and return
 * the same builder, so calls can be chained in any order. Payload takes its id from
 * PlatformIdentifier and its link from LinkPath.
 */
#include "services/notifications/LocalNotification.h"

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"

#include <cmath>
#include <utility>

namespace Quendle::Notifications {
namespace {

// An absent text becomes a default JSONValue, so its key stays in the payload; deep_link, by
// contrast, is left out when unset.
Core::JSONValue OptionalText(const std::optional<std::string>& text)
{
    return text ? Core::JSONValue(*text) : Core::JSONValue();
}

} // namespace

int32_t LocalNotification::PlatformIdentifier() const
{
    // A negative Android id means unset, while 0 is a real id: -1 with Identifier 7 gives 7, but 0
    // gives 0.
    return AndroidNotificationIdentifier >= 0 ? AndroidNotificationIdentifier : Identifier;
}

int64_t LocalNotification::FireTimeMilliseconds() const
{
    const std::chrono::duration<double, std::milli> sinceEpoch = ScheduledTime.time_since_epoch();
    // Rounds to the nearest millisecond instead of cutting: 1500.6 becomes 1501.
    return static_cast<int64_t>(std::nearbyint(sinceEpoch.count()));
}

std::string LocalNotification::Payload() const
{
    Core::JSONObject payload;
    payload.Set("title", OptionalText(Title));
    payload.Set("message", OptionalText(Message));
    payload.Set("small_icon", OptionalText(Icon));
    payload.Set("badge_number", BadgeNumber);
    payload.Set("notification_id", PlatformIdentifier());
    payload.Set("channel_id", OptionalText(AndroidChannel));
    if (DeepLink)
        payload.Set("deep_link", LinkPath(*DeepLink));
    return Core::JSON::Serialise(Core::JSONValue(std::move(payload))).value_or("{}");
}

std::string LocalNotification::LinkPath(std::string_view link)
{
    std::string_view rest = link;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const size_t pathStart = rest.find_first_of("/?#");
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.empty() || rest.front() != '/')
        return "/" + std::string(rest);
    return std::string(rest);
}

NotificationTime LocalNotification::LocalTimeToUtc(std::tm localTime)
{
    // -1 lets mktime work out whether daylight saving applies on that date; a wrong flag from the
    // caller could shift the time by an hour.
    localTime.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&localTime));
}

LocalNotification::Builder& LocalNotification::Builder::SetID(int32_t id)
{
    m_notification.Identifier = id;
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetIcon(std::string icon)
{
    m_notification.Icon = std::move(icon);
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetTitle(std::string title)
{
    m_notification.Title = std::move(title);
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetMessage(std::string message)
{
    m_notification.Message = std::move(message);
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetScheduledTime(NotificationTime time)
{
    m_notification.ScheduledTime = time;
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetBadgeNumber(int32_t badge)
{
    m_notification.BadgeNumber = badge;
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetDeepLink(std::string link)
{
    // The whole link is kept here; Payload shortens it to its path.
    m_notification.DeepLink = std::move(link);
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetAndroidChannel(std::string channel)
{
    m_notification.AndroidChannel = std::move(channel);
    return *this;
}

LocalNotification::Builder& LocalNotification::Builder::SetAndroidNotificationIdentifier(int32_t id)
{
    // A value of 0 or more takes the place of Identifier in PlatformIdentifier, and so in the
    // payload's notification_id.
    m_notification.AndroidNotificationIdentifier = id;
    return *this;
}

} // namespace Quendle::Notifications
