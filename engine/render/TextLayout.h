#pragma once
// How a text widget's text becomes lines: colour tags read into spans, then lines broken
// to a width.
//
// ParseRichText copies the text without its <color=...> / </color> tags into `plain` and
// records which byte ranges take which colour (the base colour outside any tag). With
// rich text off, or for a tag it does not know, the text stays as it is. A closing tag
// without an opening one is dropped; a span left open runs to the end.
//
// BreakLines splits `plain` (UTF-8) at "\n" and, with a wrap width above 0, where the
// Unicode line-breaking rules allow (ICU's line break iterator: after spaces, between
// ideographs and kana, between Thai words found by its dictionary, never before closing
// punctuation) so that each line's measured width fits; a piece that cannot be broken and
// is wider than that keeps its own line and overflows. The spaces at a break are dropped.
// Measuring is the caller's (the font's width of a piece of text, in pixels). Without
// ICU's rules (they failed to load) lines break at spaces only. Any thread: each thread
// keeps its own iterator.
//
// VisualOrder turns one broken line that holds right-to-left letters (Arabic, Hebrew) into
// the order it is drawn in, left to right: Arabic letters take their joined forms (the
// presentation forms a font without shaping can draw), and the runs are ordered by the
// Unicode bidirectional algorithm, the line's direction taken from its first strong letter
// (numbers and Latin words inside keep their own order). False, `visual` untouched, for a
// line without right-to-left letters or when ICU fails.

#include "engine/ui/Colour.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    Colour colour{};
};

struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;
    int width = 0;
};

class TextLayout {
public:
    using Measure = std::function<int(std::string_view)>;

    static void ParseRichText(std::string_view text, bool rich, Colour base, std::string& plain,
                              std::vector<TextSpan>& spans);
    static void BreakLines(std::string_view plain, int wrapWidth, const Measure& measure, std::vector<TextLine>& lines);
    static bool VisualOrder(std::string_view line, std::string& visual);
    // A colour tag's value: a name from the list in Text.h or #RRGGBB / #RRGGBBAA.
    static std::optional<Colour> ParseColour(std::string_view value);
};

} // namespace Engine
