/*
 * Draws pictures handed over at run time and reads back pixels to see what reached the screen.
 * Encoded PNG or SVG bytes go into RuntimeArt::Add, the name it returns goes to a Box, and
 * DrawFrame must run before Pixel can show the result. Beige is the background, so a beige pixel
 * inside a node means its picture drew nothing. The tests remove the names they added, because the
 * store is reached through static calls and the fixture here does no cleanup of its own.
 */
#include "engine/core/Console.h"
#include "engine/render/RuntimeArt.h"

#include "RenderTestSupport.h"
#include "../platform/TempFolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using RenderTests::c_beige;
using RenderTests::c_ink;
using RenderTests::c_red;
using RenderTests::Near;

class RuntimeArtTest : public RenderTests::RenderTest {};

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A PNG of 4 x 2 pixels: ink on the left half, red on the right.
std::vector<std::uint8_t> HalfAndHalfPng()
{
    Engine::PixelImage image{4, 2, 3, {}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Engine::Colour colour = x < 2 ? c_ink : c_red;
            // Adding 0.5 before the cast rounds to the nearest byte, where the cast alone would
            // cut down: 0.3 * 255 = 76.5 becomes 77, not 76.
            for (const float channel : {colour.r, colour.g, colour.b})
                image.pixels.push_back(static_cast<std::uint8_t>(channel * 255.0f + 0.5f));
        }
    }
    // A failed encode yields an empty vector, which shows up later as a missing picture in the
    // pixel checks.
    return image.Encode(Engine::ImageEncoding::Png).value_or(std::vector<std::uint8_t>{});
}

TEST_F(RuntimeArtTest, PicturesAddedWhileRunningDrawLikeArtUntilRemoved)
{
    // A square node shows the 2:1 picture fitted and centred: rows 50..75 of the node.
    const std::string png = Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, HalfAndHalfPng());
    const std::string svg = Engine::RuntimeArt::Add(
        Engine::RuntimeArt::Format::Svg,
        Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10" fill="#e84c3d"/></svg>)"));
    EXPECT_NE(png, svg);
    Box("Png", 0, 1420, 500, 500, Engine::Colour::White(), png);
    Box("Svg", 500, 1420, 500, 500, Engine::Colour::White(), svg);
    m_renderer->DrawFrame();
    // Ten units make one pixel here: the 500-unit box spans columns 0 to 49, so columns 12 and 38
    // fall in the middle of the ink half and the red half.
    EXPECT_TRUE(Near(Pixel(12, 25), c_ink, 8));
    EXPECT_TRUE(Near(Pixel(38, 25), c_red, 8));
    EXPECT_TRUE(Near(Pixel(25, 5), c_beige)); // above the fitted picture
    EXPECT_TRUE(Near(Pixel(75, 25), c_red, 8));

    // Gone: drawn as nothing, under a name that is never handed out again.
    const std::size_t kept = Engine::RuntimeArt::Count();
    // The node "Png" keeps the removed name, so the next frame also draws a node whose picture has
    // gone.
    Engine::RuntimeArt::Remove(png);
    EXPECT_EQ(Engine::RuntimeArt::Count(), kept - 1);
    EXPECT_EQ(Engine::RuntimeArt::Find(png), nullptr);
    // The top edge at 1000 lies 420 units below 1420, so this box covers rows 42 to 81 and row 70
    // samples its inside.
    Box("PngAgain", 0, 1000, 500, 400, Engine::Colour::White(), png);
    m_renderer->DrawFrame();
    EXPECT_TRUE(Near(Pixel(25, 70), c_beige));
    Engine::RuntimeArt::Remove(svg);
}

TEST_F(RuntimeArtTest, PicturesThatDoNotDecodeDrawNothingAndAreLoggedOnce)
{
    std::vector<std::uint8_t> torn = HalfAndHalfPng();
    // Half the bytes keep the PNG's opening signature, so this picture starts out valid and fails
    // further in.
    torn.resize(torn.size() / 2);
    const std::string names[] = {
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, Bytes("GIF89a not a png at all")),
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, torn),
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Svg, Bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect")),
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Png, {}),
    };
    float x = 0.0f;
    for (const std::string& name : names) {
        Box(name, x, 1420, 250, 250, Engine::Colour::White(), name);
        x += 250.0f;
    }
    // Capturing starts after the four Add calls, so the count covers what drawing logs. The second
    // frame would raise it to 8 if a failure were reported per frame.
    Engine::ConsoleCapture capture;
    m_renderer->DrawFrame();
    m_renderer->DrawFrame();
    int logged = 0;
    for (const auto& line : capture.Lines())
        logged += line.text.find("is not a drawable") != std::string::npos ? 1 : 0;
    EXPECT_EQ(logged, 4);
    // Boxes of 250 units are 25 pixels wide, so the centres sit at columns 12, 37, 62 and 87.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(Pixel(i * 25 + 12, 12), c_beige)) << names[i];
    for (const std::string& name : names)
        Engine::RuntimeArt::Remove(name);
}

TEST_F(RuntimeArtTest, AnSvgPictureReachesNoFileOutsideItself)
{
    // A picture from elsewhere naming files of this machine draws them as nothing.
    Engine::Testing::TempFolder folder;
    const std::vector<std::uint8_t> red = HalfAndHalfPng();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the frame is drawn.
    std::ofstream(folder.Path() / "red.png", std::ios::binary).write(reinterpret_cast<const char*>(red.data()),
                                                                     static_cast<std::streamsize>(red.size()));
    const std::string absolute = (folder.Path() / "red.png").string();
    // The same existing file is named once as a file URI and once as a bare path, since a loader
    // may resolve the two in different ways.
    const std::string names[] = {
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Svg,
                                Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10"><image width="10" height="10" xlink:href="file://)" +
                                      absolute + R"("/></svg>)")),
        Engine::RuntimeArt::Add(Engine::RuntimeArt::Format::Svg,
                                Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 10 10"><image width="10" height="10" xlink:href=")" +
                                      absolute + R"("/></svg>)")),
    };
    Box("File", 0, 1420, 500, 500, Engine::Colour::White(), names[0]);
    Box("Path", 500, 1420, 500, 500, Engine::Colour::White(), names[1]);
    m_renderer->DrawFrame();
    // Columns 12 and 62 lie in the left half of their boxes, where the PNG would show ink if it
    // had been loaded.
    EXPECT_TRUE(Near(Pixel(12, 25), c_beige));
    EXPECT_TRUE(Near(Pixel(62, 25), c_beige));
    for (const std::string& name : names)
        Engine::RuntimeArt::Remove(name);
}

} // namespace
