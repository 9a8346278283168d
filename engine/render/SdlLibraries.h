#pragma once
// Starts SDL's font and image libraries once for the process, on first use, and keeps
// them until exit (fonts and encoders may be used by any renderer or image at any time).
// Ttf() answers whether the font library is usable. Main thread only.

namespace Engine {

class SdlLibraries {
public:
    static bool Ttf();
    static void Image();
};

} // namespace Engine
