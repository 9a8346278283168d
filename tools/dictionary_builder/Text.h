#pragma once
// UTF-8 helpers for the dictionary builder: decoding to code points, encoding, the
// upper-casing of the letters our word lists use, letter sets, trimming and JSON string
// escaping.
// Pure functions over values; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Tools {

class Text {
public:
    // The code points of `text`, or an empty list when it is not valid UTF-8.
    static std::vector<char32_t> Decode(std::string_view text);
    static std::string Encode(const std::vector<char32_t>& codePoints);
    static bool IsValidUtf8(std::string_view text);
    // Valid UTF-8 is returned as it is; anything else is read as Latin-1.
    static std::string ToUtf8(std::string_view bytes);

    // Upper case for ASCII and the Latin-1 letters (à..þ without ÷); other code points
    // are kept. Enough for English and Spanish words.
    static char32_t Upper(char32_t c);
    static std::string Upper(std::string_view text);

    // A word's letters sorted by code point, encoded again: "ÑAME" gives "AEMÑ".
    static std::string LetterSet(std::string_view word);
    static std::size_t Length(std::string_view text);

    // `text` as the body of a JSON string (quotes, backslashes and control characters escaped).
    static void AppendJsonString(std::string& out, std::string_view text);

    // `text` without the ASCII white space at both ends.
    static std::string_view Trim(std::string_view text);
};

} // namespace Quendle::Tools
