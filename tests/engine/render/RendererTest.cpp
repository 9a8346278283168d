/*
 * Builds small scenes, draws them offscreen and checks the result through pixel probes, frame
 * statistics and captured console lines. Nodes are placed in canvas units from the lower left,
 * while pixels are read from the top, so at the default 108x192 output a canvas height y lies at
 * row 192 - y / 10. Changes to a node show up only after the next DrawFrame, and the probes read
 * the last frame drawn. A second suite lays out every packaged SVG on one sheet and looks for ink
 * in each cell.
 */
#include "engine/core/Console.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

#include "RenderTestSupport.h"
#include "../platform/TempFolder.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

using RenderTests::c_beige;
using RenderTests::c_ink;
using RenderTests::c_red;
using RenderTests::Near;

class RendererTest : public RenderTests::RenderTest {};

TEST_F(RendererTest, ShapesFillTheirRectanglesAndRoundTheirCorners)
{
    // Output pixels are canvas units / 10; y in canvas units grows upwards.
    Box("Plain", 0, 1700, 300, 200, c_ink);
    // Covers columns 40 to 79 and rows 2 to 41, since 192 - 1900 / 10 = 2.
    Box("Rounded", 400, 1500, 400, 400, c_red, std::string(Engine::Image::c_shapeRounded));
    Box("Circle", 100, 100, 600, 600, c_ink, std::string(Engine::Image::c_shapeCircle));
    m_renderer->DrawFrame();

    // Plain rectangle: its corner pixel is filled.
    EXPECT_TRUE(Near(Pixel(0, 2), c_ink));
    // Near the opposite corner: the rectangle spans columns 0 to 29 and rows 2 to 21.
    EXPECT_TRUE(Near(Pixel(29, 19), c_ink));
    // Rounded: the centre and the middle of an edge are filled, the very corner is not.
    EXPECT_TRUE(Near(Pixel(60, 22), c_red));
    // The outermost column at half height, where the edge is straight.
    EXPECT_TRUE(Near(Pixel(40, 22), c_red));
    // Inside the bounding box but outside the corner's arc.
    EXPECT_TRUE(Near(Pixel(40, 3), c_beige));
    EXPECT_TRUE(Near(Pixel(79, 40), c_beige));
    // Circle of 60 pixels centred at (40, 152): centre and near the rim inside, the
    // bounding box's corners outside.
    EXPECT_TRUE(Near(Pixel(40, 152), c_ink));
    // Two rows below the circle's top at row 122, so still inside the rim.
    EXPECT_TRUE(Near(Pixel(40, 124), c_ink));
    EXPECT_TRUE(Near(Pixel(11, 123), c_beige));
    EXPECT_TRUE(Near(Pixel(68, 181), c_beige));
    // Anti-aliased rim: a pixel on the diagonal at the radius is partly covered.
    Dump("shapes");
    // The pixel's centre (19.5, 130.5) is about 29.7 pixels from (40, 152), just within the radius
    // of 30, so the edge crosses it. It must match neither colour even with a tolerance of 10.
    const auto rim = Pixel(19, 130);
    EXPECT_FALSE(Near(rim, c_ink, 10));
    EXPECT_FALSE(Near(rim, c_beige, 10));
}

TEST_F(RendererTest, FillAmountShowsTheLeftPartAndKeepsAPillsEnd)
{
    auto& bar = Box("Bar", 0, 1000, 1000, 100, c_red, std::string(Engine::Image::c_shapePill));
    // Half of 1000 units is 50 pixels, so the filled part ends at column 49.
    bar.SetFillAmount(0.5f);
    m_renderer->DrawFrame();
    // Rows 82..91 on the output.
    EXPECT_TRUE(Near(Pixel(25, 87), c_red));
    EXPECT_TRUE(Near(Pixel(75, 87), c_beige));
    // The filled part's right end is rounded: its top corner stays empty.
    EXPECT_TRUE(Near(Pixel(49, 82), c_beige));

    // At zero nothing may remain, not even the pill's rounded end.
    bar.SetFillAmount(0.0f);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(25, 87), c_beige));
}

