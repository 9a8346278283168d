// Reads arbitrary text as a rich text with colour tags and breaks it into lines. Nothing
// may crash or hang; the spans and lines stay inside the plain text, in order, and a
// wrapped line that is wider than the width runs from its start to the first place the
// line-breaking rules allow a break (it could not have been broken sooner). Right-to-left
// reordering of each line keeps within its bounds.

#include "engine/render/TextLayout.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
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
    UErrorCode status = U_ZERO_ERROR;
    static std::unique_ptr<icu::BreakIterator> s_breaks(
        icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
    std::size_t previous = 0;
    for (const Engine::TextLine& line : lines) {
        if (line.begin < previous || line.end < line.begin || line.end > plain.size())
            std::abort();
        const std::string_view content = std::string_view(plain).substr(line.begin, line.end - line.begin);
        if (wrap > 0 && line.width > wrap && s_breaks) {
            // The first allowed break after the line's start, in its paragraph, spaces
            // before it left out, is the line's end.
            const std::size_t paragraph = line.begin == 0 ? 0 : plain.rfind('\n', line.begin - 1) + 1;
            std::size_t paragraphEnd = plain.find('\n', line.begin);
            if (paragraphEnd == std::string::npos)
                paragraphEnd = plain.size();
            const std::string_view text = std::string_view(plain).substr(paragraph, paragraphEnd - paragraph);
            UText utext = UTEXT_INITIALIZER;
            status = U_ZERO_ERROR;
            utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
            s_breaks->setText(&utext, status);
            const int32_t next = s_breaks->following(static_cast<int32_t>(line.begin - paragraph));
            utext_close(&utext);
            std::size_t end = paragraph + (next == icu::BreakIterator::DONE ? text.size() : static_cast<std::size_t>(next));
            while (end > line.begin && (plain[end - 1] == ' ' || plain[end - 1] == '\t'))
                --end;
            if (U_SUCCESS(status) && end != line.end)
                std::abort();
        }
        std::string visual;
        if (Engine::TextLayout::VisualOrder(content, visual) && visual.size() > content.size() * 3 + 4)
            std::abort();
        previous = line.end;
    }
    return 0;
}
