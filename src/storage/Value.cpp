/*
 * Converts a stored payload to the type a caller asks for, and compares two payloads.
 * Value::Convert visits the variant and hands the active alternative to ConvertFrom, which chooses
 * a path from the source and target types at compile time: ToText for text output, ParseText for
 * text input, NumberToNumber between flags and numbers. Failures detected here leave through
 * Overflow, InvalidCast or BadFormat. The culture supplies only the decimal point, for floats and
 * decimals.
 */
#include "storage/Value.h"

#include "core/pools/FormatArg.h"
#include "core/pools/ValueFormatter.h"
#include "core/util/CultureInfo.h"

#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace Quendle::Core::Storage {
namespace {

// bool and char16_t count as integral in C++; they are excluded because they have conversion rules
// of their own, such as a code unit refusing to become a flag.
template <class T>
constexpr bool c_isInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>;
template <class T>
constexpr bool c_isFloat = std::is_floating_point_v<T>;
template <class T>
constexpr bool c_isNumber = c_isInteger<T> || c_isFloat<T> || std::is_same_v<T, Decimal>;

const std::locale& CultureOf(Value::FormatProvider provider)
{
    // Copies the global locale once, when this function first runs, and keeps that copy.
    static const std::locale c_current;
    return provider != nullptr ? *provider : c_current;
}

char DecimalPointOf(Value::FormatProvider provider)
{
    return std::use_facet<std::numpunct<char>>(CultureOf(provider)).decimal_point();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the view without copying, so the result points into the caller's text and must not
// outlive it.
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

// [[noreturn]] on these three helpers lets a value-returning function end in one of them without a
// return statement.
[[noreturn]] void Overflow()
{
    throw OverflowError("value was either too large or too small for the target type");
}

[[noreturn]] void InvalidCast()
{
    throw InvalidCastError("no conversion exists between these types");
}

[[noreturn]] void BadFormat()
{
    throw FormatError("text was not in a correct format");
}

// Encodes one UTF-16 code unit as one to three UTF-8 bytes; no unit exceeds 0xFFFF, so there is no
// four-byte form. For example 0x20AC becomes E2 82 AC.
std::string CodeUnitToText(char16_t unit)
{
    // A lone surrogate has no UTF-8 form; it becomes the replacement character.
    const char32_t point = (unit >= 0xD800 && unit <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(unit);
    std::string text;
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
    return text;
}

// The default text of a float: the shortest digits that read back to the same value, in
// plain notation from 0.0001 up to 15 integer digits (7 for a 32-bit float) and in exponent
// form beyond ("1E+15", "1E-05"), as the composite formatter writes it.
template <class F>
std::string FloatToText(F value, Value::FormatProvider provider)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Infinity" : "Infinity";
    }
    std::string text;
    ValueFormatter::Append(text, FormatArg(value), {}, CultureInfo::Invariant());
    const char point = DecimalPointOf(provider);
    // The formatter ran with the invariant culture, so the point is swapped afterwards: with a
    // comma culture 1.5 becomes "1,5".
    if (point != '.') {
        for (char& c : text) {
            if (c == '.') {
                c = point;
            }
        }
    }
    return text;
}

template <class S>
std::string ToText(const S& source, Value::FormatProvider provider)
{
    if constexpr (std::is_same_v<S, std::monostate>) {
        return std::string();
    } else if constexpr (std::is_same_v<S, bool>) {
        return source ? "True" : "False";
    } else if constexpr (std::is_same_v<S, char16_t>) {
        return CodeUnitToText(source);
    } else if constexpr (c_isInteger<S>) {
        // A 64-bit integer takes at most 20 characters with its sign, so to_chars has room. It
        // writes no terminator, hence the length taken from result.ptr.
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), source);
        return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
    } else if constexpr (c_isFloat<S>) {
        return FloatToText(source, provider);
    } else if constexpr (std::is_same_v<S, Decimal>) {
        return source.ToText(DecimalPointOf(provider));
    } else if constexpr (std::is_same_v<S, DateTime>) {
        return source.ToText();
    } else {
        return source;
    }
}

