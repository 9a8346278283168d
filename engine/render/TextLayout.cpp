/*
 * Turns a widget's text into coloured byte ranges and measured lines. ParseRichText comes first,
 * since BreakLines works on the plain text it writes, and the spans and lines are both half-open
 * byte ranges into that same text. VisualOrder then works on one line at a time and gives a new
 * string, so byte offsets from the earlier steps do not fit its result. LineBreaks is the state
 * kept between calls, one per thread; the rest works on its arguments.
 */
#include "engine/render/TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>

#include <array>
#include <memory>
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

// Drops empty ranges and joins a range to the last one when they touch and share a colour. For
// "a<b" the parser adds 0-1, 1-2 and 2-3, and one span 0-3 is left.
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

// Takes the value with or without double quotes. "#FF8000" gives the bytes 255, 128, 0 and, with
// no last pair, the alpha 255 set beforehand; one bad digit refuses the whole value. Names are
// compared without regard to case.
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

// Copies text up to each '<', then decides whether a known tag starts there. Each piece added to
// `plain` gets its span at once, so the spans cover `plain` in order without gaps. "Hi
// <color=red>you</color>" gives "Hi you" with 0-3 in the base colour and 3-6 in red.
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
            // The base stays on the stack, so back() has a colour to answer even after stray
            // closing tags.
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
        // Moves past the '<' alone: what follows is read again and may hold a real tag, as in
        // "<<color=red>".
        at = tag + 1;
    }
}

namespace {

// One line break iterator per thread, made on first use (creating one loads ICU's rules).
class LineBreaks {
public:
    // The measure callback runs while BreakLines is still using this iterator, so it must not call
    // BreakLines on the same thread: that would point the iterator at other text.
    static LineBreaks& ForThisThread()
    {
        thread_local LineBreaks s_breaks;
        return s_breaks;
    }
    ~LineBreaks() { utext_close(&m_text); }
    LineBreaks(const LineBreaks&) = delete;
    LineBreaks& operator=(const LineBreaks&) = delete;

    // Points the iterator at `text`; false when ICU's rules are not available.
    bool Reset(std::string_view text)
    {
        if (!m_iterator)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        // m_text is reused from call to call and closed in the destructor. ICU reads the caller's
        // bytes in place, so `text` must outlive the use of the iterator.
        utext_openUTF8(&m_text, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status))
            m_iterator->setText(&m_text, status);
        return U_SUCCESS(status);
    }
    // The next place after `at` (a byte offset) where a line may end; text.size() at the end.
    std::size_t Following(std::size_t at) const
    {
        const int32_t next = m_iterator->following(static_cast<int32_t>(at));
        return next == icu::BreakIterator::DONE ? std::string_view::npos : static_cast<std::size_t>(next);
    }

private:
    LineBreaks()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            m_iterator.reset();
    }

    // Null when ICU could not load its rules; Reset then answers false and the caller breaks at
    // spaces.
    std::unique_ptr<icu::BreakIterator> m_iterator;
    UText m_text = UTEXT_INITIALIZER;
};

bool IsBreakSpace(char c) { return c == ' ' || c == '\t'; }

} // namespace

