#pragma once
// Draws the UI: every enabled canvas's tree of active nodes (canvases in scene order,
// nodes in sibling order), into an
// SDL renderer (a window's, or a software renderer on an offscreen surface: both draw the
// same frame, so a test can read back real pixels).
//
// Per frame (DrawFrame): the output is cleared to the clear colour; the portrait
// viewport (Viewport.h) becomes the canvases' screen size; then each canvas's nodes are
// drawn depth first: a node's image, then its text, then its children. Images are plain
// or rounded rectangles, pills, circles or SVG art (Image.h), tinted by their colour and
// cut by their fill amount; texts are rendered with SDL_ttf at their real pixel size
// (Text.h). Canvas groups multiply alpha down the tree; rect masks clip their subtree.
// An image that fills the window covers the margins too. Everything is drawn at pixel
// size: rounded corners, rasterised art and rendered text are cached (art by name and
// pixel size, text by text, font, size, wrap width and alignment), so a frame that shows
// what the last one showed allocates nothing; entries unused for a few seconds are let go.
//
// A frame is recorded first and drawn only when it differs from the last one drawn, so an
// idle screen costs a walk of the tree, not a redraw.
//
// Read-back: ReadScreen reads a rectangle of the last drawn frame in screen pixels
// (lower-left origin, y upwards, the canvas's space). An offscreen target is always
// readable; a window's frame is readable after it was presented only when KeepNextFrame
// was called before it was drawn (the renderer copies it aside then).
//
// The most recently made renderer that still lives is Current() (the capture and screen
// utilities use it). Not copyable. Main thread only.

#include "engine/core/Handle.h"
#include "engine/render/ArtLibrary.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/PixelImage.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Viewport.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Vector2.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {

class Canvas;
class GameObject;
class Image;
class Text;

class Renderer {
public:
    // Draws into `target` (a window's renderer, borrowed: it must outlive this).
    explicit Renderer(SDL_Renderer* target);
    // A software renderer on a surface of width x height pixels; null (and `error`) on failure.
    static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string& error);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* Current() noexcept;

    bool IsOffscreen() const noexcept { return m_surface != nullptr; }
    // The output's size in pixels (a window's drawable size).
    void OutputSize(int& width, int& height) const;
    Viewport CurrentViewport() const;
    // Gives an offscreen target a new size (a window's follows the window); false when it
    // cannot, or this is not offscreen. Cached textures are dropped.
    bool ResizeOffscreen(int width, int height);

    // What the output shows where nothing is drawn.
    void SetClearColour(Colour colour) noexcept { m_clear = colour; }
    Colour clearColour() const noexcept { return m_clear; }

    // True when it drew; a frame identical to the one already on the output (same
    // output size, same shapes, texts and art in the same places and colours) is not
    // drawn again, and the output keeps showing it.
    bool DrawFrame();
    // Makes the next DrawFrame draw even an identical frame (the window was exposed, or
    // its buffers may have been lost).
    void Invalidate() noexcept { m_invalid = true; }
    // Lets go of every cached texture and font (they are made again when next drawn).
    void ReleaseCaches();
    std::uint64_t FrameCount() const noexcept { return m_frame; }

    void KeepNextFrame() noexcept { m_keepNext = true; }
    // `x`, `y` are the lower-left corner in screen pixels. The rectangle is cut to the
    // screen; none (logged) when nothing of it is left or the frame cannot be read.
    std::optional<PixelImage> ReadScreen(int x, int y, int width, int height, int channels = 3);
    // The whole output, margins included, rows from the top.
    std::optional<PixelImage> ReadOutput(int channels = 3);

    struct Stats {
        int images = 0;
        int texts = 0;
        int textRenders = 0;
        int artRasters = 0;
    };
    // Counts of the last DrawFrame (renders and rasters are cache misses).
    const Stats& LastFrameStats() const noexcept { return m_stats; }
    // The fonts texts are drawn with (which face each text took, glyphs none had).
    const FontLibrary& Fonts() const noexcept { return m_fonts; }

    SDL_Renderer* Target() const noexcept { return m_target; }

