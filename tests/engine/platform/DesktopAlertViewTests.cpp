/*
 * Drives the desktop alert dialog through named calls on a native object and checks what is drawn,
 * which answers are posted and when the dialog goes away. The fixture registers the view on a
 * bridge and collects the posted messages in a vector that each test reads. A dialog is created,
 * initialised with a receiver, shown, then answered by a click, a direct press, the back key or a
 * scripted responder. Visibility and posted messages are current right after a call, while drawn
 * objects are looked up only after a runtime step.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopAlertView.h"
#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/NativeObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The view is driven through static functions, so a fixture object owns only the runtime, the
// bridge and the collected messages. Whatever a test sets statically has to be undone here.
class DesktopAlertViewTest : public ::testing::Test {
protected:
    // Member initialisers run before this body, so the bridge exists when it is dereferenced. The
    // sink captures the fixture itself, so nothing may be posted after the fixture is gone.
    DesktopAlertViewTest()
    {
        DesktopAlertView::Register(*m_bridge, [this](NativeMessage message) { m_posted.push_back(message); });
    }
    // The responder is static and may hold references to a test's local variables. Clearing it
    // keeps the next test's dialogs from being answered by it.
    ~DesktopAlertViewTest() override { DesktopAlertView::SetResponder({}); }

    // The callback name is the same for every dialog, so the receiver is what tells their answers
    // apart. The check is an EXPECT because a fatal gtest assertion cannot be used in a function
    // that returns a value.
    NativeObject Dialog(const std::string& receiver)
    {
        NativeObject dialog = NativeObject::Create(DesktopAlertView::c_className, {}, m_bridge);
        EXPECT_TRUE(dialog.Call("Initialise", {receiver, std::string("OnAlertResponse")}).IsOk());
        return dialog;
    }

    // A null pointer becomes a null native value, which is how the tests say "no such button".
    // Building a std::string from null would be undefined behaviour.
    static NativeValue Text(const char* text) { return text != nullptr ? NativeValue(std::string(text)) : nullptr; }

    // Packs the arguments in the fixed order title, message, three button labels, always flag. The
    // message never varies, so tests tell dialogs apart by title.
    static NativeResult Show(const NativeObject& dialog, const char* b0, const char* b1, const char* b2,
                             bool always = false, const char* title = "Update")
    {
        return dialog.Call("Show", {Text(title), Text("A new version is ready."), Text(b0), Text(b1), Text(b2), always});
    }

    // A failed call or an answer that is not a bool counts as not visible, so a false here does
    // not by itself prove that the call worked.
    static bool Visible(const NativeObject& dialog) { return dialog.Call("IsVisible").As<bool>().value_or(false); }

    // Searches afresh each time, because the view's object is gone after the last dialog closes
    // and a kept pointer would dangle. Null means either no view at all or no child at that path.
    GameObject* Drawn(const std::string& path) const
    {
        GameObject* view = GameObject::FindObjectByName(DesktopAlertView::c_viewName);
        return view != nullptr ? view->Find(path) : nullptr;
    }

    std::string DrawnText(const std::string& path) const
    {
        const GameObject* node = Drawn(path);
        const Engine::Text* text = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
        return text != nullptr ? text->text() : std::string("<none>");
    }

    // Declared first, so it is built before the bridge and outlives it. Frames happen only when a
    // test calls Step.
    Runtime m_runtime{std::make_shared<VirtualClock>()};
    std::shared_ptr<DesktopNativeBridge> m_bridge = std::make_shared<DesktopNativeBridge>();
    std::vector<NativeMessage> m_posted;
};

// One, two and three buttons: the buttons drawn are the ones given, and a press on each
// answers its own index through the queue and closes the dialog.
TEST_F(DesktopAlertViewTest, EachButtonAnswersItsIndexThroughTheQueue)
{
    struct Case {
        const char* b0;
        const char* b1;
        const char* b2;
        std::vector<std::string> drawn;
    };
    // One, two and three buttons with one dialog for each press make 1 + 2 + 3 = 6 dialogs.
    const Case cases[] = {
        {"Update", nullptr, nullptr, {"Button0"}},
        {"Yes", "No", nullptr, {"Button0", "Button1"}},
        {"Yes", "No", "Later", {"Button0", "Button1", "Button2"}},
    };
    for (const Case& c : cases) {
        const std::size_t count = c.drawn.size();
        // An answer closes the dialog, so each press needs a new one and an emptied message list.
        for (std::size_t pressed = 0; pressed < count; ++pressed) {
            SCOPED_TRACE(std::to_string(count) + " buttons, pressing " + std::to_string(pressed));
            m_posted.clear();
            NativeObject dialog = Dialog("Listener");
            ASSERT_TRUE(Show(dialog, c.b0, c.b1, c.b2).IsOk());
            m_runtime.Step();
            EXPECT_TRUE(Visible(dialog));
            EXPECT_EQ(DrawnText("Panel/Title"), "Update");
            EXPECT_EQ(DrawnText("Panel/Message"), "A new version is ready.");
            // Every slot is looked at, not just the filled ones: with two buttons, slots 0 and 1
            // must be drawn and slot 2 must not.
            for (int i = 0; i < DesktopAlertView::c_maxButtons; ++i) {
                const bool given = static_cast<std::size_t>(i) < count;
                EXPECT_EQ(Drawn("Panel/Button" + std::to_string(i)) != nullptr, given) << i;
            }
            // The count is the first index past the given buttons, for example 2 for "Yes" and
            // "No". The refused press must also leave the dialog open, or the click below would
            // have nothing to answer.
            EXPECT_FALSE(DesktopAlertView::Press(static_cast<int>(count))) << "an absent button";
            // The player's click on the drawn button.
            GameObject* button = Drawn("Panel/Button" + std::to_string(pressed));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(EventSystem::SendClick(*button));
            // The dialog stops being visible within the click itself; its drawn objects are
            // checked for removal after the next step.
            EXPECT_FALSE(Visible(dialog));
            EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"Listener", "OnAlertResponse", std::to_string(pressed)}));
            m_runtime.Step();
            EXPECT_EQ(GameObject::FindObjectByName(DesktopAlertView::c_viewName), nullptr);
        }
    }
}

// Escape: a plain dialog is cancelled without an answer; an always-shown one stays. Either
// way the key never reaches the game while a dialog shows.
TEST_F(DesktopAlertViewTest, EscapeCancelsAPlainDialogAndLeavesAnAlwaysShownOne)
{
    EXPECT_FALSE(DesktopAlertView::HandleBackKey()) << "no dialog: the game has the key";

    NativeObject plain = Dialog("Plain");
    ASSERT_TRUE(Show(plain, "Yes", "No", nullptr).IsOk());
    EXPECT_TRUE(DesktopAlertView::HandleBackKey());
    EXPECT_FALSE(Visible(plain));
    EXPECT_FALSE(DesktopAlertView::IsShowing());

    NativeObject always = Dialog("Always");
    ASSERT_TRUE(Show(always, "Update", nullptr, nullptr, true).IsOk());
    // True means the key was consumed, not that something closed: the dialog is still visible
    // afterwards.
    EXPECT_TRUE(DesktopAlertView::HandleBackKey());
    EXPECT_TRUE(Visible(always));
    // The list was not cleared after the first dialog, so this also proves that cancelling the
    // plain one posted nothing.
    EXPECT_THAT(m_posted, IsEmpty());
    EXPECT_TRUE(DesktopAlertView::Press(0));
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"Always", "OnAlertResponse", "0"}));
}

// Showing a visible dialog again changes its texts in place; dialogs of two objects wait in
// line, one drawn at a time, the last shown on top.
TEST_F(DesktopAlertViewTest, DialogsAreNeverStacked)
{
    NativeObject first = Dialog("First");
    ASSERT_TRUE(Show(first, "OK", nullptr, nullptr, true).IsOk());
    ASSERT_TRUE(Show(first, "OK", nullptr, nullptr, true, "Update now").IsOk());
    m_runtime.Step();
    // A single canvas shows that the second call reused the dialog's drawing and did not build
    // another over it.
    EXPECT_EQ(GameObject::FindObjectsOfType<Canvas>().size(), 1u);
    EXPECT_EQ(DrawnText("Panel/Title"), "Update now");

    NativeObject second = Dialog("Second");
    ASSERT_TRUE(Show(second, "Yes", "No", nullptr, false, "Second").IsOk());
    m_runtime.Step();
    EXPECT_EQ(DrawnText("Panel/Title"), "Second");
    // The press goes to the dialog on top. Index 1 is "No" there, while the waiting first dialog
    // has only index 0, so success also shows which one was addressed.
    EXPECT_TRUE(DesktopAlertView::Press(1));
    m_runtime.Step();
    EXPECT_EQ(DrawnText("Panel/Title"), "Update now");
    EXPECT_TRUE(Visible(first));
    // Releasing the native object takes its dialog away.
    first.Reset();
    EXPECT_FALSE(DesktopAlertView::IsShowing());
    // Only the pressed dialog is listed: taking the first one away by releasing its object posts
    // no answer.
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"Second", "OnAlertResponse", "1"}));
}

TEST_F(DesktopAlertViewTest, AResponderAnswersHeadlessDialogs)
{
    // One entry is used up by each Show below: 2 names a drawn button, nullopt gives no answer,
    // and 5 lies beyond the three slots. A further Show would call front() on an empty deque.
    std::deque<std::optional<int>> script{2, std::nullopt, 5};
    std::vector<std::string> offered;
    DesktopAlertView::SetResponder([&](const DesktopAlertView::Content& content) {
        offered.push_back(content.title + "/" + content.buttons[0].value_or("-") + "/" +
                          (content.displayAlways ? "always" : "plain"));
        const std::optional<int> answer = script.front();
        script.pop_front();
        return answer;
    });
    NativeObject dialog = Dialog("Listener");
    ASSERT_TRUE(Show(dialog, "Yes", "No", "Later").IsOk());
    // The scripted answer is applied inside Show, so the dialog is already closed without any
    // runtime step.
    EXPECT_FALSE(Visible(dialog));
    ASSERT_TRUE(Show(dialog, "Yes", nullptr, nullptr, true).IsOk());
    EXPECT_TRUE(Visible(dialog)) << "no answer: the dialog waits";
    // Showing an already visible dialog asks the responder again, which is why the same content is
    // offered twice.
    ASSERT_TRUE(Show(dialog, "Yes", nullptr, nullptr, true).IsOk());
    EXPECT_TRUE(Visible(dialog)) << "an answer naming an absent button presses nothing";
    EXPECT_THAT(offered, ElementsAre("Update/Yes/plain", "Update/Yes/always", "Update/Yes/always"));
    EXPECT_THAT(m_posted, ElementsAre(NativeMessage{"Listener", "OnAlertResponse", "2"}));
}

TEST_F(DesktopAlertViewTest, CallsThatDoNotFitAreRefused)
{
    NativeObject dialog = Dialog("Listener");
    // Argument counts are checked: Show is given one value instead of six, Initialise one instead
    // of two, and the constructor below one where none is expected.
    EXPECT_FALSE(dialog.Call("Show", {std::string("only a title")}).IsOk());
    EXPECT_FALSE(dialog.Call("Initialise", {std::string("Listener")}).IsOk());
    EXPECT_FALSE(dialog.Call("Explode").IsOk());
    EXPECT_FALSE(NativeObject::Create(DesktopAlertView::c_className, {1}, m_bridge).IsValid());
    // An object never initialised shows, but has nobody to tell.
    NativeObject silent = NativeObject::Create(DesktopAlertView::c_className, {}, m_bridge);
    ASSERT_TRUE(Show(silent, "OK", nullptr, nullptr).IsOk());
    // The press itself still succeeds; without a receiver the answer is simply not posted.
    EXPECT_TRUE(DesktopAlertView::Press(0));
    EXPECT_THAT(m_posted, IsEmpty());
}

} // namespace
} // namespace Engine
