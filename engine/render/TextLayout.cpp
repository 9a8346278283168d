#include "engine/render/TextLayout.h"

#include <array>
#include <utility>

namespace Engine {

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

constexpr std::string_view c_open = "<color=";
constexpr std::string_view c_close = "</color>";

void AddSpan(std::vector<TextSpan>& spans, std::size_t begin, std::size_t end, Colour colour)
{
    if (end <= begin)
        return;
    if (!spans.empty() && spans.back().end == begin && spans.back().colour == colour) {
        spans.back().end = end;
        return;
    }
    spans.push_back({begin, end, colour});
}

} // namespace

std::optional<Colour> TextLayout::ParseColour(std::string_view value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8)
            return std::nullopt;
        std::array<int, 4> bytes{0, 0, 0, 255};
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            const int high = HexDigit(hex[2 * i]);
            const int low = HexDigit(hex[2 * i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes[i] = high * 16 + low;
        }
        return Colour::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    struct Named {
        std::string_view name;
        Colour colour;
    };
    static constexpr std::array<Named, 15> c_named{{
        {"black", Colour::FromBytes(0, 0, 0)},
        {"white", Colour::FromBytes(255, 255, 255)},
        {"red", Colour::FromBytes(255, 0, 0)},
        {"green", Colour::FromBytes(0, 128, 0)},
        {"blue", Colour::FromBytes(0, 0, 255)},
        {"yellow", Colour::FromBytes(255, 255, 0)},
        {"cyan", Colour::FromBytes(0, 255, 255)},
        {"magenta", Colour::FromBytes(255, 0, 255)},
        {"grey", Colour::FromBytes(128, 128, 128)},
        {"gray", Colour::FromBytes(128, 128, 128)},
        {"orange", Colour::FromBytes(255, 165, 0)},
        {"purple", Colour::FromBytes(128, 0, 128)},
        {"brown", Colour::FromBytes(165, 42, 42)},
        {"lightblue", Colour::FromBytes(173, 216, 230)},
        {"aqua", Colour::FromBytes(0, 255, 255)},
    }};
    for (const Named& named : c_named) {
        if (EqualsIgnoringCase(named.name, value))
            return named.colour;
    }
    return std::nullopt;
}

void TextLayout::ParseRichText(std::string_view text, bool rich, Colour base, std::string& plain,
                               std::vector<TextSpan>& spans)
{
    plain.clear();
    spans.clear();
    if (!rich) {
        plain.assign(text);
        AddSpan(spans, 0, plain.size(), base);
        return;
    }
    // The stack of open colours; the base is always at the bottom.
    std::vector<Colour> stack{base};
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t tag = text.find('<', at);
        const std::size_t until = tag == std::string_view::npos ? text.size() : tag;
        const std::size_t start = plain.size();
        plain.append(text.substr(at, until - at));
        AddSpan(spans, start, plain.size(), stack.back());
        if (tag == std::string_view::npos)
            break;
        const std::string_view rest = text.substr(tag);
        if (rest.size() >= c_close.size() && EqualsIgnoringCase(rest.substr(0, c_close.size()), c_close)) {
            if (stack.size() > 1)
                stack.pop_back();
            at = tag + c_close.size();
            continue;
        }
        if (rest.size() > c_open.size() && EqualsIgnoringCase(rest.substr(0, c_open.size()), c_open)) {
            const std::size_t end = rest.find('>');
            if (end != std::string_view::npos) {
                if (std::optional<Colour> colour = ParseColour(rest.substr(c_open.size(), end - c_open.size()))) {
                    // A tag's colour keeps the widget's alpha unless it gives its own.
                    stack.push_back(*colour);
                    at = tag + end + 1;
                    continue;
                }
            }
        }
        // Not a tag we know: the '<' is text.
        const std::size_t literal = plain.size();
        plain.push_back('<');
        AddSpan(spans, literal, plain.size(), stack.back());
        at = tag + 1;
    }
}

void TextLayout::BreakLines(std::string_view plain, int wrapWidth, const Measure& measure, std::vector<TextLine>& lines)
{
    lines.clear();
    std::size_t paragraph = 0;
    while (true) {
        const std::size_t newline = plain.find('\n', paragraph);
        const std::size_t paragraphEnd = newline == std::string_view::npos ? plain.size() : newline;
        std::size_t lineStart = paragraph;
        if (wrapWidth <= 0) {
            lines.push_back({lineStart, paragraphEnd, measure(plain.substr(lineStart, paragraphEnd - lineStart))});
        } else {
            // Greedy: take words while the line still fits.
            std::size_t lineEnd = lineStart;
            int lineWidth = 0;
            std::size_t at = lineStart;
            while (true) {
                std::size_t wordEnd = plain.find(' ', at);
                if (wordEnd == std::string_view::npos || wordEnd > paragraphEnd)
                    wordEnd = paragraphEnd;
                const int width = measure(plain.substr(lineStart, wordEnd - lineStart));
                if (width > wrapWidth && lineEnd > lineStart) {
                    lines.push_back({lineStart, lineEnd, lineWidth});
                    lineStart = lineEnd;
                    while (lineStart < paragraphEnd && plain[lineStart] == ' ')
                        ++lineStart;
                    lineEnd = lineStart;
                    lineWidth = 0;
                    at = lineStart;
                    continue;
                }
                lineEnd = wordEnd;
                lineWidth = width;
                if (wordEnd >= paragraphEnd)
                    break;
                at = wordEnd + 1;
            }
            lines.push_back({lineStart, lineEnd, lineWidth});
        }
        if (newline == std::string_view::npos)
            break;
        paragraph = newline + 1;
    }
}

} // namespace Engine