private:
    struct Placement {
        Rect screen;
        Vector2 pixelsPerUnit;
    };
    struct Pixels {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int Width() const noexcept { return x1 - x0; }
        int Height() const noexcept { return y1 - y0; }
    };
    struct Cached {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct TextKeyView {
        std::string_view text;
        int face;
        int pixelSize;
        int wrapWidth;
        int align;
        std::uint32_t rgb;
        int spacing;
    };
    struct TextKey {
        std::string text;
        int face;
        int pixelSize;
        int wrapWidth;
        int align;
        std::uint32_t rgb;
        int spacing;
        TextKeyView View() const noexcept { return {text, face, pixelSize, wrapWidth, align, rgb, spacing}; }
    };
    struct TextKeyHash {
        using is_transparent = void;
        std::size_t operator()(const TextKeyView& key) const noexcept;
        std::size_t operator()(const TextKey& key) const noexcept { return (*this)(key.View()); }
    };
    struct TextKeyEqual {
        using is_transparent = void;
        static bool Same(const TextKeyView& a, const TextKeyView& b) noexcept;
        bool operator()(const TextKey& a, const TextKey& b) const noexcept { return Same(a.View(), b.View()); }
        bool operator()(const TextKeyView& a, const TextKey& b) const noexcept { return Same(a, b.View()); }
        bool operator()(const TextKey& a, const TextKeyView& b) const noexcept { return Same(a.View(), b); }
    };
    struct ArtKeyView {
        std::string_view name;
        int width;
        int height;
        std::uint32_t rgb;
    };
    struct ArtKey {
        std::string name;
        int width;
        int height;
        std::uint32_t rgb;
        ArtKeyView View() const noexcept { return {name, width, height, rgb}; }
    };
    struct ArtKeyHash {
        using is_transparent = void;
        std::size_t operator()(const ArtKeyView& key) const noexcept;
        std::size_t operator()(const ArtKey& key) const noexcept { return (*this)(key.View()); }
    };
    struct ArtKeyEqual {
        using is_transparent = void;
        static bool Same(const ArtKeyView& a, const ArtKeyView& b) noexcept
        {
            return a.width == b.width && a.height == b.height && a.rgb == b.rgb && a.name == b.name;
        }
        bool operator()(const ArtKey& a, const ArtKey& b) const noexcept { return Same(a.View(), b.View()); }
        bool operator()(const ArtKeyView& a, const ArtKey& b) const noexcept { return Same(a, b.View()); }
        bool operator()(const ArtKey& a, const ArtKeyView& b) const noexcept { return Same(a.View(), b); }
    };

    // One recorded drawing step.
    struct Command {
        enum class Kind : std::uint8_t { Clear, Clip, Fill, Copy };
        Kind kind = Kind::Fill;
        bool hasSource = false;
        SDL_Color colour{255, 255, 255, 255};
        SDL_Texture* texture = nullptr;
        SDL_Rect source{};
        SDL_Rect target{};
    };

    Renderer(SDL_Renderer* target, SDL_Surface* surface);
    std::uint64_t Signature() const noexcept;
    void Replay();
    void Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& target, SDL_Color tint);

    void DrawTree(const GameObject& node, const Placement& parent, float parentAlpha, const SDL_Rect* clip);
    void DrawImage(const Image& image, const Placement& placement, float alpha, const SDL_Rect* clip);
    void DrawText(const Text& text, const Placement& placement, float alpha);
    void FillRoundedRect(const Pixels& pixels, int radius, SDL_Color colour);
    void FillRect(const Pixels& pixels, SDL_Color colour);
    Cached* Disc(int diameter, std::uint32_t rgb);
    Cached* Art(std::string_view name, int width, int height, std::uint32_t rgb);
    Cached* RenderedText(const Text& text, const TextKeyView& key);
    SDL_Texture* Upload(SDL_Surface* surface);
    Pixels ToPixels(const Rect& screen) const noexcept;
    void SetClip(const SDL_Rect* clip);
    void Sweep();
    void DropTextures();
    std::optional<PixelImage> Read(const SDL_Rect& area, int channels);

    SDL_Renderer* m_target = nullptr;
    SDL_Surface* m_surface = nullptr;
    Renderer* m_previous = nullptr;
    Colour m_clear = Colour::FromBytes(200, 66, 53);
    Viewport m_viewport{};
    int m_outputWidth = 1;
    int m_outputHeight = 1;
    std::uint64_t m_frame = 0;
    bool m_keepNext = false;
    SDL_Surface* m_kept = nullptr;
    std::uint64_t m_keptFrame = 0;
    Stats m_stats{};
    std::vector<Command> m_commands;
    std::optional<SDL_Rect> m_recordedClip;
    std::uint64_t m_signature = 0;
    std::vector<Handle<Canvas>> m_canvases;
    unsigned m_canvasVersion = ~0u;
    bool m_invalid = true;

    FontLibrary m_fonts;
    ArtLibrary m_art;
    std::unordered_map<std::uint64_t, Cached> m_discs;
    std::unordered_map<TextKey, Cached, TextKeyHash, TextKeyEqual> m_texts;
    std::unordered_map<ArtKey, Cached, ArtKeyHash, ArtKeyEqual> m_arts;

    // Scratch for text layout, kept to avoid allocating on every render.
    std::string m_plain;
    std::string m_piece;
    std::vector<TextSpan> m_spans;
    std::vector<TextLine> m_lines;
    // Each line in drawing order when it runs right to left, else empty.
    std::vector<std::string> m_visual;
};

} // namespace Engine
