/*
 * Keeps a process-wide line of visible dialogs and one drawn view that follows its last entry. A
 * native Show puts an object's dialog in that line or refreshes it there; a button press, the back
 * key, Hide or the object's release takes it out. After such a change SyncView compares the top
 * dialog with the one drawn and rebuilds the view if they differ. A press takes the dialog out
 * first and then posts its answer to the receiver by name.
 */
#include "engine/platform/DesktopAlertView.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {
namespace {

// The game's look: warm ink on the beige panel, the red of the menus for the main button.
constexpr Colour c_ink = Colour::FromBytes(60, 56, 48);
constexpr Colour c_inkSoft = Colour::FromBytes(90, 84, 72);
constexpr Colour c_panel = Colour::FromBytes(231, 227, 215);
constexpr Colour c_primary = Colour::FromBytes(200, 66, 53);
constexpr Colour c_white = Colour::FromBytes(255, 255, 255);
constexpr const char* c_titleFont = "LeagueSpartan-Bold";
constexpr const char* c_bodyFont = "Inter-Regular";

Colour WithAlpha(Colour colour, float alpha)
{
    colour.a = alpha;
    return colour;
}

// The state of one alert object, shared by its AlertInstance and the board's line, so an
// Initialise or Show made while it waits is what gets drawn and pressed later.
struct Dialog {
    std::string receiver;
    std::string method;
    bool initialised = false;
    DesktopAlertView::Content content;
};

struct Board {
    DesktopAlertView::Post post;
    DesktopAlertView::Responder responder;
    // Visible dialogs, the top one last.
    std::vector<std::shared_ptr<Dialog>> shown;
    Handle<GameObject> view;
    // Only compared with the top dialog, never dereferenced. Each removal is followed by SyncView
    // while the dialog is still alive, so an old address is not mistaken for a new dialog.
    const Dialog* drawn = nullptr;
};

Board& TheBoard()
{
    // Never destroyed: the bridge's objects may be released during exit.
    static Board* const s_board = new Board();
    return *s_board;
}

void SyncView();

// Being in line counts as shown, so a dialog waiting under another also answers true, here and
// through IsVisible.
bool IsShown(const std::shared_ptr<Dialog>& dialog)
{
    const auto& shown = TheBoard().shown;
    return std::find(shown.begin(), shown.end(), dialog) != shown.end();
}

void Remove(const std::shared_ptr<Dialog>& dialog)
{
    auto& shown = TheBoard().shown;
    shown.erase(std::remove(shown.begin(), shown.end(), dialog), shown.end());
}

// The top dialog's button `index`: hide it, then tell its receiver through the queue.
bool PressTop(int index)
{
    Board& board = TheBoard();
    if (board.shown.empty() || index < 0 || index >= DesktopAlertView::c_maxButtons)
        return false;
    // A copy of the pointer, because Remove drops the line's own reference and the receiver and
    // method are read after it.
    const std::shared_ptr<Dialog> top = board.shown.back();
    // An absent button refuses the press and leaves the dialog up: with texts for buttons 0 and 2
    // only, index 1 answers false.
    if (!top->content.buttons[static_cast<std::size_t>(index)])
        return false;
    Remove(top);
    SyncView();
    // A dialog that was never initialised still closes and the press still counts; it just has
    // nobody to tell.
    if (top->initialised && board.post)
        board.post(NativeMessage{top->receiver, top->method, std::to_string(index)});
    return true;
}

// The component on the dialog's root that its buttons call.
class AlertDialogPanel final : public Component {
    ENGINE_COMPONENT(AlertDialogPanel, "Engine.Platform.AlertDialogPanel")

public:
    // The bound name must match the string given to AddClickBinding in BuildView.
    static void BindMembers(TypeBinder<AlertDialogPanel>& binder) { binder.Method("Press", &AlertDialogPanel::Press); }

