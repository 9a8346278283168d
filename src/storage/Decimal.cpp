/*
 * Does the arithmetic of the 96-bit decimal in 128-bit integers: conversion from and to integers,
 * doubles and text, rounding and comparison. Each input path ends in a mantissa, a scale and a
 * sign, which Build packs through FromParts; the output paths join the three words again with
 * Mantissa. DivideRounded supplies the half-to-even rounding wherever whole digits are divided
 * away, while Parse makes the same decision itself from the digits it could not keep. FromDouble
 * and Parse never give zero a minus sign, but FromParts accepts one, so ToText and the comparison
 * handle it.
 */
#include "storage/Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Quendle::Core::Storage {
namespace {

__extension__ typedef unsigned __int128 UInt128;

// Exclusive bound. A mantissa below it can be multiplied by ten and take another digit without
// overflowing 128 bits, so callers may compute first and compare afterwards.
constexpr UInt128 c_mantissaLimit = static_cast<UInt128>(1) << 96;
// The largest power of ten a 128-bit integer holds.
constexpr int c_maxPowerOfTen = 38;

UInt128 PowerOfTen(int exponent)
{
    // Valid for exponents up to c_maxPowerOfTen; a larger one would wrap around.
    UInt128 result = 1;
    for (int i = 0; i < exponent; ++i) {
        result *= 10;
    }
    return result;
}

UInt128 Mantissa(const Decimal& value)
{
    return (static_cast<UInt128>(value.High()) << 64) | (static_cast<UInt128>(value.Middle()) << 32) | value.Low();
}

Decimal Build(UInt128 mantissa, int scale, bool negative)
{
    // The caller must have brought the scale into 0 to 28 and the mantissa below c_mantissaLimit.
    // A larger scale makes FromParts return none, which must not be dereferenced, and higher
    // mantissa bits would be cut off by the casts.
    const std::uint32_t flags = (static_cast<std::uint32_t>(scale) << Decimal::c_scaleShift) |
                                (negative ? Decimal::c_signBit : 0u);
    return *Decimal::FromParts(static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32),
                               static_cast<std::uint32_t>(mantissa >> 64), flags);
}

// Divides by 10^drop, rounding half to even; `sticky` says that digits already dropped were not
// all zero, which breaks a tie upwards.
UInt128 DivideRounded(UInt128 mantissa, int drop, bool sticky)
{
    if (drop <= 0) {
        return mantissa;
    }
    if (drop > c_maxPowerOfTen) {
        // Every mantissa here is below 10^38, so it is less than half of 10^drop.
        return 0;
    }
    const UInt128 divisor = PowerOfTen(drop);
    UInt128 quotient = mantissa / divisor;
    const UInt128 remainder = mantissa % divisor;
    // The remainder is below 10^38, so doubling it still fits. Dropping one digit from 25 leaves 2
    // with a tie and stays at the even 2; 35 leaves the odd 3 with a tie and becomes 4.
    const UInt128 twice = remainder * 2;
    if (twice > divisor || (twice == divisor && (sticky || (quotient & 1) != 0))) {
        ++quotient;
    }
    return quotient;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::optional<Decimal> Decimal::FromParts(std::uint32_t low, std::uint32_t middle, std::uint32_t high,
                                          std::uint32_t flags)
{
    if ((flags & ~(c_scaleMask | c_signBit)) != 0) {
        return std::nullopt;
    }
    if (((flags & c_scaleMask) >> c_scaleShift) > static_cast<std::uint32_t>(c_maxScale)) {
        return std::nullopt;
    }
    Decimal value;
    value.m_low = low;
    value.m_middle = middle;
    value.m_high = high;
    value.m_flags = flags;
    return value;
}

Decimal Decimal::FromInt64(std::int64_t value)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic gives the right magnitude, 2^63, even for the smallest
    // int64, whose signed negation would overflow.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Build(magnitude, 0, negative);
}

Decimal Decimal::FromUInt64(std::uint64_t value)
{
    return Build(value, 0, false);
}

std::optional<Decimal> Decimal::FromDouble(double value, int significantDigits)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // Scientific text with the wanted number of digits gives the correctly rounded digits.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific,
                                      significantDigits - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    const std::string_view digitsPart = text.substr(0, e);
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());

    bool negative = false;
    UInt128 mantissa = 0;
    int digitCount = 0;
    for (const char c : digitsPart) {
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++digitCount;
        }
    }
    // The digits are read as one integer, so the scale makes up for the point and the exponent.
    // With 15 digits, 0.1 prints as 1.00000000000000e-01: the mantissa is 10^14 and the scale 15,
    // and the zero-stripping loop below reduces them to 1 and 1.
    int scale = digitCount - 1 - exponent;
    if (scale < 0) {
        for (; scale < 0; ++scale) {
            mantissa *= 10;
            // Checked at each step, so the product cannot wrap before an out-of-range value is
            // noticed.
            if (mantissa >= c_mantissaLimit) {
                return std::nullopt;
            }
        }
    } else if (scale > c_maxScale) {
        // Digits beyond 28 places are rounded away. 1.5e-20 has the mantissa 150000000000000 at
        // scale 34; dropping six digits leaves 150000000 at scale 28, later stripped to 15 at
        // scale 21.
        mantissa = DivideRounded(mantissa, scale - c_maxScale, false);
        scale = c_maxScale;
    }
    if (mantissa >= c_mantissaLimit) {
        return std::nullopt;
    }
    while (scale > 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    return Build(mantissa, scale, negative && mantissa != 0);
}

