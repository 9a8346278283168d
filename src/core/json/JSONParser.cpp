#include "core/json/JSONParser.h"

#include "core/collections/ByteArrayUtils.h"
#include "core/pools/StringUtils.h"
#include "engine/core/Console.h"

#include <double-conversion/double-conversion.h>

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Byte classes: word breaks (white space, the double quote and the structural bytes) and,
// within strings, the bytes that end a run of plain text (the double quote, the backslash
// and every byte from 0x80).
constexpr uint8_t c_wordBreak = 1;
constexpr uint8_t c_stringSpecial = 2;

constexpr std::array<uint8_t, 256> MakeByteClasses()
{
    std::array<uint8_t, 256> classes {};
    for (const uint8_t byte : { '\t', '\n', '\r', ' ', '"', ',', ':', '[', ']', '{', '}' }) {
        classes[byte] |= c_wordBreak;
    }
    classes['"'] |= c_stringSpecial;
    classes['\\'] |= c_stringSpecial;
    for (size_t byte = 0x80; byte < 256; ++byte) {
        classes[byte] |= c_stringSpecial;
    }
    return classes;
}

constexpr std::array<uint8_t, 256> c_byteClasses = MakeByteClasses();

bool IsBreak(uint8_t byte)
{
    return (c_byteClasses[byte] & c_wordBreak) != 0;
}

bool IsDigit(uint8_t byte)
{
    return static_cast<uint8_t>(byte - '0') <= 9;
}

// The index of the first byte at or after `from` that ends a run of plain string text (see
// c_stringSpecial), or `length`.
size_t PlainRunEnd(const uint8_t* data, size_t from, size_t length)
{
    size_t index = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (index + 16 <= length) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + index));
        // A byte from 0x80 has its top bit set, which movemask picks up directly.
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)), chunk);
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            return index + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        index += 16;
    }
#endif
    while (index < length && (c_byteClasses[data[index]] & c_stringSpecial) == 0) {
        ++index;
    }
    return index;
}

// The keys an object being read already holds, as a 256-bit filter: a key whose bit is
// clear is certainly new, so it is appended without a lookup.
class KeyFilter {
public:
    // The length, the first and the last two bytes, mixed.
    static unsigned Bit(std::string_view key)
    {
        const size_t size = key.size();
        const uint32_t first = size > 0 ? static_cast<uint8_t>(key[0]) : 0u;
        const uint32_t last = size > 0 ? static_cast<uint8_t>(key[size - 1]) : 0u;
        const uint32_t beforeLast = size > 1 ? static_cast<uint8_t>(key[size - 2]) : 0u;
        const uint32_t packed = (static_cast<uint32_t>(size) & 0xFFu) | (first << 8) | (last << 16) | (beforeLast << 24);
        return (packed * 0x9E3779B1u) >> 24;
    }
    bool MayHold(unsigned bit) const { return (m_bits[bit >> 6] >> (bit & 63)) & 1u; }
    void Add(unsigned bit) { m_bits[bit >> 6] |= uint64_t { 1 } << (bit & 63); }

private:
    std::array<uint64_t, 4> m_bits {};
};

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
    const Number number = ReadNumberParts();
    switch (number.kind) {
    case Number::Kind::Integer:
        return JSONValue(number.integer);
    case Number::Kind::Double:
        return JSONValue(number.real);
    case Number::Kind::Unreadable:
        break;
    }
    return std::nullopt;
}