// Lines come out as offsets into `plain`, newline left out. Each paragraph gives at least one
// line, so empty text gives one empty line and "a\n" gives 0-1 and 2-2.
void TextLayout::BreakLines(std::string_view plain, int wrapWidth, const Measure& measure, std::vector<TextLine>& lines)
{
    lines.clear();
    LineBreaks& breaks = LineBreaks::ForThisThread();
    std::size_t paragraph = 0;
    while (true) {
        const std::size_t newline = plain.find('\n', paragraph);
        const std::size_t paragraphEnd = newline == std::string_view::npos ? plain.size() : newline;
        const std::string_view text = plain.substr(paragraph, paragraphEnd - paragraph);
        if (wrapWidth <= 0 || text.empty()) {
            lines.push_back({paragraph, paragraphEnd, measure(text)});
        } else {
            const bool rules = breaks.Reset(text);
            // The next place a line may end: ICU's, or after the next run of spaces.
            const auto following = [&](std::size_t at) {
                if (rules) {
                    const std::size_t next = breaks.Following(at);
                    return next == std::string_view::npos ? text.size() : next;
                }
                std::size_t next = text.find(' ', at + 1);
                if (next == std::string_view::npos)
                    return text.size();
                while (next < text.size() && text[next] == ' ')
                    ++next;
                return next;
            };
            // Greedy: keep the last place the line fitted; a piece wider than the line on
            // its own overflows.
            std::size_t lineStart = 0;
            std::size_t fitEnd = 0;   // the fitting line's end, spaces left out
            std::size_t fitBreak = 0; // where the next line starts after it
            int fitWidth = 0;
            std::size_t at = 0;
            // With one pixel a character and a width of 5, "aa bb cc" first fits "aa" and then "aa
            // bb" (fitEnd 5, fitBreak 6). Adding "cc" measures 8, so 0-5 is written and the scan
            // starts again at 6, which gives 6-8.
            while (at < text.size()) {
                const std::size_t candidate = following(at);
                std::size_t end = candidate;
                while (end > lineStart && IsBreakSpace(text[end - 1]))
                    --end;
                const int width = measure(text.substr(lineStart, end - lineStart));
                // The second test is false for the first piece of a line, so a piece too wide by
                // itself is accepted. Without it the scan would go back to the same place for
                // ever.
                if (width > wrapWidth && fitBreak > lineStart) {
                    lines.push_back({paragraph + lineStart, paragraph + fitEnd, fitWidth});
                    lineStart = fitBreak;
                    fitEnd = fitBreak;
                    fitWidth = 0;
                    at = lineStart;
                    continue;
                }
                fitEnd = end;
                fitBreak = candidate;
                fitWidth = width;
                at = candidate;
            }
            lines.push_back({paragraph + lineStart, paragraph + fitEnd, fitWidth});
        }
        if (newline == std::string_view::npos)
            break;
        paragraph = newline + 1;
    }
}

namespace {

// Whether UTF-8 text holds a letter of a right-to-left script (Hebrew, Arabic, Syriac,
// Thaana, NKo and their presentation forms): their lead bytes are 0xD6 to 0xDF, or
// 0xEF 0xAC to 0xEF 0xBB.
bool HasRightToLeft(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0xD6 && byte <= 0xDF)
            return true;
        if (byte == 0xEF && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0xAC && next <= 0xBB)
                return true;
        }
    }
    return false;
}

} // namespace

bool TextLayout::VisualOrder(std::string_view line, std::string& visual)
{
    // ICU counts in int32_t; the limit also leaves room for the buffer of three bytes a unit made
    // below.
    if (!HasRightToLeft(line) || line.size() > static_cast<std::size_t>(INT32_MAX / 4))
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const auto length = static_cast<int32_t>(line.size());
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so the byte count plus a terminator
    // is enough.
    std::u16string logical(line.size() + 1, u'\0');
    int32_t logicalLength = 0;
    u_strFromUTF8(logical.data(), static_cast<int32_t>(logical.size()), &logicalLength, line.data(), length, &status);
    if (U_FAILURE(status))
        return false;
    // Joined forms, in logical order (a lam-alef pair becomes one ligature).
    std::u16string shaped(static_cast<std::size_t>(logicalLength) + 1, u'\0');
    // Shaping comes before reordering because a letter's form depends on its neighbours in reading
    // order.
    const int32_t shapedLength =
        u_shapeArabic(logical.data(), logicalLength, shaped.data(), static_cast<int32_t>(shaped.size()),
                      U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK, &status);
    if (U_FAILURE(status))
        return false;
    UBiDi* bidi = ubidi_open();
    if (bidi == nullptr)
        return false;
    // A line with no strong letter is taken as left to right. The UBiDi object refers to `shaped`
    // without copying it, so that string must live until the reordering is done.
    ubidi_setPara(bidi, shaped.data(), shapedLength, UBIDI_DEFAULT_LTR, nullptr, &status);
    std::u16string ordered(static_cast<std::size_t>(shapedLength) + 1, u'\0');
    // Skipped on failure rather than returning, so that ubidi_close runs on both paths. Mirroring
    // turns brackets inside right-to-left runs to face the right way.
    const int32_t orderedLength =
        U_SUCCESS(status) ? ubidi_writeReordered(bidi, ordered.data(), static_cast<int32_t>(ordered.size()),
                                                 UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS, &status)
                          : 0;
    ubidi_close(bidi);
    if (U_FAILURE(status))
        return false;
    // One UTF-16 unit becomes at most three UTF-8 bytes; a surrogate pair becomes four for two
    // units.
    std::string out(static_cast<std::size_t>(orderedLength) * 3 + 1, '\0');
    int32_t outLength = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, ordered.data(), orderedLength, &status);
    if (U_FAILURE(status))
        return false;
    out.resize(static_cast<std::size_t>(outLength));
    // Written last, so a failed step leaves the caller's string as it was.
    visual = std::move(out);
    return true;
}

} // namespace Engine

