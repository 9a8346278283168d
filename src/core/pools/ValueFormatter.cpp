/*
 * Renders one argument as text at the end of a caller's string, following a format specifier and a
 * culture. Decimal output of integers and finite floating-point values goes through Number, a
 * trimmed run of digits with a scale, which the printing helpers turn into text with the culture's
 * signs and separators. A specifier is first tried as a letter with optional digits and is
 * otherwise read as a custom pattern. Rounding has to be finished before printing, because the
 * fixed-point helper simply stops at the requested decimals. A rejected specifier raises
 * FormatError before anything of that argument is appended, and no state is kept between calls.
 */
#include "core/pools/ValueFormatter.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

#include <double-conversion/double-to-string.h>

#include "core/pools/FormatError.h"

namespace Quendle::Core {
namespace {

using double_conversion::DoubleToStringConverter;

// Precisions above two digits are refused rather than allowed to drive huge outputs.
constexpr int c_maxPrecisionDigits = 2;
// Significant digits before the default text of a value switches to exponent form.
constexpr int c_doubleGeneralDigits = 15;
constexpr int c_singleGeneralDigits = 7;
// Significant digits a custom pattern sees of a floating-point value.
constexpr int c_doubleCustomDigits = 15;
constexpr int c_singleCustomDigits = 7;
// Used by N, F and P when the specifier carries no digits, so "N" prints the same as "N2".
constexpr int c_defaultDecimals = 2;

[[noreturn]] void InvalidSpec(std::string_view spec)
{
    throw FormatError("Format specifier was invalid: \"" + std::string(spec) + "\"");
}

// A decimal number as digits: value = 0.d[0]d[1]...d[count-1] x 10^scale. Zero has no digits.
struct Number {
    bool negative = false;
    // Places the decimal point relative to the first digit: 1200 is digits 12 with scale 4, and
    // 0.05 is digit 5 with scale -1.
    int scale = 0;
    int count = 0;
    // Only [0, count) is ever read.
    std::array<char, 512> digits;

    // Relies on Trim having run, since an untrimmed "0" still has a count of 1.
    bool IsZero() const { return count == 0; }
    // Positions outside the stored digits read as '0'. This supplies leading zeros, the trailing
    // zeros Trim removed and padding decimals, so callers need no range checks.
    char DigitAt(int position) const { return position >= 0 && position < count ? digits[position] : '0'; }

    // Removing trailing zeros leaves the value alone because scale is counted from the front. Zero
    // is brought to scale 0 so that no leftover exponent affects later digit counts.
    void Trim()
    {
        while (count > 0 && digits[count - 1] == '0') {
            --count;
        }
        if (count == 0) {
            scale = 0;
        }
    }

    // Keeps `keep` leading digits, rounding half away from zero.
    void RoundTo(int keep)
    {
        if (keep >= count) {
            return;
        }
        // The cut lies before the first digit by at least one place, so the value is under half a
        // unit: 0.004 (scale -2) to one decimal gives keep -1 and becomes zero.
        if (keep < 0) {
            count = 0;
            scale = 0;
            return;
        }
        // keep can be 0 here: 0.5 to no decimals tests its 5 at index 0, keeps no digits and
        // becomes 1 through the carry case below.
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = count - 1;
            while (i >= 0 && digits[i] == '9') {
                --i;
            }
            // Each kept digit was 9, or none was kept, so the carry creates a new leading 1 one
            // place higher: 999 kept to 2 digits becomes digit 1 with scale 4, which is 1000.
            if (i < 0) {
                digits[0] = '1';
                count = 1;
                ++scale;
                return;
            }
            ++digits[i];
            // The nines that were skipped have turned into zeros and are dropped: 1.299 kept to 3
            // digits ends as digits 13 with scale 1.
            count = i + 1;
        }
        Trim();
    }

