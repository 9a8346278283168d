#include "engine/render/SdlLibraries.h"

#include "engine/core/Console.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <string>

namespace Engine {

bool SdlLibraries::Ttf()
{
    static const bool s_ready = [] {
        if (TTF_Init() != 0) {
            Console::Error(std::string("Renderer: the font library did not start: ") + TTF_GetError());
            return false;
        }
        return true;
    }();
    return s_ready;
}

void SdlLibraries::Image()
{
    static const bool s_started = [] {
        // PNG and JPEG; a codec that fails to load is reported when it is used.
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    static_cast<void>(s_started);
}

} // namespace Engine
