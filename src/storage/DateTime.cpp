/*
 * Converts date-times between the tick count held in memory, the packed 64-bit stored form and
 * text. FromBinary and Parse work out a tick count and hand it to FromTicks, which refuses one out
 * of range; ToBinary and ToText start from the held ticks. Only the local kind needs more than bit
 * packing: ToBinary takes this machine's UTC offset off and FromBinary adds it back, so the same
 * stored bits read as another clock time in another zone. The text functions apply no offset and
 * do not show the kind.
 */
#include "storage/DateTime.h"

#include <chrono>
#include <ctime>
#include <cstdio>

namespace Quendle::Core::Storage {
namespace {

constexpr std::uint64_t c_ticksMask = (static_cast<std::uint64_t>(1) << 62) - 1;
constexpr std::int64_t c_ticksPerDay = 86400LL * DateTime::c_ticksPerSecond;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr std::int64_t c_unixEpochDays = 719162;

std::int64_t Clamp(std::int64_t ticks)
{
    return ticks < 0 ? 0 : (ticks > DateTime::c_maxTicks ? DateTime::c_maxTicks : ticks);
}

// This machine's offset from UTC, in ticks, at the given UTC instant.
std::int64_t LocalOffsetAtUtc(std::int64_t utcTicks)
{
    const std::time_t seconds = static_cast<std::time_t>((utcTicks - DateTime::c_unixEpochTicks) / DateTime::c_ticksPerSecond);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // An instant the system cannot convert counts as having no offset, so the time passes
        // through unshifted.
        return 0;
    }
    return static_cast<std::int64_t>(local.tm_gmtoff) * DateTime::c_ticksPerSecond;
}

bool ReadNumber(std::string_view& text, std::size_t digits, int& out)
{
    // On failure neither `text` nor `out` has changed. Callers ask for at most seven digits, so
    // the value fits an int.
    if (text.size() < digits) {
        return false;
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    text.remove_prefix(digits);
    out = value;
    return true;
}

bool Expect(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > c_maxTicks) {
        return std::nullopt;
    }
    DateTime value;
    value.m_ticks = ticks;
    value.m_kind = kind;
    return value;
}

std::optional<DateTime> DateTime::FromBinary(std::uint64_t data)
{
    const std::int64_t ticks = static_cast<std::int64_t>(data & c_ticksMask);
    const unsigned kind = static_cast<unsigned>(data >> 62);
    // The 62 tick bits reach about 4.6e18, beyond c_maxTicks at about 3.16e18, so masking alone
    // does not bound the count.
    if (ticks > c_maxTicks) {
        return std::nullopt;
    }
    if (kind >= 2) {
        // Near either end of the range the offset can push the sum outside it; the clamp keeps
        // such a value readable where FromTicks would return none.
        return FromTicks(Clamp(ticks + LocalOffsetAtUtc(ticks)), DateTimeKind::Local);
    }
    return FromTicks(ticks, static_cast<DateTimeKind>(kind));
}

std::uint64_t DateTime::ToBinary() const
{
    std::int64_t ticks = m_ticks;
    if (m_kind == DateTimeKind::Local) {
        // The offset that applies is the one at the UTC instant; one correction step finds it
        // except inside a daylight-saving change, where either reading is a valid one.
        const std::int64_t guess = ticks - LocalOffsetAtUtc(ticks);
        // Example: the offset goes from -5 h to -4 h at 07:00 UTC and the local time is 03:30 that
        // day. The first lookup, at 03:30 UTC, gives -5 h and a guess of 08:30; the lookup there
        // gives -4 h, so 07:30 UTC is stored. The clamp matters for the OR below, since a negative
        // count would spill into the kind bits.
        ticks = Clamp(ticks - LocalOffsetAtUtc(guess));
    }
    return static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(m_kind) << 62);
}

std::string DateTime::ToText() const
{
    using namespace std::chrono;
    const std::int64_t dayCount = m_ticks / c_ticksPerDay;
    const std::int64_t inDay = m_ticks % c_ticksPerDay;
    const year_month_day date{sys_days{days{dayCount - c_unixEpochDays}}};
    const std::int64_t seconds = inDay / c_ticksPerSecond;
    const std::int64_t fraction = inDay % c_ticksPerSecond;
    char buffer[48];
    // The date and time take 19 characters and the fraction 8 more, well inside the buffer.
    int length = std::snprintf(buffer, sizeof(buffer), "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                               static_cast<int>(seconds % 60));
    if (fraction != 0) {
        length += std::snprintf(buffer + length, sizeof(buffer) - static_cast<std::size_t>(length), ".%07d",
                                static_cast<int>(fraction));
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::optional<DateTime> DateTime::Parse(std::string_view text)
{
    using namespace std::chrono;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    int y = 0;
    int mo = 0;
    int d = 0;
    if (!ReadNumber(text, 4, y) || !Expect(text, '-') || !ReadNumber(text, 2, mo) || !Expect(text, '-') ||
        !ReadNumber(text, 2, d)) {
        return std::nullopt;
    }
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses days such as 30 February; year 0 is valid to the calendar type but lies before
    // tick 0.
    if (y < 1 || !date.ok()) {
        return std::nullopt;
    }
    std::int64_t ticks = (static_cast<std::int64_t>(sys_days{date}.time_since_epoch().count()) + c_unixEpochDays) * c_ticksPerDay;
    if (!text.empty()) {
        if (text.front() != ' ' && text.front() != 'T') {
            return std::nullopt;
        }
        text.remove_prefix(1);
        int h = 0;
        int mi = 0;
        int s = 0;
        if (!ReadNumber(text, 2, h) || !Expect(text, ':') || !ReadNumber(text, 2, mi) || !Expect(text, ':') ||
            !ReadNumber(text, 2, s) || h > 23 || mi > 59 || s > 59) {
            return std::nullopt;
        }
        ticks += (static_cast<std::int64_t>(h) * 3600 + mi * 60 + s) * c_ticksPerSecond;
        if (!text.empty()) {
            if (!Expect(text, '.') || text.empty() || text.size() > 7) {
                return std::nullopt;
            }
            const std::size_t digits = text.size();
            int fraction = 0;
            if (!ReadNumber(text, digits, fraction)) {
                return std::nullopt;
            }
            // The digits are a fraction of a second, so they are scaled to seven places: "25"
            // becomes 2500000 ticks, a quarter of a second.
            for (std::size_t i = digits; i < 7; ++i) {
                fraction *= 10;
            }
            ticks += fraction;
        }
    }
    return FromTicks(ticks);
}

} // namespace Quendle::Core::Storage