JSON::Parser::StringIterator::Number JSON::Parser::StringIterator::ReadNumberParts()
{
    // The usual numbers end at a word break right after their digits (an integer) or after
    // digits, a point, digits and perhaps an exponent (a double); they are read without
    // looking for the word's end. Everything else takes the general path below.
    const size_t length = m_data.size();
    const uint8_t* data = m_data.data();
    const size_t start = static_cast<size_t>(m_currentIndex);
    size_t index = start;
    const bool negative = index < length && data[index] == '-';
    if (negative) {
        ++index;
    }
    const size_t digitsStart = index;
    // More than 19 digits wrap around; callers check the ranges they need.
    uint64_t integer = 0;
    while (index < length && IsDigit(data[index])) {
        integer = integer * 10 + (data[index] - '0');
        ++index;
    }
    if (index == length || IsBreak(data[index])) {
        // The word ends with the digits, so it holds no point.
        m_currentIndex = static_cast<int32_t>(index);
        return Number { Number::Kind::Integer, static_cast<int64_t>(negative ? 0 - integer : integer), 0 };
    }
    if (data[index] == '.' && index > digitsStart) {
        size_t end = index + 1;
        const size_t fractionStart = end;
        while (end < length && IsDigit(data[end])) {
            ++end;
        }
        const size_t digitCount = (index - digitsStart) + (end - fractionStart);
        if (end > fractionStart && end < length && (data[end] == 'e' || data[end] == 'E')) {
            size_t exponent = end + 1;
            if (exponent < length && (data[exponent] == '+' || data[exponent] == '-')) {
                ++exponent;
            }
            const size_t exponentStart = exponent;
            while (exponent < length && IsDigit(data[exponent]) && exponent - exponentStart < 4) {
                ++exponent;
            }
            if (exponent > exponentStart) {
                end = exponent;
            }
        }
        // Up to 19 significant digits every correctly rounding conversion gives the same
        // double; longer numbers, huge exponents and out-of-range results take the general
        // path and its conversion.
        if (end > fractionStart && digitCount <= 19 && (end == length || IsBreak(data[end]))) {
            double value = 0;
            const char* first = reinterpret_cast<const char*>(data + start);
            const char* last = reinterpret_cast<const char*>(data + end);
            const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
            if (result.ec == std::errc() && result.ptr == last) {
                m_currentIndex = static_cast<int32_t>(end);
                return Number { Number::Kind::Double, 0, value };
            }
        }
    }
    return ReadNumberInWord();
}

JSON::Parser::StringIterator::Number JSON::Parser::StringIterator::ReadNumberInWord()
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
            return Number {};
        }
        m_currentIndex = start + processed;
        return Number { Number::Kind::Double, 0, value };
    }
    const int32_t length = static_cast<int32_t>(m_data.size());
    int32_t index = start;
    const bool negative = index < length && m_data[static_cast<size_t>(index)] == '-';
    if (negative) {
        ++index;
    }
    uint64_t value = 0;
    while (index < length && IsDigit(m_data[static_cast<size_t>(index)])) {
        value = value * 10 + (m_data[static_cast<size_t>(index)] - '0');
        ++index;
    }
    if (negative) {
        value = 0 - value;
    }
    m_currentIndex = index;
    return Number { Number::Kind::Integer, static_cast<int64_t>(value), 0 };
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

namespace {

// Whether `word` lies at `at` and a word break (or the end) follows it.
bool IsWordAt(std::span<const uint8_t> data, size_t at, std::span<const uint8_t> word)
{
    const size_t end = at + word.size();
    return end <= data.size() && std::memcmp(data.data() + at, word.data(), word.size()) == 0
        && (end == data.size() || IsBreak(data[end]));
}

} // namespace

JSON::Parser::TOKEN JSON::Parser::NextToken()
{
    return ReadToken();
}

// Inlined into the container loops: white space, the one-byte tokens and the start of a
// number; words go to ReadWordToken.
[[gnu::always_inline]] inline JSON::Parser::TOKEN JSON::Parser::ReadToken()
{
    if (m_failed) {
        return TOKEN::NONE;
    }
    const std::span<const uint8_t> data = m_json.Data();
    size_t index = static_cast<size_t>(m_json.Position());
    const size_t length = data.size();
    while (index < length && (data[index] == ' ' || data[index] == '\n' || data[index] == '\r' || data[index] == '\t')) {
        ++index;
    }
    if (index >= length) {
        m_json.Seek(static_cast<int32_t>(index));
        return TOKEN::NONE;
    }
    TOKEN token;
    switch (data[index]) {
    case StringIterator::c_end:
        token = TOKEN::NONE;
        break;
    case '"':
        token = TOKEN::STRING;
        break;
    case ',':
        token = TOKEN::COMMA;
        break;
    case ':':
        token = TOKEN::COLON;
        break;
    case '[':
        token = TOKEN::SQUARED_OPEN;
        break;
    case ']':
        token = TOKEN::SQUARED_CLOSE;
        break;
    case '{':
        token = TOKEN::CURLY_OPEN;
        break;
    case '}':
        token = TOKEN::CURLY_CLOSE;
        break;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
        // ReadNumber reads the number from its first byte.
        m_json.Seek(static_cast<int32_t>(index));
        return TOKEN::NUMBER;
    default:
        return ReadWordToken(index);
    }
    // Every one of these bytes is consumed, a 0xFF (which reads as the end) included.
    m_json.Seek(static_cast<int32_t>(index + 1));
    return token;
}

