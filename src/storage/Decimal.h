#pragma once
// A 96-bit decimal number, as stored values carry it.
//
// The number is an unsigned 96-bit mantissa held as three 32-bit words (low, middle, high)
// and a flags word whose bits 16-23 hold the power-of-ten scale (0-28) and whose bit 31 is
// the sign; its value is mantissa / 10^scale, negated when the sign is set. Other flag bits
// are always zero. A small immutable value type, freely copied and shared between threads.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Core::Storage {

class Decimal {
public:
    static constexpr std::uint32_t c_signBit = 0x80000000u;
    static constexpr int c_scaleShift = 16;
    static constexpr std::uint32_t c_scaleMask = 0x00FF0000u;
    static constexpr int c_maxScale = 28;

    enum class ParseStatus { Ok, Format, Overflow };

    // Zero.
    constexpr Decimal() = default;

    // None when the flags word has bits other than the scale and the sign, or a scale above 28.
    static std::optional<Decimal> FromParts(std::uint32_t low, std::uint32_t middle, std::uint32_t high,
                                            std::uint32_t flags);
    static Decimal FromInt64(std::int64_t value);
    static Decimal FromUInt64(std::uint64_t value);
    // Rounded to `significantDigits` digits (15 for a 64-bit float, 7 for a 32-bit one) as the
    // usual decimal conversion does; none when not finite or beyond the decimal's range.
    static std::optional<Decimal> FromDouble(double value, int significantDigits = 15);
    // [white space][sign]digits[point digits][white space]; extra fraction digits are rounded
    // half to even. `decimalPoint` is the culture's decimal separator.
    static ParseStatus Parse(std::string_view text, char decimalPoint, Decimal& out);

    std::uint32_t Low() const { return m_low; }
    std::uint32_t Middle() const { return m_middle; }
    std::uint32_t High() const { return m_high; }
    std::uint32_t Flags() const { return m_flags; }
    int Scale() const { return static_cast<int>((m_flags & c_scaleMask) >> c_scaleShift); }
    bool IsNegative() const { return (m_flags & c_signBit) != 0; }
    bool IsZero() const { return m_low == 0 && m_middle == 0 && m_high == 0; }

    // The nearest integer, halves to even: its magnitude and sign. False when the magnitude
    // does not fit in 64 bits.
    bool RoundToInteger(std::uint64_t& magnitude, bool& negative) const;

    // Plain decimal digits with `decimalPoint` before the `Scale()` fraction digits; trailing
    // zeros are kept ("1.50"); zero has no sign.
    std::string ToText(char decimalPoint) const;
    double ToDouble() const;

    // Numeric equality: 1.5 equals 1.50, and a negative zero equals zero.
    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    std::uint32_t m_low = 0;
    std::uint32_t m_middle = 0;
    std::uint32_t m_high = 0;
    std::uint32_t m_flags = 0;
};

} // namespace Quendle::Core::Storage
