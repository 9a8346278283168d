/*
 * Exercises resolution changes through ScreenUtils, nested suppression of the sleep timeout, and
 * pictures read back from an offscreen renderer. The resolution, the DPI scale, the suppression
 * count and the event all live in statics, so the fixtures put them back before a test and the
 * tests take their own handlers off again. Console lines are captured for the whole test and
 * compared with the expected messages. A screenshot is requested first and arrives only once the
 * runtime has stepped through a frame, so the capture helper always does both in that order.
 */
#include "core/logging/ConsoleLogConfig.h"
#include "core/logging/ConsoleLogger.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "core/util/Screenshot.h"
#include "core/util/ScreenUtils.h"
#include "core/util/SleepSupressionScope.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

// Base for the three groups of tests: resets the static screen state and holds a runtime and a
// console capture for the length of one test.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // -1 stands for "no native size recorded yet". A recorded size outlives the test that
        // caused it, so without this reset a later test would still see the earlier screen as the
        // native one.
        ScreenUtils::s_nativeWidth = -1;
        ScreenUtils::s_nativeHeight = -1;
        ScreenUtils::s_DPIScale = 1.0f;
        Engine::Screen::SetResolutionHandler({});
    }

    std::vector<std::string> ConsoleTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : m_console.Lines())
            texts.push_back(line.text);
        return texts;
    }

    // Must stay above m_runtime: members are built in the order they are declared, and the runtime
    // is handed this clock.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    Engine::ConsoleCapture m_console;
};

using ScreenUtilsTest = ScreenTest;

TEST_F(ScreenUtilsTest, LoweringTheWidthKeepsTheShapeInSinglePrecisionAndScalesTheDpi)
{
    struct Case {
        int width;
        int height;
        int maxWidth;
        int expectedHeight;
    };
    // 2960 / 720 * 360 is 1480 in floats (1479 in doubles).
    for (const Case& c : {Case{1080, 2340, 720, 1560}, Case{720, 2960, 360, 1480}}) {
        // The first case leaves 1080x2340 recorded as native, so the static state is cleared again
        // before the second case sets a different screen.
        SetUp();
        Engine::Screen::SetResolution(c.width, c.height, true);
        int raised = 0;
        // The event is static while the handler refers to a counter local to this pass of the
        // loop, so it is removed by its token before the counter goes away.
        const Engine::EventToken token = ScreenUtils::OnScreenResolutionChanged.Add([&raised] { ++raised; });
        ScreenUtils::SetMaxWidthScreenResolution(c.maxWidth);
        ScreenUtils::OnScreenResolutionChanged.Remove(token);
        EXPECT_EQ(Engine::Screen::Width(), c.maxWidth);
        EXPECT_EQ(Engine::Screen::Height(), c.expectedHeight);
        EXPECT_EQ(ScreenUtils::NativeWidth(), c.width);
        EXPECT_EQ(ScreenUtils::NativeHeight(), c.height);
        // The scale is new width over native width: 720 / 1080 = 0.667 in the first case and 360 /
        // 720 = 0.5 in the second.
        EXPECT_FLOAT_EQ(ScreenUtils::s_DPIScale, static_cast<float>(c.maxWidth) / static_cast<float>(c.width));
        EXPECT_FLOAT_EQ(ScreenUtils::DPI(), Engine::Screen::Dpi() * ScreenUtils::s_DPIScale);
        EXPECT_EQ(raised, 1);
    }
}

TEST_F(ScreenUtilsTest, AWidthAtOrAboveTheNativeOneChangesNothingAndResetRestores)
{
    Engine::Screen::SetResolution(1080, 2340, true);
    int raised = 0;
    ScreenUtils::OnScreenResolutionChanged.Add([&raised] { ++raised; });
    // A limit equal to the width (1080) and one above the height (3000 against 2340) both leave
    // the screen alone. They don't record a native size either, so the reset that follows has
    // nothing to restore and raises no event.
    ScreenUtils::SetMaxWidthScreenResolution(1080);
    ScreenUtils::SetMaxHeightScreenResolution(3000);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(ScreenUtils::s_nativeWidth, -1);
    ScreenUtils::ResetToNativeResolution();
    EXPECT_EQ(raised, 0);

    // Limiting the height works the same way round: 1170 / 2340 = 0.5, so the width becomes 540.
    ScreenUtils::SetMaxHeightScreenResolution(1170);
    EXPECT_EQ(Engine::Screen::Width(), 540);
    EXPECT_EQ(Engine::Screen::Height(), 1170);
    EXPECT_FLOAT_EQ(ScreenUtils::s_DPIScale, 0.5f);
    ScreenUtils::ResetToNativeResolution();
    EXPECT_EQ(Engine::Screen::Width(), 1080);
    EXPECT_EQ(Engine::Screen::Height(), 2340);
    EXPECT_FLOAT_EQ(ScreenUtils::s_DPIScale, 1.0f);
    // One event for the lowering and one for the restoring; the earlier calls added none.
    EXPECT_EQ(raised, 2);
    // The native size stays recorded and no longer follows the screen.
    Engine::Screen::SetResolution(500, 500, false);
    EXPECT_EQ(ScreenUtils::NativeWidth(), 1080);
    // The handler was added without keeping its token and refers to a local counter, so the static
    // event has to be emptied before the test returns.
    ScreenUtils::OnScreenResolutionChanged.Clear();
}

class SleepSupressionScopeTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The count is static too; a scope left unbalanced by an earlier test would otherwise
        // shift all the counts here.
        SleepSupressionScope::s_supressionCount = 0;
        Engine::Screen::SetSleepTimeout(Engine::Screen::c_systemSetting);
        // A local static is initialised once per process, so the logger is added by the first
        // SetUp only and not again for each test.
        static const bool s_attached = [] {
            Logging::Log::AddLogger(std::make_unique<Logging::ConsoleLogger>(),
                                    Logging::ConsoleLogConfig("Platform", false, Logging::LogLevel::All, false),
                                    LogID::PLATFORM());
            return true;
        }();
        static_cast<void>(s_attached);
    }

    // Looks for a part of a captured line, so whatever the logger puts around the message doesn't
    // matter.
    bool Logged(const std::string& part) const
    {
        for (const std::string& text : ConsoleTexts()) {
            if (text.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
};

TEST_F(SleepSupressionScopeTest, NestedScopesRestoreTheTimeoutOnlyWhenTheOuterOneEnds)
{
    {
        SleepSupressionScope outer;
        EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::c_neverSleep);
        {
            SleepSupressionScope inner;
            EXPECT_EQ(SleepSupressionScope::s_supressionCount, 2);
            // Only the first Dispose lowers the count, from 2 to 1. The second one and the
            // destructor at the end of the block find the scope already disposed, which the count
            // of 1 after the block confirms.
            inner.Dispose();
            inner.Dispose();
            EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::c_neverSleep);
        }
        EXPECT_EQ(SleepSupressionScope::s_supressionCount, 1);
    }
    EXPECT_EQ(SleepSupressionScope::s_supressionCount, 0);
    EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::c_systemSetting);
    EXPECT_TRUE(Logged("Suppressing sleep timeout"));
    EXPECT_TRUE(Logged("SleepSupressionScope.Push = 2"));
    EXPECT_TRUE(Logged("Restoring sleep timeout -2"));
}

TEST_F(SleepSupressionScopeTest, APopWithoutAPushLogsAndLeavesTheTimeoutAlone)
{
    Engine::Screen::SetSleepTimeout(30);
    // The count would drop to -1: that value is logged, the count goes back to 0, and the timeout
    // of 30 is not replaced by a restored one.
    SleepSupressionScope::Pop();
    EXPECT_EQ(SleepSupressionScope::s_supressionCount, 0);
    EXPECT_EQ(Engine::Screen::SleepTimeout(), 30);
    EXPECT_TRUE(Logged("Sleep Suppression is < 0! -1"));
    EXPECT_FALSE(Logged("Restoring"));
}

// Captures through an offscreen renderer: the screen is its 90x160 output (9:16, the
// portrait canvas fills it).
class ScreenshotTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(90, 160, error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // renderer without checking it.
        ASSERT_NE(m_renderer, nullptr) << error;
        m_renderer->SetClearColour(Engine::Colour::FromBytes(0, 0, 255));
        // The handler stays registered after a test drops the renderer, hence the null check on
        // each frame.
        m_runtime.AddRenderHandler([this] {
            if (m_renderer)
                m_renderer->DrawFrame();
        });
        Engine::GameObject& ui = Engine::GameObject::Create("UI");
        ui.AddComponent<Engine::Canvas>();
        // Red over the upper-right quarter of the screen.
        Engine::GameObject& quarter = Engine::GameObject::Create("Quarter", &ui);
        auto& rect = quarter.AddComponent<Engine::RectTransform>();
        // Anchors from the middle to the far corner with no extra size give 45x80 pixels of the
        // 90x160 screen; the rest shows the blue clear colour.
        rect.SetAnchors({0.5f, 0.5f}, {1.0f, 1.0f});
        rect.SetSizeDelta({0.0f, 0.0f});
        quarter.AddComponent<Engine::Image>().SetColour(Engine::Colour::FromBytes(255, 0, 0));
        m_runtime.Step();
    }

    // Requests a picture, checks that it has not come yet, then steps one frame. The callback
    // writes into a local, so it has to run within that step. The result is empty if it didn't,
    // which is why callers assert has_value first.
    std::optional<Engine::PixelImage> Capture(Engine::Rect area, float constrain)
    {
        std::optional<Engine::PixelImage> captured;
        Screenshot::Instance()->GetScreenShot(area, constrain,
                                              [&captured](Engine::PixelImage image) { captured = std::move(image); });
        EXPECT_FALSE(captured.has_value()) << "the capture waits for the end of the frame";
        m_runtime.Step();
        return captured;
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
};

