// Highlights a word in an example sentence, both taken from arbitrary bytes (the word up to
// the first NUL byte, the sentence after it). Nothing may crash, hang or throw; for valid
// UTF-8 the result is the sentence with whole highlight pairs added and nothing else changed.

#include "ui/screens/DefinitionPopup.h"

#include <unicode/unistr.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view text)
{
    std::string back;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))).toUTF8String(back);
    return back == text;
}

// The text with every highlight pair the highlighter could have added taken out again.
std::string Strip(std::string text)
{
    for (const std::string_view tag : {DefinitionPopup::c_highlightOpen, DefinitionPopup::c_highlightClose}) {
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
            text.erase(at, tag.size());
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view word = split == std::string_view::npos ? std::string_view() : input.substr(0, split);
    const std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);
    const std::string out = DefinitionPopup::HighlightWord(text, word);
    if (!ValidUtf8(text) || !ValidUtf8(word))
        return 0;
    const std::size_t pair = DefinitionPopup::c_highlightOpen.size() + DefinitionPopup::c_highlightClose.size();
    if (out.size() < text.size() || (out.size() - text.size()) % pair != 0)
        std::abort();
    if (word.empty() && out != text)
        std::abort();
    if (text.find('<') == std::string_view::npos && Strip(out) != text)
        std::abort();
    return 0;
}
