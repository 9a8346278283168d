#pragma once
// The device's system-language value (0 Afrikaans ... 34 Spanish ... 40 Chinese simplified,
// 41 Chinese traditional, 42 Unknown), worked out from the platform's language code and
// locale the way a phone reports it: Chinese splits by script or region (Taiwan, Hong Kong
// and Macau read traditional), retired codes ("iw", "in") read as their current ones, and a
// code the enumeration does not list reads Unknown. Both text systems index their tables
// by it. Stateless; any thread.

#include <string_view>

namespace Quendle::Core {

class SystemLanguage {
public:
    static constexpr int c_unknown = 42;

    SystemLanguage() = delete;

    // `languageCode` such as "es" or "zh-Hant"; `locale` such as "es_ES" or "zh_TW".
    static int FromLanguageCode(std::string_view languageCode, std::string_view locale);
    // The value for the platform's own language and locale.
    static int Current();
};

} // namespace Quendle::Core
