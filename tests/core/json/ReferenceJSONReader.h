/*
 * Parses JSON bytes by recursive descent over a single cursor. Parse builds a Reader, NextToken
 * classifies what comes next, and ParseByToken either returns a literal or hands over to the
 * number, string, array or object routine, the last two recursing. NextToken consumes brackets,
 * punctuation and opening quotes but leaves the cursor on the first byte of a number, and the
 * routines rely on that. A hard failure sets m_failed, which stops the loops and makes the whole
 * result null. SameDocument then compares two results strictly.
 */
#pragma once
// The JSON reader as it stood before its speed-up, kept whole as the reference that the
// differential test and the fuzz target hold the fast reader to: for every input both must
// give the same document, bit for bit. Test and fuzz code only; header-only so that both
// can include it. Console lines are left out (they are not part of the result).

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"

#include <double-conversion/double-conversion.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace Quendle::Core::JSONReference {

// An instance serves one parse: the cursor, the cached word positions and the failure flags are
// never reset for new input.
class Reader {
public:
    static JSONValue Parse(std::span<const uint8_t> bytes)
    {
        // Positions are held as int32_t, so longer input is refused before any cast could
        // overflow.
        if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            return JSONValue();
        }
        Reader reader(bytes);
        // Just the first value is read. Bytes after it are not looked at, so trailing text does
        // not affect the result.
        JSONValue value = reader.ParseValue();
        // A failure gives the same null as a literal null in the input, so callers cannot tell the
        // two apart.
        if (reader.m_failed) {
            return JSONValue();
        }
        return value;
    }