JSON::Parser::TOKEN JSON::Parser::ReadWordToken(size_t index)
{
    const std::span<const uint8_t> data = m_json.Data();
    const uint8_t byte = data[index];
    // The words as a whole, before a word break or the end.
    if (byte == 't' && IsWordAt(data, index, s_trueToken)) {
        m_json.Seek(static_cast<int32_t>(index + s_trueToken.size()));
        return TOKEN::TRUE;
    }
    if (byte == 'f' && IsWordAt(data, index, s_falseToken)) {
        m_json.Seek(static_cast<int32_t>(index + s_falseToken.size()));
        return TOKEN::FALSE;
    }
    if (byte == 'n' && IsWordAt(data, index, s_nullToken)) {
        m_json.Seek(static_cast<int32_t>(index + s_nullToken.size()));
        return TOKEN::NULL_;
    }
    // Any other word is unrecognised and skipped.
    m_json.Seek(static_cast<int32_t>(index));
    m_json.Seek(m_json.WordEnd());
    return TOKEN::NONE;
}

JSONValue JSON::Parser::ParseValue()
{
    return ParseByToken(NextToken());
}

JSONValue JSON::Parser::ParseByToken(TOKEN token)
{
    return ReadByToken(token);
}

[[gnu::always_inline]] inline JSONValue JSON::Parser::ReadByToken(TOKEN token)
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

// The index of the first byte at or after the cursor that is not white space.
[[gnu::always_inline]] inline size_t JSON::Parser::SkipBlank() const
{
    const std::span<const uint8_t> data = m_json.Data();
    size_t index = static_cast<size_t>(m_json.Position());
    while (index < data.size() && (data[index] == ' ' || data[index] == '\n' || data[index] == '\r' || data[index] == '\t')) {
        ++index;
    }
    return index;
}

namespace {

template <typename... Args>
void Store(JSONObject& map, std::string&& key, bool keyIsNew, Args&&... args)
{
    if (keyIsNew) {
        map.AppendAbsent(std::move(key), std::forward<Args>(args)...);
    } else {
        map.Set(std::move(key), JSONValue(std::forward<Args>(args)...));
    }
}

} // namespace

[[gnu::always_inline]] inline bool JSON::Parser::ReadValueInto(JSONObject& map, std::string&& key, bool keyIsNew)
{
    const std::span<const uint8_t> data = m_json.Data();
    const size_t at = SkipBlank();
    const uint8_t byte = at < data.size() ? data[at] : StringIterator::c_end;
    if (byte == '"') {
        m_json.Seek(static_cast<int32_t>(at + 1));
        Store(map, std::move(key), keyIsNew, ParseString());
        return true;
    }
    m_json.Seek(static_cast<int32_t>(at));
    if (IsDigit(byte) || byte == '-') {
        const StringIterator::Number number = m_json.ReadNumberParts();
        if (number.kind == StringIterator::Number::Kind::Integer) {
            Store(map, std::move(key), keyIsNew, number.integer);
        } else if (number.kind == StringIterator::Number::Kind::Double) {
            Store(map, std::move(key), keyIsNew, number.real);
        } else {
            return false;
        }
        return true;
    }
    JSONValue value = ReadByToken(ReadToken());
    if (m_unreadableNumber) {
        m_unreadableNumber = false;
        return false;
    }
    Store(map, std::move(key), keyIsNew, std::move(value));
    return true;
}

