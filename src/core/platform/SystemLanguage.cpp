/*
 * Turns a language code and locale into the numeric language value. Current reads both from the
 * engine and passes them to FromLanguageCode, which lower-cases the code, cuts it to its primary
 * part and searches the table. Chinese alone needs a second step, where script and region pick
 * between two values.
 */
#include "core/platform/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "engine/platform/SystemLocale.h"

namespace Quendle::Core {

namespace {

// Marks the Chinese row of the table and is not itself returned: the lookup replaces it with 40 or
// 41.
constexpr int c_chinese = 6;
constexpr int c_chineseSimplified = 40;
constexpr int c_chineseTraditional = 41;

// Keep the size equal to the number of rows. A spare entry would be an empty name paired with 0,
// so an empty code would read as Afrikaans.
constexpr std::array<std::pair<std::string_view, int>, 47> c_codes = {{
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"cs", 7},  {"da", 8},
    {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
    {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22},
    {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"nn", 26}, {"pl", 27}, {"pt", 28},
    {"ro", 29}, {"ru", 30}, {"sh", 31}, {"sr", 31}, {"hr", 31}, {"bs", 31}, {"sk", 32}, {"sl", 33},
    {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39}, {"zh", c_chinese},
}};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

// Expects both texts in lower case already. The locale's region may follow "_" or "-", so "zh"
// with "zh_tw" is traditional.
bool IsTraditionalChinese(const std::string& code, const std::string& locale)
{
    const auto has = [](const std::string& text, std::string_view part) {
        return text.find(part) != std::string::npos;
    };
    return has(code, "hant") || has(locale, "hant") || has(locale, "_tw") || has(locale, "_hk")
        || has(locale, "_mo") || has(locale, "-tw") || has(locale, "-hk") || has(locale, "-mo");
}

} // namespace

int SystemLanguage::FromLanguageCode(std::string_view languageCode, std::string_view locale)
{
    const std::string code = Lower(languageCode);
    // "zh-hant" becomes "zh"; with no separator the search gives npos and the whole code is kept.
    const std::string primary = code.substr(0, code.find_first_of("-_"));
    for (const auto& [name, value] : c_codes) {
        if (name != primary) {
            continue;
        }
        if (value == c_chinese) {
            return IsTraditionalChinese(code, Lower(locale)) ? c_chineseTraditional : c_chineseSimplified;
        }
        return value;
    }
    return c_unknown;
}

int SystemLanguage::Current()
{
    const Engine::LocaleName name = Engine::SystemLocale::Current();
    return FromLanguageCode(name.language, name.locale);
}

} // namespace Quendle::Core
