#include "engine/render/ArtLibrary.h"

#include "engine/assets/Resources.h"
#include "engine/core/Console.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

ArtLibrary::~ArtLibrary()
{
    for (auto& [name, document] : m_documents) {
        if (document != nullptr)
            g_object_unref(document);
    }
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
    return Load(name) != nullptr;
}

SDL_Surface* ArtLibrary::Rasterise(std::string_view name, int width, int height)
{
    auto* handle = static_cast<RsvgHandle*>(Load(name));
    if (handle == nullptr || width < 1 || height < 1 || width > c_maxSide || height > c_maxSide)
        return nullptr;
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(canvas);
        return nullptr;
    }
    cairo_t* context = cairo_create(canvas);
    const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    GError* error = nullptr;
    const bool drawn = rsvg_handle_render_document(handle, context, &viewport, &error) != FALSE;
    cairo_destroy(context);
    if (!drawn) {
        Console::Error("Renderer: art '" + std::string(name) + "' did not draw (" +
                       (error != nullptr ? error->message : "no reason") + ")");
        if (error != nullptr)
            g_error_free(error);
        cairo_surface_destroy(canvas);
        return nullptr;
    }
    cairo_surface_flush(canvas);

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
        // Cairo keeps premultiplied alpha in native-endian 32-bit words, the layout of
        // SDL's ARGB8888; SDL blends straight alpha, so divide it out.
        const unsigned char* source = cairo_image_surface_get_data(canvas);
        const int sourceStride = cairo_image_surface_get_stride(canvas);
        for (int y = 0; y < height; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(source + static_cast<std::ptrdiff_t>(y) * sourceStride);
            auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * surface->pitch);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = in[x];
                const std::uint32_t alpha = pixel >> 24;
                if (alpha == 0) {
                    out[x] = 0;
                    continue;
                }
                const auto unpremultiply = [alpha](std::uint32_t channel) {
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

} // namespace Engine
