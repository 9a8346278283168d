/*
 * Turns a JSONValue tree into JSON text held in a byte buffer. Serialise sets the indent level and
 * the formatting flag that the layout helpers read, then SerialiseValue walks the tree depth
 * first: arrays and objects call it again for their members, while text, integers and
 * floating-point values go to writers of their own. The bytes gather in one builder, whose buffer
 * is borrowed from the thread and handed back by Dispose. A writer that returns false stops the
 * walk, and the false passes straight up until Serialise answers with nullopt, so partly written
 * text never reaches the caller.
 */
#include "core/json/JSONSerialiser.h"

#include "core/collections/ByteArrayUtils.h"
#include "engine/core/Console.h"

#include <double-conversion/fast-dtoa.h>

#include <charconv>
#include <cmath>
#include <string>

namespace Quendle::Core {
namespace {

// Kept between writes so that a thread need not allocate a new buffer for each one. It is empty
// before the first write and while a serialiser holds the buffer.
thread_local std::vector<uint8_t> s_threadBuffer;

// AddDouble writes this word and the next one bare, without quotes.
constexpr std::string_view c_infinityWord = "Infinity";
constexpr std::string_view c_nanWord = "NaN";
constexpr char c_hexDigits[] = "0123456789abcdef";

// A view of the same memory, not a copy, so the text must outlive the result.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

// True for 0x80 to 0xBF, the bytes whose top two bits are 10.
bool IsContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the UTF-8 sequence at index. Surrogate halves in their three-byte form are
// accepted (text read from JSON keeps lone halves that way); overlong forms, stray
// continuation bytes, truncated sequences and values above 0x10FFFF are not. Returns the
// sequence length, 0 when the bytes are not UTF-8.
int32_t Decode(std::string_view text, size_t index, uint32_t& codePoint)
{
    // The index must be below the size of the text, because the lead byte is read without a check.
    // In the branches below, the length test comes first in each condition so that the later reads
    // stay inside the text.
    const size_t remaining = text.size() - index;
    const auto at = [&](size_t offset) { return static_cast<uint8_t>(text[index + offset]); };
    const uint8_t lead = at(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // The range starts at 0xC2 because 0xC0 and 0xC1 could only lead overlong forms of ASCII. As
    // an example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (remaining < 2 || !IsContinuation(at(1))) {
            return 0;
        }
        codePoint = ((lead & 0x1Fu) << 6) | (at(1) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0, a second byte below 0xA0 would spell a value under 0x800, which has a
        // two-byte form. Nothing here excludes 0xD800 to 0xDFFF, so SerialiseString has to deal
        // with surrogate halves itself.
        if (remaining < 3 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || (lead == 0xE0 && at(1) < 0xA0)) {
            return 0;
        }
        codePoint = ((lead & 0x0Fu) << 12) | ((at(1) & 0x3Fu) << 6) | (at(2) & 0x3Fu);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After 0xF0, a second byte below 0x90 would spell a value under 0x10000; after 0xF4, one
        // of 0x90 or more would pass 0x10FFFF.
        if (remaining < 4 || !IsContinuation(at(1)) || !IsContinuation(at(2)) || !IsContinuation(at(3))
            || (lead == 0xF0 && at(1) < 0x90) || (lead == 0xF4 && at(1) >= 0x90)) {
            return 0;
        }
        codePoint = ((lead & 0x07u) << 18) | ((at(1) & 0x3Fu) << 12) | ((at(2) & 0x3Fu) << 6) | (at(3) & 0x3Fu);
        return 4;
    }
    return 0;
}

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character as one-character text; a surrogate half keeps its three-byte form and a
// value above 0x10FFFF gives empty text.
std::string CharacterText(char32_t codePoint)
{
    std::string text;
    const uint32_t value = codePoint;
    if (value < 0x80) {
        text.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (value >> 6)));
        text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value <= 0xFFFF) {
        // For example, 0x20AC becomes E2 82 AC.
        text.push_back(static_cast<char>(0xE0 | (value >> 12)));
        text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value <= 0x10FFFF) {
        text.push_back(static_cast<char>(0xF0 | (value >> 18)));
        text.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
    return text;
}

} // namespace

