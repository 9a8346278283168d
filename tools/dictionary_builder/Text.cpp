/*
 * Converts between UTF-8 bytes and code points and builds the word helpers on that pair:
 * upper-casing, letter sets and lengths decode first, work on whole code points, then encode again
 * or count. Invalid UTF-8 comes out of Decode as an empty list, so those helpers give an empty
 * string or 0 for it. Trimming and JSON escaping work on single bytes, which leaves multi-byte
 * characters intact because their bytes are all 0x80 or above.
 */
#include "tools/dictionary_builder/Text.h"

#include <algorithm>

namespace Quendle::Tools {

std::vector<char32_t> Text::Decode(std::string_view text)
{
    std::vector<char32_t> out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return {};
        }
        // Refuses a sequence cut off by the end of the text before its missing bytes are read:
        // with two bytes left, a three-byte lead makes i + 2 equal to the size.
        if (i + extra >= text.size() && extra > 0) {
            return {};
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return {};
            }
            // Each continuation byte adds six bits: 0xC3 0x91 gives 3, then 3 * 64 + 17 = 209,
            // which is Ñ.
            c = (c << 6) | (next & 0x3F);
        }
        // Longer forms than needed (0xC0 0x80 for 0), surrogates and values past the last code
        // point are refused, so Encode gives back the same bytes for whatever was accepted.
        const bool overlong = (extra == 1 && c < 0x80) || (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return {};
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string Text::Encode(const std::vector<char32_t>& codePoints)
{
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool Text::IsValidUtf8(std::string_view text)
{
    // Empty text is tested first, because Decode gives an empty list both for it and for invalid
    // bytes.
    return text.empty() || !Decode(text).empty();
}

std::string Text::ToUtf8(std::string_view bytes)
{
    if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    std::vector<char32_t> latin1(bytes.begin(), bytes.end());
    for (char32_t& c : latin1) {
        // Where char is signed, byte 0xF1 widens to 0xFFFFFFF1; the mask brings it back to 0xF1,
        // which is ñ.
        c &= 0xFF;
    }
    return Encode(latin1);
}

char32_t Text::Upper(char32_t c)
{
    if (c >= U'a' && c <= U'z') {
        return c - 0x20;
    }
    // ñ (0xF1) becomes Ñ (0xD1). ß (0xDF) and ÿ (0xFF) lie outside the range and stay, having no
    // capital in Latin-1.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 0x20;
    }
    return c;
}

std::string Text::Upper(std::string_view text)
{
    std::vector<char32_t> codePoints = Decode(text);
    std::transform(codePoints.begin(), codePoints.end(), codePoints.begin(), [](char32_t c) { return Upper(c); });
    return Encode(codePoints);
}

std::string Text::LetterSet(std::string_view word)
{
    std::vector<char32_t> codePoints = Decode(word);
    std::sort(codePoints.begin(), codePoints.end());
    return Encode(codePoints);
}

std::size_t Text::Length(std::string_view text)
{
    return Decode(text).size();
}

void Text::AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char c_hex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += c_hex[byte >> 4];
            out += c_hex[byte & 0x0F];
        } else {
            out += ch;
        }
    }
    out += '"';
}

std::string_view Text::Trim(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace Quendle::Tools
