#pragma once
// A date and time with its kind, as stored values carry it.
//
// The value counts 100-nanosecond ticks since 0001-01-01 00:00:00 (up to the end of
// 9999-12-31) and carries a kind: unspecified, UTC or local. Its 64-bit form puts the ticks in
// bits 0-61 and the kind in bits 62-63; the stored form (what the save file holds) writes a
// local time as its UTC tick count with the local kind and turns it back into this machine's
// local time when read. A small immutable value type, freely copied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Core::Storage {

enum class DateTimeKind : std::uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
public:
    static constexpr std::int64_t c_maxTicks = 3155378975999999999LL;
    static constexpr std::int64_t c_ticksPerSecond = 10000000LL;
    // Ticks of 1970-01-01 00:00:00.
    static constexpr std::int64_t c_unixEpochTicks = 621355968000000000LL;

    // The minimum date-time, 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() = default;

    // None when the ticks lie outside 0 .. c_maxTicks.
    static std::optional<DateTime> FromTicks(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // The stored 64-bit form; a local kind (and the unused kind value 3) is read as local.
    static std::optional<DateTime> FromBinary(std::uint64_t data);
    // "yyyy-MM-dd", optionally followed by " HH:mm:ss" (or 'T') and up to seven fraction digits.
    static std::optional<DateTime> Parse(std::string_view text);

    std::int64_t Ticks() const { return m_ticks; }
    DateTimeKind Kind() const { return m_kind; }

    std::uint64_t ToBinary() const;
    // "yyyy-MM-dd HH:mm:ss", with ".fffffff" when the time has a fraction of a second.
    std::string ToText() const;

    // Date-times are equal when their ticks are; the kind does not take part.
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.m_ticks == b.m_ticks; }

private:
    std::int64_t m_ticks = 0;
    DateTimeKind m_kind = DateTimeKind::Unspecified;
};

} // namespace Quendle::Core::Storage