    void Press(int index) { PressTop(index); }
};

// Adds a child of fixed size placed from its parent's centre. The top-left corner given becomes a
// centre with y upwards: corner (-390, -295) with size 780 by 130 gives (0, 230).
GameObject& Node(std::string name, GameObject& parent, float x, float y, float w, float h)
{
    GameObject& node = GameObject::Create(std::move(name), &parent);
    auto& rect = node.AddComponent<RectTransform>();
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    // (x, y) is the top-left corner measured from the parent's centre, y downwards.
    rect.SetAnchoredPosition({x + w * 0.5f, -(y + h * 0.5f)});
    rect.SetSizeDelta({w, h});
    return node;
}

Text& Caption(GameObject& node, const std::string& text, const char* font, float size, Colour colour)
{
    auto& label = node.AddComponent<Text>();
    label.SetText(text);
    label.SetFont(font);
    label.SetFontSize(size);
    label.SetColour(colour);
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

void BuildView(const Dialog& dialog)
{
    const DesktopAlertView::Content& content = dialog.content;
    GameObject& root = GameObject::Create(DesktopAlertView::c_viewName);
    root.AddComponent<Canvas>();
    auto& panelComponent = root.AddComponent<AlertDialogPanel>();

    // The shade covers the whole window and takes every touch meant for the game.
    GameObject& shade = GameObject::Create("Shade", &root);
    auto& shadeRect = shade.AddComponent<RectTransform>();
    shadeRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    shadeRect.SetSizeDelta({0.0f, 0.0f});
    auto& shadeImage = shade.AddComponent<Image>();
    shadeImage.SetColour(WithAlpha(c_ink, 0.6f));
    shadeImage.SetFillWindow(true);

    int buttons = 0;
    for (const auto& button : content.buttons)
        buttons += button ? 1 : 0;
    constexpr float c_width = 900.0f;
    constexpr float c_buttonHeight = 130.0f;
    constexpr float c_buttonGap = 28.0f;
    // Gaps lie only between buttons, so the empty case is kept apart to avoid a height of -28. One
    // button gives 130, two 288, three 446.
    const float buttonsHeight =
        buttons > 0 ? static_cast<float>(buttons) * c_buttonHeight + static_cast<float>(buttons - 1) * c_buttonGap : 0.0f;
    // The sum is 600 without buttons and 1046 with three. The steps of y below use the same
    // numbers, so both must change together.
    const float height = 70.0f + 130.0f + 20.0f + 280.0f + 40.0f + buttonsHeight + 60.0f;

    GameObject& panel = Node("Panel", root, -c_width * 0.5f, -height * 0.5f, c_width, height);
    auto& panelImage = panel.AddComponent<Image>();
    panelImage.SetColour(c_panel);
    panelImage.SetSprite(std::string(Image::c_shapeRounded));
    panelImage.SetCornerRadius(64.0f);

    const float left = -c_width * 0.5f + 60.0f;
    const float inner = c_width - 120.0f;
    // The top edge of the next element. With three buttons it starts at -453, the buttons begin at
    // 17, 175 and 333, and the last ends at 463, leaving 60 to the panel's edge at 523.
    float y = -height * 0.5f + 70.0f;
    Caption(Node("Title", panel, left, y, inner, 130.0f), content.title, c_titleFont, 64.0f, c_ink).SetWrap(true);
    y += 130.0f + 20.0f;
    Caption(Node("Message", panel, left, y, inner, 280.0f), content.message, c_bodyFont, 42.0f, c_inkSoft)
        .SetWrap(true);
    y += 280.0f + 40.0f;

    const float buttonWidth = 640.0f;
    // Marks the first button present, not slot 0: with only slots 1 and 2 filled, slot 1 gets the
    // main colour.
    bool first = true;
    for (int i = 0; i < DesktopAlertView::c_maxButtons; ++i) {
        const auto& text = content.buttons[static_cast<std::size_t>(i)];
        if (!text)
            continue;
        GameObject& node = Node("Button" + std::to_string(i), panel, -buttonWidth * 0.5f, y, buttonWidth, c_buttonHeight);
        auto& face = node.AddComponent<Image>();
        face.SetColour(first ? c_primary : WithAlpha(c_ink, 0.1f));
        face.SetSprite(std::string(Image::c_shapePill));
        auto& button = node.AddComponent<Button>();
        button.SetTransition(Button::Transition::Scale);
        // Binds the slot i, not a count of the buttons drawn, so absent buttons do not shift the
        // index the receiver gets.
        if (button.AddClickBinding(panelComponent, "Press", i) != BindError::None)
            Console::Error("AlertView: the dialog's button cannot be bound");
        GameObject& caption = GameObject::Create("Text", &node);
        auto& captionRect = caption.AddComponent<RectTransform>();
        captionRect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        captionRect.SetSizeDelta({0.0f, 0.0f});
        Caption(caption, *text, c_titleFont, 52.0f, first ? c_white : c_ink);
        first = false;
        y += c_buttonHeight + c_buttonGap;
    }
}

// Must run after every change to the line. Taking out a dialog that was waiting lower down leaves
// the top as it was, and so the view too.
void SyncView()
{
    Board& board = TheBoard();
    const Dialog* top = board.shown.empty() ? nullptr : board.shown.back().get();
    GameObject* view = board.view.Get();
    // A missing view goes on even when the top is unchanged, so a dialog shown without a runtime
    // is drawn by a later call once there is one.
    if (view != nullptr && top == board.drawn)
        return;
    if (view != nullptr) {
        Destroy(*view);
        board.view.Reset();
    }
    board.drawn = nullptr;
    if (top == nullptr || Runtime::Current() == nullptr)
        return;
    BuildView(*top);
    board.view = GameObject::FindObjectByName(DesktopAlertView::c_viewName);
    board.drawn = top;
}

// For new texts in the dialog already on top. Its pointer has not changed, so SyncView alone would
// keep the old view; destroying that first forces a rebuild.
void Redraw()
{
    TheBoard().drawn = nullptr;
    if (GameObject* view = TheBoard().view.Get()) {
        Destroy(*view);
        TheBoard().view.Reset();
    }
    SyncView();
}

class AlertInstance final : public NativeInstance {
public:
    ~AlertInstance() override
    {
        // The line holds its own reference, so dropping m_dialog alone would leave the dialog up
        // with no object able to hide it.
        if (IsShown(m_dialog)) {
            Remove(m_dialog);
            SyncView();
        }
    }

    NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) override
    {
        if (method == "Initialise")
            return Initialise(arguments);
        if (method == "Show")
            return Show(arguments);
        if (method == "IsVisible") {
            if (!arguments.empty())
                return BadNativeArguments(DesktopAlertView::c_className, method);
            return NativeValue(IsShown(m_dialog));
        }
        if (method == "Hide") {
            if (!arguments.empty())
                return BadNativeArguments(DesktopAlertView::c_className, method);
            if (IsShown(m_dialog)) {
                Remove(m_dialog);
                SyncView();
            }
            return {};
        }
        return NativeResult::Failure("NoSuchMethod", std::string(DesktopAlertView::c_className) + "." +
                                                         std::string(method));
    }

private:
    NativeResult Initialise(std::span<const NativeValue> arguments)
    {
        // Read into locals first, so a refused call leaves the earlier receiver and method in
        // place.
        std::string receiver;
        std::string method;
        if (arguments.size() != 2 || !NativeArgument(arguments, 0, receiver) || !NativeArgument(arguments, 1, method))
            return BadNativeArguments(DesktopAlertView::c_className, "Initialise");
        m_dialog->receiver = std::move(receiver);
        m_dialog->method = std::move(method);
        m_dialog->initialised = true;
        return {};
    }

    NativeResult Show(std::span<const NativeValue> arguments)
    {
        std::array<std::optional<std::string>, 5> texts;
        bool displayAlways = false;
        // Five texts and the flag, with the flag last at index 5. All six are checked before the
        // dialog is touched, so a refused call changes nothing on screen.
        if (arguments.size() != 6 || !NativeArgument(arguments, 5, displayAlways))
            return BadNativeArguments(DesktopAlertView::c_className, "Show");
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (!NativeStringArgument(arguments, i, texts[i]))
                return BadNativeArguments(DesktopAlertView::c_className, "Show");
        }
        DesktopAlertView::Content content;
        content.title = texts[0].value_or(std::string());
        content.message = texts[1].value_or(std::string());
        for (std::size_t i = 0; i < content.buttons.size(); ++i)
            content.buttons[i] = texts[2 + i];
        content.displayAlways = displayAlways;

        Board& board = TheBoard();
        m_dialog->content = std::move(content);
        // A dialog waiting lower down only takes the new content; the view is built from it when
        // it reaches the top.
        if (IsShown(m_dialog)) {
            // Shown again: new texts in the same place, never a second dialog.
            if (board.shown.back() == m_dialog)
                Redraw();
        } else {
            board.shown.push_back(m_dialog);
            SyncView();
        }
        if (board.responder) {
            // No answer leaves the dialog up. An answer is pressed only while this dialog is on
            // top, so one shown again beneath another is offered but stays.
            const std::optional<int> answer = board.responder(m_dialog->content);
            if (answer && board.shown.back() == m_dialog && !PressTop(*answer))
                Console::Warning("AlertView: the responder answered button " + std::to_string(*answer) +
                                 ", which the dialog does not have");
        }
        return {};
    }