TEST_F(ScreenshotTest, AWholeScreenCaptureHasTheScreensSize)
{
    // The area is a position and a size in fractions of the screen, and a constraint of 0 leaves
    // its shape as it is.
    const auto image = Capture({{0.0f, 0.0f}, {1.0f, 1.0f}}, 0.0f);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 90);
    EXPECT_EQ(image->height, 160);
    EXPECT_EQ(image->channels, 3);
    // Picture rows count down from the top, so (89, 0) is the red upper-right corner and (0, 159)
    // the blue lower-left one. The area's y runs the other way, upwards.
    EXPECT_EQ(image->At(89, 0), (Engine::PixelImage::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(image->At(0, 159), (Engine::PixelImage::Rgba{0, 0, 255, 255}));
    const std::vector<std::string> texts = ConsoleTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "DoScreenShot captures pixels... x: 0 to 90, y: 0 to 160\n -> Texture size is 90 by 160");
}

TEST_F(ScreenshotTest, AnUpperRightAreaReadsExactlyThatQuarter)
{
    const auto image = Capture({{0.5f, 0.5f}, {0.5f, 0.5f}}, 0.0f);
    ASSERT_TRUE(image.has_value());
    ASSERT_EQ(image->width, 45);
    ASSERT_EQ(image->height, 80);
    // All four corners must be red: an area one pixel too far left or too low would bring blue
    // into the first column or the last row.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{44, 0}, std::pair{0, 79}, std::pair{44, 79}})
        EXPECT_EQ(image->At(x, y), (Engine::PixelImage::Rgba{255, 0, 0, 255})) << x << "," << y;
}

TEST_F(ScreenshotTest, ASquareConstraintKeepsTheShortSideAndCentresTheOther)
{
    // A tall screen: the full width, a square centred vertically (y 35 to 125).
    const auto tall = Capture({{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f);
    ASSERT_TRUE(tall.has_value());
    EXPECT_EQ(tall->width, 90);
    EXPECT_EQ(tall->height, 90);
    // The red half starts at screen y 80, 45 rows from the square's top.
    EXPECT_EQ(tall->At(60, 44).r, 255);
    // Column 60 lies to the right of x 45, where the red begins, so only the row decides: 44 is
    // the last red one and 45 the first without red.
    EXPECT_EQ(tall->At(60, 45).r, 0);
    std::vector<std::string> texts = ConsoleTexts();
    ASSERT_GE(texts.size(), 2u);
    // The ratio is width over height, 90 / 160 = 0.5625. This line comes before the one about the
    // captured pixels, so it is the last but one.
    EXPECT_EQ(texts[texts.size() - 2], "Constrain ratio from 0.5625 to 1 : height 160 to 90");

    // A 16:9 screen (no renderer of that shape: the picture comes back black, with an
    // error): the full height, a square centred horizontally.
    m_renderer.reset();
    // With the renderer gone nothing is drawn, and the canvas size alone tells the capture how
    // large the screen is.
    Engine::Canvas::SetScreenSize({160.0f, 90.0f});
    const auto wide = Capture({{0.0f, 0.0f}, {1.0f, 1.0f}}, 1.0f);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(wide->width, 90);
    EXPECT_EQ(wide->height, 90);
    EXPECT_EQ(wide->At(45, 45), (Engine::PixelImage::Rgba{0, 0, 0, 255}));
    texts = ConsoleTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[texts.size() - 3], "Constrain ratio from 1.7777778 to 1 : width 160 to 90");
    // The square is centred by taking half of the excess width off each side: (160 - 90) / 2 = 35,
    // so x runs from 35 to 125.
    EXPECT_EQ(texts[texts.size() - 2], "DoScreenShot captures pixels... x: 35 to 125, y: 0 to 90\n -> Texture size is 90 by 90");
    EXPECT_EQ(texts.back(), "Screenshot: the screen could not be read back; the picture is black");
}

} // namespace
} // namespace Quendle::Core
