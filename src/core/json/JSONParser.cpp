#include "core/json/JSONParser.h"

#include "core/collections/ByteArrayUtils.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"

#include <double-conversion/double-conversion.h>

#include <cstring>
#include <limits>
#include <string>

namespace Quendle::Core {
namespace {

const double_conversion::StringToDoubleConverter& NumberConverter()
{
    // ALLOW_TRAILING_JUNK | ALLOW_TRAILING_SPACES | ALLOW_SPACES_AFTER_SIGN: read as much of
    // a number as there is and leave the rest for the next token.
    static const double_conversion::StringToDoubleConverter converter(
        double_conversion::StringToDoubleConverter::ALLOW_TRAILING_JUNK
            | double_conversion::StringToDoubleConverter::ALLOW_TRAILING_SPACES
            | double_conversion::StringToDoubleConverter::ALLOW_SPACES_AFTER_SIGN,
        0.0, std::numeric_limits<double>::quiet_NaN(), "Infinity", "NaN");
    return converter;
}

int HexDigit(uint8_t byte)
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

} // namespace

uint8_t JSON::Parser::StringIterator::Read()
{
    if (m_currentIndex < 0 || static_cast<size_t>(m_currentIndex) >= m_data.size()) {
        return c_end;
    }
    return m_data[static_cast<size_t>(m_currentIndex++)];
}

bool JSON::Parser::StringIterator::IsWordBreak(uint8_t byte)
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

int32_t JSON::Parser::StringIterator::WordEnd()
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
    m_pointFrom = -1;
    m_point = -1;
    return index;
}

int32_t JSON::Parser::StringIterator::PointBefore(int32_t wordEnd)
{
    if (m_pointFrom >= 0 && m_currentIndex >= m_pointFrom && m_currentIndex <= m_point) {
        return m_point;
    }
    // Every search starts past the point found before, so the searches of one word never
    // overlap.
    const uint8_t* first = m_data.data() + m_currentIndex;
    const void* point = std::memchr(first, '.', static_cast<size_t>(wordEnd - m_currentIndex));
    m_pointFrom = m_currentIndex;
    m_point = point != nullptr ? m_currentIndex + static_cast<int32_t>(static_cast<const uint8_t*>(point) - first) : wordEnd;
    return m_point;
}

bool JSON::Parser::StringIterator::MatchWord(std::span<const uint8_t> word, int32_t wordEndIndex) const
{
    return ByteArrayUtils::Equals(m_data, m_currentIndex, wordEndIndex - m_currentIndex, word);
}

std::optional<JSONValue> JSON::Parser::StringIterator::ReadNumber()
{
    const int32_t start = m_currentIndex;
    const int32_t end = WordEnd();
    const uint8_t* first = m_data.data() + start;
    if (PointBefore(end) < end) {
        int processed = 0;
        const double value = NumberConverter().StringToDouble(reinterpret_cast<const char*>(first), end - start, &processed);
        if (processed == 0) {
            // Nothing readable ("-.", "-x.1"): step over the word so that reading goes on.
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
    // More than 19 digits wrap around; callers check the ranges they need.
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

void JSON::Parser::StringIterator::Dispose()
{
    m_data = {};
    m_currentIndex = 0;
    m_wordStart = -1;
    m_wordEnd = -1;
    m_pointFrom = -1;
    m_point = -1;
}

JSON::Parser::Parser(std::span<const uint8_t> bytes)
    : m_stringBuilder(StringUtils::Pop())
    , m_json(bytes)
{
}

JSONValue JSON::Parser::Parse(std::span<const uint8_t> bytes)
{
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Engine::Console::Warning("JSON read refused: the input is larger than 2 GiB");
        return JSONValue();
    }
    Parser parser(bytes);
    JSONValue value = parser.ParseValue();
    if (parser.m_failed) {
        return JSONValue();
    }
    return value;
}

JSONValue JSON::Parser::ParseValue()
{
    return ParseByToken(NextToken());
}

JSONValue JSON::Parser::ParseByToken(TOKEN token)
{
    switch (token) {
    case TOKEN::CURLY_OPEN:
        return ParseObject();
    case TOKEN::SQUARED_OPEN:
        return ParseArray();
    case TOKEN::STRING:
        return JSONValue(ParseString());
    case TOKEN::NUMBER: {
        std::optional<JSONValue> number = m_json.ReadNumber();
        if (!number) {
            m_unreadableNumber = true;
            return JSONValue();
        }
        return std::move(*number);
    }
    case TOKEN::TRUE:
        return JSONValue(true);
    case TOKEN::FALSE:
        return JSONValue(false);
    default:
        return JSONValue();
    }
}

JSONValue JSON::Parser::ParseObject()
{
    if (++m_depth > c_maxDepth) {
        Fail("nesting is deeper than 512 levels");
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
            m_unreadableNumber = false;
            break;
        }
        map.Set(std::move(key), std::move(value));
    }
    --m_depth;
    return result;
}

JSONValue JSON::Parser::ParseArray()
{
    if (++m_depth > c_maxDepth) {
        Fail("nesting is deeper than 512 levels");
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
            m_unreadableNumber = false;
            break;
        }
    }
    --m_depth;
    return result;
}

