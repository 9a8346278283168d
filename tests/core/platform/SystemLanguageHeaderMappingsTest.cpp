/*
 * Checks the table that turns a numeric system language into a language code and an
 * Accept-Language style header, walking each value from 0 to 42 and then some outside that range.
 * The expected header is built by rule from the tag, so a single wrong row shows up with its
 * number.
 */
#include "core/platform/SystemLanguageHeaderMappings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace Quendle::Core {
namespace {

// The language tag of every system-language value; English (10) and Unknown (42) ask for
// English alone, every other language for its tag before English.
constexpr std::array<std::string_view, 43> c_tags = {
    "af", "ar", "eu", "be", "bg", "ca", "zh-CN", "cs", "da", "nl", "en", "et", "fo", "fi", "fr",
    "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
    "ru", "sh", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-CN", "zh-TW", "en"};

TEST(SystemLanguageHeaderMappingsTest, EveryRowOfTheTable)
{
    // Value 34 has the tag "es", so its header is "es,en;q=0.7,*;q=0.5". English leaves out the
    // middle part, as it would only repeat itself.
    for (int lang = 0; lang < static_cast<int>(c_tags.size()); ++lang) {
        const std::string tag(c_tags[static_cast<std::size_t>(lang)]);
        const std::string expected = (lang == 10 || lang == 42) ? "en,*;q=0.5" : tag + ",en;q=0.7,*;q=0.5";
        EXPECT_EQ(SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(lang), expected) << lang;
        EXPECT_EQ(SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(lang), tag) << lang;
    }
}

TEST(SystemLanguageHeaderMappingsTest, ValuesOutsideTheTableFallBackToEnglish)
{
    // Covers both edges, just below 0 and just past 42, plus a value far outside; none may index
    // the table.
    for (int lang : {-1, 43, 99}) {
        EXPECT_EQ(SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(lang), "en,*;q=0.5") << lang;
        EXPECT_EQ(SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(lang), "en") << lang;
    }
}

} // namespace
} // namespace Quendle::Core
