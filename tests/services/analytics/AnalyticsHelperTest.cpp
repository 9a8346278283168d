/*
 * Checks the two helpers that fill analytic events: one builds a complete user-info event, the
 * other adds lifetime progress to an event the caller already has. Both tests compare the list of
 * keys as well as single values, so the order of the attributes is pinned too. Expectations about
 * the device are read from the same platform parameters at run time, because they differ between
 * machines.
 */
#include "services/analytics/AnalyticsHelper.h"

#include "core/platform/Parameters.h"
#include "engine/core/Console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quendle::Analytics {
namespace {

// Keeps the event's own order and would show a repeated key twice, so comparing the result also
// proves that nothing was added a second time.
std::vector<std::string> Keys(const AnalyticEvent& analyticEvent)
{
    std::vector<std::string> keys;
    for (const auto& attribute : analyticEvent.Attributes())
        keys.push_back(attribute.first);
    return keys;
}

// A missing key and a value of another type both give the marker text, so a wrong event fails a
// comparison instead of dereferencing null.
std::string TextOf(const AnalyticEvent& analyticEvent, std::string_view key)
{
    const AnalyticEvent::AttributeValue* value = analyticEvent.Find(key);
    const std::string* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : "<not text>";
}

TEST(AnalyticsHelperTest, UserInfoCarriesTheDeviceAndTheIdWhenThereIsOne)
{
    const AnalyticEvent withId = AnalyticsHelper::UserInfoEvent("4711");
    EXPECT_EQ(withId.Name, "User Info");
    EXPECT_FALSE(withId.IncludeCommonSegmentation);
    EXPECT_EQ(Keys(withId), (std::vector<std::string>{"Timezone", "Device", "FormFactor", "AdvertizingID", "CorvaneID"}));
    EXPECT_EQ(TextOf(withId, "Timezone"), AnalyticsHelper::TimezoneStandardName());
    EXPECT_FALSE(AnalyticsHelper::TimezoneStandardName().empty());
    EXPECT_EQ(TextOf(withId, "Device"), Core::Parameters::DeviceName());
    EXPECT_EQ(TextOf(withId, "FormFactor"), Core::Parameters::DeviceType());
    // With tracking off the attribute is still present and holds the four letters "null"; it is
    // not left out.
    EXPECT_EQ(TextOf(withId, "AdvertizingID"),
              Core::Parameters::IsAdvertisingTrackingEnabled() ? Core::Parameters::AdvertisingID() : "null");
    EXPECT_EQ(TextOf(withId, "CorvaneID"), "4711");

    // An empty id drops the key altogether instead of sending it blank: five attributes become
    // four.
    const AnalyticEvent anonymous = AnalyticsHelper::UserInfoEvent("");
    EXPECT_EQ(anonymous.Find("CorvaneID"), nullptr);
    EXPECT_EQ(anonymous.Attributes().size(), 4u);
}

TEST(AnalyticsHelperTest, AppSegmentationAddsTheLifetimeProgressWithItsKinds)
{
    AnalyticEvent analyticEvent("Level End", false);
    // Has to exist before the calls below, since the error raised by the second one is what the
    // end of the test looks for.
    Engine::ConsoleCapture capture;
    AnalyticsHelper::SetAppSegmentationParams(analyticEvent, 12, 14, 3, std::string("W2"), 7.5, 1);
    // The same keys are set again. The list must still have six entries, so values are replaced in
    // place: 12 becomes 13, and the level progress changes from the double 7.5 to the 64-bit
    // integer 9, type included.
    AnalyticsHelper::SetAppSegmentationParams(analyticEvent, 13, 15, 4, std::string(), std::int64_t{9}, 2);
    EXPECT_EQ(Keys(analyticEvent), (std::vector<std::string>{"ov:LevelEnds", "ov:LevelStarts", "ov:PlayerProgress",
                                                             "ov:WorldProgress", "ov:LevelProgress", "ov:IVIsCompleted"}));
    // std::get throws when the variant holds another type, so this checks the stored integer width
    // as well as the number.
    EXPECT_EQ(std::get<std::int32_t>(*analyticEvent.Find("ov:LevelEnds")), 13);
    EXPECT_EQ(std::get<std::int32_t>(*analyticEvent.Find("ov:IVIsCompleted")), 2);
    EXPECT_EQ(TextOf(analyticEvent, "ov:WorldProgress"), "W2") << "an empty text does not replace it";
    EXPECT_EQ(std::get<std::int64_t>(*analyticEvent.Find("ov:LevelProgress")), 9) << "kept as given";
    std::vector<std::string> errors;
    for (const auto& line : capture.Lines()) {
        if (line.severity == Engine::ConsoleSeverity::Error)
            errors.push_back(line.text);
    }
    // Fatal on purpose: the next line indexes the first error and must not run on an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ov:WorldProgress value was null"), std::string::npos) << errors[0];
}

} // namespace
} // namespace Quendle::Analytics
