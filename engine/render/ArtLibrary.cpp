/*
 * Parses art once per name, keeps the parsed form, and draws it through cairo into SDL surfaces.
 * Rasterise and Has first ask RuntimeArt whether the name is a run-time one: if so LoadPicture
 * serves it from m_pictures, otherwise Load serves it from m_documents. Both maps also hold
 * failures, as empty entries, so bad art is not parsed again while its entry stays. RenderCanvas
 * owns the canvas and the pixel conversion, and a callback draws the content. Entries made by Load
 * stay until the destructor, while LoadPicture drops those whose picture has gone from RuntimeArt.
 */
#include "engine/render/ArtLibrary.h"

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/render/RuntimeArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro and Clang through __has_feature, so both are
// asked.
#define ENGINE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_LEAK_CHECKED 1
#endif
#endif
#ifdef ENGINE_LEAK_CHECKED
// Text inside SVG art (adverts carry some) is laid out through the system's font
// configuration, whose caches live as long as the process and are never freed: not ours to
// report as leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace Engine {

namespace {

// A read position over borrowed bytes; `at` never passes the size, which the subtraction in
// ReadPng relies on.
struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* source = static_cast<PngSource*>(closure);
    // Comparing against what is left avoids a sum that could wrap. A request beyond the end is an
    // error, never a partial read.
    if (source->bytes->size() - source->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, source->bytes->data() + source->at, length);
    source->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Draws with `draw` into a new cairo canvas of width x height and answers it as an SDL
// surface with straight alpha (null when cairo or `draw` fails).
SDL_Surface* RenderCanvas(int width, int height, const std::function<bool(cairo_t*)>& draw)
{
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure cairo_image_surface_create gives an error surface and not null, which is why the
    // status is asked.
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(canvas);
        return nullptr;
    }
    cairo_t* context = cairo_create(canvas);
    const bool drawn = draw(context);
    cairo_destroy(context);
    if (!drawn) {
        cairo_surface_destroy(canvas);
        return nullptr;
    }
    // Pending drawing must reach the pixel memory before it is read directly below.
    cairo_surface_flush(canvas);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
        // Cairo keeps premultiplied alpha in native-endian 32-bit words, the layout of
        // SDL's ARGB8888; SDL blends straight alpha, so divide it out.
        const unsigned char* source = cairo_image_surface_get_data(canvas);
        const int sourceStride = cairo_image_surface_get_stride(canvas);
        for (int y = 0; y < height; ++y) {
            // Each row is found by its own surface's stride, since either surface may pad its rows
            // beyond width * 4 bytes.
            const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::ptrdiff_t>(y) * sourceStride);
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = in[x];
                const std::uint32_t alpha = pixel >> 24;
                // A fully transparent pixel has no colour to recover, and its alpha would make the
                // division below a division by zero.
                if (alpha == 0) {
                    out[x] = 0;
                    continue;
                }
                const auto unpremultiply = [alpha](std::uint32_t channel) {
                    // Rounded to nearest by adding half of alpha: channel 64 at alpha 128 gives
                    // (16320 + 64) / 128 = 128. The limit keeps a channel larger than its alpha
                    // from spilling into the neighbouring channel's bits.
                    return std::min<std::uint32_t>(255u, (channel * 255u + alpha / 2) / alpha);
                };
                out[x] = (alpha << 24) | (unpremultiply((pixel >> 16) & 0xffu) << 16) |
                         (unpremultiply((pixel >> 8) & 0xffu) << 8) | unpremultiply(pixel & 0xffu);
            }
        }
    }
    cairo_surface_destroy(canvas);
    return surface;
}

bool RenderDocument(RsvgHandle* handle, cairo_t* context, std::string_view name, int width, int height)
{
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    if (rsvg_handle_render_document(handle, context, &viewport, &error) != FALSE)
        return true;
    Console::Error("Renderer: art '" + std::string(name) + "' did not draw (" + (error != nullptr ? error->message : "no reason") +
                   ")");
    // A filled error belongs to the caller, so it is freed once its message has been logged.
    if (error != nullptr)
        g_error_free(error);
    return false;
}

} // namespace

ArtLibrary::~ArtLibrary()
{
    for (auto& [name, document] : m_documents) {
        // Null marks art that failed to load, which leaves nothing to unref.
        if (document != nullptr)
            g_object_unref(document);
    }
    for (auto& [name, picture] : m_pictures)
        Release(picture);
}

void ArtLibrary::Release(Picture& picture)
{
    if (picture.document != nullptr)
        g_object_unref(picture.document);
    if (picture.image != nullptr)
        cairo_surface_destroy(static_cast<cairo_surface_t*>(picture.image));
    // Emptied so that a second Release of the same picture does nothing.
    picture = {};
}

