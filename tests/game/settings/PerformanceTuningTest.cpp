/*
 * Checks how a table of device classes and settings turns into the target frame rate, and that the
 * table shipped as JSON parses into the expected row. The rate is applied on a runtime step, from
 * the first row for the standard class. It is held in static state, which is therefore cleared
 * around each case.
 */
#include "game/settings/PerformanceTuning.h"

#include "engine/assets/DataAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/settings/TargetFrameRate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Spec = PerformanceTuning::DeviceSpec;
using Mapping = PerformanceTuning::SpecPerformanceMapping;

TEST(PerformanceTuningTest, TheFirstStandardMappingSetsTheFrameRate)
{
    struct Case {
        std::vector<Mapping> mappings;
        std::optional<int> expected;
    };
    // Without a Standard row the rate stays unset, even if other classes have one. With two such
    // rows the first wins: 60, not 45.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{Spec::Low, {30}}, {Spec::High, {120}}}, std::nullopt},
        {{{Spec::Low, {30}}, {Spec::Standard, {60}}, {Spec::Standard, {45}}}, 60},
    };
    for (const Case& c : cases) {
        TargetFrameRate::Clear();
        Engine::Runtime runtime(std::make_shared<Engine::VirtualClock>());
        PerformanceTuning* tuning = PerformanceTuning::Instance();
        ASSERT_NE(tuning, nullptr);
        // The table has to be in place before the step below; until then no rate is set.
        tuning->m_performanceMappings = c.mappings;
        EXPECT_FALSE(TargetFrameRate::Get().has_value());
        runtime.Step();
        EXPECT_EQ(TargetFrameRate::Get(), c.expected);
        EXPECT_EQ(PerformanceTuning::GetCurrentDeviceSpec(), Spec::Standard);
    }
    // Keeps the rate of the last case, 60, from reaching other tests.
    TargetFrameRate::Clear();
}

TEST(PerformanceTuningTest, TheAuthoredTableHoldsOneStandardRowAt60)
{
    // The parser must know the asset type before it can build one from the type name in the JSON.
    PerformanceTuningData::RegisterAssetTypes();
    std::ifstream file(std::string(ZINDLE_SOURCE_DIR) + "/assets/PerformanceTuning.json");
    std::ostringstream text;
    text << file.rdbuf();
    const auto data = std::dynamic_pointer_cast<PerformanceTuningData>(Engine::DataAssets::Parse(text.str(), "tuning"));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->m_performanceMappings.size(), 1u);
    EXPECT_EQ(data->m_performanceMappings[0].DeviceSpec, Spec::Standard);
    EXPECT_EQ(data->m_performanceMappings[0].Settings.FrameRate, 60);

    // A row with an unknown device class is dropped.
    const auto bad = std::dynamic_pointer_cast<PerformanceTuningData>(Engine::DataAssets::Parse(
        R"({"type": "PerformanceTuningData", "fields": {"m_performanceMappings": [
            {"type": "PerformanceTuning+SpecPerformanceMapping", "fields": {"DeviceSpec": 5, "FrameRate": 60}}]}})",
        "bad spec"));
    ASSERT_TRUE(bad);
    // Only the row is lost: the asset itself still parses, with an empty table.
    EXPECT_TRUE(bad->m_performanceMappings.empty());
}

} // namespace