Decimal::ParseStatus Decimal::Parse(std::string_view text, char decimalPoint, Decimal& out)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    UInt128 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool seenPoint = false;
    bool full = false;
    bool sticky = false;
    int droppedFirst = -1;
    for (const char c : text) {
        // A second decimal point fails this test and is then refused as a non-digit.
        if (c == decimalPoint && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return ParseStatus::Format;
        }
        ++digits;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (!full) {
            const UInt128 next = mantissa * 10 + digit;
            if (next < c_mantissaLimit && (!seenPoint || scale < c_maxScale)) {
                mantissa = next;
                if (seenPoint) {
                    ++scale;
                }
                continue;
            }
            // A digit that does not fit before the point would change the magnitude, so it is an
            // overflow; after the point it costs only precision. Once `full` is set no later digit
            // is taken in, as it would land in the wrong decimal place.
            if (!seenPoint) {
                return ParseStatus::Overflow;
            }
            full = true;
        }
        // The first dropped digit and whether a nonzero one follows are enough to tell below, at
        // or above half, however long the text is.
        if (droppedFirst < 0) {
            droppedFirst = static_cast<int>(digit);
        } else if (digit != 0) {
            sticky = true;
        }
    }
    // Refuses an empty text, a lone sign or a lone point; "5." and ".5" both pass.
    if (digits == 0) {
        return ParseStatus::Format;
    }
    if (droppedFirst > 5 || (droppedFirst == 5 && (sticky || (mantissa & 1) != 0))) {
        ++mantissa;
        // Rounding up can reach exactly 2^96. 7.92281625142643375935439503355 keeps 29 digits, and
        // its dropped 5 rounds the odd mantissa up to the limit; one more digit is then given up,
        // leaving 7922816251426433759354395034 at scale 27. With scale 0 there is no fraction
        // digit to give up.
        if (mantissa >= c_mantissaLimit) {
            if (scale == 0) {
                return ParseStatus::Overflow;
            }
            mantissa = DivideRounded(mantissa, 1, false);
            --scale;
        }
    }
    out = Build(mantissa, scale, negative && mantissa != 0);
    return ParseStatus::Ok;
}

bool Decimal::RoundToInteger(std::uint64_t& magnitude, bool& negative) const
{
    const UInt128 rounded = DivideRounded(Mantissa(*this), Scale(), false);
    // On failure both outputs keep their former values. A value such as -0.4 rounds to magnitude
    // 0, which is reported as not negative.
    if (rounded > UINT64_MAX) {
        return false;
    }
    magnitude = static_cast<std::uint64_t>(rounded);
    negative = IsNegative() && magnitude != 0;
    return true;
}

std::string Decimal::ToText(char decimalPoint) const
{
    UInt128 mantissa = Mantissa(*this);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa != 0);
    const std::size_t scale = static_cast<std::size_t>(Scale());
    // Pads so that a digit stands before the point: mantissa 5 at scale 3 becomes "0005" and then
    // "0.005".
    if (digits.size() <= scale) {
        digits.insert(0, scale - digits.size() + 1, '0');
    }
    if (scale > 0) {
        digits.insert(digits.end() - static_cast<std::ptrdiff_t>(scale), decimalPoint);
    }
    if (IsNegative() && !IsZero()) {
        digits.insert(digits.begin(), '-');
    }
    return digits;
}

double Decimal::ToDouble() const
{
    // The text form is exact, so parsing it gives the correctly rounded double.
    const std::string text = ToText('.');
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool operator==(const Decimal& a, const Decimal& b)
{
    UInt128 ma = Mantissa(a);
    UInt128 mb = Mantissa(b);
    int sa = a.Scale();
    int sb = b.Scale();
    // Trailing fraction zeros are stripped so that equal values get equal parts: 1.50 goes from
    // 150 at scale 2 to 15 at scale 1. Zeros of the integer part stay, as the loop ends at scale
    // 0.
    while (sa > 0 && ma % 10 == 0) {
        ma /= 10;
        --sa;
    }
    while (sb > 0 && mb % 10 == 0) {
        mb /= 10;
        --sb;
    }
    // Tested before the signs, so that zeros of either sign compare equal.
    if (ma == 0 && mb == 0) {
        return true;
    }
    return ma == mb && sa == sb && a.IsNegative() == b.IsNegative();
}

} // namespace Quendle::Core::Storage