private:
    enum class TOKEN { NONE, CURLY_OPEN, CURLY_CLOSE, SQUARED_OPEN, SQUARED_CLOSE, COLON, COMMA, STRING, NUMBER, TRUE, FALSE, NULL_ };
    // Returned by Read at the end of input. UTF-8 text never contains this byte, but if it does
    // occur in the data it is handled just like the end.
    static constexpr uint8_t c_end = 0xFF;

    explicit Reader(std::span<const uint8_t> data) : m_data(data) { }

    static const double_conversion::StringToDoubleConverter& NumberConverter()
    {
        // Built once, on first use. Allowing trailing junk lets a conversion stop in the middle of
        // a word and report how many characters it used, which ReadNumber needs to place the
        // cursor.
        static const double_conversion::StringToDoubleConverter converter(
            double_conversion::StringToDoubleConverter::ALLOW_TRAILING_JUNK
                | double_conversion::StringToDoubleConverter::ALLOW_TRAILING_SPACES
                | double_conversion::StringToDoubleConverter::ALLOW_SPACES_AFTER_SIGN,
            0.0, std::numeric_limits<double>::quiet_NaN(), "Infinity", "NaN");
        return converter;
    }

    static int HexDigit(uint8_t byte)
    {
        if (byte >= '0' && byte <= '9') {
            return byte - '0';
        }
        if (byte >= 'a' && byte <= 'f') {
            return byte - 'a' + 10;
        }
        if (byte >= 'A' && byte <= 'F') {
            return byte - 'A' + 10;
        }
        return -1;
    }

    // These bytes end a bare word: white space, quotes and structural characters. Signs, points
    // and letters do not, so 1-2.5 is one word although it holds two numbers.
    static bool IsWordBreak(uint8_t byte)
    {
        switch (byte) {
        case '\t':
        case '\n':
        case '\r':
        case ' ':
        case '"':
        case ',':
        case ':':
        case '[':
        case ']':
        case '{':
        case '}':
            return true;
        default:
            return false;
        }
    }

    uint8_t Read()
    {
        // The cursor does not move at the end of input, so further calls keep returning c_end.
        if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_data.size()) {
            return c_end;
        }
        return m_data[static_cast<size_t>(m_currentIndex++)];
    }

    // Gives the index just past the word the cursor is in. The answer is cached because one word
    // can hold many numbers, and rescanning it for each would take quadratic time. In [1-2] the
    // word spans indices 1 to 4: the first number stops at 2, and the second gets the end, 4, from
    // the cache.
    int32_t WordEnd()
    {
        if (m_wordStart >= 0 && m_currentIndex >= m_wordStart && m_currentIndex <= m_wordEnd) {
            return m_wordEnd;
        }
        const int32_t length = static_cast<int32_t>(m_data.size());
        int32_t index = m_currentIndex;
        while (index < length && !IsWordBreak(m_data[static_cast<size_t>(index)])) {
            ++index;
        }
        m_wordStart = m_currentIndex;
        m_wordEnd = index;
        // A remembered point belongs to the old word, so it has to be forgotten along with it.
        m_pointFrom = -1;
        m_point = -1;
        return index;
    }

    // Gives the index of the first point between the cursor and the word end, or wordEnd if there
    // is none. The cached answer holds until the cursor moves past that point, after which the
    // next one is searched for. WordEnd must be called first, since it drops a point left from an
    // earlier word.
    int32_t PointBefore(int32_t wordEnd)
    {
        if (m_pointFrom >= 0 && m_currentIndex >= m_pointFrom && m_currentIndex <= m_point) {
            return m_point;
        }
        const uint8_t* first = m_data.data() + m_currentIndex;
        const void* point = std::memchr(first, '.', static_cast<size_t>(wordEnd - m_currentIndex));
        m_pointFrom = m_currentIndex;
        m_point = point != nullptr ? m_currentIndex + static_cast<int32_t>(static_cast<const uint8_t*>(point) - first) : wordEnd;
        return m_point;
    }

    bool MatchWord(std::span<const uint8_t> word, int32_t wordEndIndex) const
    {
        // Comparing lengths first rejects longer words such as truest and keeps memcmp inside the
        // word.
        const int32_t length = wordEndIndex - m_currentIndex;
        return length == static_cast<int32_t>(word.size())
            && std::memcmp(m_data.data() + m_currentIndex, word.data(), word.size()) == 0;
    }

    // A point anywhere in the rest of the word selects floating point; otherwise the digits are
    // read as an integer. Thus [1-2.5] yields the doubles 1 and -2.5, while 1e5 has no point and
    // reads as the integer 1, leaving the cursor on the e. An empty result means that nothing
    // could be converted.
    std::optional<JSONValue> ReadNumber()
    {
        const int32_t start = m_currentIndex;
        const int32_t end = WordEnd();
        const uint8_t* first = m_data.data() + start;
        if (PointBefore(end) < end) {
            int processed = 0;
            const double value = NumberConverter().StringToDouble(reinterpret_cast<const char*>(first), end - start, &processed);
            // The character count is what reveals a failed conversion. The cursor then skips the
            // whole word, so the same bytes are not tried again.
            if (processed == 0) {
                m_currentIndex = end;
                return std::nullopt;
            }
            m_currentIndex = start + processed;
            return JSONValue(value);
        }
        const int32_t length = static_cast<int32_t>(m_data.size());
        int32_t index = start;
        const bool negative = index < length && m_data[static_cast<size_t>(index)] == '-';
        if (negative) {
            ++index;
        }
        // Unsigned arithmetic makes overflow wrap modulo 2^64 instead of being undefined:
        // 18446744073709551615 becomes -1 after the final cast. It also lets -9223372036854775808
        // through, whose magnitude does not fit int64_t.
        uint64_t value = 0;
        while (index < length && m_data[static_cast<size_t>(index)] >= '0' && m_data[static_cast<size_t>(index)] <= '9') {
            value = value * 10 + (m_data[static_cast<size_t>(index)] - '0');
            ++index;
        }
        if (negative) {
            value = 0 - value;
        }
        m_currentIndex = index;
        return JSONValue(static_cast<int64_t>(value));
    }

    JSONValue ParseValue() { return ParseByToken(NextToken()); }

    JSONValue ParseByToken(TOKEN token)
    {
        switch (token) {
        case TOKEN::CURLY_OPEN:
            return ParseObject();
        case TOKEN::SQUARED_OPEN:
            return ParseArray();
        case TOKEN::STRING:
            return JSONValue(ParseString());
        case TOKEN::NUMBER: {
            std::optional<JSONValue> number = ReadNumber();
            if (!number) {
                // The null returned here looks like a real one, so the flag tells the enclosing
                // container that the number was unreadable.
                m_unreadableNumber = true;
                return JSONValue();
            }
            return std::move(*number);
        }
        case TOKEN::TRUE:
            return JSONValue(true);
        case TOKEN::FALSE:
            return JSONValue(false);
        // A null word, an unknown word, misplaced punctuation and the end of input all become null
        // here without setting a failure.
        default:
            return JSONValue();
        }
    }

    // The result stays null until the closing brace is met, so an object that ends in any other
    // way loses the members read so far. Commas are skipped wherever a key could start, so
    // leading, repeated and trailing ones have no effect.
    JSONValue ParseObject()
    {
        // Exceeding the limit fails the whole document, not just this object, and keeps the loop
        // below from starting.
        if (++m_depth > JSON::c_maxDepth) {
            m_failed = true;
        }
        JSONObject map;
        JSONValue result;
        while (!m_failed) {
            const TOKEN token = NextToken();
            if (token == TOKEN::COMMA) {
                continue;
            }
            if (token == TOKEN::NONE) {
                break;
            }
            if (token == TOKEN::CURLY_CLOSE) {
                result = JSONValue(std::move(map));
                break;
            }
            std::string key = ParseString();
            if (NextToken() != TOKEN::COLON) {
                break;
            }
            JSONValue value = ParseByToken(NextToken());
            if (m_unreadableNumber) {
                // Clearing the flag confines the damage to this object: it becomes null and its
                // parent carries on.
                m_unreadableNumber = false;
                break;
            }
            map.Set(std::move(key), std::move(value));
        }
        --m_depth;
        return result;
    }

    // Follows the same rules as ParseObject, except that the token already fetched is the start of
    // an element and is passed on rather than fetched again.
    JSONValue ParseArray()
    {
        if (++m_depth > JSON::c_maxDepth) {
            m_failed = true;
        }
        JSONArray list;
        JSONValue result;
        while (!m_failed) {
            const TOKEN token = NextToken();
            if (token == TOKEN::COMMA) {
                continue;
            }
            if (token == TOKEN::NONE) {
                break;
            }
            if (token == TOKEN::SQUARED_CLOSE) {
                result = JSONValue(std::move(list));
                break;
            }
            list.push_back(ParseByToken(token));
            if (m_unreadableNumber) {
                // The parent resumes where this array stopped. In [[-.],1] the inner array gives
                // up in front of its own bracket, which then closes the outer one, so the result
                // is [null].
                m_unreadableNumber = false;
                break;
            }
        }
        --m_depth;
        return result;
    }

    // Appends one UTF-16 unit as UTF-8. A surrogate half is first stored as three bytes of its
    // own; if a low half arrives directly after a high one, the two are merged. It does not matter
    // whether the halves came from escapes or from raw bytes.
    void AppendUnit(uint32_t unit)
    {
        std::string& text = m_text;
        if (unit < 0x80) {
            text.push_back(static_cast<char>(unit));
            return;
        }
        if (unit < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (unit >> 6)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
            return;
        }
        const size_t size = text.size();
        // High halves are encoded as ED A0 to ED AF plus one more byte, so these two tests
        // recognise one at the end of the text. For ED A0 BD followed by DE00, high is D83D and
        // the code point is 0x10000 + 0xF400 + 0x200 = 0x1F600, so F0 9F 98 80 replaces the three
        // bytes.
        if (unit >= 0xDC00 && unit <= 0xDFFF && size >= 3 && static_cast<uint8_t>(text[size - 3]) == 0xED
            && (static_cast<uint8_t>(text[size - 2]) & 0xF0) == 0xA0) {
            const uint32_t high = 0xD000 | ((static_cast<uint8_t>(text[size - 2]) & 0x3F) << 6)
                | (static_cast<uint8_t>(text[size - 1]) & 0x3F);
            const uint32_t codePoint = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
            text.resize(size - 3);
            text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
            return;
        }
        text.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }

    // Called with the cursor just past the backslash. False tells ParseString to stop, either
    // because the input ended or because m_failed was set.
    bool ReadEscape()
    {
        const uint8_t escaped = Read();
        switch (escaped) {
        case c_end:
            return false;
        case '"':
        case '\\':
        case '/':
            AppendUnit(escaped);
            return true;
        case 'b':
            AppendUnit(0x08);
            return true;
        case 'f':
            AppendUnit(0x0C);
            return true;
        case 'n':
            AppendUnit(0x0A);
            return true;
        case 'r':
            AppendUnit(0x0D);
            return true;
        case 't':
            AppendUnit(0x09);
            return true;
        case 'u': {
            uint32_t unit = 0;
            for (int i = 0; i < 4; ++i) {
                const int digit = HexDigit(Read());
                if (digit < 0) {
                    m_failed = true;
                    return false;
                }
                unit = (unit << 4) | static_cast<uint32_t>(digit);
            }
            AppendUnit(unit);
            return true;
        }
        default:
            // An unknown escape is consumed and adds nothing: a\qb reads as ab.
            return true;
        }
    }

    // Expects the cursor just past the opening quote. The end of input closes the string without a
    // failure. Text is gathered in m_text and returned as a copy, so the member keeps its capacity
    // for the next string.
    std::string ParseString()
    {
        std::string& text = m_text;
        text.clear();
        const size_t length = m_data.size();
        while (!m_failed) {
            size_t run = static_cast<size_t>(m_currentIndex);
            const size_t runStart = run;
            // Plain ASCII is copied as a block, which leaves escapes, quotes and multi-byte
            // characters for the slower path below.
            while (run < length && m_data[run] < 0x80 && m_data[run] != '"' && m_data[run] != '\\') {
                ++run;
            }
            if (run != runStart) {
                text.append(reinterpret_cast<const char*>(m_data.data() + runStart), run - runStart);
                m_currentIndex = static_cast<int32_t>(run);
            }
            const uint8_t lead = Read();
            if (lead == c_end || lead == '"') {
                break;
            }
            if (lead == '\\') {
                if (!ReadEscape()) {
                    break;
                }
                continue;
            }
            // A stray continuation byte is taken as a code point of its own: 0x80 becomes U+0080,
            // stored as C2 80.
            if (lead < 0xC0) {
                AppendUnit(lead);
                continue;
            }
            const uint8_t second = Read();
            if (second == c_end) {
                break;
            }
            if (lead < 0xE0) {
                AppendUnit(((lead & 0x1Fu) << 6) | (second & 0x3Fu));
                continue;
            }
            const uint8_t third = Read();
            if (third == c_end) {
                break;
            }
            if (lead < 0xF0) {
                AppendUnit(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu));
                continue;
            }
            const uint8_t fourth = Read();
            if (fourth == c_end) {
                break;
            }
            // Signed, because an overlong sequence can give a value below 0x10000 and so a
            // negative difference in the next two lines. Ordinary characters are split into
            // surrogate halves there, and AppendUnit joins them again.
            const int32_t codePoint = static_cast<int32_t>(((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12)
                | ((third & 0x3Fu) << 6) | (fourth & 0x3Fu));
            AppendUnit(static_cast<uint32_t>(0xD800 + ((codePoint - 0x10000) >> 10)) & 0xFFFF);
            AppendUnit(static_cast<uint32_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)) & 0xFFFF);
        }
        return text;
    }

    TOKEN NextToken()
    {
        if (m_failed) {
            return TOKEN::NONE;
        }
        uint8_t byte = Read();
        while (byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ') {
            byte = Read();
        }
        switch (byte) {
        case c_end:
            return TOKEN::NONE;
        case '"':
            return TOKEN::STRING;
        case ',':
            return TOKEN::COMMA;
        case ':':
            return TOKEN::COLON;
        case '[':
            return TOKEN::SQUARED_OPEN;
        case ']':
            return TOKEN::SQUARED_CLOSE;
        case '{':
            return TOKEN::CURLY_OPEN;
        case '}':
            return TOKEN::CURLY_CLOSE;
        default:
            break;
        }
        // Gives back the byte just read, so that the number and word routines see it as their
        // first.
        --m_currentIndex;
        if (byte == '-' || (byte >= '0' && byte <= '9')) {
            return TOKEN::NUMBER;
        }
        const int32_t wordEnd = WordEnd();
        // An unknown word is skipped whole and reported as NONE, the same as the end of input,
        // which makes an enclosing array or object give up.
        TOKEN token = TOKEN::NONE;
        if (MatchWord(JSON::s_falseToken, wordEnd)) {
            token = TOKEN::FALSE;
        } else if (MatchWord(JSON::s_trueToken, wordEnd)) {
            token = TOKEN::TRUE;
        } else if (MatchWord(JSON::s_nullToken, wordEnd)) {
            token = TOKEN::NULL_;
        }
        m_currentIndex = wordEnd;
        return token;
    }

    // A view, not a copy: the bytes must outlive the reader.
    std::span<const uint8_t> m_data;
    int32_t m_currentIndex = 0;
    // The span of the last word scanned by WordEnd, with -1 meaning none yet.
    int32_t m_wordStart = -1;
    int32_t m_wordEnd = -1;
    // Where the last point search began and what it found, with m_point equal to the word end if
    // there was no point.
    int32_t m_pointFrom = -1;
    int32_t m_point = -1;
    std::string m_text;
    int32_t m_depth = 0;
    bool m_failed = false;
    bool m_unreadableNumber = false;
};