    // Adding scale turns a count of decimals into a count of leading digits: 12.345 has scale 2,
    // so two decimals keep 4 digits and give 12.35.
    void RoundToFraction(int fractionDigits) { RoundTo(scale + fractionDigits); }
};

// The scale is taken before trimming, so 1200 keeps scale 4 while its digits shrink to 12. A
// magnitude of 0 ends with no digits and scale 0.
Number FromMagnitude(std::uint64_t magnitude, bool negative)
{
    Number number;
    number.negative = negative;
    const auto result = std::to_chars(number.digits.data(), number.digits.data() + number.digits.size(), magnitude);
    number.count = static_cast<int>(result.ptr - number.digits.data());
    number.scale = number.count;
    number.Trim();
    return number;
}

// The value must be finite. The meaning of `requested` depends on the mode: decimals for FIXED,
// significant digits for PRECISION, and ignored for the shortest modes.
Number FromDouble(double value, DoubleToStringConverter::DtoaMode mode, int requested)
{
    Number number;
    // The sign bit is read directly so that negative zero keeps its sign; the conversion then sees
    // the absolute value and its own sign output is not needed.
    number.negative = std::signbit(value);
    bool sign = false;
    int length = 0;
    int point = 0;
    // The buffer must hold the longest FIXED result: 309 integer digits plus 101 decimals (P99
    // asks for two extra) and a terminator, which fits in 512. Allowing a third precision digit
    // would break that bound.
    DoubleToStringConverter::DoubleToAscii(std::fabs(value), mode, requested, number.digits.data(),
                                           static_cast<int>(number.digits.size()), &sign, &length, &point);
    number.count = length;
    number.scale = point;
    number.Trim();
    return number;
}

// The group nearest the decimal point has the primary size and the later ones the secondary size.
// With sizes 3 and 2, separators fall at 3, 5 and 7 digits from the right, as in 12,34,567. A
// secondary size of 0 or less leaves just the first separator.
bool IsGroupBoundary(int digitsToTheRight, const CultureInfo& culture)
{
    const int primary = culture.PrimaryGroupSize();
    const int secondary = culture.SecondaryGroupSize();
    if (primary <= 0 || digitsToTheRight < primary) {
        return false;
    }
    if (digitsToTheRight == primary) {
        return true;
    }
    return secondary > 0 && (digitsToTheRight - primary) % secondary == 0;
}

// The integer digit that has `q` digits to its right.
void AppendIntegerDigit(std::string& out, const Number& number, int q, bool group, const CultureInfo& culture)
{
    // Trimmed zeros come back through DigitAt: for 1200, q = 0 asks for position 3, beyond the two
    // stored digits.
    out += number.DigitAt(number.scale - 1 - q);
    if (group && q > 0 && IsGroupBoundary(q, culture)) {
        out += culture.GroupSeparator();
    }
}

// Writes neither sign nor rounding; the caller handles both first. At least one integer digit is
// printed, so 0.5 with two decimals gives "0.50".
void AppendFixed(std::string& out, const Number& number, int decimals, bool group, const CultureInfo& culture)
{
    const int integerDigits = number.scale > 1 ? number.scale : 1;
    for (int q = integerDigits - 1; q >= 0; --q) {
        AppendIntegerDigit(out, number, q, group, culture);
    }
    if (decimals > 0) {
        out += culture.DecimalSeparator();
        for (int j = 0; j < decimals; ++j) {
            // For values below 0.1 the first positions are negative and read as '0': 0.05 has
            // scale -1, so j = 0 gives '0' and j = 1 gives '5'.
            out += number.DigitAt(number.scale + j);
        }
    }
}

// Plain digits up to `maxDigits` integer digits, exponent form ("1.5E+20", "1E-05") beyond
// them and below 0.0001.
void AppendGeneral(std::string& out, const Number& number, int maxDigits, char exponentChar, const CultureInfo& culture)
{
    if (number.negative) {
        out += culture.NegativeSign();
    }
    if (number.IsZero()) {
        out += '0';
        return;
    }
    // With 15 digits, 1E+14 has scale 15 and stays plain, while 1E+15 has scale 16 and gets an
    // exponent. At the small end 0.0001 has scale -3 and stays plain.
    const bool scientific = number.scale > maxDigits || number.scale < -3;
    if (!scientific) {
        if (number.scale <= 0) {
            out += '0';
            out += culture.DecimalSeparator();
            out.append(static_cast<std::size_t>(-number.scale), '0');
            out.append(number.digits.data(), static_cast<std::size_t>(number.count));
            return;
        }
        for (int i = 0; i < number.scale; ++i) {
            out += number.DigitAt(i);
        }
        if (number.count > number.scale) {
            out += culture.DecimalSeparator();
            out.append(number.digits.data() + number.scale, static_cast<std::size_t>(number.count - number.scale));
        }
        return;
    }
    out += number.digits[0];
    if (number.count > 1) {
        out += culture.DecimalSeparator();
        out.append(number.digits.data() + 1, static_cast<std::size_t>(number.count - 1));
    }
    out += exponentChar;
    // The stored form is 0.d x 10^scale, but one digit is printed before the separator, so the
    // exponent is one less than the scale.
    const int exponent = number.scale - 1;
    if (exponent < 0) {
        out += culture.NegativeSign();
    } else {
        out += '+';
    }
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // Exponents are padded to at least two digits, as in "1E-05".
    if (magnitude < 10) {
        out += '0';
    }
    out += std::to_string(magnitude);
}

// Expects a number already multiplied by 100 through its scale. The sign goes before the culture's
// prefix, and integer digits are grouped.
void AppendPercent(std::string& out, const Number& number, int decimals, const CultureInfo& culture)
{
    if (number.negative) {
        out += culture.NegativeSign();
    }
    out += culture.PercentPrefix();
    AppendFixed(out, number, decimals, true, culture);
    out += culture.PercentSuffix();
}

void AppendHex(std::string& out, std::uint64_t raw, int minDigits, bool upper)
{
    // Sixteen characters are enough for 64 bits at four bits per digit.
    std::array<char, 16> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), raw, 16);
    const int length = static_cast<int>(result.ptr - buffer.data());
    // A precision of -1, meaning none was given, never exceeds the length and so adds no padding.
    if (minDigits > length) {
        out.append(static_cast<std::size_t>(minDigits - length), '0');
    }
    for (int i = 0; i < length; ++i) {
        const char c = buffer[static_cast<std::size_t>(i)];
        out += upper && c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

// Limits the sign-extended value to its declared width, so -1 in 8 bits gives FF instead of
// sixteen F digits. The 64-bit case is separate because shifting a 64-bit value by 64 is
// undefined.
std::uint64_t TwosComplement(std::int64_t value, int bits)
{
    const auto raw = static_cast<std::uint64_t>(value);
    return bits >= 64 ? raw : raw & ((std::uint64_t{1} << bits) - 1);
}

struct StandardSpec {
    char letter = 0;
    // Stays -1 when no digits were given, which keeps "G" and "G0", or "F" and "F0",
    // distinguishable.
    int precision = -1;
};

// A letter followed only by digits is a standard specifier; anything else is a pattern.
bool ParseStandard(std::string_view spec, StandardSpec& parsed)
{
    if (spec.empty()) {
        return false;
    }
    const char letter = spec[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
        return false;
    }
    for (std::size_t i = 1; i < spec.size(); ++i) {
        if (spec[i] < '0' || spec[i] > '9') {
            // This comes before the length check, so a longer text with any non-digit after its
            // letter is a pattern, while a letter with three or more digits, such as "D100", is an
            // error.
            return false;
        }
    }
    if (spec.size() - 1 > static_cast<std::size_t>(c_maxPrecisionDigits)) {
        InvalidSpec(spec);
    }
    parsed.letter = letter;
    if (spec.size() > 1) {
        int precision = 0;
        for (std::size_t i = 1; i < spec.size(); ++i) {
            precision = precision * 10 + (spec[i] - '0');
        }
        parsed.precision = precision;
    }
    return true;
}

int DecimalsOf(const StandardSpec& spec)
{
    return spec.precision >= 0 ? spec.precision : c_defaultDecimals;
}

// A custom digit pattern: '0' a digit that is always shown, '#' a digit shown when
// significant, '.' the decimal separator, ',' grouping (or, right before the decimal
// point, division by 1000), '%' a percentage; quoted text and backslash escapes are
// literal, as is every other character. Exponents and sections are not supported.
class CustomPattern {
public:
    // Analysing in the constructor means a bad pattern is refused before Append can write. Only a
    // view is stored, so the pattern text must outlive this object.
    explicit CustomPattern(std::string_view pattern) : m_pattern(pattern) { Analyse(); }

    // Takes the number by value because it rescales and rounds its own copy.
    void Append(std::string& out, Number number, const CultureInfo& culture) const
    {
        // Zero must keep scale 0; a shifted scale would make it look as if it had integer or
        // fraction digits.
        if (!number.IsZero()) {
            number.scale += m_scaleAdjust;
        }
        // Rounding follows the scale change so that it applies to the displayed value: 0.256 with
        // "0%" becomes 25.6 and then 26.
        number.RoundToFraction(m_digitCount - m_decimalPos);

        const int integerPlaceholders = m_decimalPos;
        // Placeholders from the first '0' to the point are mandatory: "#,##0" has its first zero
        // at index 3 of 4, so at least one digit is shown. Without zeros the minimum is 0 and a
        // zero value prints no digits.
        const int minInteger = m_firstZero < m_decimalPos ? m_decimalPos - m_firstZero : 0;
        const int significantInteger = number.IsZero() || number.scale <= 0 ? 0 : number.scale;
        const int integerDigits = significantInteger > minInteger ? significantInteger : minInteger;
        const int minFraction = m_lastZero > m_decimalPos ? m_lastZero - m_decimalPos : 0;
        const int significantFraction = number.count - number.scale > 0 ? number.count - number.scale : 0;
        const int fractionDigits = significantFraction > minFraction ? significantFraction : minFraction;

        // Tested after rounding, so -0.4 with "0" prints "0" without a sign.
        if (number.negative && !number.IsZero()) {
            out += culture.NegativeSign();
        }
        int placeholder = 0;
        bool inFraction = false;
        bool integerWritten = false;
        // Writes the integer digits that have no placeholder of their own, just before the first
        // placeholder or the point. For 12345 with "00" it emits 123, and the two placeholders
        // supply 4 and 5.
        auto writeExcessInteger = [&](int fromQ) {
            for (int q = integerDigits - 1; q > fromQ; --q) {
                AppendIntegerDigit(out, number, q, m_grouping, culture);
            }
            integerWritten = true;
        };
        for (std::size_t i = 0; i < m_pattern.size(); ++i) {
            const char c = m_pattern[i];
            switch (c) {
            case '0':
            case '#':
                if (!inFraction) {
                    const int q = integerPlaceholders - 1 - placeholder;
                    if (!integerWritten) {
                        writeExcessInteger(q);
                    }
                    // Skips leading '#' placeholders the value does not reach: 5 with "##0" prints
                    // one digit.
                    if (q < integerDigits) {
                        AppendIntegerDigit(out, number, q, m_grouping, culture);
                    }
                } else {
                    const int j = placeholder - m_decimalPos;
                    if (j < fractionDigits) {
                        out += number.DigitAt(number.scale + j);
                    }
                }
                ++placeholder;
                break;
            case '.':
                // Only the first point counts; later ones are ignored.
                if (!inFraction) {
                    // A pattern such as ".00" has no integer placeholder, so the whole integer
                    // part is written here, giving "12.50" for 12.5.
                    if (!integerWritten) {
                        writeExcessInteger(-1);
                    }
                    inFraction = true;
                    // The separator depends on the digits left after rounding, so 5 with "0.##"
                    // prints "5".
                    if (fractionDigits > 0) {
                        out += culture.DecimalSeparator();
                    }
                }
                break;
            case ',':
                break;
            case '%':
                out += culture.PercentSymbol();
                break;
            case '\'':
            case '"': {
                // Analyse has already refused unclosed quotes, so a closing one is found here; the
                // escape case likewise relies on a following character.
                const std::size_t end = m_pattern.find(c, i + 1);
                out.append(m_pattern.substr(i + 1, end - i - 1));
                i = end;
                break;
            }
            case '\\':
                out += m_pattern[++i];
                break;
            default:
                out += c;
                break;
            }
        }
    }

private:
    // Validates the pattern and collects its layout. For "#,##0.0#" it finds 6 placeholders, 4
    // before the point, the first zero at index 3 and the last zero ending at 5, which gives one
    // mandatory digit on each side and up to two decimals.
    void Analyse()
    {
        int thousandPos = -1;
        int thousandCount = 0;
        for (std::size_t i = 0; i < m_pattern.size(); ++i) {
            const char c = m_pattern[i];
            switch (c) {
            case '#':
                ++m_digitCount;
                break;
            case '0':
                if (m_firstZero == INT_MAX) {
                    m_firstZero = m_digitCount;
                }
                ++m_digitCount;
                // Holds the index one past the last zero, so subtracting the point position gives
                // the mandatory decimals directly.
                m_lastZero = m_digitCount;
                break;
            case '.':
                if (m_decimalPos < 0) {
                    m_decimalPos = m_digitCount;
                }
                break;
            case ',':
                // Commas before the first placeholder or after the point have no effect.
                if (m_digitCount > 0 && m_decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == m_digitCount) {
                            ++thousandCount;
                            // Leaves the switch, so a run of adjacent commas is counted together
                            // and its position is not reset.
                            break;
                        }
                        // A placeholder followed the earlier comma, so that comma meant grouping.
                        // In "#,0," the first groups and the second divides by 1000, making
                        // 1234567 print as 1,235 with three-digit groups.
                        m_grouping = true;
                    }
                    thousandPos = m_digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                m_scaleAdjust += 2;
                break;
            case '\'':
            case '"': {
                const std::size_t end = m_pattern.find(c, i + 1);
                if (end == std::string_view::npos) {
                    InvalidSpec(m_pattern);
                }
                i = end;
                break;
            }
            case '\\':
                if (i + 1 >= m_pattern.size()) {
                    InvalidSpec(m_pattern);
                }
                ++i;
                break;
            case ';':
                // InvalidSpec does not return, so control cannot run on into the next case.
                InvalidSpec(m_pattern);
            case 'E':
            case 'e':
                // An E counts as an exponent only before '+', '-' or '0'; elsewhere it is literal
                // text.
                if (i + 1 < m_pattern.size()
                    && (m_pattern[i + 1] == '+' || m_pattern[i + 1] == '-' || m_pattern[i + 1] == '0')) {
                    InvalidSpec(m_pattern);
                }
                break;
            default:
                break;
            }
        }
        if (m_decimalPos < 0) {
            m_decimalPos = m_digitCount;
        }
        if (thousandPos >= 0) {
            // Commas directly before the point, or after the last placeholder when there is no
            // point, each remove three places: "0,," shows 12345678 as 12.
            if (thousandPos == m_decimalPos) {
                m_scaleAdjust -= thousandCount * 3;
            } else {
                m_grouping = true;
            }
        }
    }

    std::string_view m_pattern;
    int m_digitCount = 0;
    int m_decimalPos = -1;
    // Stays INT_MAX without a zero, so the comparison with the point position yields no mandatory
    // integer digits.
    int m_firstZero = INT_MAX;
    int m_lastZero = 0;
    int m_scaleAdjust = 0;
    bool m_grouping = false;
};

