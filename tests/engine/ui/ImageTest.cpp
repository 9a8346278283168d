/*
 * Checks that an image's fill amount starts at 1, is clamped into 0 to 1 when set, and keeps its
 * old value when given NaN.
 */
#include "engine/core/Console.h"
#include "engine/ui/Image.h"

#include "../core/EngineTestSupport.h"

#include <limits>

namespace {

class ImageTest : public EngineTests::EngineTest {};

TEST_F(ImageTest, TheFillAmountStaysAFractionAndANonNumberIsRefused)
{
    Engine::Image& image = Engine::GameObject::Create("Timer").AddComponent<Engine::Image>();
    EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
    struct Case {
        float set;
        float expected;
    };
    for (const Case c : {Case{0.4f, 0.4f}, Case{-0.2f, 0.0f}, Case{1.7f, 1.0f}, Case{0.0f, 0.0f}}) {
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.fillAmount(), c.expected) << c.set;
    }
    // A value off both limits, so that a NaN clamped to 0 or 1 instead of refused would show.
    image.SetFillAmount(0.6f);
    Engine::ConsoleCapture capture;
    image.SetFillAmount(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.6f);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

} // namespace