TEST_F(RendererTest, SiblingOrderIsDrawOrderAndInactiveOrDisabledNodesAreNotDrawn)
{
    // Both boxes cover the same area, so the colour seen there tells which was drawn last.
    Box("Under", 0, 0, 500, 500, c_ink);
    Box("Over", 0, 0, 500, 500, c_red);
    auto& hidden = Box("Hidden", 600, 0, 400, 400, c_ink);
    // Deactivates the whole object, while SetEnabled below switches off just the image component.
    // Both must keep the box off the output.
    hidden.gameObject().SetActive(false);
    auto& disabled = Box("Disabled", 0, 1000, 400, 400, c_ink);
    disabled.SetEnabled(false);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(25, 170), c_red));
    EXPECT_TRUE(Near(Pixel(80, 172), c_beige));
    EXPECT_TRUE(Near(Pixel(20, 80), c_beige));
}

TEST_F(RendererTest, CanvasesDrawInSceneOrderWhateverOrderTheyWereEnabledIn)
{
    Box("Under", 0, 0, 1080, 1920, c_ink);
    Engine::GameObject& popup = Engine::GameObject::Create("Popup");
    // Inactive before the canvas is added, so the canvas first becomes enabled later in the test.
    popup.SetActive(false);
    popup.AddComponent<Engine::Canvas>();
    Box("Over", 0, 0, 540, 960, c_red, {}, &popup);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(10, 180), c_ink));
    // Enabled after the first canvas was disabled and enabled again: still on top.
    popup.SetActive(true);
    // Toggling makes the first canvas the most recently enabled one. If drawing went by that
    // order, ink would now cover the red.
    m_canvas->SetActive(false);
    m_canvas->SetActive(true);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(10, 180), c_red));
    // Outside the popup's 54 pixel wide box, this shows the lower canvas is still drawn beneath
    // it.
    EXPECT_TRUE(Near(Pixel(100, 10), c_ink));
    popup.SetActive(false);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(10, 180), c_ink));
}

TEST_F(RendererTest, CanvasGroupAlphaMultipliesDownTheTree)
{
    // On black, a white box's channel value is its alpha times 255: 0.5 gives about 128 and 0.5 *
    // 0.5 gives about 64.
    m_renderer->SetClearColour(Engine::Colour::FromBytes(0, 0, 0));
    Engine::GameObject& outer = Node("Outer", 0, 0, 1080, 1920);
    outer.AddComponent<Engine::CanvasGroup>().SetAlpha(0.5f);
    Engine::GameObject& inner = Node("Inner", 0, 0, 1080, 1920, &outer);
    inner.AddComponent<Engine::CanvasGroup>().SetAlpha(0.5f);
    Box("Half", 0, 0, 500, 500, Engine::Colour::White(), {}, &outer);
    Box("Quarter", 600, 0, 400, 400, Engine::Colour::White(), {}, &inner);
    m_renderer->DrawFrame();
    EXPECT_NEAR(Pixel(20, 180).r, 128, 2);
    EXPECT_NEAR(Pixel(80, 180).r, 64, 2);
    EXPECT_FLOAT_EQ(Engine::CanvasGroup::EffectiveAlpha(inner), 0.25f);
}

TEST_F(RendererTest, RectMaskClipsItsSubtree)
{
    // The mask covers columns 20 to 59 and rows 132 to 171.
    Engine::GameObject& mask = Node("Mask", 200, 200, 400, 400);
    mask.AddComponent<Engine::RectMask>();
    // The offset is relative to the mask, so the box starts at the canvas's corner and covers
    // columns 0 to 99 and rows 92 to 191. The beige probes below all lie inside the box but
    // outside the mask.
    Box("Wide", -200, -200, 1000, 1000, c_red, {}, &mask);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(40, 152), c_red));
    EXPECT_TRUE(Near(Pixel(10, 152), c_beige));
    EXPECT_TRUE(Near(Pixel(70, 152), c_beige));
    EXPECT_TRUE(Near(Pixel(40, 125), c_beige));
    // The pointer sees the same clip.
    const Engine::GameObject& wide = mask.Child(0);
    // These points are in screen space with y upwards: (40, 40) matches the red pixel at row 152,
    // and (10, 40) is left of the mask.
    EXPECT_TRUE(Engine::RectMask::IsVisibleAt(wide, {40.0f, 40.0f}));
    EXPECT_FALSE(Engine::RectMask::IsVisibleAt(wide, {10.0f, 40.0f}));
}

