// Reads arbitrary text as a rich text with colour tags and breaks it into lines. Nothing
// may crash or hang; the spans and lines stay inside the plain text, in order, and a
// wrapped line that holds a space fits the width.

#include "engine/render/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the wrap width and whether tags are read.
    const int wrap = data[0] & 0x7f;
    const bool rich = (data[0] & 0x80) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string plain;
    std::vector<Engine::TextSpan> spans;
    Engine::TextLayout::ParseRichText(text, rich, Engine::Colour::White(), plain, spans);
    if (plain.size() > text.size())
        std::abort();
    std::size_t at = 0;
    for (const Engine::TextSpan& span : spans) {
        if (span.begin < at || span.end <= span.begin || span.end > plain.size())
            std::abort();
        at = span.end;
    }
    if (!rich && plain != text)
        std::abort();

    const auto measure = [](std::string_view piece) { return static_cast<int>(piece.size()) * 3; };
    std::vector<Engine::TextLine> lines;
    Engine::TextLayout::BreakLines(plain, wrap, measure, lines);
    if (lines.empty())
        std::abort();
    std::size_t previous = 0;
    for (const Engine::TextLine& line : lines) {
        if (line.begin < previous || line.end < line.begin || line.end > plain.size())
            std::abort();
        const std::string_view content = std::string_view(plain).substr(line.begin, line.end - line.begin);
        if (wrap > 0 && line.width > wrap && content.find(' ') != std::string_view::npos &&
            content.find_first_not_of(' ') != std::string_view::npos) {
            // Only a line made of a single over-long word may overflow; leading spaces of
            // a paragraph count as part of its first word.
            const std::size_t first = content.find_first_not_of(' ');
            if (content.find(' ', first) != std::string_view::npos)
                std::abort();
        }
        previous = line.end;
    }
    return 0;
}
