/*
 * Builds the opening, idle and closing clips of a full-screen window, adds them as states to the
 * caller's graph, and makes a main menu strip button lead to such a window. The clips work by node
 * path: they switch nodes and the screen component, fade and scale, and fire named events. The
 * opening state passes to the idle one by itself; the caller supplies the other transitions.
 */
#include "ui/screens/MenuWindow.h"

#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/MainMenuScreen.h"

namespace MenuWindow {

using namespace SceneKit;
using Engine::Ease;

void AddStates(Engine::AnimatorController& graph, const std::string& state, const Screen& screen, bool overResults)
{
    const std::string group(Engine::CanvasGroup::c_fullTypeName);
    RegisterProperties();
    RegisterEnabled(screen.type.c_str());

    auto open = Clip(state, 0.35f);
    Hold(*open, screen.node, "", "active", 1.0f);
    Hold(*open, screen.node, screen.type, "enabled", 1.0f);
    Key(*open, screen.node, group, "alpha", {{0.0f, 0.0f}, {0.3f, 1.0f}});
    Key(*open, screen.node, "", "localScale", {{0.0f, 0.96f, 0.96f, 1.0f}, {0.3f, 1.0f, 1.0f, 1.0f}});
    if (overResults) {
        Event(*open, 0.0f, "OnAnimEvent_SuspendGameOver");
    } else {
        Key(*open, "Menu/MainMenu", group, "alpha", {{0.0f, 1.0f}, {0.15f, 0.0f}});
        // The step comes at 0.16 s, just after the fade ends at 0.15 s, so the menu is not cut off
        // while still visible.
        Key(*open, "Menu/MainMenu", "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.16f, 0.0f}});
    }
    Shield(*open, 0.3f);
    Event(*open, 0.0f, screen.background);
    // Fired 0.01 s after the background call, which fixes the order of the two.
    Event(*open, 0.01f, screen.enter);

    // Repeats the opening's end values, so the window keeps its pose once that clip is left.
    auto idle = Clip(state + "Idle", 0.0f);
    Hold(*idle, screen.node, "", "active", 1.0f);
    Hold(*idle, screen.node, screen.type, "enabled", 1.0f);
    Hold(*idle, screen.node, group, "alpha", 1.0f);
    if (!overResults)
        Hold(*idle, "Menu/MainMenu", "", "active", 0.0f);
    Shield(*idle, 0.0f);

    auto close = Clip(state + "Close", 0.25f);
    Hold(*close, screen.node, screen.type, "enabled", 0.0f);
    Key(*close, screen.node, group, "alpha", {{0.0f, 1.0f}, {0.2f, 0.0f, 0, 0, 0, Ease::EaseIn}});
    // The closing steps are staggered: alpha reaches 0 at 0.2 s, the exit call follows at 0.22,
    // the results resume at 0.23 and the node goes inactive at 0.24, inside the 0.25 s clip.
    Key(*close, screen.node, "", "active", {{0.0f, 1.0f, 0, 0, 0, Ease::Constant}, {0.24f, 0.0f}});
    Hold(*close, "InputShield", "", "active", 1.0f);
    if (overResults) {
        Event(*close, 0.0f, "TransitionBackgroundToBlue");
        Event(*close, 0.23f, "OnAnimEvent_ResumeGameOver");
    }
    Event(*close, 0.22f, screen.exit);

    graph.AddState(state, open);
    graph.AddState(state + "Idle", idle);
    graph.AddState(state + "Close", close);
    Add(graph, After(state, state + "Idle"));
}

void WireStripButton(Engine::GameObject& mainMenu, std::string_view button, const std::string& trigger,
                     std::string_view screen)
{
    Engine::GameObject* node = mainMenu.Find("MenuStrip/Holder/LayoutGroup/" + std::string(button));
    MainMenuScreen* menu = mainMenu.GetComponent<MainMenuScreen>();
    Engine::Button* widget = node != nullptr ? node->GetComponent<Engine::Button>() : nullptr;
    // Checked before anything is changed, so a failed lookup leaves the button as it was.
    if (widget == nullptr || menu == nullptr) {
        Engine::Console::Error(std::string(screen) + ": the main menu has no " + std::string(button));
        return;
    }
    widget->SetInteractable(true);
    if (Engine::CanvasGroup* group = node->GetComponent<Engine::CanvasGroup>())
        group->SetAlpha(1.0f);
    const auto bind = [screen](Engine::BindError error) {
        if (error != Engine::BindError::None)
            Engine::Console::Error(std::string(screen) + ": a binding was refused (" +
                                   std::string(Engine::BindErrorName(error)) + ")");
    };
    bind(widget->AddClickBinding(*menu, "PlayAudio_MenuClick"));
    bind(widget->AddClickBinding(*menu, "SetMainFlowTrigger", trigger));
}

} // namespace MenuWindow
