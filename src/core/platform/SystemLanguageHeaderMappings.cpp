#include "core/platform/SystemLanguageHeaderMappings.h"

#include <array>

namespace Quendle::Core {
namespace {

// Indexed by the platform's system-language value: the language's tag, then English at
// quality 0.7, then anything at 0.5; English and Unknown ask for English first.
constexpr std::array<std::string_view, 43> s_mappings = {
    "af,en;q=0.7,*;q=0.5",    // 0 Afrikaans
    "ar,en;q=0.7,*;q=0.5",    // 1 Arabic
    "eu,en;q=0.7,*;q=0.5",    // 2 Basque
    "be,en;q=0.7,*;q=0.5",    // 3 Belarusian
    "bg,en;q=0.7,*;q=0.5",    // 4 Bulgarian
    "ca,en;q=0.7,*;q=0.5",    // 5 Catalan
    "zh-CN,en;q=0.7,*;q=0.5", // 6 Chinese
    "cs,en;q=0.7,*;q=0.5",    // 7 Czech
    "da,en;q=0.7,*;q=0.5",    // 8 Danish
    "nl,en;q=0.7,*;q=0.5",    // 9 Dutch
    "en,*;q=0.5",             // 10 English
    "et,en;q=0.7,*;q=0.5",    // 11 Estonian
    "fo,en;q=0.7,*;q=0.5",    // 12 Faroese
    "fi,en;q=0.7,*;q=0.5",    // 13 Finnish
    "fr,en;q=0.7,*;q=0.5",    // 14 French
    "de,en;q=0.7,*;q=0.5",    // 15 German
    "el,en;q=0.7,*;q=0.5",    // 16 Greek
    "he,en;q=0.7,*;q=0.5",    // 17 Hebrew
    "hu,en;q=0.7,*;q=0.5",    // 18 Hungarian
    "is,en;q=0.7,*;q=0.5",    // 19 Icelandic
    "id,en;q=0.7,*;q=0.5",    // 20 Indonesian
    "it,en;q=0.7,*;q=0.5",    // 21 Italian
    "ja,en;q=0.7,*;q=0.5",    // 22 Japanese
    "ko,en;q=0.7,*;q=0.5",    // 23 Korean
    "lv,en;q=0.7,*;q=0.5",    // 24 Latvian
    "lt,en;q=0.7,*;q=0.5",    // 25 Lithuanian
    "no,en;q=0.7,*;q=0.5",    // 26 Norwegian
    "pl,en;q=0.7,*;q=0.5",    // 27 Polish
    "pt,en;q=0.7,*;q=0.5",    // 28 Portuguese
    "ro,en;q=0.7,*;q=0.5",    // 29 Romanian
    "ru,en;q=0.7,*;q=0.5",    // 30 Russian
    "sh,en;q=0.7,*;q=0.5",    // 31 Serbo-Croatian
    "sk,en;q=0.7,*;q=0.5",    // 32 Slovak
    "sl,en;q=0.7,*;q=0.5",    // 33 Slovenian
    "es,en;q=0.7,*;q=0.5",    // 34 Spanish
    "sv,en;q=0.7,*;q=0.5",    // 35 Swedish
    "th,en;q=0.7,*;q=0.5",    // 36 Thai
    "tr,en;q=0.7,*;q=0.5",    // 37 Turkish
    "uk,en;q=0.7,*;q=0.5",    // 38 Ukrainian
    "vi,en;q=0.7,*;q=0.5",    // 39 Vietnamese
    "zh-CN,en;q=0.7,*;q=0.5", // 40 Chinese (simplified)
    "zh-TW,en;q=0.7,*;q=0.5", // 41 Chinese (traditional)
    "en,*;q=0.5",             // 42 Unknown
};

} // namespace

std::string_view SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(int lang)
{
    if (lang < 0 || static_cast<std::size_t>(lang) >= s_mappings.size())
        return s_mappings[c_unknownLanguage];
    return s_mappings[static_cast<std::size_t>(lang)];
}

std::string_view SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(int lang)
{
    const std::string_view header = GetHeaderStringFromSystemLanguage(lang);
    return header.substr(0, header.find(','));
}

} // namespace Quendle::Core