template <class T>
T ParseInteger(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A digit must follow the sign, which turns down "+-5" and "- 5". Empty text has to stop here
    // too: from_chars would return the end pointer for it, and the zero magnitude would pass as a
    // result.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        BadFormat();
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ptr != text.data() + text.size()) {
        if (result.ec == std::errc::result_out_of_range) {
            // Skip the digits to tell an overflowing number from a malformed one.
            std::size_t i = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                ++i;
            }
            if (i == text.size()) {
                Overflow();
            }
        }
        BadFormat();
    }
    if (negative) {
        if constexpr (std::is_signed_v<T>) {
            // The negative range reaches one further than the positive. For an 8-bit target the
            // limit is 127 + 1 = 128, so "-128" passes and "-129" overflows.
            const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (magnitude > limit) {
                Overflow();
            }
            // Negating in unsigned arithmetic avoids signed overflow at the lowest value: 0 - 128
            // wraps to 2^64 - 128, which narrows to -128.
            return static_cast<T>(0 - magnitude);
        } else {
            if (magnitude != 0) {
                Overflow();
            }
            return 0;
        }
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        Overflow();
    }
    return static_cast<T>(magnitude);
}

template <class F>
F ParseFloat(std::string_view text, Value::FormatProvider provider)
{
    text = Trim(text);
    if (text == "NaN") {
        return std::numeric_limits<F>::quiet_NaN();
    }
    if (text == "Infinity" || text == "+Infinity") {
        return std::numeric_limits<F>::infinity();
    }
    if (text == "-Infinity") {
        return -std::numeric_limits<F>::infinity();
    }
    std::string normal(text);
    const char point = DecimalPointOf(provider);
    for (char& c : normal) {
        // from_chars expects '.', so the culture's point is mapped to it, and a '.' that is not
        // the culture's point is an error. With a comma culture "1,5" gives 1.5 and "1.5" fails.
        if (c == point) {
            c = '.';
        } else if (c == '.') {
            BadFormat();
        }
    }
    std::string_view digits = normal;
    // from_chars takes no leading plus, so it is dropped. Without the inner test "+-5" would then
    // read as -5.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') {
            BadFormat();
        }
    }
    // Empty text must be caught here, because from_chars returns the end pointer for it and the
    // later check looks only for a range error.
    if (digits.empty() || (digits.front() != '-' && digits.front() != '.' && (digits.front() < '0' || digits.front() > '9'))) {
        BadFormat();
    }
    F value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    // Leftover characters are tested before the range, so "1e999x" is a format error and "1e999"
    // an overflow.
    if (result.ptr != digits.data() + digits.size()) {
        BadFormat();
    }
    if (result.ec == std::errc::result_out_of_range) {
        Overflow();
    }
    return value;
}

// Accepts text that decodes to exactly one UTF-16 unit. It is not trimmed, so a single space is
// valid; a character that needs a surrogate pair counts as two units and is refused, as is empty
// text.
char16_t ParseCodeUnit(std::string_view text)
{
    const icu::UnicodeString units = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    if (units.length() != 1) {
        BadFormat();
    }
    return units.charAt(0);
}

template <class T>
T ParseText(const std::string& text, Value::FormatProvider provider)
{
    if constexpr (std::is_same_v<T, bool>) {
        const std::string_view trimmed = Trim(text);
        // Only the text is lowered, so `word` must already be lower case.
        auto equalsIgnoringCase = [&](std::string_view word) {
            if (trimmed.size() != word.size()) {
                return false;
            }
            for (std::size_t i = 0; i < word.size(); ++i) {
                const char c = trimmed[i];
                const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
                if (lower != word[i]) {
                    return false;
                }
            }
            return true;
        };
        if (equalsIgnoringCase("true")) {
            return true;
        }
        if (equalsIgnoringCase("false")) {
            return false;
        }
        BadFormat();
    } else if constexpr (std::is_same_v<T, char16_t>) {
        return ParseCodeUnit(text);
    } else if constexpr (c_isInteger<T>) {
        return ParseInteger<T>(text);
    } else if constexpr (c_isFloat<T>) {
        return ParseFloat<T>(text, provider);
    } else if constexpr (std::is_same_v<T, Decimal>) {
        Decimal value;
        switch (Decimal::Parse(text, DecimalPointOf(provider), value)) {
        case Decimal::ParseStatus::Ok:
            return value;
        case Decimal::ParseStatus::Overflow:
            Overflow();
        case Decimal::ParseStatus::Format:
            break;
        }
        BadFormat();
    } else if constexpr (std::is_same_v<T, DateTime>) {
        const std::optional<DateTime> value = DateTime::Parse(text);
        if (!value) {
            BadFormat();
        }
        return *value;
    } else {
        return text;
    }
}