    std::shared_ptr<Dialog> m_dialog = std::make_shared<Dialog>();
};

} // namespace

void DesktopAlertView::Register(DesktopNativeBridge& bridge, Post post)
{
    // Shared by all dialogs, so a later Register also changes where those already shown send their
    // answers.
    TheBoard().post = std::move(post);
    NativeClassDefinition definition;
    definition.constructor = [](std::span<const NativeValue> arguments) -> std::unique_ptr<NativeInstance> {
        // The bridge turns this null into a bad-arguments error.
        if (!arguments.empty())
            return nullptr;
        return std::make_unique<AlertInstance>();
    };
    bridge.RegisterClass(c_className, std::move(definition));
}

void DesktopAlertView::SetResponder(Responder responder) { TheBoard().responder = std::move(responder); }

bool DesktopAlertView::IsShowing() { return !TheBoard().shown.empty(); }

std::optional<DesktopAlertView::Content> DesktopAlertView::Top()
{
    const Board& board = TheBoard();
    if (board.shown.empty())
        return std::nullopt;
    return board.shown.back()->content;
}

bool DesktopAlertView::Press(int index) { return PressTop(index); }

bool DesktopAlertView::HandleBackKey()
{
    Board& board = TheBoard();
    if (board.shown.empty())
        return false;
    // A dialog that must stay still takes the key, so the answer is true either way.
    if (!board.shown.back()->content.displayAlways) {
        // Only the line lets go here; an AlertInstance still holds its dialog and can show it
        // again.
        board.shown.pop_back();
        SyncView();
    }
    return true;
}

} // namespace Engine