// `magnitude` and `negative` drive decimal output, while `raw` holds the bit pattern for X. Both
// are needed because hexadecimal shows a negative value as two's complement without a sign.
void AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, std::uint64_t raw,
                   std::string_view spec, const CultureInfo& culture)
{
    StandardSpec standard;
    if (!ParseStandard(spec, standard)) {
        const Number number = FromMagnitude(magnitude, negative);
        if (spec.empty()) {
            if (number.negative) {
                out += culture.NegativeSign();
            }
            AppendFixed(out, number, 0, false, culture);
            return;
        }
        CustomPattern(spec).Append(out, number, culture);
        return;
    }
    Number number = FromMagnitude(magnitude, negative);
    switch (standard.letter) {
    case 'D':
    case 'd': {
        if (number.negative) {
            out += culture.NegativeSign();
        }
        const int digits = number.scale > 1 ? number.scale : 1;
        // Padding counts digits and not the sign, so -42 with "D5" gives "-00042".
        if (standard.precision > digits) {
            out.append(static_cast<std::size_t>(standard.precision - digits), '0');
        }
        AppendFixed(out, number, 0, false, culture);
        return;
    }
    case 'X':
    case 'x':
        AppendHex(out, raw, standard.precision, standard.letter == 'X');
        return;
    case 'N':
    case 'n':
    case 'F':
    case 'f':
        if (number.negative) {
            out += culture.NegativeSign();
        }
        AppendFixed(out, number, DecimalsOf(standard), standard.letter == 'N' || standard.letter == 'n', culture);
        return;
    case 'P':
    case 'p':
        // Raising the scale by 2 multiplies by 100 without touching digits, and cannot overflow as
        // integer arithmetic could.
        if (!number.IsZero()) {
            number.scale += 2;
        }
        AppendPercent(out, number, DecimalsOf(standard), culture);
        return;
    case 'G':
    case 'g':
        // 1234 with "G2" is rounded to 12 with scale 4, which exceeds 2 and prints "1.2E+03".
        if (standard.precision > 0) {
            number.RoundTo(standard.precision);
            AppendGeneral(out, number, standard.precision, standard.letter == 'G' ? 'E' : 'e', culture);
        } else {
            // With INT_MAX as the limit, an integer never switches to exponent form here.
            AppendGeneral(out, number, INT_MAX, 'E', culture);
        }
        return;
    default:
        InvalidSpec(spec);
    }
}