const ArtLibrary::Picture* ArtLibrary::LoadPicture(std::string_view name)
{
    // Pictures removed since the last look are let go here.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        // This check runs on each call, so a pointer returned earlier can be relied on only until
        // the next LoadPicture.
        if (RuntimeArt::Find(it->first) == nullptr) {
            Release(it->second);
            it = m_pictures.erase(it);
        } else {
            ++it;
        }
    }
    const RuntimeArt::Picture* source = RuntimeArt::Find(name);
    if (source == nullptr)
        return nullptr;
    // An entry with neither document nor image is a remembered failure and answers null without
    // another log line.
    if (auto found = m_pictures.find(name); found != m_pictures.end())
        return found->second.document != nullptr || found->second.image != nullptr ? &found->second : nullptr;

    Picture picture;
    if (source->format == RuntimeArt::Format::Svg) {
        GError* error = nullptr;
        picture.document = rsvg_handle_new_from_data(source->bytes.data(), source->bytes.size(), &error);
        if (picture.document == nullptr) {
            Console::Error("Renderer: picture '" + std::string(name) + "' is not a drawable SVG (" +
                           (error != nullptr ? error->message : "no reason") + ")");
        }
        if (error != nullptr)
            g_error_free(error);
    } else {
        PngSource reader{&source->bytes, 0};
        cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
        // Sizes of zero are refused because Rasterise divides by them.
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) > 0 &&
            cairo_image_surface_get_height(image) > 0) {
            picture.image = image;
        } else {
            cairo_surface_destroy(image);
            Console::Error("Renderer: picture '" + std::string(name) + "' is not a drawable PNG");
        }
    }
    // The map takes over the document or image, and gets an entry even after a failure.
    const auto [at, added] = m_pictures.emplace(std::string(name), picture);
    return at->second.document != nullptr || at->second.image != nullptr ? &at->second : nullptr;
}

void* ArtLibrary::Load(std::string_view name)
{
    if (auto found = m_documents.find(name); found != m_documents.end())
        return found->second;
    const std::string key(name);
    RsvgHandle* handle = nullptr;
    if (std::optional<std::vector<std::uint8_t>> bytes = Resources::LoadBytes(key); !bytes.has_value()) {
        Console::Error("Renderer: art '" + key + "' is missing; drawn as nothing");
    } else {
        GError* error = nullptr;
        handle = rsvg_handle_new_from_data(bytes->data(), bytes->size(), &error);
        if (handle == nullptr) {
            Console::Error("Renderer: art '" + key + "' is damaged (" + (error != nullptr ? error->message : "no reason") +
                           "); drawn as nothing");
        }
        if (error != nullptr)
            g_error_free(error);
    }
    m_documents.emplace(key, handle);
    return handle;
}

bool ArtLibrary::Has(std::string_view name)
{
    // A run-time name is not looked up among the resources, even when its picture is gone.
    if (RuntimeArt::IsRuntimeName(name))
        return LoadPicture(name) != nullptr;
    return Load(name) != nullptr;
}

SDL_Surface* ArtLibrary::Rasterise(std::string_view name, int width, int height)
{
    if (width < 1 || height < 1 || width > c_maxSide || height > c_maxSide)
        return nullptr;
    if (!RuntimeArt::IsRuntimeName(name)) {
        auto* handle = static_cast<RsvgHandle*>(Load(name));
        if (handle == nullptr)
            return nullptr;
        // The lambda captures by reference, which holds because RenderCanvas calls it before
        // returning.
        return RenderCanvas(width, height, [&](cairo_t* context) { return RenderDocument(handle, context, name, width, height); });
    }
    const Picture* picture = LoadPicture(name);
    if (picture == nullptr)
        return nullptr;
    if (picture->document != nullptr) {
        auto* handle = static_cast<RsvgHandle*>(picture->document);
        return RenderCanvas(width, height, [&](cairo_t* context) { return RenderDocument(handle, context, name, width, height); });
    }
    auto* image = static_cast<cairo_surface_t*>(picture->image);
    return RenderCanvas(width, height, [&](cairo_t* context) {
        const double imageWidth = cairo_image_surface_get_width(image);
        const double imageHeight = cairo_image_surface_get_height(image);
        // The smaller ratio fits both sides: a 200 x 100 image in 100 x 100 gets min(0.5, 1) =
        // 0.5, is drawn 100 x 50 and starts at (0, 25).
        const double scale = std::min(width / imageWidth, height / imageHeight);
        // Translated before scaling, so the offset is in target pixels and not in image pixels.
        cairo_translate(context, (width - imageWidth * scale) * 0.5, (height - imageHeight * scale) * 0.5);
        cairo_scale(context, scale, scale);
        cairo_set_source_surface(context, image, 0.0, 0.0);
        cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_GOOD);
        cairo_paint(context);
        // A cairo context keeps its error state, so one check here covers the calls above.
        return cairo_status(context) == CAIRO_STATUS_SUCCESS;
    });
}

} // namespace Engine