// Rounds a float to the nearest integer (halves to even) and tests the target's range.
template <class T, class F>
T FloatToInteger(F value)
{
    // nearbyint follows the current rounding mode, which is halves to even unless changed: 2.5
    // gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // A power of two is exact in a double, while the largest 64-bit integer is not, hence the
    // exclusive upper bound. For a signed 8-bit target the bounds are -128 and 128: 127.4 passes
    // as 127, but 127.5 rounds to 128 and overflows.
    const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double lower = std::is_signed_v<T> ? -upper : 0.0;
    // The test is negated so that NaN, for which both comparisons are false, overflows too.
    if (!(rounded >= lower && rounded < upper)) {
        Overflow();
    }
    return static_cast<T>(rounded);
}

// RoundToInteger yields magnitude and sign separately, and its failure is reported as overflow.
// The range is then tested against T, with one extra step allowed for the lowest signed value.
template <class T>
T DecimalToInteger(const Decimal& value)
{
    std::uint64_t magnitude = 0;
    bool negative = false;
    if (!value.RoundToInteger(magnitude, negative)) {
        Overflow();
    }
    if (negative) {
        if constexpr (std::is_signed_v<T>) {
            const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (magnitude > limit) {
                Overflow();
            }
            return static_cast<T>(0 - magnitude);
        } else {
            Overflow();
        }
    }
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
        Overflow();
    }
    return static_cast<T>(magnitude);
}

// std::in_range compares by mathematical value, so -1 is refused for an unsigned target instead of
// wrapping to a large number.
template <class T, class S>
T IntegerToInteger(S value)
{
    if (!std::in_range<T>(value)) {
        Overflow();
    }
    return static_cast<T>(value);
}

// Between flags and the numeric types.
template <class T, class S>
T NumberToNumber(const S& source)
{
    // A non-zero number is true, and so is NaN, because NaN != 0 holds.
    if constexpr (std::is_same_v<T, bool>) {
        if constexpr (std::is_same_v<S, Decimal>) {
            return !source.IsZero();
        } else {
            return source != 0;
        }
    } else if constexpr (std::is_same_v<S, bool>) {
        if constexpr (std::is_same_v<T, Decimal>) {
            return Decimal::FromInt64(source ? 1 : 0);
        } else {
            return static_cast<T>(source ? 1 : 0);
        }
    } else if constexpr (c_isInteger<T>) {
        if constexpr (c_isInteger<S>) {
            return IntegerToInteger<T>(source);
        } else if constexpr (c_isFloat<S>) {
            return FloatToInteger<T>(source);
        } else {
            return DecimalToInteger<T>(source);
        }
    } else if constexpr (c_isFloat<T>) {
        if constexpr (std::is_same_v<S, Decimal>) {
            return static_cast<T>(source.ToDouble());
        } else {
            return static_cast<T>(source);
        }
    } else {
        // Signedness picks the factory, so an unsigned 64-bit number above the signed maximum is
        // not passed through a signed type.
        if constexpr (c_isInteger<S>) {
            if constexpr (std::is_signed_v<S>) {
                return Decimal::FromInt64(source);
            } else {
                return Decimal::FromUInt64(source);
            }
        } else {
            const std::optional<Decimal> value =
                Decimal::FromDouble(static_cast<double>(source), std::is_same_v<S, float> ? 7 : 15);
            if (!value) {
                Overflow();
            }
            return *value;
        }
    }
}

// The order of the branches sets the rules. A missing payload comes first and gives "" or T's
// default instead of an error. Text is handled before dates, so a date can still be written as
// text and parsed from it, while its other pairings are refused. The last branch receives only
// pairs of different types drawn from flags and numbers.
template <class T, class S>
T ConvertFrom(const S& source, Value::FormatProvider provider)
{
    if constexpr (std::is_same_v<S, std::monostate>) {
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string();
        } else {
            return T{};
        }
    } else if constexpr (std::is_same_v<S, T>) {
        return source;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ToText(source, provider);
    } else if constexpr (std::is_same_v<S, std::string>) {
        return ParseText<T>(source, provider);
    } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<S, DateTime>) {
        InvalidCast();
    } else if constexpr (std::is_same_v<S, char16_t>) {
        // Apart from text, a code unit converts only to and from integers. It goes through
        // std::uint16_t because std::in_range does not accept character types: 65 becomes u'A' and
        // 70000 overflows.
        if constexpr (c_isInteger<T>) {
            return IntegerToInteger<T>(static_cast<std::uint16_t>(source));
        } else {
            InvalidCast();
        }
    } else if constexpr (std::is_same_v<T, char16_t>) {
        if constexpr (c_isInteger<S>) {
            return static_cast<char16_t>(IntegerToInteger<std::uint16_t>(source));
        } else {
            InvalidCast();
        }
    } else {
        return NumberToNumber<T>(source);
    }
}

} // namespace