TEST_F(RendererTest, TextIsDrawnInItsColourInsideItsRectangle)
{
    // The fixture's small renderer is released before its replacement is made. The new output has
    // half a pixel per canvas unit, so the 120 unit font is 60 pixels tall.
    m_renderer.reset();
    std::string error;
    m_renderer = Engine::Renderer::CreateOffscreen(540, 960, error);
    ASSERT_NE(m_renderer, nullptr);
    m_renderer->SetClearColour(c_beige);
    auto& text = Node("Label", 0, 1600, 1080, 200).AddComponent<Engine::Text>();
    text.SetText("SCORE");
    text.SetFont("LeagueSpartan-Bold");
    text.SetFontSize(120);
    text.SetColour(c_red);
    text.SetAlignment(Engine::TextAnchor::MiddleCenter);
    m_renderer->DrawFrame();

    const auto image = m_renderer->ReadOutput(4);
    ASSERT_TRUE(image.has_value());
    int inked = 0;
    // The bounds start inverted, so the first inked pixel sets both.
    int left = 540;
    int right = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 540; ++x) {
            if (Near(image->At(x, y), c_red, 8)) {
                ++inked;
                // The label spans 800 to 900 pixels from the bottom, which is rows 60 to 159 from
                // the top.
                EXPECT_GE(y, 960 - 900) << x;
                EXPECT_LT(y, 960 - 800) << x;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_GT(inked, 1000);
    // Centred: as much room on the left as on the right.
    EXPECT_NEAR(left, 539 - right, 4);
    // The text is rendered once for the frame.
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 1);

    // Rich text only where enabled: the tags are text otherwise.
    text.SetText("<color=#0000ff>S</color>CORE");
    text.SetRichText(true);
    m_renderer->DrawFrame();
    const auto rich = m_renderer->ReadOutput(4);
    int blue = 0;
    // Just the label's own rows are searched for the blue letter.
    for (int y = 60; y < 160; ++y) {
        for (int x = 0; x < 540; ++x)
            blue += Near(rich->At(x, y), Engine::Colour::FromBytes(0, 0, 255), 8) ? 1 : 0;
    }
    EXPECT_GT(blue, 100);
}

TEST_F(RendererTest, WrappedTextBreaksIntoLinesThatFitTheWidth)
{
    // At half a pixel per unit, the 400 unit width becomes 200 pixels and the 60 unit font 30.
    ASSERT_TRUE(m_renderer->ResizeOffscreen(540, 960));
    auto& text = Node("Body", 0, 0, 400, 1920).AddComponent<Engine::Text>();
    text.SetText("one two three four five six seven");
    text.SetFontSize(60);
    text.SetColour(c_ink);
    m_renderer->DrawFrame();
    Dump("wrapped");
    const auto image = m_renderer->ReadOutput(4);
    int lines = 0;
    // A line is counted when an inked row follows a blank one, so the many rows of one line count
    // once. This needs at least one blank row between lines.
    bool inLine = false;
    for (int y = 0; y < 960; ++y) {
        bool any = false;
        for (int x = 0; x < 540; ++x) {
            // The wide tolerance also takes in the softer pixels at the edges of thin strokes.
            if (Near(image->At(x, y), c_ink, 60)) {
                any = true;
                EXPECT_LT(x, 201) << "ink beyond the wrap width at row " << y;
            }
        }
        lines += any && !inLine ? 1 : 0;
        inLine = any;
    }
    // "one two three" / "four five six" / "seven" at 30 pixels in 200.
    EXPECT_EQ(lines, 3);
}

TEST_F(RendererTest, SvgArtIsRasterisedTintedAndCached)
{
    // Fills columns 0 to 49 and rows 0 to 49, so row 25 is the middle of the icon. Its 48 unit
    // artwork is scaled by 50 / 48: 17 maps to column 17 and 24 to column 25.
    Box("Pause", 0, 1420, 500, 500, c_ink, "Art/pause");
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().artRasters, 1);
    // The left bar of the glyph (x 13..21 of 48) is inked, the gap between the bars is not.
    EXPECT_TRUE(Near(Pixel(17 * 50 / 48, 25), c_ink, 6));
    EXPECT_TRUE(Near(Pixel(24 * 50 / 48, 25), c_beige, 6));
    // The second frame still reports the image but rasterises nothing, since the first result is
    // kept.
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().artRasters, 0);
    EXPECT_EQ(m_renderer->LastFrameStats().images, 1);
}

