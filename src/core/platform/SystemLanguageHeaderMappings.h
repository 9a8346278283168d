#pragma once
// The "Accept-Language" header text for each value of the platform's system-language
// enumeration (0 Afrikaans ... 34 Spanish ... 42 Unknown), and the bare language code.
//
// The table is fixed at compile time. Values outside it (negative, or above 42) get the
// row of Unknown, "en,*;q=0.5". Stateless; any thread.

#include <string_view>

namespace Quendle::Core {

class SystemLanguageHeaderMappings {
public:
    static constexpr int c_unknownLanguage = 42;

    SystemLanguageHeaderMappings() = delete;

    static std::string_view GetHeaderStringFromSystemLanguage(int lang);
    // The header text up to its first ',' ("zh-TW" for 41, "en" for English).
    static std::string_view GetCodeFromSystemLanguage(int lang);
};

} // namespace Quendle::Core