// Same kind and the same contents, doubles compared bit for bit (so -0.0 differs from 0.0
// and a NaN equals a NaN of the same bits), objects in their order.
inline bool SameDocument(const JSONValue& a, const JSONValue& b)
{
    // With equal kinds established, the accessors on b below can be dereferenced without a null
    // check.
    if (a.Kind() != b.Kind()) {
        return false;
    }
    if (const double* x = a.AsDouble()) {
        return std::bit_cast<uint64_t>(*x) == std::bit_cast<uint64_t>(*b.AsDouble());
    }
    if (const JSONArray* x = a.AsArray()) {
        const JSONArray& y = *b.AsArray();
        if (x->size() != y.size()) {
            return false;
        }
        for (size_t i = 0; i < x->size(); ++i) {
            // Recursing, instead of using the value's own equality, carries the bitwise rule for
            // doubles down to nested elements.
            if (!SameDocument((*x)[i], y[i])) {
                return false;
            }
        }
        return true;
    }
    if (const JSONObject* x = a.AsObject()) {
        const JSONObject& y = *b.AsObject();
        // Equal counts also keep the second iterator from running past its end in the loop.
        if (x->Count() != y.Count()) {
            return false;
        }
        auto other = y.begin();
        for (const auto& [key, value] : *x) {
            if (key != other->first || !SameDocument(value, other->second)) {
                return false;
            }
            ++other;
        }
        return true;
    }
    return a == b;
}

} // namespace Quendle::Core::JSONReference