TEST_F(RendererTest, MissingOrDamagedArtIsLoggedOnceAndDrawsNothing)
{
    Engine::Testing::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Art");
    // The temporary stream closes at the end of the statement, so the cut-off file is on disk
    // before the renderer reads it.
    std::ofstream(folder.Path() / "Art" / "broken.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect";
    // The fixture's TearDown puts the previous root back.
    Engine::Resources::SetRoot(folder.Path());
    Box("Missing", 0, 0, 500, 500, c_red, "Art/nothing_here");
    Box("Broken", 500, 0, 500, 500, c_red, "Art/broken");
    Engine::ConsoleCapture capture;
    // Drawn twice, so a message logged for each frame would be counted as 2.
    m_renderer->DrawFrame();
    m_renderer->DrawFrame();
    int missing = 0;
    int broken = 0;
    for (const auto& line : capture.Lines()) {
        missing += line.text.find("art 'Art/nothing_here' is missing") != std::string::npos ? 1 : 0;
        broken += line.text.find("art 'Art/broken' is damaged") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(broken, 1);
    // Neither box leaves a placeholder: the ground shows through at both places.
    EXPECT_TRUE(Near(Pixel(25, 170), c_beige));
    EXPECT_TRUE(Near(Pixel(75, 170), c_beige));
}

TEST_F(RendererTest, AMissingFontFallsBackWithOneWarning)
{
    // With this folder alone the requested font can't be found.
    Engine::FontLibrary::SetFolders({"/usr/share/fonts/truetype/dejavu"});
    auto& text = Node("Label", 0, 0, 1080, 1920).AddComponent<Engine::Text>();
    text.SetText("Hello");
    text.SetFont("LeagueSpartan-Bold");
    text.SetFontSize(200);
    text.SetColour(c_ink);
    Engine::ConsoleCapture capture;
    m_renderer->DrawFrame();
    m_renderer->DrawFrame();
    // The folders are static and the fixture doesn't reset them, so they are restored here before
    // later tests draw text.
    Engine::FontLibrary::SetFolders(Engine::FontLibrary::DefaultFolders());
    int warnings = 0;
    for (const auto& line : capture.Lines()) {
        // The message also names the substitute, so this checks that a bold request gets a bold
        // face.
        if (line.text.find("font 'LeagueSpartan-Bold' is not installed; using DejaVuSans-Bold") != std::string::npos)
            ++warnings;
    }
    EXPECT_EQ(warnings, 1);
    int inked = 0;
    const auto image = m_renderer->ReadOutput(4);
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 108; ++x)
            inked += Near(image->At(x, y), c_ink, 30) ? 1 : 0;
    }
    // The text must really be drawn with the substitute; a warning with an empty label would fail.
    EXPECT_GT(inked, 20);
}

TEST_F(RendererTest, ASteadyFrameRendersNothingAnew)
{
    auto& label = Node("Label", 0, 0, 1080, 300).AddComponent<Engine::Text>();
    label.SetText("149");
    Box("Icon", 0, 500, 300, 300, c_ink, "Art/star");
    // A built-in shape, so it adds nothing to the art count of 1 that the icon causes.
    Box("Tile", 400, 500, 300, 300, c_red, std::string(Engine::Image::c_shapeRounded));
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 1);
    EXPECT_EQ(m_renderer->LastFrameStats().artRasters, 1);
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 0);
    EXPECT_EQ(m_renderer->LastFrameStats().artRasters, 0);
    // Fading reuses the rendered text; a new colour or new text renders once.
    label.SetColour({1.0f, 1.0f, 1.0f, 0.5f});
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 0);
    // This changes the colour itself and not just its alpha, so the kept text can't be reused.
    label.SetColour(c_red);
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 1);
    label.SetText("150");
    m_renderer->DrawFrame();
    EXPECT_EQ(m_renderer->LastFrameStats().textRenders, 1);
}