std::vector<uint8_t>& JSON::Serialiser::GetBuffer()
{
    // Empty means that the thread has no buffer yet or that it is lent out; either way a new one
    // is made at full size.
    if (s_threadBuffer.empty()) {
        s_threadBuffer.resize(c_initialBufferSize);
    }
    return s_threadBuffer;
}

// The buffer is moved into the builder, with writing starting at offset 0, and its size is then
// read back from the builder, so the builder must be initialised before m_previousBufferSize.
// Dispose uses that size when it replaces a buffer that grew too large.
JSON::Serialiser::Serialiser(bool disableReEncodeCharacters)
    : m_stringBuilder(std::move(GetBuffer()), 0)
    , m_reEncodeCharacters(!disableReEncodeCharacters)
    , m_previousBufferSize(m_stringBuilder.buffer.size())
{
}

std::optional<std::vector<uint8_t>> JSON::Serialiser::Serialise(
    const JSONValue& value, bool applyFormatting, bool disableCharacterReEncoding)
{
    // A failed write returns without lowering the level again, so each write has to start from 0
    // or it would inherit leftover depth.
    JSON::s_indentLevel = 0;
    JSON::s_applyFormatting = applyFormatting;
    Serialiser serialiser(disableCharacterReEncoding);
    if (!serialiser.SerialiseValue(value)) {
        return std::nullopt;
    }
    const auto& builder = serialiser.m_stringBuilder;
    // The caller gets a copy cut to the bytes written, since the buffer itself is larger and goes
    // back to the thread.
    return ByteArrayUtils::FastCloneWithResize(builder.buffer, builder.offset);
}

// Handles the kinds a document is built from and passes the others to SerialiseOther. The default
// branches of the two methods call each other, so a new kind needs a case in one of them; without
// it the calls would never end.
bool JSON::Serialiser::SerialiseValue(const JSONValue& value)
{
    const JSONValue::Storage& data = value.Data();
    switch (value.Kind()) {
    case JSONKind::Null:
        return m_stringBuilder.AddString(s_nullToken);
    case JSONKind::String:
        return SerialiseString(std::get<JSONKindIndex(JSONKind::String)>(data));
    case JSONKind::Bool:
        return std::get<JSONKindIndex(JSONKind::Bool)>(data) ? m_stringBuilder.AddString(s_trueToken)
                                                                    : m_stringBuilder.AddString(s_falseToken);
    case JSONKind::Array:
        return SerialiseArray(std::get<JSONKindIndex(JSONKind::Array)>(data));
    case JSONKind::Object:
        return SerialiseObject(std::get<JSONKindIndex(JSONKind::Object)>(data));
    case JSONKind::Character:
        // Goes through text so that quoting and escaping match those of strings. A lone surrogate
        // half is then a half at the end of its text and is dropped, which leaves an empty pair of
        // quotes.
        return SerialiseString(CharacterText(std::get<JSONKindIndex(JSONKind::Character)>(data)));
    default:
        return SerialiseOther(value);
    }
}

