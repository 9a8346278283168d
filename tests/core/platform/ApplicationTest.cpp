/*
 * Checks that pause, focus and quit notices given to the runtime reach the callbacks registered
 * through Application's static functions. Each test subscribes, notifies the runtime, steps it and
 * then inspects the list that the callbacks append to, so the order of entries is the order of
 * delivery.
 */
#include "core/platform/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using ::testing::ElementsAre;

class ApplicationTest : public ::testing::Test {
protected:
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    std::vector<std::string> m_calls;
};

TEST_F(ApplicationTest, SubscribingCreatesTheServiceAndPausesAreRelayedAsTheyCome)
{
    // Must come before the first Add call, which creates the service.
    EXPECT_FALSE(Application::Exists());
    Application::AddApplicationPaused([this](bool paused) { m_calls.push_back(paused ? "paused" : "resumed"); });
    EXPECT_TRUE(Application::Exists());
    m_runtime.NotifyPause(true);
    m_runtime.Step();
    EXPECT_THAT(m_calls, ElementsAre("paused"));
    m_runtime.NotifyPause(false);
    // Equal notices are not merged: two resumes in one frame give two entries.
    m_runtime.NotifyPause(false);
    m_runtime.Step();
    EXPECT_THAT(m_calls, ElementsAre("paused", "resumed", "resumed"));
}

TEST_F(ApplicationTest, FocusAndQuitReachTheirOwnSubscribersOnly)
{
    Application::AddApplicationFocused([this](bool focus) { m_calls.push_back(focus ? "focus" : "blur"); });
    const Engine::EventToken quit = Application::AddApplicationQuit([this] { m_calls.push_back("quit"); });
    Application::AddApplicationQuit([this] { m_calls.push_back("quit 2"); });
    m_runtime.NotifyFocus(false);
    m_runtime.NotifyFocus(true);
    // Nobody subscribed to pauses here, so this must leave no entry between "focus" and "quit".
    m_runtime.NotifyPause(true);
    m_runtime.NotifyQuit();
    m_runtime.Step();
    EXPECT_THAT(m_calls, ElementsAre("blur", "focus", "quit", "quit 2"));

    m_calls.clear();
    Application::RemoveApplicationQuit(quit);
    // Removing a token twice, or one that was never handed out, must be harmless; "quit 2" still
    // arriving shows that no other subscription was lost.
    Application::RemoveApplicationQuit(quit);
    Application::RemoveApplicationFocused(Engine::EventToken{999});
    m_runtime.NotifyQuit();
    m_runtime.Step();
    EXPECT_THAT(m_calls, ElementsAre("quit 2"));
}

TEST_F(ApplicationTest, RemovingACallbackDuringItsOwnInvocationKeepsThatInvocation)
{
    Engine::EventToken self;
    // Captured by reference because the token is assigned only after Add returns; a copy would
    // hold the value from before the assignment.
    self = Application::AddApplicationPaused([this, &self](bool) {
        m_calls.push_back("once");
        Application::RemoveApplicationPaused(self);
    });
    Application::AddApplicationPaused([this](bool) { m_calls.push_back("always"); });
    m_runtime.NotifyPause(true);
    m_runtime.Step();
    m_runtime.NotifyPause(false);
    m_runtime.Step();
    // The first pause gives "once" and "always", so removal in mid-delivery does not skip the next
    // callback. The second gives "always" alone.
    EXPECT_THAT(m_calls, ElementsAre("once", "always", "always"));
}

TEST_F(ApplicationTest, AThrowingCallbackStopsLaterOnesAndTheEngineLogsIt)
{
    Application::AddApplicationPaused([](bool) { throw std::runtime_error("save failed"); });
    Application::AddApplicationPaused([this](bool) { m_calls.push_back("later"); });
    Engine::ConsoleCapture console;
    m_runtime.NotifyPause(true);
    m_runtime.Step();
    EXPECT_TRUE(m_calls.empty());
    ASSERT_FALSE(console.Lines().empty());
    EXPECT_NE(console.Texts().front().find("save failed"), std::string::npos);
}

} // namespace
} // namespace Quendle::Core