TEST_F(RendererTest, AnUnchangedFrameIsNotDrawnAgain)
{
    auto& tile = Box("Tile", 0, 0, 500, 500, c_red, std::string(Engine::Image::c_shapeRounded));
    auto& label = Node("Label", 0, 600, 1080, 300).AddComponent<Engine::Text>();
    label.SetText("149");
    // DrawFrame returns whether it drew: true for the first frame, false when nothing has changed
    // since.
    EXPECT_TRUE(m_renderer->DrawFrame());
    EXPECT_FALSE(m_renderer->DrawFrame());
    // Any change of what is shown draws: a colour, a place, a text, the output's size.
    tile.SetColour(c_ink);
    EXPECT_TRUE(m_renderer->DrawFrame());
    EXPECT_TRUE(Near(Pixel(25, 170), c_ink));
    // A change is used up by one draw.
    EXPECT_FALSE(m_renderer->DrawFrame());
    // Ten canvas units are one pixel here, and even that small a move must cause a draw.
    tile.gameObject().GetComponent<Engine::RectTransform>()->SetAnchoredPosition({10.0f, 0.0f});
    EXPECT_TRUE(m_renderer->DrawFrame());
    label.SetText("150");
    EXPECT_TRUE(m_renderer->DrawFrame());
    EXPECT_FALSE(m_renderer->DrawFrame());
    // Forces a draw although the scene is the same.
    m_renderer->Invalidate();
    EXPECT_TRUE(m_renderer->DrawFrame());
    ASSERT_TRUE(m_renderer->ResizeOffscreen(54, 96));
    EXPECT_TRUE(m_renderer->DrawFrame());
    // At half the size the tile covers about 25 pixels from the lower left, rows 71 to 95, so the
    // probe shows it was drawn at the new scale.
    EXPECT_TRUE(Near(Pixel(12, 85), c_ink));
}

TEST_F(RendererTest, AWideOutputCentresThePortraitCanvasAndTheBackgroundFillsTheMargins)
{
    ASSERT_TRUE(m_renderer->ResizeOffscreen(400, 192));
    auto& panel = Box("Panel", 0, 0, 1080, 1920, c_red);
    m_renderer->DrawFrame();
    // 192 tall gives a 108 wide canvas, centred from x = 146.
    EXPECT_EQ(Engine::Canvas::ScreenSize(), (Engine::Vector2{108.0f, 192.0f}));
    // The canvas covers columns 146 to 253, as (400 - 108) / 2 = 146. The next two probes lie in
    // the margins on either side.
    EXPECT_TRUE(Near(Pixel(150, 100), c_red));
    EXPECT_TRUE(Near(Pixel(140, 100), c_beige));
    EXPECT_TRUE(Near(Pixel(260, 100), c_beige));

    // The panel is hidden so that the ink seen next can come only from the background.
    panel.gameObject().SetActive(false);
    Box("Background", 0, 0, 1080, 1920, c_ink).SetFillWindow(true);
    m_renderer->DrawFrame();
    // Both probes lie far outside the canvas, which the background's own rectangle wouldn't reach
    // without SetFillWindow.
    EXPECT_TRUE(Near(Pixel(5, 100), c_ink));
    EXPECT_TRUE(Near(Pixel(395, 100), c_ink));
}