bool JSON::Serialiser::SerialiseOther(const JSONValue& value)
{
    const JSONValue::Storage& data = value.Data();
    switch (value.Kind()) {
    case JSONKind::Float:
        // The flag asks for the shortest digits that identify the float. The value 0.1f is written
        // as 0.1, not with the extra digits that appear once it is widened to double.
        return AddDouble(std::get<JSONKindIndex(JSONKind::Float)>(data), true);
    case JSONKind::Double:
        return AddDouble(std::get<JSONKindIndex(JSONKind::Double)>(data), false);
    case JSONKind::Decimal:
        // The value passes through a double parameter, so it is written with no more than a
        // double's precision.
        return AddDouble(std::get<JSONKindIndex(JSONKind::Decimal)>(data), false);
    case JSONKind::Int8:
        return AddInteger(std::get<JSONKindIndex(JSONKind::Int8)>(data));
    case JSONKind::Int16:
        return AddInteger(std::get<JSONKindIndex(JSONKind::Int16)>(data));
    case JSONKind::Int32:
        return AddInteger(std::get<JSONKindIndex(JSONKind::Int32)>(data));
    case JSONKind::Int64:
        return AddInteger(std::get<JSONKindIndex(JSONKind::Int64)>(data));
    case JSONKind::UInt8:
        return AddInteger(std::get<JSONKindIndex(JSONKind::UInt8)>(data));
    case JSONKind::UInt16:
        return AddInteger(std::get<JSONKindIndex(JSONKind::UInt16)>(data));
    case JSONKind::UInt32:
        return AddInteger(std::get<JSONKindIndex(JSONKind::UInt32)>(data));
    case JSONKind::UInt64:
        return AddInteger(std::get<JSONKindIndex(JSONKind::UInt64)>(data));
    case JSONKind::TextForm:
        // Written as a quoted and escaped string, like ordinary text.
        return SerialiseString(std::get<JSONKindIndex(JSONKind::TextForm)>(data));
    default:
        // The document kinds are all handled by SerialiseValue.
        return SerialiseValue(value);
    }
}

// The longest results, the smallest int64 and the largest uint64, take 20 characters, so 24 are
// enough. std::to_chars adds no terminator, so the length comes from the returned pointer. It also
// has overloads for the one-byte types, which therefore come out as numbers and not as characters.
template <typename T>
bool JSON::Serialiser::AddInteger(T value)
{
    char digits[24];
    const std::to_chars_result result = std::to_chars(std::begin(digits), std::end(digits), value);
    return m_stringBuilder.AddSubstring(Bytes(std::string_view(digits, static_cast<size_t>(result.ptr - digits))),
        static_cast<int32_t>(result.ptr - digits));
}