JSONValue JSON::Parser::ParseObject()
{
    if (++m_depth > c_maxDepth) {
        Fail("nesting is deeper than 512 levels");
    }
    JSONObject map;
    // Objects side by side at one depth (the rows of a list) tend to have the same size.
    uint32_t* sizeHint = m_depth < static_cast<int32_t>(c_hintDepths) ? &m_objectSizeHints[static_cast<size_t>(m_depth)] : nullptr;
    if (sizeHint != nullptr && *sizeHint > 0 && *sizeHint <= c_largestSizeHint) {
        map.Reserve(*sizeHint);
    }
    const std::span<const uint8_t> data = m_json.Data();
    KeyFilter keys;
    while (!m_failed) {
        // The usual bytes first, each by a plain test; the rest by the general token.
        const size_t at = SkipBlank();
        const uint8_t byte = at < data.size() ? data[at] : StringIterator::c_end;
        if (byte == '"') {
            m_json.Seek(static_cast<int32_t>(at + 1));
        } else {
            m_json.Seek(static_cast<int32_t>(at));
            const TOKEN token = ReadToken();
            if (token == TOKEN::COMMA) {
                continue;
            }
            if (token == TOKEN::NONE) {
                break;
            }
            if (token == TOKEN::CURLY_CLOSE) {
                --m_depth;
                if (sizeHint != nullptr) {
                    *sizeHint = static_cast<uint32_t>(map.Count());
                }
                return JSONValue(std::move(map));
            }
        }
        std::string key = ParseString();
        if (m_failed) {
            break;
        }
        const size_t colon = SkipBlank();
        if (colon < data.size() && data[colon] == ':') {
            m_json.Seek(static_cast<int32_t>(colon + 1));
        } else {
            m_json.Seek(static_cast<int32_t>(colon));
            if (ReadToken() != TOKEN::COLON) {
                break;
            }
        }
        const unsigned bit = KeyFilter::Bit(key);
        const bool keyIsNew = !keys.MayHold(bit);
        keys.Add(bit);
        if (!ReadValueInto(map, std::move(key), keyIsNew)) {
            break;
        }
    }
    --m_depth;
    return JSONValue();
}

JSONValue JSON::Parser::ParseArray()
{
    if (++m_depth > c_maxDepth) {
        Fail("nesting is deeper than 512 levels");
    }
    JSONArray list;
    const std::span<const uint8_t> data = m_json.Data();
    while (!m_failed) {
        const size_t at = SkipBlank();
        const uint8_t byte = at < data.size() ? data[at] : StringIterator::c_end;
        if (byte == '"') {
            m_json.Seek(static_cast<int32_t>(at + 1));
            list.emplace_back(ParseString());
            continue;
        }
        m_json.Seek(static_cast<int32_t>(at));
        if (IsDigit(byte) || byte == '-') {
            const StringIterator::Number number = m_json.ReadNumberParts();
            if (number.kind == StringIterator::Number::Kind::Integer) {
                list.emplace_back(number.integer);
            } else if (number.kind == StringIterator::Number::Kind::Double) {
                list.emplace_back(number.real);
            } else {
                // Nothing readable: the array fails.
                break;
            }
            continue;
        }
        const TOKEN token = ReadToken();
        if (token == TOKEN::COMMA) {
            continue;
        }
        if (token == TOKEN::NONE) {
            break;
        }
        if (token == TOKEN::SQUARED_CLOSE) {
            --m_depth;
            return JSONValue(std::move(list));
        }
        list.push_back(ReadByToken(token));
        if (m_unreadableNumber) {
            m_unreadableNumber = false;
            break;
        }
    }
    --m_depth;
    return JSONValue();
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
    if (m_failed) {
        return std::string();
    }
    const std::span<const uint8_t> data = m_json.Data();
    const size_t length = data.size();
    const size_t start = static_cast<size_t>(m_json.Position());
    const size_t plainEnd = PlainRunEnd(data.data(), start, length);
    if (plainEnd == length || data[plainEnd] == '"') {
        // Plain ASCII up to the closing quote (or the end of the data) stands for itself.
        m_json.Seek(static_cast<int32_t>(plainEnd == length ? length : plainEnd + 1));
        return std::string(reinterpret_cast<const char*>(data.data() + start), plainEnd - start);
    }
    std::string& text = *m_stringBuilder;
    text.assign(reinterpret_cast<const char*>(data.data() + start), plainEnd - start);
    m_json.Seek(static_cast<int32_t>(plainEnd));
    while (!m_failed) {
        // Plain ASCII stands for itself; copy such runs whole.
        const size_t runStart = static_cast<size_t>(m_json.Position());
        const size_t run = PlainRunEnd(data.data(), runStart, length);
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