void AppendFloating(std::string& out, double value, bool single, std::string_view spec, const CultureInfo& culture)
{
    // NaN and infinities must leave before any digit conversion, which requires finite input.
    // Their specifier is not examined, so even an invalid one raises nothing.
    if (std::isnan(value)) {
        out += culture.NaNSymbol();
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? culture.PositiveInfinitySymbol() : culture.NegativeInfinitySymbol();
        return;
    }
    // A float arrives widened to double. The single mode finds the shortest digits that identify
    // the float, so 0.1f gives 0.1 and not the extra digits of its widened value.
    const auto shortestMode = single ? DoubleToStringConverter::SHORTEST_SINGLE : DoubleToStringConverter::SHORTEST;
    const int generalDigits = single ? c_singleGeneralDigits : c_doubleGeneralDigits;
    StandardSpec standard;
    if (!ParseStandard(spec, standard)) {
        if (spec.empty()) {
            const Number number = FromDouble(value, shortestMode, 0);
            // The limit grows when the shortest form has more digits: 1234567890123456 has 16 and
            // stays plain, although 1E+15 of the same length uses an exponent.
            AppendGeneral(out, number, number.count > generalDigits ? number.count : generalDigits, 'E', culture);
            return;
        }
        const int customDigits = single ? c_singleCustomDigits : c_doubleCustomDigits;
        // Digits are first limited to 15 or 7, then rounded to the pattern's decimals. The double
        // 1.005, stored slightly below that, therefore gives 1.01 with "0.00", while "F2" works
        // from the stored value and gives 1.00.
        CustomPattern(spec).Append(out, FromDouble(value, DoubleToStringConverter::PRECISION, customDigits), culture);
        return;
    }
    switch (standard.letter) {
    case 'R':
    case 'r':
    case 'G':
    case 'g': {
        const char exponentChar = standard.letter == 'g' ? 'e' : 'E';
        // R ignores its precision, and "G0" behaves like plain "G".
        const bool shortest = standard.precision <= 0 || standard.letter == 'R' || standard.letter == 'r';
        if (shortest) {
            const Number number = FromDouble(value, shortestMode, 0);
            AppendGeneral(out, number, number.count > generalDigits ? number.count : generalDigits, exponentChar, culture);
        } else {
            const Number number = FromDouble(value, DoubleToStringConverter::PRECISION, standard.precision);
            AppendGeneral(out, number, standard.precision, exponentChar, culture);
        }
        return;
    }
    case 'N':
    case 'n':
    case 'F':
    case 'f': {
        const int decimals = DecimalsOf(standard);
        const Number number = FromDouble(value, DoubleToStringConverter::FIXED, decimals);
        // The sign survives rounding to zero here, so -0.001 with "F2" prints "-0.00", unlike in a
        // custom pattern.
        if (number.negative) {
            out += culture.NegativeSign();
        }
        AppendFixed(out, number, decimals, standard.letter == 'N' || standard.letter == 'n', culture);
        return;
    }
    case 'P':
    case 'p': {
        const int decimals = DecimalsOf(standard);
        // Two extra decimals are requested because the shift by 100 moves them into the integer
        // part; rounding thus lands on the last printed decimal.
        Number number = FromDouble(value, DoubleToStringConverter::FIXED, decimals + 2);
        if (!number.IsZero()) {
            number.scale += 2;
        }
        AppendPercent(out, number, decimals, culture);
        return;
    }
    default:
        InvalidSpec(spec);
    }
}

