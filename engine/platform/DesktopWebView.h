#pragma once
// The desktop's web view, registered as "com.quendle.web.WebView".
//
// Objects are made with no arguments. Methods: "Initialise"(receiver, closedMethod,
// loadedMethod, errorMethod, useOverlayHitbox, x, y, closeText) names the scene object and
// the three messages it hears; "SetJavaScriptEnabled"(bool); "SetVisible"(bool);
// "LoadWebsite"(url); "remove"(). A finished load posts the loaded message (no argument), a
// failed one the error message with what went wrong, and the player closing the view the
// closed message, all through the main-thread queue.
//
// Only https addresses are loaded (and http to this machine, for development): anything
// else fails at once as refused, and is never fetched. In a page, a link to an address the
// view does not load, or one that asks for a new window, goes to the safe link opener
// instead.
//
// Two ways to show a page, chosen with SetMode before the first object is made:
// - Window: a WebKitGTK view in a window of its own, driven by Pump from the frame loop (the
//   GLib main context iterated without waiting); closing the window closes the view. When
//   no display can be opened the view falls back to the headless way (logged).
// - Headless (the default; tests and offscreen play): the page is fetched through the web
//   client and reported loaded (a 2xx answer) or failed; what was shown is recorded.
// Pump must be called once per frame (DesktopPlatform does). Close stands for the player
// closing the top visible view. Main thread only.

#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/NativeMessage.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class DesktopWebView {
public:
    static constexpr const char* c_className = "com.quendle.web.WebView";

    enum class Mode { Headless, Window };

    // What a view showed: the address, whether it was visible when the load ended, and
    // how it ended ("loaded", "failed: ...", "refused: ...").
    struct Shown {
        std::string url;
        bool visible = false;
        std::string outcome;
    };

    using Post = std::function<void(NativeMessage)>;

    static void Register(DesktopNativeBridge& bridge, Post post);
    static void SetMode(Mode mode);
    static Mode CurrentMode();

    // https, or http to this machine (localhost, 127.0.0.1, [::1]); no user information.
    static bool IsAllowed(std::string_view url);

    // Moves every view on: finished fetches are reported, the GTK main context is iterated.
    static void Pump();

    // The player closes the most recently shown visible view; false when none is visible.
    static bool Close();
    // Loads ended so far, oldest first (the record is kept until Clear).
    static std::vector<Shown> Records();
    static void ClearRecords();
    // Views visible now.
    static int VisibleCount();
};

} // namespace Engine
