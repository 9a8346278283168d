#pragma once
// Shared pieces of the drawing tests: an offscreen renderer over a runtime on a virtual
// clock, a canvas to build on, node builders and pixel probes.

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include "../core/EngineTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace RenderTests {

inline const Engine::Colour c_beige = Engine::Colour::FromBytes(231, 227, 215);
inline const Engine::Colour c_red = Engine::Colour::FromBytes(232, 76, 61);
inline const Engine::Colour c_ink = Engine::Colour::FromBytes(60, 56, 48);

// A 108x192 output (a tenth of the reference canvas: one pixel per ten canvas units) with
// a canvas on a beige ground.
class RenderTest : public EngineTests::EngineTest {
protected:
    void SetUp() override
    {
        EngineTests::EngineTest::SetUp();
        m_previousRoot = Engine::Resources::Root();
        Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
        std::string error;
        m_renderer = Engine::Renderer::CreateOffscreen(108, 192, error);
        ASSERT_NE(m_renderer, nullptr) << error;
        m_renderer->SetClearColour(c_beige);
        m_canvas = &Engine::GameObject::Create("UI");
        m_canvas->AddComponent<Engine::Canvas>();
    }
    void TearDown() override
    {
        m_renderer.reset();
        Engine::Resources::SetRoot(m_previousRoot);
        EngineTests::EngineTest::TearDown();
    }

    // A node under `parent` (the canvas by default) anchored at its parent's lower-left
    // corner, `x`, `y` its lower-left corner and `w` x `h` its size, in canvas units.
    Engine::GameObject& Node(const std::string& name, float x, float y, float w, float h,
                             Engine::GameObject* parent = nullptr)
    {
        Engine::GameObject& node = Engine::GameObject::Create(name, parent != nullptr ? parent : m_canvas);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        rect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.SetPivot({0.0f, 0.0f});
        rect.SetAnchoredPosition({x, y});
        rect.SetSizeDelta({w, h});
        return node;
    }
    Engine::Image& Box(const std::string& name, float x, float y, float w, float h, Engine::Colour colour,
                       std::string sprite = {}, Engine::GameObject* parent = nullptr)
    {
        auto& image = Node(name, x, y, w, h, parent).AddComponent<Engine::Image>();
        image.SetColour(colour);
        image.SetSprite(std::move(sprite));
        return image;
    }

    // The pixel at output (x, y), y from the top.
    Engine::PixelImage::Rgba Pixel(int x, int y)
    {
        const auto image = m_renderer->ReadOutput(4);
        return image ? image->At(x, y) : Engine::PixelImage::Rgba{};
    }

    // With ZINDLE_RENDER_DUMP set to a folder, the last frame is written there as
    // NAME.png, to look at.
    void Dump(const std::string& name)
    {
        const char* folder = std::getenv("ZINDLE_RENDER_DUMP");
        if (folder == nullptr)
            return;
        const auto image = m_renderer->ReadOutput();
        const auto png = image ? image->Encode(Engine::ImageEncoding::Png) : std::nullopt;
        if (png)
            std::ofstream(std::filesystem::path(folder) / (name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }

    std::unique_ptr<Engine::Renderer> m_renderer;
    Engine::GameObject* m_canvas = nullptr;
    std::filesystem::path m_previousRoot;
};

inline bool Near(const Engine::PixelImage::Rgba& pixel, const Engine::Colour& colour, int tolerance = 3)
{
    const auto close = [tolerance](int a, float b) { return std::abs(a - static_cast<int>(b * 255.0f + 0.5f)) <= tolerance; };
    return close(pixel.r, colour.r) && close(pixel.g, colour.g) && close(pixel.b, colour.b);
}

} // namespace RenderTests