// Accepts exact one-letter specifiers only, so "D5" is refused here although integers allow it.
void AppendEnum(std::string& out, const FormatArg& arg, std::string_view spec)
{
    if (spec.empty() || spec == "G" || spec == "g" || spec == "F" || spec == "f") {
        out += arg.Text();
        return;
    }
    const std::int64_t value = arg.SignedValue();
    if (spec == "D" || spec == "d") {
        out += std::to_string(value);
        return;
    }
    if (spec == "X" || spec == "x") {
        // Pads to the full width of the type, four bits per digit: 10 in 32 bits gives "0000000A".
        AppendHex(out, TwosComplement(value, arg.Bits()), arg.Bits() / 4, spec == "X");
        return;
    }
    InvalidSpec(spec);
}

} // namespace

// The specifier and culture have no effect on null, bool, character and text arguments, so an
// invalid specifier goes unreported for them.
void ValueFormatter::Append(std::string& out, const FormatArg& arg, std::string_view spec, const CultureInfo& culture)
{
    switch (arg.GetKind()) {
    case FormatArg::Kind::Null:
        return;
    case FormatArg::Kind::Bool:
        out += arg.BoolValue() ? "True" : "False";
        return;
    case FormatArg::Kind::Char:
        out += arg.CharValue();
        return;
    case FormatArg::Kind::Text:
        out += arg.Text();
        return;
    case FormatArg::Kind::Enum:
        AppendEnum(out, arg, spec);
        return;
    case FormatArg::Kind::Signed: {
        const std::int64_t value = arg.SignedValue();
        // Negating as unsigned handles the smallest 64-bit value, whose magnitude 2^63 does not
        // fit in a signed integer.
        const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                                  : static_cast<std::uint64_t>(value);
        AppendInteger(out, magnitude, value < 0, TwosComplement(value, arg.Bits()), spec, culture);
        return;
    }
    case FormatArg::Kind::Unsigned:
        AppendInteger(out, arg.UnsignedValue(), false, arg.UnsignedValue(), spec, culture);
        return;
    case FormatArg::Kind::Single:
        AppendFloating(out, static_cast<double>(arg.SingleValue()), true, spec, culture);
        return;
    case FormatArg::Kind::Double:
        AppendFloating(out, arg.DoubleValue(), false, spec, culture);
        return;
    }
}

} // namespace Quendle::Core
