/*
 * Checks the separators and percent forms of cultures, both directly and through
 * StringUtils::Format. The current culture is shared state, so the fixture puts the invariant one
 * back after each test.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/pools/StringUtils.h"
#include "core/util/CultureInfo.h"

namespace Quendle::Core {
namespace {

class CultureInfoTest : public ::testing::Test {
protected:
    void TearDown() override { CultureInfo::SetCurrent(CultureInfo::Invariant()); }
};

TEST_F(CultureInfoTest, InvariantCultureIsTheDefaultAndUsesDotAndComma)
{
    const CultureInfo& invariant = CultureInfo::Invariant();
    // Compares addresses: the default must be the invariant object itself and not an equal copy.
    EXPECT_EQ(&CultureInfo::Current(), &invariant);
    EXPECT_EQ(invariant.Name(), "");
    EXPECT_EQ(invariant.GroupSeparator(), ",");
    EXPECT_EQ(invariant.DecimalSeparator(), ".");
    EXPECT_EQ(invariant.PercentPrefix(), "");
    EXPECT_EQ(invariant.PercentSuffix(), " %");
    EXPECT_EQ(StringUtils::Format("{0:P2}", 0.1235), "12.35 %");
}

// The POSIX form es_ES.UTF-8 must resolve to the same culture as es-ES. The hi-IN row shows that
// group sizes come from the culture too: three digits, then pairs, so 1234567 becomes "12,34,567".
TEST_F(CultureInfoTest, NamedCulturesComeFromLocaleData)
{
    struct Case {
        const char* name;
        const char* canonical;
        const char* group;
        const char* decimal;
        const char* percent;
        const char* grouped;
    };
    const Case cases[] = {
        {"es-ES", "es-ES", ".", ",", "50,0\xC2\xA0%", "1.234.567"},
        {"es_ES.UTF-8", "es-ES", ".", ",", "50,0\xC2\xA0%", "1.234.567"},
        {"en-US", "en-US", ",", ".", "50.0%", "1,234,567"},
        {"hi-IN", "hi-IN", ",", ".", "50.0%", "12,34,567"},
    };
    for (const Case& c : cases) {
        const std::optional<CultureInfo> culture = CultureInfo::FromName(c.name);
        ASSERT_TRUE(culture.has_value()) << c.name;
        EXPECT_EQ(culture->Name(), c.canonical);
        EXPECT_EQ(culture->GroupSeparator(), c.group) << c.name;
        EXPECT_EQ(culture->DecimalSeparator(), c.decimal) << c.name;
        CultureInfo::SetCurrent(*culture);
        EXPECT_EQ(CultureInfo::Current().Name(), c.canonical);
        EXPECT_EQ(StringUtils::Format("{0:P1}", 0.5), c.percent) << c.name;
        EXPECT_EQ(StringUtils::Format("{0:N0}", 1234567), c.grouped) << c.name;
    }
}

TEST_F(CultureInfoTest, RejectsNamesWithoutLocaleData)
{
    // The empty name is refused although the invariant culture reports it as its own Name, so that
    // culture is reached only through Invariant().
    for (const char* name : {"", "not a culture!", "zz-ZZ", "-", ".UTF-8"}) {
        EXPECT_FALSE(CultureInfo::FromName(name).has_value()) << name;
    }
}

TEST_F(CultureInfoTest, ACurrentCultureStaysValidAfterAnotherIsSet)
{
    // The optional is a temporary that dies at the end of the statement, so Current must not refer
    // to it.
    CultureInfo::SetCurrent(*CultureInfo::FromName("es-ES"));
    const CultureInfo& spanish = CultureInfo::Current();
    CultureInfo::SetCurrent(*CultureInfo::FromName("en-US"));
    CultureInfo::SetCurrent(*CultureInfo::FromName("es-ES"));
    // Setting es-ES again yields the same object, so a reference taken earlier survives later
    // switches.
    EXPECT_EQ(&CultureInfo::Current(), &spanish);
    EXPECT_EQ(spanish.DecimalSeparator(), ",");
}

} // namespace
} // namespace Quendle::Core