// Writes the shortest digits that read back as the same value, laid out plainly for decimal
// exponents from -4 to 14 and in E notation outside that range. NaN, infinity, zero and the sign
// are dealt with first, because FastDtoa accepts only finite values above zero.
bool JSON::Serialiser::AddDouble(double value, bool singlePrecision)
{
    if (std::isnan(value)) {
        return m_stringBuilder.AddString(Bytes(c_nanWord));
    }
    if (std::isinf(value)) {
        return (value > 0 || m_stringBuilder.AddCharacter(static_cast<uint8_t>('-')))
            && m_stringBuilder.AddString(Bytes(c_infinityWord));
    }
    // Negative zero is written as 0 like positive zero.
    if (value == 0) {
        return m_stringBuilder.AddCharacter(static_cast<uint8_t>('0'));
    }
    if (value < 0 && !m_stringBuilder.AddCharacter(static_cast<uint8_t>('-'))) {
        return false;
    }
    // The sign is already in the buffer, so both digit paths below work on the magnitude; using
    // the value itself would write a second minus in the fallback.
    const double magnitude = std::fabs(value);

    // The extra character is for the terminator that FastDtoa puts after the digits.
    char digits[double_conversion::kFastDtoaMaximalLength + 1];
    int length = 0;
    int point = 0;
    const bool shortest = double_conversion::FastDtoa(magnitude,
        singlePrecision ? double_conversion::FAST_DTOA_SHORTEST_SINGLE : double_conversion::FAST_DTOA_SHORTEST, 0,
        double_conversion::Vector<char>(digits, static_cast<int>(sizeof(digits))), &length, &point);
    if (!shortest) {
        // Grisu3 could not decide: 17 significant digits in the general format, which is
        // what printf's %.17G gives in the C locale (std::to_chars does not follow the locale).
        char text[40];
        const std::to_chars_result result
            = std::to_chars(std::begin(text), std::end(text), magnitude, std::chars_format::general, 17);
        for (char* c = text; c != result.ptr; ++c) {
            if (*c == 'e') {
                *c = 'E';
            }
        }
        return m_stringBuilder.AddSubstring(Bytes(std::string_view(text, static_cast<size_t>(result.ptr - text))),
            static_cast<int32_t>(result.ptr - text));
    }

    const std::span<const uint8_t> all = Bytes(std::string_view(digits, static_cast<size_t>(length)));
    // The digits stand for 0.digits times ten to the power of point, so the exponent of the first
    // digit is one less. For 123.45 the digits are 12345, point is 3 and the exponent is 2.
    const int exponent = point - 1;
    if (exponent >= -4 && exponent <= 14) {
        // The value is below 1, so zeros go between the point and the digits. For 0.00012 the
        // digits are 12 and point is -3, which gives "0.", three zeros and "12".
        if (point <= 0) {
            return m_stringBuilder.AddCharacter(static_cast<uint8_t>('0'))
                && m_stringBuilder.AddCharacter(static_cast<uint8_t>('.'))
                && m_stringBuilder.AddPadding(static_cast<uint8_t>('0'), -point)
                && m_stringBuilder.AddSubstring(all, length);
        }
        // A whole number; the digits carry no trailing zeros, so they are added back. For 1500 the
        // digits are 15 and point is 4, so two zeros follow.
        if (point >= length) {
            return m_stringBuilder.AddSubstring(all, length)
                && m_stringBuilder.AddPadding(static_cast<uint8_t>('0'), point - length);
        }
        // The decimal point falls inside the digits: 12345 with point 3 is split into 123 and 45.
        return m_stringBuilder.AddSubstring(all, point) && m_stringBuilder.AddCharacter(static_cast<uint8_t>('.'))
            && m_stringBuilder.AddSubstring(all, point, length - point);
    }
    if (!m_stringBuilder.AddSubstring(all, 1)) {
        return false;
    }
    // A single digit gets no decimal point: 1e15 is written as 1E+15, while 1.5e-5 becomes 1.5E-5.
    if (length > 1
        && !(m_stringBuilder.AddCharacter(static_cast<uint8_t>('.')) && m_stringBuilder.AddSubstring(all, 1, length - 1))) {
        return false;
    }
    return m_stringBuilder.AddCharacter(static_cast<uint8_t>('E'))
        && m_stringBuilder.AddCharacter(static_cast<uint8_t>(exponent < 0 ? '-' : '+'))
        && AddInteger(exponent < 0 ? -exponent : exponent);
}

// Writes the escape prefix and four lower-case hexadecimal digits, highest first, so 0xE9 ends in
// 00e9. Only the low 16 bits are used; callers must split larger code points into a surrogate pair
// first.
bool JSON::Serialiser::AddUnicodeEscape(uint32_t unit)
{
    const uint8_t hex[4] = {
        static_cast<uint8_t>(c_hexDigits[(unit >> 12) & 0xF]),
        static_cast<uint8_t>(c_hexDigits[(unit >> 8) & 0xF]),
        static_cast<uint8_t>(c_hexDigits[(unit >> 4) & 0xF]),
        static_cast<uint8_t>(c_hexDigits[unit & 0xF]),
    };
    return m_stringBuilder.AddString(s_escapeUnicode) && m_stringBuilder.AddString(hex);
}