TEST_F(RendererTest, ScreenReadBackCapturesToPngAndReadsBack)
{
    // Upper-right quarter red, the rest beige.
    Box("Quarter", 540, 960, 540, 960, c_red);
    m_renderer->DrawFrame();
    // Lower-left origin: the upper-right quarter starts at (54, 96).
    const auto quarter = m_renderer->ReadScreen(54, 96, 54, 96);
    ASSERT_TRUE(quarter.has_value());
    EXPECT_EQ(quarter->width, 54);
    EXPECT_EQ(quarter->height, 96);
    EXPECT_EQ(quarter->channels, 3);
    // The block's opposite corners are both red, so a read that is off by a pixel towards the
    // beige side would show.
    EXPECT_TRUE(Near(quarter->At(0, 0), c_red));
    EXPECT_TRUE(Near(quarter->At(53, 95), c_red));

    const auto whole = m_renderer->ReadScreen(0, 0, 108, 192);
    ASSERT_TRUE(whole.has_value());
    const auto png = whole->Encode(Engine::ImageEncoding::Png);
    ASSERT_TRUE(png.has_value());
    const auto decoded = Engine::PixelImage::Decode(*png);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->width, 108);
    ASSERT_EQ(decoded->height, 192);
    // PNG is lossless, so three corners and an inner pixel must come back exactly equal.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{107, 0}, std::pair{0, 191}, std::pair{60, 100}})
        EXPECT_EQ(decoded->At(x, y), whole->At(x, y)) << x << "," << y;

    const auto jpeg = whole->Encode(Engine::ImageEncoding::Jpeg, 75);
    ASSERT_TRUE(jpeg.has_value());
    const auto fromJpeg = Engine::PixelImage::Decode(*jpeg);
    ASSERT_TRUE(fromJpeg.has_value());
    // JPEG is lossy, hence the wider tolerance and a probe well inside the red quarter. Its row
    // counts from the top.
    EXPECT_TRUE(Near(fromJpeg->At(80, 20), c_red, 12));

    Engine::ConsoleCapture capture;
    // The area starts beyond the 108x192 output, so the result is empty and exactly one line is
    // logged.
    EXPECT_FALSE(m_renderer->ReadScreen(200, 300, 10, 10).has_value());
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(RendererTest, ATinyOutputDrawsWithoutFailing)
{
    // The smallest output: the icon below shrinks to less than a pixel, and neither it nor the
    // text may make the frame fail.
    ASSERT_TRUE(m_renderer->ResizeOffscreen(1, 1));
    Box("Tile", 0, 0, 1080, 1920, c_red, std::string(Engine::Image::c_shapeRounded));
    Box("Icon", 0, 0, 540, 540, c_ink, "Art/gear");
    auto& text = Node("Label", 0, 0, 1080, 1920).AddComponent<Engine::Text>();
    text.SetText("A");
    m_renderer->DrawFrame();
    EXPECT_EQ(Engine::Canvas::ScreenSize(), (Engine::Vector2{1.0f, 1.0f}));
    EXPECT_TRUE(m_renderer->ReadOutput().has_value());
}

} // namespace

namespace {

class ArtTest : public RenderTests::RenderTest {};

// Every packaged SVG parses and leaves ink inside its square.
TEST_F(ArtTest, EveryPackagedArtFileRasterises)
{
    // Six columns and four rows of cells hold 24 icons. A 25th would fall below the last row, so
    // more files need a taller output.
    ASSERT_TRUE(m_renderer->ResizeOffscreen(600, 400));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets/Art")) {
        if (entry.path().extension() == ".svg")
            names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified; sorting gives each icon a steady cell in the dumped sheet.
    std::sort(names.begin(), names.end());
    // A floor on the count, so that an empty folder can't pass by having nothing to check.
    ASSERT_GE(names.size(), 19u);
    // A sheet of 100-pixel cells, six to a row (the canvas is 225 x 400 pixels here, so
    // one canvas unit is 400/1920 of a pixel).
    const float unit = 1920.0f / 400.0f;
    Engine::ConsoleCapture capture;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Positions start at the canvas's left edge, which is (600 - 225) / 2 = 187.5 pixels into
        // the output. Subtracting that moves the first cell to the output's edge, at -900 units
        // with 4.8 units to a pixel.
        const float x = static_cast<float>(i % 6) * 100.0f * unit - 187.5f * unit;
        // Canvas y grows upwards, so rows are counted down from the top: the first cell's lower
        // edge is 1920 - 480 = 1440.
        const float y = 1920.0f - static_cast<float>(i / 6 + 1) * 100.0f * unit;
        // Each icon is 80 pixels square with a 10 pixel border inside its cell.
        Box(names[i], x + 10.0f * unit, y + 10.0f * unit, 80.0f * unit, 80.0f * unit, c_ink, "Art/" + names[i]);
    }
    m_renderer->DrawFrame();
    Dump("art");
    // Art that is missing or damaged is logged, so silence means every file loaded.
    EXPECT_TRUE(capture.Lines().empty());
    const auto sheet = m_renderer->ReadOutput(4);
    ASSERT_TRUE(sheet.has_value());
    for (std::size_t i = 0; i < names.size(); ++i) {
        int inked = 0;
        // The same cell in output pixels, without its border; rows count from the top here.
        const int left = static_cast<int>(i % 6) * 100 + 10;
        const int top = static_cast<int>(i / 6) * 100 + 10;
        for (int y = top; y < top + 80; ++y) {
            for (int x = left; x < left + 80; ++x)
                inked += Near(sheet->At(x, y), c_beige, 20) ? 0 : 1;
        }
        // Anything that isn't clearly ground counts as ink. The bar is low, under 5% of the 6400
        // pixels, so thin line art passes and a blank cell fails.
        EXPECT_GT(inked, 300) << names[i];
    }
}

} // namespace
