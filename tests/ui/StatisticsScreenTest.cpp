// The statistics screen's texts: times split into whole units, the completion percentage
// that never follows the culture, and counts and averages that do.

#include "core/util/CultureInfo.h"
#include "engine/assets/Resources.h"
#include "text/data/StringTableData.h"
#include "ui/screens/StatisticsScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using Quendle::Core::CultureInfo;

class StatisticsTexts : public testing::Test {
protected:
    void SetUp() override
    {
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Data::StringTableData::DeviceLanguage::SetOverride(Data::StringTableData::DeviceLanguage{"en", "en_US", 10});
    }
    void TearDown() override
    {
        CultureInfo::SetCurrent(CultureInfo::Invariant());
        Data::StringTableData::DeviceLanguage::SetOverride(std::nullopt);
    }
};

TEST_F(StatisticsTexts, TimesAreSplitIntoWholeDaysHoursMinutesAndSeconds)
{
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {
        {59.5f, "59.5s"},          // under a minute the fraction stays
        {59.999f, "60s"},          // ...rounded to two decimals
        {0.0f, "0s"},
        {61.0f, "1m 1s"},
        {120.0f, "2m 0s"},         // exact minutes
        {3725.0f, "1h 2m 5s"},
        {3600.9f, "1h 0m 0s"},     // whole seconds above a minute
        {90061.0f, "1d 1h 1m 1s"},
        {259200.0f, "3d 0h 0m 0s"},
        {10000000.0f, "115d 17h 46m 40s"}, // a long lifetime splits exactly
        {-1.0f, "0s"},             // nothing to show reads as nothing
        {std::numeric_limits<float>::quiet_NaN(), "0s"},
        {std::numeric_limits<float>::infinity(), "0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatisticsScreen::FormatTime(c.seconds), c.shown) << c.seconds;
}

TEST_F(StatisticsTexts, CompletionIsAPointPercentageWhateverTheCultureWhileCountsFollowIt)
{
    const std::optional<CultureInfo> spanish = CultureInfo::FromName("es-ES");
    ASSERT_TRUE(spanish.has_value());
    CultureInfo::SetCurrent(*spanish);
    const struct {
        int collected;
        int total;
        const char* shown;
    } cases[] = {
        {123, 1000, "12.30% (123 of 1.000)"},
        {0, 0, "0.00% (0 of 0)"},          // no words at all: nothing collected
        {0, 2271, "0.00% (0 of 2.271)"},
        {1, 3, "33.33% (1 of 3)"},
        {2, 3, "66.67% (2 of 3)"},         // rounded, not cut
        {1, 16, "6.25% (1 of 16)"},
        {12345, 12345, "100.00% (12.345 of 12.345)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatisticsScreen::FormatCompletion(c.collected, c.total), c.shown) << c.collected << "/" << c.total;
    EXPECT_EQ(StatisticsScreen::FormatQuantity(1234567), "1.234.567");
    EXPECT_EQ(StatisticsScreen::FormatAverage(2.5f), "2,5");
    EXPECT_EQ(StatisticsScreen::FormatAverage(12.0f), "12");
    EXPECT_EQ(StatisticsScreen::FormatTime(59.5f), "59,5s");

    CultureInfo::SetCurrent(CultureInfo::Invariant());
    EXPECT_EQ(StatisticsScreen::FormatQuantity(1234567), "1,234,567");
    EXPECT_EQ(StatisticsScreen::FormatAverage(1.0f / 3.0f), "0.33");
}

} // namespace