// Indexed by the numeric type code, so Int32, code 9, gives 4. String is code 18, one past the
// last entry, and must not be used as an index.
const std::array<std::int32_t, 18>& Value::Sizes()
{
    static const std::array<std::int32_t, 18> c_sizes = {0, 0, 0, 1, 2, 1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 16, 8, -1};
    return c_sizes;
}

// For a null pointer the code is still String but the payload stays std::monostate, so the type
// code alone does not prove that text is present.
Value::Value(const char* value) : m_typeCode(TypeCode::String)
{
    if (value != nullptr) {
        m_value = std::string(value);
    }
}

Value::Value(std::optional<std::string> value) : m_typeCode(TypeCode::String)
{
    if (value) {
        m_value = std::move(*value);
    }
}

// The lambda names its return type because std::visit needs the same one for each alternative, and
// the branches that only throw would otherwise deduce void.
template <ValueTargetType T>
T Value::Convert(FormatProvider provider) const
{
    return std::visit([provider](const auto& source) -> T { return ConvertFrom<T>(source, provider); }, m_value);
}

// ConvertFrom is local to this file, so other files link against these instantiations. A new
// target type needs a line here and a matching extern template in the header.
template bool Value::Convert<bool>(FormatProvider) const;
template std::uint8_t Value::Convert<std::uint8_t>(FormatProvider) const;
template char16_t Value::Convert<char16_t>(FormatProvider) const;
template DateTime Value::Convert<DateTime>(FormatProvider) const;
template Decimal Value::Convert<Decimal>(FormatProvider) const;
template double Value::Convert<double>(FormatProvider) const;
template std::int16_t Value::Convert<std::int16_t>(FormatProvider) const;
template std::int32_t Value::Convert<std::int32_t>(FormatProvider) const;
template std::int64_t Value::Convert<std::int64_t>(FormatProvider) const;
template std::int8_t Value::Convert<std::int8_t>(FormatProvider) const;
template float Value::Convert<float>(FormatProvider) const;
template std::string Value::Convert<std::string>(FormatProvider) const;
template std::uint16_t Value::Convert<std::uint16_t>(FormatProvider) const;
template std::uint32_t Value::Convert<std::uint32_t>(FormatProvider) const;
template std::uint64_t Value::Convert<std::uint64_t>(FormatProvider) const;

// The provider is unused. For a text value holding no text, asking for String gives a filled
// optional whose payload is std::monostate.
std::optional<Value::Payload> Value::ToType(TypeCode type, FormatProvider) const
{
    if (type != m_typeCode) {
        return std::nullopt;
    }
    return m_value;
}

std::optional<std::string> Value::ToString() const
{
    // The second test covers a text value holding no text, where std::get would throw.
    if (m_typeCode != TypeCode::String || !std::holds_alternative<std::string>(m_value)) {
        return std::nullopt;
    }
    return std::get<std::string>(m_value);
}

// Compares payload alternatives and not type codes, so an empty Value equals a text value holding
// no text. The index test also guarantees that std::get below finds the same type.
bool Value::Equals(const Value& other) const
{
    if (m_value.index() != other.m_value.index()) {
        return false;
    }
    return std::visit(
        [&other](const auto& mine) {
            using S = std::decay_t<decltype(mine)>;
            const S& theirs = std::get<S>(other.m_value);
            if constexpr (std::is_same_v<S, std::monostate>) {
                return true;
            } else if constexpr (c_isFloat<S>) {
                // A float's own equality holds a NaN equal to itself.
                return mine == theirs || (std::isnan(mine) && std::isnan(theirs));
            } else {
                return mine == theirs;
            }
        },
        m_value);
}

} // namespace Quendle::Core::Storage
