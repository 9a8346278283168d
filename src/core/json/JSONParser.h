#pragma once
// JSON::Parser: the tolerant recursive-descent reader behind JSON::Deserialise.
//
// A parser lives for one read. It works on the caller's UTF-8 bytes in place (they must
// outlive the parser) and assembles every string in one text builder borrowed from the
// shared pool for the whole read; Dispose (also run by the destructor) gives it back.
//
// Tolerance: commas are optional, unrecognised words and tokens that are not values turn
// into nulls or make their container null, and trailing bytes are ignored. A read fails as
// a whole (null, with a console warning) on a \u escape that is not four hexadecimal digits
// or on nesting deeper than JSON::c_maxDepth. A number token from which nothing can be read
// (such as "-.") makes its enclosing container null. Nothing is thrown. Not thread-safe; one
// parser per thread.
//
// Speed: reading takes time linear in the input. The common shapes (plain ASCII strings,
// numbers that end at a word break, the words true, false and null, keys followed by ':')
// take short paths that give exactly what the general token rules give; values are made in
// place in their container, and an object reserves the size of the last object read at its
// depth (rows of a list tend to match).

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Quendle::Core {

class JSON::Parser {
public:
    // The cursor over the bytes being read; it does not copy them.
    class StringIterator {
    public:
        static constexpr uint8_t c_end = 0xFF;

        explicit StringIterator(std::span<const uint8_t> data) : m_data(data) { }

        // The next byte, advancing; c_end without advancing when no byte is left.
        uint8_t Read();
        void Backstep() { --m_currentIndex; }
        void Seek(int32_t index) { m_currentIndex = index; }
        int32_t Position() const { return m_currentIndex; }
        std::span<const uint8_t> Data() const { return m_data; }

        // Index of the first word-break byte at or after the position (the data length when
        // there is none). The end of the word last searched is remembered, so a run of numbers
        // inside one long word (such as "1-1-1-...") costs one pass over it, not one per number.
        int32_t WordEnd();
        // Whether the bytes from the position up to wordEndIndex equal word.
        bool MatchWord(std::span<const uint8_t> word, int32_t wordEndIndex) const;
        // A number as read: an integer or a double, or nothing readable.
        struct Number {
            enum class Kind : uint8_t { Unreadable, Integer, Double } kind = Kind::Unreadable;
            int64_t integer = 0;
            double real = 0;
        };

        // Reads the number starting at the position and advances past what was read. Empty
        // (after skipping the whole word) when the conversion could read nothing.
        std::optional<JSONValue> ReadNumber();
        // The same, as its parts, for the reader to build the value in place.
        Number ReadNumberParts();
        void Dispose();

        static bool IsWordBreak(uint8_t byte);

    private:
        // ReadNumberParts for a number that shares its word with more (such as "1-1" or "1e5").
        Number ReadNumberInWord();
        // Index of the first '.' at or after the position and before wordEnd (wordEnd when
        // there is none), remembered within the word like its end.
        int32_t PointBefore(int32_t wordEnd);

        std::span<const uint8_t> m_data;
        int32_t m_currentIndex = 0;
        // No word-break byte lies in [m_wordStart, m_wordEnd), and m_wordEnd is a break or the
        // data length; -1 when nothing is remembered.
        int32_t m_wordStart = -1;
        int32_t m_wordEnd = -1;
        // No '.' lies in [m_pointFrom, m_point), and m_point is a '.' or m_wordEnd; -1 when
        // nothing is remembered.
        int32_t m_pointFrom = -1;
        int32_t m_point = -1;
    };

    enum class TOKEN : int32_t {
        NONE = 0,
        CURLY_OPEN = 1,
        CURLY_CLOSE = 2,
        SQUARED_OPEN = 3,
        SQUARED_CLOSE = 4,
        COLON = 5,
        COMMA = 6,
        STRING = 7,
        NUMBER = 8,
        TRUE = 9,
        FALSE = 10,
        NULL_ = 11, // NULL itself is a macro
    };

    explicit Parser(std::span<const uint8_t> bytes);
    ~Parser() { Dispose(); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Reads one value from bytes with a parser of its own.
    static JSONValue Parse(std::span<const uint8_t> bytes);

    JSONValue ParseValue();
    JSONValue ParseByToken(TOKEN token);
    JSONValue ParseObject();
    JSONValue ParseArray();
    // Reads text from the position up to the next unescaped double quote (or the end).
    std::string ParseString();
    TOKEN NextToken();
    void Dispose();

    // Whether the read has failed as a whole.
    bool Failed() const { return m_failed; }

private:
    TOKEN ReadToken();
    JSONValue ReadByToken(TOKEN token);
    size_t SkipBlank() const;
    // Reads a value and stores it under `key` (made in place where it can be); false when the
    // value is a number of which nothing can be read.
    bool ReadValueInto(JSONObject& map, std::string&& key, bool keyIsNew);
    TOKEN ReadWordToken(size_t index);
    void Fail(const char* reason);
    void AppendUnit(uint32_t unit);
    bool ReadEscape();

    // Size of the last object read at each of the first depths, to reserve room for the next
    // (only up to a row-like size, so that one large object never makes the small ones after
    // it hold room they do not use).
    static constexpr size_t c_hintDepths = 16;
    static constexpr uint32_t c_largestSizeHint = 32;

    std::unique_ptr<std::string> m_stringBuilder;
    StringIterator m_json;
    std::array<uint32_t, c_hintDepths> m_objectSizeHints {};
    int32_t m_depth = 0;
    bool m_failed = false;
    // Set when a number token could not be read; the enclosing container fails on it.
    bool m_unreadableNumber = false;
};

} // namespace Quendle::Core
