/*
 * Drives AlertView from both ends: a recording bridge notes the calls it makes to the native
 * dialog, and posted messages stand for the player's answers. An answer is addressed by name to
 * the listener object that the alert creates under its parent, and it reaches ButtonPressed when
 * the runtime steps. The captured console shows how each answer was treated. The last test takes
 * the recording bridge away and goes through the desktop dialog instead.
 */
#include "core/platform/AlertView.h"
#include "core/platform/AlertViewEventsComponent.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DesktopAlertView.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/NativeMessages.h"
#include "engine/platform/RecordingNativeBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AlertViewTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the bridge exists by the time it is installed,
    // and it is in place before a test body creates an AlertView.
    AlertViewTest() { Engine::NativeBridge::Install(m_bridge); }
    ~AlertViewTest() override { Engine::NativeBridge::Install(nullptr); }

    // The native answer as it arrives: a message for the listener, delivered next frame.
    void Answer(const std::string& listener, const std::string& response)
    {
        Engine::NativeMessages::Post({listener, "OnAlertResponse", response});
        m_runtime.Step();
    }

    // Matches by plain, case-sensitive substring and keeps console order, so callers can check the
    // sequence as well as the count.
    std::vector<std::string> Lines(const std::string& fragment) const
    {
        std::vector<std::string> lines;
        for (const std::string& text : m_console.Texts()) {
            if (text.find(fragment) != std::string::npos)
                lines.push_back(text);
        }
        return lines;
    }

    std::shared_ptr<Engine::RecordingNativeBridge> m_bridge = std::make_shared<Engine::RecordingNativeBridge>();
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    Engine::ConsoleCapture m_console;
    // Declared after m_runtime, so the object is created while the runtime exists.
    Engine::GameObject& m_parent = Engine::GameObject::Create("Handler");
};

TEST_F(AlertViewTest, EachAlertViewHasItsOwnNumberedListenerUnderItsParent)
{
    // Read first because the count is shared by all alerts and earlier tests may have raised it.
    // If it is 4 here, the listeners must end in 5 and 6.
    const std::int32_t before = AlertView::AlertViewCount();
    AlertView first(m_parent);
    AlertView second(m_parent);
    ASSERT_NE(first.ListenerObject(), nullptr);
    EXPECT_EQ(first.ListenerObject()->name(), "AlertViewListener_" + std::to_string(before + 1));
    EXPECT_EQ(second.ListenerObject()->name(), "AlertViewListener_" + std::to_string(before + 2));
    EXPECT_EQ(first.ListenerObject()->parent(), &m_parent);
    EXPECT_NE(first.ListenerObject()->GetComponent<Component::AlertViewEventsComponent>(), nullptr);
}

TEST_F(AlertViewTest, CallsTheNativeDialogInTheOrderItExpects)
{
    AlertView alert(m_parent);
    const std::string listener = alert.ListenerObject()->name();
    alert.ShowAlways("Update", "Please update", "OK");
    alert.Show("T", "M", "Yes", "No");
    alert.Show("T", "M", "A", "B", "C");
    alert.Show("T", "M", "Only");
    // Scripts the return value of IsVisible, since no real dialog is there to give one.
    m_bridge->Answer("com.quendle.AlertView", "IsVisible",
                     Engine::NativeValue(true));
    EXPECT_TRUE(alert.IsVisible());
    alert.Hide();
    // The match is on the full list, so an extra or reordered call fails too. Buttons left out
    // arrive as null, and the last argument is true for ShowAlways and false for Show.
    EXPECT_THAT(m_bridge->Calls(),
                ElementsAre("NewObject com.quendle.AlertView()",
                            "Call com.quendle.AlertView.Initialise(\"" + listener + "\", \"OnAlertResponse\")",
                            "Call com.quendle.AlertView.Show(\"Update\", \"Please update\", \"OK\", null, null, true)",
                            "Call com.quendle.AlertView.Show(\"T\", \"M\", \"Yes\", \"No\", null, false)",
                            "Call com.quendle.AlertView.Show(\"T\", \"M\", \"A\", \"B\", \"C\", false)",
                            "Call com.quendle.AlertView.Show(\"T\", \"M\", \"Only\", null, null, false)",
                            "Call com.quendle.AlertView.IsVisible()", "Call com.quendle.AlertView.Hide()"));
}

TEST_F(AlertViewTest, ResponsesRaiseButtonPressedOnlyForTheThreeButtons)
{
    AlertView alert(m_parent);
    const std::string listener = alert.ListenerObject()->name();
    // No subscriber yet: an answer changes nothing.
    Answer(listener, "0");
    std::vector<int> pressed;
    alert.ButtonPressed.Add([&](std::int32_t index) { pressed.push_back(index); });
    // "1", "2" and the padded " 0 " count as presses. "3" and "-1" are integers without a button,
    // while "one", "" and "1.5" are not integers at all.
    for (const char* response : {"1", "3", "-1", "2", " 0 ", "one", "", "1.5"})
        Answer(listener, response);
    EXPECT_THAT(pressed, ElementsAre(1, 2, 0));
    std::size_t logged = 0;
    for (const std::string& line : Lines("[AlertView]"))
        logged += line.ends_with(" OnAlertResponse") ? 1 : 0;
    // One answer before the subscription plus eight in the loop: an answer is logged even when it
    // is rejected or nobody listens.
    EXPECT_EQ(logged, 9u);
    EXPECT_THAT(Lines("Unrecognised AlertView Response Code:"),
                ElementsAre(HasSubstr("Code: 3"), HasSubstr("Code: -1")));
    EXPECT_EQ(Lines("not a decimal integer").size(), 3u);
    EXPECT_THAT(Lines("[AlertView]").front(), HasSubstr("OnAlertResponse"));
}

TEST_F(AlertViewTest, AnAnswerAfterTheAlertViewIsGoneReachesNothing)
{
    std::string listener;
    {
        AlertView alert(m_parent);
        // The name is copied out because the listener cannot be asked for it once the alert is
        // gone.
        listener = alert.ListenerObject()->name();
    }
    Answer(listener, "1");
    EXPECT_THAT(Lines("Unrecognised"), IsEmpty());
    EXPECT_THAT(Lines("failed"), IsEmpty());
}

// The whole way on this machine: the desktop dialog draws the alert, the player presses a
// button, and the answer comes back through the message queue on the next frame.
TEST_F(AlertViewTest, TheDesktopDialogAnswersThroughTheQueue)
{
    Engine::NativeBridge::Install(nullptr);
    AlertView alert(m_parent);
    std::vector<int> pressed;
    alert.ButtonPressed.Add([&](std::int32_t index) { pressed.push_back(index); });
    alert.Show("Rate us", "Enjoying the game?", "Rate", "Later", "Never");
    EXPECT_TRUE(alert.IsVisible());
    m_runtime.Step();
    ASSERT_TRUE(Engine::DesktopAlertView::Press(1));
    // The dialog closes as soon as the button is pressed, although the answer itself is still in
    // the queue.
    EXPECT_FALSE(alert.IsVisible());
    EXPECT_THAT(pressed, IsEmpty()) << "answers wait for the next frame";
    m_runtime.Step();
    EXPECT_THAT(pressed, ElementsAre(1));
}

} // namespace
} // namespace Quendle::Core