void JSON::Parser::AppendUnit(uint32_t unit)
{
    std::string& text = *m_stringBuilder;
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
    if (unit >= 0xDC00 && unit <= 0xDFFF && size >= 3 && static_cast<uint8_t>(text[size - 3]) == 0xED
        && (static_cast<uint8_t>(text[size - 2]) & 0xF0) == 0xA0) {
        // A low half right after a high half: the two form one character, kept in its
        // four-byte form exactly as if it had been read raw.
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

bool JSON::Parser::ReadEscape()
{
    const uint8_t escaped = m_json.Read();
    switch (escaped) {
    case StringIterator::c_end:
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
            const int digit = HexDigit(m_json.Read());
            if (digit < 0) {
                Fail("a \\u escape is not followed by four hexadecimal digits");
                return false;
            }
            unit = (unit << 4) | static_cast<uint32_t>(digit);
        }
        AppendUnit(unit);
        return true;
    }
    default:
        // An unknown escape is dropped together with its backslash.
        return true;
    }
}

std::string JSON::Parser::ParseString()
{
    std::string& text = *m_stringBuilder;
    text.clear();
    const std::span<const uint8_t> data = m_json.Data();
    const size_t length = data.size();
    while (!m_failed) {
        // Plain ASCII stands for itself; copy such runs whole.
        size_t run = static_cast<size_t>(m_json.Position());
        const size_t runStart = run;
        while (run < length && data[run] < 0x80 && data[run] != '"' && data[run] != '\\') {
            ++run;
        }
        if (run != runStart) {
            text.append(reinterpret_cast<const char*>(data.data() + runStart), run - runStart);
            m_json.Seek(static_cast<int32_t>(run));
        }
        const uint8_t lead = m_json.Read();
        if (lead == StringIterator::c_end || lead == '"') {
            break;
        }
        if (lead == '\\') {
            if (!ReadEscape()) {
                break;
            }
            continue;
        }
        if (lead < 0xC0) {
            // A stray continuation byte stands for the character with its code.
            AppendUnit(lead);
            continue;
        }
        const uint8_t second = m_json.Read();
        if (second == StringIterator::c_end) {
            break;
        }
        if (lead < 0xE0) {
            AppendUnit(((lead & 0x1Fu) << 6) | (second & 0x3Fu));
            continue;
        }
        const uint8_t third = m_json.Read();
        if (third == StringIterator::c_end) {
            break;
        }
        if (lead < 0xF0) {
            AppendUnit(((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu));
            continue;
        }
        const uint8_t fourth = m_json.Read();
        if (fourth == StringIterator::c_end) {
            break;
        }
        // Continuation bytes are not validated, so the halves are computed as UTF-16 code
        // units would be, garbage in and garbage out (an overlong form below 0x10000 gives a
        // high unit just below the surrogate range).
        const int32_t codePoint = static_cast<int32_t>(((lead & 0x07u) << 18) | ((second & 0x3Fu) << 12)
            | ((third & 0x3Fu) << 6) | (fourth & 0x3Fu));
        AppendUnit(static_cast<uint32_t>(0xD800 + ((codePoint - 0x10000) >> 10)) & 0xFFFF);
        AppendUnit(static_cast<uint32_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)) & 0xFFFF);
    }
    return text;
}

JSON::Parser::TOKEN JSON::Parser::NextToken()
{
    if (m_failed) {
        return TOKEN::NONE;
    }
    uint8_t byte = m_json.Read();
    while (byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ') {
        byte = m_json.Read();
    }
    switch (byte) {
    case StringIterator::c_end:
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
    m_json.Backstep();
    if (byte == '-' || (byte >= '0' && byte <= '9')) {
        return TOKEN::NUMBER;
    }
    const int32_t wordEnd = m_json.WordEnd();
    TOKEN token = TOKEN::NONE;
    if (m_json.MatchWord(s_falseToken, wordEnd)) {
        token = TOKEN::FALSE;
    } else if (m_json.MatchWord(s_trueToken, wordEnd)) {
        token = TOKEN::TRUE;
    } else if (m_json.MatchWord(s_nullToken, wordEnd)) {
        token = TOKEN::NULL_;
    }
    m_json.Seek(wordEnd);
    return token;
}

void JSON::Parser::Fail(const char* reason)
{
    if (!m_failed) {
        m_failed = true;
        Engine::Console::Warning(std::string("JSON read failed at byte ") + std::to_string(m_json.Position()) + ": " + reason);
    }
}

void JSON::Parser::Dispose()
{
    if (m_stringBuilder) {
        StringUtils::Push(std::move(m_stringBuilder));
    }
    m_json.Dispose();
}

} // namespace Quendle::Core
