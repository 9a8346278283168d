#pragma once
// The desktop's alert dialog, registered as "com.quendle.AlertView": a modal dialog drawn
// in the game's own look (a dimmed screen, a rounded panel with the title, the message and
// up to three pill buttons) on its own canvas above the scene.
//
// Objects are made with no arguments. Methods: "Initialise"(receiver, method) names the
// scene object and the method that hear the presses; "Show"(title, message, button0,
// button1, button2, displayAlways) with texts that may be null (an absent button is not
// drawn; a null title or message shows empty); "IsVisible"() -> bool; "Hide"(). Pressing
// button i hides that dialog and posts the message (receiver, method, "i") to the
// main-thread queue, answered by the game on the next frame.
//
// One dialog per object: showing it again while it is visible replaces its texts, never
// stacks a second one. Dialogs of different objects wait in line, the last shown on top,
// and only the top one is drawn and answers. The back key (Escape) belongs to the top
// dialog while one is shown: a dialog shown with displayAlways false is dismissed without
// an answer (a cancelled dialog sends nothing); one shown with displayAlways true stays.
//
// Headless runs (and tests) may install a responder: every shown dialog is offered to it
// at once and it may answer with a button index, pressed as if by the player. The view is
// built in the current runtime's scene while a dialog is visible and torn down when none
// is; without a runtime the dialogs are kept and answered all the same. Releasing an
// object takes its dialog away. Main thread only.

#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/NativeMessage.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

class DesktopAlertView {
public:
    static constexpr const char* c_className = "com.quendle.AlertView";
    static constexpr int c_maxButtons = 3;
    // The root of the drawn dialog, a scene root of its own while one is visible.
    static constexpr const char* c_viewName = "AlertDialog";

    struct Content {
        std::string title;
        std::string message;
        // Absent buttons are none.
        std::array<std::optional<std::string>, c_maxButtons> buttons;
        bool displayAlways = false;
    };

    using Post = std::function<void(NativeMessage)>;
    using Responder = std::function<std::optional<int>(const Content&)>;

    // `post` hands a message to the main-thread queue (NativeMessages::Post in the game).
    static void Register(DesktopNativeBridge& bridge, Post post);

    // Installs (or, with an empty function, removes) the headless responder.
    static void SetResponder(Responder responder);

    // Whether a dialog is on screen, and what the top one shows.
    static bool IsShowing();
    static std::optional<Content> Top();
    // Presses button `index` of the top dialog as the player would; false when no dialog
    // shows or it has no such button.
    static bool Press(int index);
    // The back key: true when a dialog was showing and took it.
    static bool HandleBackKey();
};

} // namespace Engine