// Copies plain runs in one go and handles the byte that ends each run on its own: a short escape,
// a numeric escape, or a decoded UTF-8 character. With re-encoding on, everything outside ASCII is
// escaped, so the output is pure ASCII. Text that is not UTF-8, or a surrogate half without its
// partner before the end, fails the whole write.
bool JSON::Serialiser::SerialiseString(std::string_view text)
{
    if (!m_stringBuilder.AddCharacter(static_cast<uint8_t>('"'))) {
        return false;
    }
    const std::span<const uint8_t> bytes = Bytes(text);
    const size_t size = text.size();
    size_t index = 0;
    while (index < size) {
        // Printable ASCII other than the quote and the backslash is copied as it is.
        size_t run = index;
        while (run < size && bytes[run] >= 0x20 && bytes[run] < 0x7F && bytes[run] != '"' && bytes[run] != '\\') {
            ++run;
        }
        if (run != index) {
            if (!m_stringBuilder.AddSubstring(bytes, static_cast<int32_t>(index), static_cast<int32_t>(run - index))) {
                return false;
            }
            index = run;
            if (index == size) {
                break;
            }
        }
        // This byte is a quote, a backslash, a control character, DEL or the start of a multi-byte
        // character; the run above consumed everything else.
        const uint8_t byte = bytes[index];
        bool written = true;
        if (byte < 0x80) {
            switch (byte) {
            case '"':
                written = m_stringBuilder.AddString(s_escapeDoubleQuote);
                break;
            case '\\':
                written = m_stringBuilder.AddString(s_escapeBackSlash);
                break;
            case 0x08:
                written = m_stringBuilder.AddString(s_escapeBackspace);
                break;
            case 0x09:
                written = m_stringBuilder.AddString(s_escapeTab);
                break;
            case 0x0A:
                written = m_stringBuilder.AddString(s_escapeNewLine);
                break;
            case 0x0C:
                written = m_stringBuilder.AddString(s_escapeFeed);
                break;
            case 0x0D:
                written = m_stringBuilder.AddString(s_escapeCarriageReturn);
                break;
            default:
                // Other control characters are escaped in both modes so that the output
                // stays valid JSON; DEL is raw when re-encoding is off.
                written = (byte == 0x7F && !m_reEncodeCharacters) ? m_stringBuilder.AddCharacter(byte)
                                                                  : AddUnicodeEscape(byte);
                break;
            }
            if (!written) {
                return false;
            }
            ++index;
            continue;
        }

        uint32_t codePoint = 0;
        const int32_t length = Decode(text, index, codePoint);
        if (length == 0) {
            return Fail("the text is not UTF-8");
        }
        size_t next = index + static_cast<size_t>(length);
        if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            // This test also keeps the Decode call below from reading past the end of the text.
            // The closing quote is still written after the break.
            if (next == size) {
                // A half at the very end cannot be completed; it is dropped.
                break;
            }
            uint32_t low = 0;
            // A low half in first place leaves the length at 0, so it fails in the same way as a
            // high half followed by something else.
            const int32_t lowLength = IsHighSurrogate(codePoint) ? Decode(text, next, low) : 0;
            if (lowLength == 0 || !IsLowSurrogate(low)) {
                return Fail("a surrogate half is not part of a pair");
            }
            // Joins the halves into one code point: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. Both three-byte forms are then skipped together.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
            next += static_cast<size_t>(lowLength);
        }
        if (m_reEncodeCharacters) {
            if (codePoint >= 0x10000) {
                written = AddUnicodeEscape(0xD800 + ((codePoint - 0x10000) >> 10))
                    && AddUnicodeEscape(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                written = AddUnicodeEscape(codePoint);
            }
        } else {
            written = m_stringBuilder.AddCharacter(codePoint);
        }
        if (!written) {
            return false;
        }
        index = next;
    }
    return m_stringBuilder.AddCharacter(static_cast<uint8_t>('"'));
}

