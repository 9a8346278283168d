/*
 * Draws the UI by recording before drawing. DrawFrame walks the root canvases' trees, and the Draw
 * and Fill methods turn images and texts into a flat list of clear, clip, fill and copy commands.
 * The list is hashed, and Replay sends it to SDL only when the hash changed or something forced a
 * redraw. Discs, art and rendered texts are cached as textures stamped with the frame that last
 * used them; Sweep drops the stale ones. Commands hold bare texture pointers, so a texture must
 * live until the replay. Read takes pixels from the kept copy or the offscreen surface.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/render/SdlLibraries.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

// Frames between sweeps of the caches, and how long an unused entry is kept.
constexpr std::uint64_t c_sweepEvery = 60;
constexpr std::uint64_t c_keepUnused = 300;
// The look's corner radius for rounded shapes without one of their own.
constexpr float c_roundedShare = 0.18f;

// Returns a reference to the pointer, so the constructor and destructor can replace the current
// renderer through it.
Renderer*& CurrentStore() noexcept
{
    static Renderer* s_current = nullptr;
    return s_current;
}

// The negated test also sends NaN to 0. Between the ends it rounds to nearest: 0.5 gives 127.5 and
// so 128, while 0.001 gives 0.255 and so 0, which callers treat as invisible.
std::uint8_t ToByte(float fraction) noexcept
{
    if (!(fraction > 0.0f))
        return 0;
    if (fraction >= 1.0f)
        return 255;
    return static_cast<std::uint8_t>(std::lround(fraction * 255.0f));
}

// NaN and both infinities become 0, because std::clamp lets NaN through and std::lround has no
// defined result for it. A NaN can arise in DrawTree: under a parent scaled to zero, the parent's
// size in units is 0 / 0.
float Finite(float value) noexcept
{
    return std::isfinite(value) ? value : 0.0f;
}

// Packs to 0xRRGGBB, the low 24 bits of an ARGB8888 pixel. Alpha is left out on purpose: it is
// applied when copying, so one cached texture serves every step of a fade.
std::uint32_t Rgb(SDL_Color colour) noexcept
{
    return (static_cast<std::uint32_t>(colour.r) << 16) | (static_cast<std::uint32_t>(colour.g) << 8) | colour.b;
}

// Textures carry their colour, so they are drawn unmodulated but for alpha: the software
// renderer's fast blending path.
SDL_Color AlphaOnly(std::uint8_t alpha) noexcept
{
    return {255, 255, 255, alpha};
}

// The result depends on the order of the calls, so a rectangle at (3, 5) and one at (5, 3) are
// mixed to different seeds in general. Both key hashes and the frame signature build on this.
std::size_t Mix(std::size_t seed, std::size_t value) noexcept
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

// False when the two share no area, which includes either one being empty; callers then draw
// nothing.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) noexcept
{
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

} // namespace

// Mixes in the same seven fields that TextKeyEqual::Same compares. A field added to the key has to
// go into both: left out of Same, two different texts would share one texture.
std::size_t Renderer::TextKeyHash::operator()(const TextKeyView& key) const noexcept
{
    std::size_t seed = std::hash<std::string_view>{}(key.text);
    seed = Mix(seed, static_cast<std::size_t>(key.face));
    seed = Mix(seed, static_cast<std::size_t>(key.pixelSize));
    seed = Mix(seed, static_cast<std::size_t>(key.wrapWidth));
    seed = Mix(seed, static_cast<std::size_t>(key.align));
    seed = Mix(seed, static_cast<std::size_t>(key.rgb));
    return Mix(seed, static_cast<std::size_t>(key.spacing));
}

// The integers come first and the text last, so a difference in size or colour is found without
// comparing strings.
bool Renderer::TextKeyEqual::Same(const TextKeyView& a, const TextKeyView& b) noexcept
{
    return a.face == b.face && a.pixelSize == b.pixelSize && a.wrapWidth == b.wrapWidth && a.align == b.align &&
           a.rgb == b.rgb && a.spacing == b.spacing && a.text == b.text;
}

// Width and height are part of the key because art is rasterised at its exact drawn size, and the
// tint because it is multiplied into the pixels. Alpha is not, as it is applied on each copy.
std::size_t Renderer::ArtKeyHash::operator()(const ArtKeyView& key) const noexcept
{
    std::size_t seed = std::hash<std::string_view>{}(key.name);
    seed = Mix(seed, static_cast<std::size_t>(key.width));
    seed = Mix(seed, static_cast<std::size_t>(key.rgb));
    return Mix(seed, static_cast<std::size_t>(key.height));
}

// Draws to a target the caller owns: with a null surface the destructor leaves `target` alone, and
// Read can answer only from a kept frame.
Renderer::Renderer(SDL_Renderer* target) : Renderer(target, nullptr) {}

// With a surface, this object owns both it and the target. The renderer becomes the current one
// and remembers the one before it, so nested renderers should be destroyed in the reverse order of
// their making.
Renderer::Renderer(SDL_Renderer* target, SDL_Surface* surface)
    : m_target(target), m_surface(surface), m_previous(CurrentStore())
{
    CurrentStore() = this;
    OutputSize(m_outputWidth, m_outputHeight);
    m_viewport = Viewport::ForOutput(m_outputWidth, m_outputHeight);
}

// Sizes below 1 are raised to 1. The software renderer draws straight into the surface, so the
// surface has to outlive it; on success both pass to the Renderer, and on failure `error` holds
// SDL's text and nothing is left allocated.
std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string& error)
{
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    if (target == nullptr) {
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(target, surface));
}

// Textures go first because they belong to the SDL renderer, and destroying that would free them
// as well. The surface goes after the renderer that draws into it.
Renderer::~Renderer()
{
    DropTextures();
    if (m_kept != nullptr)
        SDL_FreeSurface(m_kept);
    if (m_surface != nullptr) {
        SDL_DestroyRenderer(m_target);
        SDL_FreeSurface(m_surface);
    }
    // Only the current renderer hands back to its predecessor; one destroyed while another is
    // current leaves that other in place.
    if (CurrentStore() == this)
        CurrentStore() = m_previous;
}

Renderer* Renderer::Current() noexcept
{
    return CurrentStore();
}

// Never answers from the cached size. If SDL fails, both values are set back to 1, since one may
// already have been written, so the viewport is computed from a non-zero size.
void Renderer::OutputSize(int& width, int& height) const
{
    width = 1;
    height = 1;
    if (m_surface != nullptr) {
        width = m_surface->w;
        height = m_surface->h;
        return;
    }
    if (SDL_GetRendererOutputSize(m_target, &width, &height) != 0) {
        width = 1;
        height = 1;
    }
}

// Asks for the size afresh, unlike m_viewport, which stays as the last DrawFrame set it. The two
// can differ between a resize and the next frame.
Viewport Renderer::CurrentViewport() const
{
    int width = 1;
    int height = 1;
    OutputSize(width, height);
    return Viewport::ForOutput(width, height);
}

// Makes the new surface and renderer before touching the old ones, so a failure leaves the old
// picture and caches usable. The cached textures belong to the old SDL renderer and cannot be
// carried over; they are made again as the next frame asks for them.
bool Renderer::ResizeOffscreen(int width, int height)
{
    if (m_surface == nullptr)
        return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
        return false;
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    if (target == nullptr) {
        SDL_FreeSurface(surface);
        return false;
    }
    DropTextures();
    SDL_DestroyRenderer(m_target);
    SDL_FreeSurface(m_surface);
    m_target = target;
    m_surface = surface;
    m_invalid = true;
    return true;
}

// Leaves m_commands with pointers to destroyed textures, which is harmless only because DrawFrame
// clears the list before recording and replaying. The next frame is forced, since new textures may
// land at the old addresses and give an unchanged signature.
void Renderer::DropTextures()
{
    for (auto& [diameter, cached] : m_discs) {
        if (cached.texture != nullptr)
            SDL_DestroyTexture(cached.texture);
    }
    for (auto& [key, cached] : m_texts) {
        if (cached.texture != nullptr)
            SDL_DestroyTexture(cached.texture);
    }
    for (auto& [key, cached] : m_arts) {
        if (cached.texture != nullptr)
            SDL_DestroyTexture(cached.texture);
    }
    m_discs.clear();
    m_texts.clear();
    m_arts.clear();
    m_invalid = true;
}

// Closes even the fonts used in this frame by sweeping as if from the future: at frame 1000 it
// passes 1301 with an age of 300, so every font last used before 1001 goes.
void Renderer::ReleaseCaches()
{
    DropTextures();
    m_fonts.Sweep(m_frame + c_keepUnused + 1, c_keepUnused);
}

// Returns whether anything was drawn, so false means the output still shows this same picture. The
// order matters: size and viewport first, then recording, the signature, the replay, the kept
// copy, and the sweep last.
bool Renderer::DrawFrame()
{
    // Advanced before recording, because cache entries are stamped with it and Read compares it
    // with m_keptFrame.
    ++m_frame;
    m_stats = {};
    OutputSize(m_outputWidth, m_outputHeight);
    m_viewport = Viewport::ForOutput(m_outputWidth, m_outputHeight);
    // Has to precede the recording: DrawTree takes each canvas's rectangle from Canvas::ScreenSize
    // and its scale from ScaleFactor.
    Canvas::SetScreenSize({static_cast<float>(m_viewport.width), static_cast<float>(m_viewport.height)});

    // Record the frame, then draw it only when it differs from the one on the output.
    m_commands.clear();
    // Replay starts without a clip, so the recorded state must start that way too; otherwise
    // SetClip could skip a clip the new list needs.
    m_recordedClip.reset();
    Command clear;
    clear.kind = Command::Kind::Clear;
    clear.colour = {ToByte(m_clear.r), ToByte(m_clear.g), ToByte(m_clear.b), 255};
    m_commands.push_back(clear);
    // Canvases in scene order, worked out again only when the enabled ones change.
    if (Canvas::EnabledVersion() != m_canvasVersion) {
        m_canvasVersion = Canvas::EnabledVersion();
        m_canvases.clear();
        for (Canvas* canvas : GameObject::FindObjectsOfType<Canvas>()) {
            if (canvas->isActiveAndEnabled() && !canvas->IsNested())
                m_canvases.emplace_back(*canvas);
        }
    }
    for (std::size_t i = 0; i < m_canvases.size(); ++i) {
        const Canvas* canvas = m_canvases[i].Get();
        // Checked again for each frame, as the list is rebuilt only on a version change and a
        // canvas may have gone or changed since.
        if (canvas == nullptr || !canvas->isActiveAndEnabled() || canvas->IsNested())
            continue;
        // The empty placement is never used: the node carries a Canvas, so DrawTree replaces it
        // with the whole screen.
        DrawTree(canvas->gameObject(), {}, 1.0f, nullptr);
    }

    const std::uint64_t signature = Signature();
    // Three things force a draw. An upload, a swept texture or a resize sets m_invalid, because
    // texture addresses or the target may have changed. A requested copy needs the pixels drawn
    // now. Otherwise a different signature decides.
    const bool draw = m_invalid || m_keepNext || signature != m_signature;
    m_signature = signature;
    // Cleared before the sweep below, which may set it again for the next frame. Uploads made
    // while recording this frame have already been counted.
    m_invalid = false;
    if (draw)
        Replay();

    // The request is used up even when the copy fails, so a failure is logged once and not on each
    // later frame. The surface is reused while the output size stays the same.
    if (m_keepNext) {
        m_keepNext = false;
        if (m_kept != nullptr && (m_kept->w != m_outputWidth || m_kept->h != m_outputHeight)) {
            SDL_FreeSurface(m_kept);
            m_kept = nullptr;
        }
        if (m_kept == nullptr)
            m_kept = SDL_CreateRGBSurfaceWithFormat(0, m_outputWidth, m_outputHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        if (m_kept != nullptr &&
            SDL_RenderReadPixels(m_target, nullptr, SDL_PIXELFORMAT_ARGB8888, m_kept->pixels, m_kept->pitch) == 0) {
            // Set only after a successful read, so Read never takes an older picture for this
            // frame's.
            m_keptFrame = m_frame;
        } else {
            Console::Error(std::string("Renderer: cannot keep the frame: ") + SDL_GetError());
        }
    }
    // After the replay, so no texture is destroyed while a command still waits to copy it.
    if (m_frame % c_sweepEvery == 0)
        Sweep();
    return draw;
}

// Textures enter by address, not by content. That is enough because a cached texture's pixels are
// never changed after Upload; only its colour and alpha modulation vary, and those come from the
// command's colour, which is mixed in.
std::uint64_t Renderer::Signature() const noexcept
{
    std::size_t seed = Mix(static_cast<std::size_t>(m_outputWidth), static_cast<std::size_t>(m_outputHeight));
    const auto mixRect = [&seed](const SDL_Rect& rect) {
        // Through uint32 first, so that -1 becomes 4294967295 and is not sign-extended over the
        // upper half of the seed.
        seed = Mix(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(rect.x)));
        seed = Mix(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(rect.y)));
        seed = Mix(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(rect.w)));
        seed = Mix(seed, static_cast<std::size_t>(static_cast<std::uint32_t>(rect.h)));
    };
    for (const Command& command : m_commands) {
        seed = Mix(seed, static_cast<std::size_t>(command.kind));
        seed = Mix(seed, (static_cast<std::size_t>(command.colour.r) << 24) | (static_cast<std::size_t>(command.colour.g) << 16) |
                             (static_cast<std::size_t>(command.colour.b) << 8) | command.colour.a);
        seed = Mix(seed, reinterpret_cast<std::uintptr_t>(command.texture));
        seed = Mix(seed, command.hasSource ? 1u : 0u);
        mixRect(command.target);
        mixRect(command.source);
    }
    return seed;
}

// Plays the list in order, so later commands land on top. It changes neither the caches nor the
// list, and leaves the target without a clip for whoever draws next.
void Renderer::Replay()
{
    SDL_RenderSetClipRect(m_target, nullptr);
    // A window-filling opaque background right after the clear makes the clear needless.
    const bool covered = m_commands.size() > 1 && m_commands[1].kind == Command::Kind::Fill &&
                         m_commands[1].colour.a == 255 && m_commands[1].target.x <= 0 && m_commands[1].target.y <= 0 &&
                         m_commands[1].target.x + m_commands[1].target.w >= m_outputWidth &&
                         m_commands[1].target.y + m_commands[1].target.h >= m_outputHeight;
    for (const Command& command : m_commands) {
        switch (command.kind) {
        case Command::Kind::Clear:
            // The covering fill is looked for only at index 1. A clip recorded before it would
            // take that place, so a fill found there is known to be unclipped.
            if (covered)
                break;
            SDL_SetRenderDrawBlendMode(m_target, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(m_target, command.colour.r, command.colour.g, command.colour.b, 255);
            SDL_RenderClear(m_target);
            SDL_SetRenderDrawBlendMode(m_target, SDL_BLENDMODE_BLEND);
            break;
        case Command::Kind::Clip:
            // In a Clip command `hasSource` means that there is a clip, and `target` holds it;
            // without it clipping is switched off.
            SDL_RenderSetClipRect(m_target, command.hasSource ? &command.target : nullptr);
            break;
        case Command::Kind::Fill:
            // An opaque fill replaces what is below: the same pixels as blending, much faster
            // on the software renderer.
            SDL_SetRenderDrawBlendMode(m_target, command.colour.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(m_target, command.colour.r, command.colour.g, command.colour.b, command.colour.a);
            SDL_RenderFillRect(m_target, &command.target);
            break;
        case Command::Kind::Copy:
            // Set on every copy because a texture keeps its modulation and is shared: the same
            // text may be drawn twice in one frame with different opacity.
            SDL_SetTextureColorMod(command.texture, command.colour.r, command.colour.g, command.colour.b);
            SDL_SetTextureAlphaMod(command.texture, command.colour.a);
            SDL_RenderCopy(m_target, command.texture, command.hasSource ? &command.source : nullptr, &command.target);
            break;
        }
    }
    SDL_RenderSetClipRect(m_target, nullptr);
    // SDL may queue its draw calls; this carries them out now, so the offscreen surface holds the
    // finished frame.
    SDL_RenderFlush(m_target);
}

// The rectangles are copied into the command, so callers may pass locals, but the texture is only
// pointed to. A null `source` means the whole texture.
void Renderer::Copy(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& target, SDL_Color tint)
{
    Command command;
    command.kind = Command::Kind::Copy;
    command.texture = texture;
    command.colour = tint;
    command.target = target;
    if (source != nullptr) {
        command.hasSource = true;
        command.source = *source;
    }
    m_commands.push_back(command);
}

// Draws a node, then its children in order, so children cover their parent and later siblings
// cover earlier ones. Placement, alpha and clip are inherited downwards; an inactive or fully
// transparent node, or an empty mask, ends the walk for its whole subtree.
void Renderer::DrawTree(const GameObject& node, const Placement& parent, float parentAlpha, const SDL_Rect* clip)
{
    if (!node.activeSelf())
        return;
    Placement here;
    // A node with a Canvas, nested or not, ignores its parent's placement and starts again from
    // the whole screen with its own scale. Alpha and clip still carry over.
    if (const Canvas* canvas = node.GetComponent<Canvas>()) {
        const float scale = canvas->ScaleFactor();
        here = {{{0.0f, 0.0f}, Canvas::ScreenSize()}, {scale, scale}};
    } else {
        // The same placement as RectTransform::ScreenRectOf, worked out top-down.
        const Vector2 parentUnits{parent.screen.size.x / parent.pixelsPerUnit.x,
                                  parent.screen.size.y / parent.pixelsPerUnit.y};
        // Without a RectTransform the node fills its parent and scales about its centre.
        Rect local{{0.0f, 0.0f}, parentUnits};
        Vector2 pivot{0.5f, 0.5f};
        if (const RectTransform* rect = node.GetComponent<RectTransform>()) {
            local = rect->LocalRect(parentUnits);
            pivot = rect->pivot();
        }
        // Scaling happens about the pivot. With a parent at the origin and 1 pixel per unit, a
        // rectangle at (100, 100) of size 200 x 50, centre pivot and scale 2 has its pivot at
        // (200, 125) and size 400 x 100, so it starts at (0, 75). The offset uses the parent's
        // scale; only the size uses the node's own.
        const Vector3& scale = node.transform().localScale;
        const Vector2 pixelsPerUnit = parent.pixelsPerUnit * Vector2{scale.x, scale.y};
        const Vector2 pivotOnScreen = parent.screen.min + (local.min + local.size * pivot) * parent.pixelsPerUnit;
        const Vector2 size = local.size * pixelsPerUnit;
        here = {{pivotOnScreen - size * pivot, size}, pixelsPerUnit};
    }

    float alpha = parentAlpha;
    // Clamped so that a group can fade its subtree but never brighten it. Nested groups multiply:
    // 0.5 inside 0.5 gives 0.25.
    if (const CanvasGroup* group = node.GetComponent<CanvasGroup>(); group != nullptr && group->enabled())
        alpha *= std::clamp(Finite(group->alpha()), 0.0f, 1.0f);
    if (ToByte(alpha) == 0)
        return;

    // Declared at this level because `clip` may point to it while the children are drawn. SetClip
    // copies the rectangle, so no command refers to it afterwards.
    SDL_Rect clipped;
    if (const RectMask* mask = node.GetComponent<RectMask>(); mask != nullptr && mask->enabled()) {
        const Pixels pixels = ToPixels(here.screen);
        const SDL_Rect own{pixels.x0, pixels.y0, std::max(0, pixels.Width()), std::max(0, pixels.Height())};
        // Nested masks can only narrow the area. The mask also clips the node's own image and
        // text, not just its children.
        if (clip != nullptr) {
            if (!Intersect(*clip, own, clipped))
                return;
        } else {
            if (own.w <= 0 || own.h <= 0)
                return;
            clipped = own;
        }
        clip = &clipped;
    }

    // DrawImage sets the clip itself, since a window-filling image is drawn without one; for text
    // it is set here.
    if (const Image* image = node.GetComponent<Image>(); image != nullptr && image->enabled())
        DrawImage(*image, here, alpha, clip);
    if (const Text* text = node.GetComponent<Text>(); text != nullptr && text->enabled()) {
        SetClip(clip);
        DrawText(*text, here, alpha);
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        DrawTree(node.Child(i), here, alpha, clip);
}

// Turns a rectangle with y upwards from the bottom into output pixels with y downwards. In a
// viewport at y 60 and 960 high, bottom 100 and top 150 become y1 = 920 and y0 = 870. Edges are
// rounded rather than sizes, so neighbours sharing an edge leave no gap. Taking min and max keeps
// flipped, negatively scaled rectangles in order, and the clamp keeps the values within int.
Renderer::Pixels Renderer::ToPixels(const Rect& screen) const noexcept
{
    const float left = Finite(screen.min.x);
    const float bottom = Finite(screen.min.y);
    const float right = Finite(screen.min.x + screen.size.x);
    const float top = Finite(screen.min.y + screen.size.y);
    const auto round = [](float value) {
        return static_cast<int>(std::lround(std::clamp(value, -1.0e6f, 1.0e6f)));
    };
    Pixels pixels;
    pixels.x0 = m_viewport.x + round(std::min(left, right));
    pixels.x1 = m_viewport.x + round(std::max(left, right));
    pixels.y0 = m_viewport.y + m_viewport.height - round(std::max(bottom, top));
    pixels.y1 = m_viewport.y + m_viewport.height - round(std::min(bottom, top));
    return pixels;
}

// Records a clip only when it differs from the last one recorded. Nothing restores a clip after a
// subtree; each draw states the one it needs, and equal requests cost no command.
void Renderer::SetClip(const SDL_Rect* clip)
{
    const bool same = clip == nullptr ? !m_recordedClip.has_value()
                                      : m_recordedClip.has_value() && SDL_RectEquals(clip, &*m_recordedClip) == SDL_TRUE;
    if (same)
        return;
    Command command;
    command.kind = Command::Kind::Clip;
    if (clip != nullptr) {
        command.hasSource = true;
        command.target = *clip;
        m_recordedClip = *clip;
    } else {
        m_recordedClip.reset();
    }
    m_commands.push_back(command);
}

// Draws shapes from fills and disc pieces, and named art from a cached texture. Nothing is
// recorded when the combined alpha rounds to 0, the fill is 0 or NaN, or the rectangle is empty.
void Renderer::DrawImage(const Image& image, const Placement& placement, float alpha, const SDL_Rect* clip)
{
    const Colour& colour = image.colour();
    const SDL_Color tint{ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(Finite(colour.a) * alpha)};
    if (tint.a == 0)
        return;
    const float fill = image.fillAmount();
    if (!(fill > 0.0f))
        return;
    // A window-filling image takes the whole output, margins outside the viewport included, and so
    // ignores both its placement and any mask.
    Pixels pixels = image.fillWindow() ? Pixels{0, 0, m_outputWidth, m_outputHeight} : ToPixels(placement.screen);
    const int width = pixels.Width();
    const int height = pixels.Height();
    if (width <= 0 || height <= 0)
        return;
    SetClip(image.fillWindow() ? nullptr : clip);
    ++m_stats.images;
    // The fill grows from the left edge: 0.25 of a width of 200 shows 50 pixels.
    const int filled = fill >= 1.0f ? width : static_cast<int>(std::lround(static_cast<float>(width) * fill));
    if (filled <= 0)
        return;

    const std::string& sprite = image.sprite();
    const int shortSide = std::min(width, height);
    // Stays negative for names that are not shapes, which sends them to Art below. An empty name
    // is a plain rectangle, with rounding if a radius is set.
    float radius = -1.0f;
    if (sprite.empty())
        radius = std::max(0.0f, Finite(image.cornerRadius())) * placement.pixelsPerUnit.x;
    else if (sprite == Image::c_shapeRounded)
        radius = image.cornerRadius() > 0.0f ? Finite(image.cornerRadius()) * placement.pixelsPerUnit.x
                                             : c_roundedShare * static_cast<float>(shortSide);
    else if (sprite == Image::c_shapePill || sprite == Image::c_shapeCircle)
        radius = static_cast<float>(shortSide) * 0.5f;

    if (radius >= 0.0f) {
        // The cap keeps opposite corners from overlapping: a circle 41 pixels wide has radius
        // 20.5, which rounds to 21 and is brought back to 20.
        const int corner = std::min(static_cast<int>(std::lround(radius)), shortSide / 2);
        if (filled >= width) {
            FillRoundedRect(pixels, corner, tint);
        } else if (filled >= 2 * corner) {
            // Wide enough for both ends, so a partly filled bar keeps a rounded right end as it
            // grows.
            FillRoundedRect({pixels.x0, pixels.y0, pixels.x0 + filled, pixels.y1}, corner, tint);
        } else {
            // Too short for both rounded ends: the shape's left end, cut off.
            const SDL_Rect cut{pixels.x0, pixels.y0, filled, height};
            // A pill of 200 x 40 has corner 20; filled to 15 pixels it cannot hold both ends, so a
            // 40-pixel-wide shape is recorded under a clip 15 wide. The clip is first cut with the
            // inherited one, so a mask still holds.
            SDL_Rect inside = cut;
            if (clip == nullptr || Intersect(*clip, cut, inside)) {
                SetClip(&inside);
                FillRoundedRect({pixels.x0, pixels.y0, pixels.x0 + std::min(width, 2 * corner), pixels.y1}, corner, tint);
            }
            SetClip(clip);
        }
        return;
    }

    // Asked for at full width even when partly filled, so a moving bar reuses one texture;
    // `source` then cuts off the right part without squeezing the picture.
    Cached* art = Art(sprite, width, height, Rgb(tint));
    if (art == nullptr || art->texture == nullptr)
        return;
    const SDL_Rect source{0, 0, filled, height};
    const SDL_Rect target{pixels.x0, pixels.y0, filled, height};
    Copy(art->texture, &source, target, AlphaOnly(tint.a));
}

// Empty rectangles are dropped here, so callers need not check: for a pill the middle band of
// FillRoundedRect has no height.
void Renderer::FillRect(const Pixels& pixels, SDL_Color colour)
{
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        return;
    Command command;
    command.kind = Command::Kind::Fill;
    command.colour = colour;
    command.target = {pixels.x0, pixels.y0, pixels.Width(), pixels.Height()};
    m_commands.push_back(command);
}

// Puts a rounded rectangle together from four quarters of one cached disc and three plain fills.
// Size changes with the same corner need no new texture.
void Renderer::FillRoundedRect(const Pixels& pixels, int radius, SDL_Color colour)
{
    const int width = pixels.Width();
    const int height = pixels.Height();
    if (width <= 0 || height <= 0)
        return;
    const int corner = std::clamp(radius, 0, std::min(width, height) / 2);
    if (corner == 0) {
        FillRect(pixels, colour);
        return;
    }
    // Allows for the odd size: a 41-pixel square has corner 20, and 40 >= 40 selects a disc of 41.
    // Quarters of a 40-pixel disc would leave a one-pixel cross between them.
    if (width == height && 2 * corner >= width - 1) {
        // A whole circle, odd sizes included.
        Cached* disc = Disc(width, Rgb(colour));
        if (disc == nullptr)
            return;
        Copy(disc->texture, nullptr, {pixels.x0, pixels.y0, width, height}, AlphaOnly(colour.a));
        return;
    }
    Cached* disc = Disc(2 * corner, Rgb(colour));
    if (disc == nullptr)
        return;
    const int r = corner;
    const SDL_Rect quarters[4][2] = {
        {{0, 0, r, r}, {pixels.x0, pixels.y0, r, r}},
        {{r, 0, r, r}, {pixels.x1 - r, pixels.y0, r, r}},
        {{0, r, r, r}, {pixels.x0, pixels.y1 - r, r, r}},
        {{r, r, r, r}, {pixels.x1 - r, pixels.y1 - r, r, r}},
    };
    // No two pieces overlap, as a translucent colour would be blended twice there. For 100 x 60
    // with corner 10, the quarters cover 400 pixels and the fills 800 + 4000 + 800, together
    // exactly 6000.
    for (const auto& quarter : quarters)
        Copy(disc->texture, &quarter[0], quarter[1], AlphaOnly(colour.a));
    // The cross between the corners, in three pieces that do not overlap.
    FillRect({pixels.x0 + r, pixels.y0, pixels.x1 - r, pixels.y0 + r}, colour);
    FillRect({pixels.x0, pixels.y0 + r, pixels.x1, pixels.y1 - r}, colour);
    FillRect({pixels.x0 + r, pixels.y1 - r, pixels.x1 - r, pixels.y1}, colour);
}

// Null when the diameter is out of range or the texture could not be made. A failure is cached
// too, as a null texture, so it is not tried and logged again on each frame while it stays in use.
Renderer::Cached* Renderer::Disc(int diameter, std::uint32_t rgb)
{
    if (diameter <= 0 || diameter > ArtLibrary::c_maxSide)
        return nullptr;
    // The colour takes the low 24 bits and the diameter those above, so no two pairs share a key
    // as long as `rgb` has no higher bits set.
    const std::uint64_t key = (static_cast<std::uint64_t>(diameter) << 24) | rgb;
    if (auto found = m_discs.find(key); found != m_discs.end()) {
        found->second.lastUsed = m_frame;
        return found->second.texture != nullptr ? &found->second : nullptr;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, diameter, diameter, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = nullptr;
    if (surface != nullptr) {
        // Coverage of each pixel by the circle, from its centre's distance to the rim.
        const double centre = diameter * 0.5;
        for (int y = 0; y < diameter; ++y) {
            // The pitch counts bytes, so the row is found through a byte pointer before it is read
            // as 32-bit pixels.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (int x = 0; x < diameter; ++x) {
                const double dx = x + 0.5 - centre;
                const double dy = y + 0.5 - centre;
                // Gives a soft rim about one pixel wide. For diameter 10, pixel (0, 5) lies 4.53
                // from the centre, so its coverage is 5.5 - 4.53 = 0.97 and its alpha 248; pixel
                // (0, 0) lies 6.36 away and gets 0.
                const double coverage = std::clamp(centre + 0.5 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
                const auto alpha = static_cast<std::uint32_t>(std::lround(coverage * 255.0));
                row[x] = (alpha << 24) | rgb;
            }
        }
        texture = Upload(surface);
        SDL_FreeSurface(surface);
    }
    Cached& cached = m_discs[key];
    cached = {texture, diameter, diameter, m_frame};
    return texture != nullptr ? &cached : nullptr;
}

// The returned entry may hold a null texture, which the caller checks: a name that cannot be
// rasterised is remembered like any other, so it is not tried on each frame. The lookup uses a
// view; the name is copied only for a new entry.
Renderer::Cached* Renderer::Art(std::string_view name, int width, int height, std::uint32_t rgb)
{
    const ArtKeyView key{name, width, height, rgb};
    if (auto found = m_arts.find(key); found != m_arts.end()) {
        found->second.lastUsed = m_frame;
        return &found->second;
    }
    SDL_Texture* texture = nullptr;
    if (SDL_Surface* surface = m_art.Rasterise(name, width, height)) {
        // The tint multiplies the art's colours.
        const std::uint32_t tintR = (rgb >> 16) & 0xffu;
        const std::uint32_t tintG = (rgb >> 8) & 0xffu;
        const std::uint32_t tintB = rgb & 0xffu;
        // White would leave each colour as it is, so the loop is skipped. Otherwise 200 tinted by
        // 128 becomes 200 * 128 / 255 = 100, rounded down; the art's own alpha is kept.
        if (rgb != 0xffffffu) {
            for (int y = 0; y < surface->h; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * surface->pitch);
                for (int x = 0; x < surface->w; ++x) {
                    const std::uint32_t pixel = row[x];
                    const std::uint32_t r = ((pixel >> 16) & 0xffu) * tintR / 255u;
                    const std::uint32_t g = ((pixel >> 8) & 0xffu) * tintG / 255u;
                    const std::uint32_t b = (pixel & 0xffu) * tintB / 255u;
                    row[x] = (pixel & 0xff000000u) | (r << 16) | (g << 8) | b;
                }
            }
        }
        texture = Upload(surface);
        SDL_FreeSurface(surface);
        ++m_stats.artRasters;
    }
    auto [at, added] =
        m_arts.emplace(ArtKey{std::string(name), width, height, rgb}, Cached{texture, width, height, m_frame});
    return &at->second;
}

// Copies the pixels into a texture; the surface stays the caller's to free. Failure is logged and
// answered with null, which the callers store in their caches.
SDL_Texture* Renderer::Upload(SDL_Surface* surface)
{
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_target, surface);
    if (texture == nullptr) {
        Console::Error(std::string("Renderer: cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // A new texture may reuse a freed one's address: the signature cannot tell them apart.
    m_invalid = true;
    return texture;
}

// Finds or renders the text's texture, then places it in the widget's rectangle. Text that is
// empty, invisible or under 2 pixels high is skipped before any font work.
void Renderer::DrawText(const Text& text, const Placement& placement, float alpha)
{
    const std::string& content = text.text();
    if (content.empty())
        return;
    const Colour& colour = text.colour();
    const std::uint8_t opacity = ToByte(Finite(colour.a) * alpha);
    if (opacity == 0)
        return;
    const Pixels pixels = ToPixels(placement.screen);
    const int pixelSize = static_cast<int>(std::lround(std::clamp(Finite(text.fontSize()) * placement.pixelsPerUnit.y,
                                                                  0.0f, static_cast<float>(ArtLibrary::c_maxSide))));
    if (pixelSize < 2)
        return;
    ++m_stats.texts;
    const int align = static_cast<int>(text.alignment());
    const std::uint32_t rgb = (static_cast<std::uint32_t>(ToByte(colour.r)) << 16) |
                              (static_cast<std::uint32_t>(ToByte(colour.g)) << 8) | ToByte(colour.b);
    // A wrap width of 0 means no wrapping, so a wrapping text gets at least 1. Spacing is held in
    // hundredths, 1.2 as 120, to compare exactly. Only the column of the alignment is included:
    // the row moves the texture but does not change it. Opacity is left out for the same reason.
    const TextKeyView key{content,
                          m_fonts.FaceId(text.font()),
                          pixelSize,
                          text.wrap() ? std::max(1, pixels.Width()) : 0,
                          align % 3,
                          rgb,
                          static_cast<int>(std::lround(std::clamp(Finite(text.lineSpacing()), 0.0f, 10.0f) * 100.0f))};
    Cached* rendered = nullptr;
    if (auto found = m_texts.find(key); found != m_texts.end()) {
        found->second.lastUsed = m_frame;
        rendered = &found->second;
    } else {
        rendered = RenderedText(text, key);
    }
    if (rendered == nullptr || rendered->texture == nullptr)
        return;

    // The alignment counts along rows of three: 5 is row 1, column 2, so middle and right.
    const int column = align % 3;
    const int row = align / 3;
    // Floor keeps the rounding in one direction when the text is wider than its box: 100 - 105
    // gives -2.5 and so -3, where integer division would give -2.
    const int x = column == 0 ? pixels.x0
                  : column == 1 ? pixels.x0 + static_cast<int>(std::floor((pixels.Width() - rendered->width) / 2.0))
                                : pixels.x1 - rendered->width;
    const int y = row == 0 ? pixels.y0
                  : row == 1 ? pixels.y0 + static_cast<int>(std::floor((pixels.Height() - rendered->height) / 2.0))
                             : pixels.y1 - rendered->height;
    Copy(rendered->texture, nullptr, {x, y, rendered->width, rendered->height}, AlphaOnly(opacity));
}

// Lays out and draws a text into a new texture and caches it under `key`. It works in member
// buffers (m_plain, m_spans, m_lines, m_visual, m_piece) that are overwritten by each call, so it
// must not be entered again while running.
Renderer::Cached* Renderer::RenderedText(const Text& text, const TextKeyView& key)
{
    ++m_stats.textRenders;
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    // The face that has every character of the text (the widget's own when it does).
    const int face = m_fonts.FaceFor(key.face, key.text, m_frame);
    if (TTF_Font* font = m_fonts.Get(face, key.pixelSize, m_frame)) {
        // Full alpha here, because the widget's opacity is applied when the texture is copied;
        // using it here as well would fade the text twice.
        const Colour base{text.colour().r, text.colour().g, text.colour().b, 1.0f};
        TextLayout::ParseRichText(key.text, text.richText(), base, m_plain, m_spans);
        const auto measure = [this, font](std::string_view piece) {
            if (piece.empty())
                return 0;
            // SDL_ttf needs a terminated string, which a view into the middle of the text is not.
            m_piece.assign(piece);
            int w = 0;
            int h = 0;
            return TTF_SizeUTF8(font, m_piece.c_str(), &w, &h) == 0 ? w : 0;
        };
        TextLayout::BreakLines(m_plain, key.wrapWidth, measure, m_lines);
        // Right-to-left lines of one colour are drawn whole, in their visual order.
        m_visual.resize(m_lines.size());
        for (std::size_t index = 0; index < m_lines.size(); ++index) {
            TextLine& line = m_lines[index];
            m_visual[index].clear();
            // Limited to a single span, since reordering the characters would break the match
            // between spans and byte positions. The width is measured again on the reordered text,
            // as that is what gets drawn.
            if (m_spans.size() == 1 &&
                TextLayout::VisualOrder(std::string_view(m_plain).substr(line.begin, line.end - line.begin),
                                        m_visual[index]))
                line.width = measure(m_visual[index]);
        }
        // A line skip of 30 with spacing 120 gives steps of 36. With a font height of 32, three
        // lines then take 32 + 2 * 36 = 104 pixels.
        const int step = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * key.spacing / 100.0)));
        int widest = 1;
        for (const TextLine& line : m_lines)
            widest = std::max(widest, line.width);
        width = widest;
        height = TTF_FontHeight(font) + step * static_cast<int>(m_lines.size() - 1);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, std::max(height, 1), 32, SDL_PIXELFORMAT_ARGB8888);
        if (surface != nullptr) {
            SDL_FillRect(surface, nullptr, 0);
            for (std::size_t index = 0; index < m_lines.size(); ++index) {
                const TextLine& line = m_lines[index];
                // Lines are aligned against the widest one, not the widget: in a texture 100 wide,
                // a line of 60 starts at 20 when centred and 40 when right-aligned. DrawText
                // aligns the whole texture.
                const int lineX = key.align == 0 ? 0 : key.align == 1 ? (width - line.width) / 2 : width - line.width;
                const int lineY = step * static_cast<int>(index);
                if (!m_visual[index].empty()) {
                    const Colour& colour = m_spans.front().colour;
                    const SDL_Color ink{ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a)};
                    if (SDL_Surface* piece = TTF_RenderUTF8_Blended(font, m_visual[index].c_str(), ink)) {
                        // Copies the glyphs with their alpha. Blending onto the transparent
                        // surface would multiply the colour by alpha here and once more on the
                        // screen, darkening the edges.
                        SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
                        SDL_Rect at{lineX, lineY, piece->w, piece->h};
                        SDL_BlitSurface(piece, nullptr, surface, &at);
                        SDL_FreeSurface(piece);
                    }
                    continue;
                }
                for (const TextSpan& span : m_spans) {
                    // The part of the span on this line: for a line of bytes 10 to 30 and a span
                    // of 18 to 40 it is 18 to 30, shifted right by the width of bytes 10 to 18.
                    const std::size_t begin = std::max(span.begin, line.begin);
                    const std::size_t end = std::min(span.end, line.end);
                    if (begin >= end)
                        continue;
                    const int offset =
                        begin > line.begin ? measure(std::string_view(m_plain).substr(line.begin, begin - line.begin)) : 0;
                    // Filled only after the offset is known, because `measure` overwrites m_piece.
                    m_piece.assign(std::string_view(m_plain).substr(begin, end - begin));
                    const SDL_Color ink{ToByte(span.colour.r), ToByte(span.colour.g), ToByte(span.colour.b),
                                        ToByte(span.colour.a)};
                    SDL_Surface* piece = TTF_RenderUTF8_Blended(font, m_piece.c_str(), ink);
                    if (piece == nullptr)
                        continue;
                    SDL_SetSurfaceBlendMode(piece, SDL_BLENDMODE_NONE);
                    SDL_Rect at{lineX + offset, lineY, piece->w, piece->h};
                    SDL_BlitSurface(piece, nullptr, surface, &at);
                    SDL_FreeSurface(piece);
                }
            }
            texture = Upload(surface);
            SDL_FreeSurface(surface);
        }
    }
    // The view points into the widget's text, which may change while the entry lives, so the cache
    // gets its own copy. A failed rendering is stored too, with a null texture.
    TextKey owned{std::string(key.text), key.face, key.pixelSize, key.wrapWidth, key.align, key.rgb, key.spacing};
    auto [at, added] = m_texts.emplace(std::move(owned), Cached{texture, width, height, m_frame});
    return &at->second;
}

// Runs every 60 frames, so an entry can outlive its 300: last used at frame 10, it is 290 old at
// frame 300 and stays, then 350 old at frame 360 and goes. A removal forces the next frame, since
// a later texture may reuse the address.
void Renderer::Sweep()
{
    const auto sweep = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            if (m_frame - it->second.lastUsed > c_keepUnused) {
                if (it->second.texture != nullptr)
                    SDL_DestroyTexture(it->second.texture);
                it = cache.erase(it);
                m_invalid = true;
            } else {
                ++it;
            }
        }
    };
    sweep(m_discs);
    sweep(m_texts);
    sweep(m_arts);
    m_fonts.Sweep(m_frame, c_keepUnused);
}

// Takes y from the bottom of the viewport: in one 1080 high at the top of the output, y 0 and
// height 100 start at output row 980. A rectangle partly outside is cut to the viewport, so the
// image may be smaller than asked.
std::optional<PixelImage> Renderer::ReadScreen(int x, int y, int width, int height, int channels)
{
    const SDL_Rect wanted{m_viewport.x + x, m_viewport.y + m_viewport.height - (y + height), width, height};
    const SDL_Rect screen{m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height};
    SDL_Rect area;
    if (width <= 0 || height <= 0 || !Intersect(wanted, screen, area)) {
        Console::Error("Renderer: nothing of the rectangle " + std::to_string(x) + "," + std::to_string(y) + " " +
                       std::to_string(width) + "x" + std::to_string(height) + " is on the screen");
        return std::nullopt;
    }
    return Read(area, channels);
}

std::optional<PixelImage> Renderer::ReadOutput(int channels)
{
    return Read({0, 0, m_outputWidth, m_outputHeight}, channels);
}

// `area` is in output pixels and has to lie within the output. Channel counts other than 3 and 4
// are treated as 3.
std::optional<PixelImage> Renderer::Read(const SDL_Rect& area, int channels)
{
    if (channels != 3 && channels != 4)
        channels = 3;
    const Uint32 format = channels == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    PixelImage image;
    image.width = area.w;
    image.height = area.h;
    image.channels = channels;
    image.pixels.resize(static_cast<std::size_t>(area.w) * static_cast<std::size_t>(area.h) *
                        static_cast<std::size_t>(channels));
    const int pitch = area.w * channels;
    // A kept copy counts only for the very frame last recorded and at the current size. The byte
    // offset uses 4 per pixel, as m_kept is ARGB8888 whatever format was asked for.
    if (m_kept != nullptr && m_keptFrame == m_frame && m_kept->w == m_outputWidth && m_kept->h == m_outputHeight) {
        const auto* source = static_cast<const std::uint8_t*>(m_kept->pixels) +
                             static_cast<std::ptrdiff_t>(area.y) * m_kept->pitch + static_cast<std::ptrdiff_t>(area.x) * 4;
        if (SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_ARGB8888, source, m_kept->pitch, format,
                              image.pixels.data(), pitch) != 0) {
            Console::Error(std::string("Renderer: cannot convert the kept frame: ") + SDL_GetError());
            return std::nullopt;
        }
        return image;
    }
    if (m_surface == nullptr) {
        Console::Error("Renderer: the window's frame was presented and not kept; call KeepNextFrame before it is drawn");
        return std::nullopt;
    }
    // An offscreen surface keeps its pixels between frames, so this also works after a frame that
    // DrawFrame did not need to draw.
    if (SDL_RenderReadPixels(m_target, &area, format, image.pixels.data(), pitch) != 0) {
        Console::Error(std::string("Renderer: cannot read the frame: ") + SDL_GetError());
        return std::nullopt;
    }
    return image;
}

} // namespace Engine
