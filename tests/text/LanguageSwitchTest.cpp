/*
 * Checks how one language name maps to the string table's name, the localisation library's name
 * and a language tag. A table of cases is run through all three lookups, then a name unknown to
 * both systems is refused and the merged name list is checked.
 */
#include "text/LanguageSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quendle::Localisation::LanguageSwitch;

TEST(LanguageSwitchTest, ANameStandsForEachTextSystemsLanguage)
{
    struct Case {
        const char* name;
        std::optional<std::string> table;
        std::optional<std::string> localisation;
        const char* tag;
    };
    const std::vector<Case> cases{
        {"japanese", "japanese", "japanese", "ja"},
        {"chinese_traditional", "chinese_traditional", "chinese_traditional", "zh-TW"},
        // The two systems spell Mexican Spanish apart.
        {"mexican_spanish", "mexican_spanish", "spanish_mexican", "es-MX"},
        {"spanish_mexican", "mexican_spanish", "spanish_mexican", "es-MX"},
        // Only the localisation library has these.
        {"arabic", std::nullopt, "arabic", "ar"},
        {"ukrainian", std::nullopt, "ukrainian", "uk"},
        {"klingon", std::nullopt, std::nullopt, ""},
        {"Japanese", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageSwitch::TableLanguage(c.name), c.table) << c.name;
        EXPECT_EQ(LanguageSwitch::LocalisationLanguage(c.name), c.localisation) << c.name;
        // The tag is looked up by the localisation name where there is one, so the
        // "mexican_spanish" row asks for "spanish_mexican". Without one, the name itself is used.
        EXPECT_EQ(LanguageSwitch::TagOf(c.localisation.value_or(c.name)), c.tag) << c.name;
    }
    EXPECT_FALSE(LanguageSwitch::Apply("klingon"));

    // Both systems' names, once each: 22 table languages and 26 keys share 21 names.
    const std::vector<std::string> names = LanguageSwitch::Names();
    // 22 + 26 - 21 = 27. is_sorted accepts equal neighbours, so it is this count that would show a
    // name listed twice.
    EXPECT_EQ(names.size(), 27u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

} // namespace
