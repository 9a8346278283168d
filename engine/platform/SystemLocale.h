#pragma once
// The user's language and locale, from the POSIX locale environment.
//
// The first non-empty of LC_ALL, LC_MESSAGES and LANG names the locale ("es_ES.UTF-8@euro":
// language "es", locale "es_ES"). The language is lower-cased and the region upper-cased;
// a name without a region gives the bare language as the locale. "C", "POSIX", nothing at
// all, or a name that is not of that shape reads as English ("en", "en_US"), the meaning
// of the C locale's messages. Tests set an override instead of the environment. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

struct LocaleName {
    std::string language;
    std::string locale;

    bool operator==(const LocaleName&) const = default;
};

class SystemLocale {
public:
    static std::string Language();
    static std::string Locale();
    static LocaleName Current();

    static LocaleName Parse(std::string_view posixName);
    // Replaces the environment's locale name; none returns to the environment.
    static void SetOverride(std::optional<std::string> posixName);
};

} // namespace Engine