// With formatting on, an array opens on a new line at the current indent, even after a key,
// whereas an object's brace follows directly on what was written before it. An empty list still
// gets both of its inner line breaks; without formatting it is just the two brackets.
bool JSON::Serialiser::SerialiseArray(const JSONArray& list)
{
    if (!(AddNewLine() && AddCurrentIndent() && m_stringBuilder.AddCharacter(static_cast<uint8_t>('[')) && AddNewLine())) {
        return false;
    }
    // The level counts open containers and is kept with formatting off too, because it also limits
    // the recursion. SerialiseObject raises the same counter, so arrays and objects nested in each
    // other share one limit.
    if (++JSON::s_indentLevel > c_maxDepth) {
        return Fail("nesting is deeper than 512 levels");
    }
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && !(m_stringBuilder.AddCharacter(static_cast<uint8_t>(',')) && AddNewLine())) {
            return false;
        }
        if (!(AddCurrentIndent() && SerialiseValue(list[i]))) {
            return false;
        }
    }
    // Lowered before the closing bracket is written, so that the bracket lines up with the opening
    // one and not with the elements.
    --JSON::s_indentLevel;
    return AddNewLine() && AddCurrentIndent() && m_stringBuilder.AddCharacter(static_cast<uint8_t>(']'));
}

// Entries are written in the map's own iteration order. Keys pass through SerialiseString, so a
// key with bad text fails the write just as a bad value does.
bool JSON::Serialiser::SerialiseObject(const JSONObject& map)
{
    if (!(m_stringBuilder.AddCharacter(static_cast<uint8_t>('{')) && AddNewLine())) {
        return false;
    }
    if (++JSON::s_indentLevel > c_maxDepth) {
        return Fail("nesting is deeper than 512 levels");
    }
    bool first = true;
    for (const JSONObject::Entry& entry : map) {
        // The comma goes before every entry except the first, so none is left hanging after the
        // last.
        if (!first && !(m_stringBuilder.AddCharacter(static_cast<uint8_t>(',')) && AddNewLine())) {
            return false;
        }
        first = false;
        if (!(AddCurrentIndent() && SerialiseString(entry.first) && m_stringBuilder.AddCharacter(static_cast<uint8_t>(':')))) {
            return false;
        }
        if (JSON::s_applyFormatting && !m_stringBuilder.AddCharacter(static_cast<uint8_t>(' '))) {
            return false;
        }
        if (!SerialiseValue(entry.second)) {
            return false;
        }
    }
    --JSON::s_indentLevel;
    return AddNewLine() && AddCurrentIndent() && m_stringBuilder.AddCharacter(static_cast<uint8_t>('}'));
}

// Does nothing and reports success when formatting is off, so callers can chain it with && in both
// modes.
bool JSON::Serialiser::AddNewLine()
{
    return !JSON::s_applyFormatting || m_stringBuilder.AddCharacter(static_cast<uint8_t>('\n'));
}

// One tab for each open container.
bool JSON::Serialiser::AddCurrentIndent()
{
    return !JSON::s_applyFormatting || m_stringBuilder.AddPadding(static_cast<uint8_t>('\t'), JSON::s_indentLevel);
}

// Only the first failure is reported. The result is false so that callers can return the call
// directly; a false from the builder passes up without coming through here.
bool JSON::Serialiser::Fail(const char* reason)
{
    if (!m_failed) {
        m_failed = true;
        Engine::Console::Error(std::string("JSON write failed: ") + reason);
    }
    return false;
}

void JSON::Serialiser::Dispose()
{
    // A second run would otherwise move the emptied buffer over the one already handed back to the
    // thread.
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // The buffer goes back at its grown size, so later writes on this thread start with that room.
    if (m_stringBuilder.buffer.size() < static_cast<size_t>(c_keptBufferLimit)) {
        s_threadBuffer = std::move(m_stringBuilder.buffer);
    } else {
        // A buffer this large is not worth keeping; the thread goes on with one of the size
        // it had before.
        s_threadBuffer = std::vector<uint8_t>(m_previousBufferSize);
    }
    // Leaves the builder empty in both cases; in the second this is also what releases the large
    // buffer.
    m_stringBuilder.buffer = {};
    m_stringBuilder.offset = 0;
}

} // namespace Quendle::Core
