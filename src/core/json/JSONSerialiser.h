#pragma once
// JSON::Serialiser: writes a JSONValue as UTF-8 JSON, byte for byte as the backend signs it.
//
// A serialiser lives for one write. It appends straight into a byte buffer kept per thread
// (65,536 bytes at first; a buffer that grew during a write is kept for the next one while it
// stays under 512 KiB, otherwise the thread goes back to a buffer of its previous size) and
// the result is one exact-size copy. Dispose (also run by the destructor) hands the buffer
// back to the thread.
//
// Every Serialise* step returns false when the write cannot go on: a surrogate half that is
// not part of a pair (a half at the very end of a text is dropped instead), text that is not
// UTF-8, nesting deeper than JSON::c_maxDepth, or output past the largest byte array. The
// failure reason is logged once; Serialise then returns an empty optional.

#include "core/json/JSON.h"
#include "core/json/JSONValue.h"
#include "core/json/UTF8StringBuilder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Quendle::Core {

class JSON::Serialiser {
public:
    static constexpr int32_t c_initialBufferSize = 65536;
    static constexpr int32_t c_keptBufferLimit = 524288;

    // The calling thread's write buffer, created at c_initialBufferSize bytes when absent.
    static std::vector<uint8_t>& GetBuffer();

    explicit Serialiser(bool disableReEncodeCharacters);
    ~Serialiser() { Dispose(); }
    Serialiser(const Serialiser&) = delete;
    Serialiser& operator=(const Serialiser&) = delete;

    static std::optional<std::vector<uint8_t>> Serialise(
        const JSONValue& value, bool applyFormatting, bool disableCharacterReEncoding);

    [[nodiscard]] bool SerialiseValue(const JSONValue& value);
    [[nodiscard]] bool SerialiseString(std::string_view text);
    [[nodiscard]] bool SerialiseArray(const JSONArray& list);
    [[nodiscard]] bool SerialiseObject(const JSONObject& map);
    [[nodiscard]] bool SerialiseOther(const JSONValue& value);
    [[nodiscard]] bool AddNewLine();
    [[nodiscard]] bool AddCurrentIndent();
    void Dispose();

    static constexpr std::array<uint8_t, 2> s_escapeDoubleQuote { '\\', '"' };
    static constexpr std::array<uint8_t, 2> s_escapeBackSlash { '\\', '\\' };
    static constexpr std::array<uint8_t, 2> s_escapeBackspace { '\\', 'b' };
    static constexpr std::array<uint8_t, 2> s_escapeFeed { '\\', 'f' };
    static constexpr std::array<uint8_t, 2> s_escapeNewLine { '\\', 'n' };
    static constexpr std::array<uint8_t, 2> s_escapeCarriageReturn { '\\', 'r' };
    static constexpr std::array<uint8_t, 2> s_escapeTab { '\\', 't' };
    static constexpr std::array<uint8_t, 2> s_escapeUnicode { '\\', 'u' };

private:
    [[nodiscard]] bool Fail(const char* reason);
    [[nodiscard]] bool AddUnicodeEscape(uint32_t unit);
    [[nodiscard]] bool AddDouble(double value, bool singlePrecision);
    template <typename T>
    [[nodiscard]] bool AddInteger(T value);

    Internal::DoubleConversion::UTF8StringBuilder m_stringBuilder;
    bool m_reEncodeCharacters;
    size_t m_previousBufferSize;
    bool m_disposed = false;
    bool m_failed = false;
};

} // namespace Quendle::Core
