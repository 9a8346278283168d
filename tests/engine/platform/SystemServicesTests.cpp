/*
 * Tests four desktop services: connectivity tracking, opening links, the system locale and the
 * window lifecycle. Several of them keep process-wide state, such as headless mode, the locale
 * override and the quit request, so the tests put settings back or consume them before they end.
 * The lifecycle tests record callbacks as text and compare their exact order, because closing must
 * deliver pause, loss of focus and quit in that sequence.
 */
#include "engine/core/Console.h"
#include "engine/platform/DesktopLifecycle.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/SystemLocale.h"
#include "engine/platform/UrlOpener.h"
#include "tests/engine/platform/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;

TEST(ReachabilityTest, ReportsOnlyChangesAndHonoursForcedOffline)
{
    bool up = true;
    int probes = 0;
    // Counts its runs so the test can tell a cached answer from a new probe.
    Reachability reachability([&] {
        ++probes;
        return up;
    });
    std::vector<bool> changes;
    const auto id = reachability.AddChangeHandler([&](bool connected) { changes.push_back(connected); });

    EXPECT_TRUE(reachability.IsConnected());
    EXPECT_TRUE(reachability.IsConnected());
    // The first IsConnected probes and the second reuses the result.
    EXPECT_EQ(probes, 1);
    // The polls see true, false, false, true. Starting from a known true, only the drop and the
    // recovery are reported.
    reachability.Poll();
    up = false;
    reachability.Poll();
    reachability.Poll();
    up = true;
    reachability.Poll();
    EXPECT_THAT(changes, ElementsAre(false, true));

    reachability.SetForcedOffline(true);
    const int before = probes;
    EXPECT_FALSE(reachability.IsConnected());
    reachability.Poll();
    // While forced offline the answer is fixed, so neither IsConnected nor Poll runs the probe.
    EXPECT_EQ(probes, before);
    reachability.SetForcedOffline(false);
    reachability.Poll();
    // Forcing offline and lifting it count as changes like any other, which adds one false and one
    // true although up stayed true throughout.
    EXPECT_THAT(changes, ElementsAre(false, true, false, true));

    reachability.RemoveChangeHandler(id);
    up = false;
    reachability.Poll();
    // With the handler removed the list stays at four, yet the next line shows that the state
    // itself is still tracked.
    EXPECT_EQ(changes.size(), 4u);
    EXPECT_FALSE(reachability.IsConnected());
}

TEST(UrlOpenerTest, HeadlessRecordsOnlyWebLinks)
{
    UrlOpener::SetHeadless(true);
    // Throws away links that earlier tests may have recorded, so the list compared below starts
    // empty.
    UrlOpener::TakeRecorded();
    ConsoleCapture console;
    const struct {
        const char* url;
        UrlOpenResult expected;
    } cases[] = {
        {"https://example.com/terms?a=1", UrlOpenResult::Recorded},
        {"HTTP://localhost", UrlOpenResult::Recorded},
        {"http://localhost:8080/x", UrlOpenResult::Recorded},
        {"http://127.0.0.1/x", UrlOpenResult::Recorded},
        {"http://[::1]:80/", UrlOpenResult::Recorded},
        {"http://example.com/", UrlOpenResult::Refused},
        {"http://localhost.example.com/", UrlOpenResult::Refused},
        {"http://localhost@example.com/", UrlOpenResult::Refused},
        {"file:///etc/passwd", UrlOpenResult::Refused},
        {"javascript:alert(1)", UrlOpenResult::Refused},
        {"mailto:someone@example.com", UrlOpenResult::Refused},
        {"https://", UrlOpenResult::Refused},
        {"https:///path", UrlOpenResult::Refused},
        {"https://example.com/a b", UrlOpenResult::Refused},
        {"https://example.com/\n--help", UrlOpenResult::Refused},
        {"--version", UrlOpenResult::Refused},
        {"", UrlOpenResult::Refused},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(UrlOpener::Open(entry.url), entry.expected) << entry.url;
    }
    // Well formed but 9020 characters long, so it is refused for its length alone.
    EXPECT_EQ(UrlOpener::Open(std::string("https://example.com/") + std::string(9000, 'a')), UrlOpenResult::Refused);
    // Accepted links are kept in call order and exactly as given, with "HTTP" still in capitals.
    EXPECT_THAT(UrlOpener::TakeRecorded(),
                ElementsAre("https://example.com/terms?a=1", "HTTP://localhost", "http://localhost:8080/x",
                            "http://127.0.0.1/x", "http://[::1]:80/"));
    EXPECT_TRUE(UrlOpener::TakeRecorded().empty());
    // Each refusal logs one line: twelve from the table and one for the long link.
    EXPECT_EQ(console.Lines().size(), 13u);
    UrlOpener::SetHeadless(false);
}

TEST(SystemLocaleTest, ParsesPosixLocaleNames)
{
    // Anything after a dot or @ is cut off, the language becomes lower case and the region upper
    // case, so "pt_br.utf8@variant" gives pt_BR. A region may be digits, as in 419, but "France"
    // is dropped and leaves just fr. Names without a usable language fall back to en_US.
    const struct {
        const char* name;
        LocaleName expected;
    } cases[] = {
        {"es_ES.UTF-8", {"es", "es_ES"}},
        {"en_GB", {"en", "en_GB"}},
        {"pt_br.utf8@variant", {"pt", "pt_BR"}},
        {"DE", {"de", "de"}},
        {"es_419.UTF-8", {"es", "es_419"}},
        {"tr_TR.ISO-8859-9", {"tr", "tr_TR"}},
        {"fr_France", {"fr", "fr"}},
        {"C", {"en", "en_US"}},
        {"C.UTF-8", {"en", "en_US"}},
        {"POSIX", {"en", "en_US"}},
        {"", {"en", "en_US"}},
        {"../../x", {"en", "en_US"}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(SystemLocale::Parse(entry.name), entry.expected) << entry.name;
    }
}

TEST(SystemLocaleTest, TakesTheFirstSetVariableUnlessOverridden)
{
    const Testing::EnvironmentScope all("LC_ALL");
    const Testing::EnvironmentScope messages("LC_MESSAGES");
    const Testing::EnvironmentScope lang("LANG");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_MESSAGES", "", 1);
    ::unsetenv("LC_ALL");
    // LC_ALL is unset and LC_MESSAGES is empty, which counts as unset, so LANG decides.
    EXPECT_EQ(SystemLocale::Locale(), "de_DE");
    ::setenv("LC_MESSAGES", "fr_CA", 1);
    // LC_MESSAGES ranks above LANG. The new value shows at once, so the environment is read again
    // and not remembered.
    EXPECT_EQ(SystemLocale::Locale(), "fr_CA");
    ::setenv("LC_ALL", "it_IT", 1);
    // LC_ALL ranks above the other two.
    EXPECT_EQ(SystemLocale::Language(), "it");

    SystemLocale::SetOverride("es_MX.UTF-8");
    // The override goes through the same parsing, which removes the ".UTF-8".
    EXPECT_EQ(SystemLocale::Current(), (LocaleName{"es", "es_MX"}));
    SystemLocale::SetOverride(std::nullopt);
    EXPECT_EQ(SystemLocale::Locale(), "it_IT");
}

class DesktopLifecycleTest : public ::testing::Test {
protected:
    // The callbacks reach m_calls through this, and m_calls is declared later. That works because
    // they run only on events, when the fixture is fully built.
    DesktopLifecycle m_lifecycle{{
        [this](bool paused) { m_calls.push_back(paused ? "pause(true)" : "pause(false)"); },
        [this](bool focus) { m_calls.push_back(focus ? "focus(true)" : "focus(false)"); },
        [this] { m_calls.push_back("quit"); },
    }};
    std::vector<std::string> m_calls;
};

TEST_F(DesktopLifecycleTest, WindowEventsFollowThePhoneLifecycle)
{
    // Showing and restoring at start-up is not a resume.
    m_lifecycle.OnWindowEvent(WindowEvent::Shown);
    m_lifecycle.OnWindowEvent(WindowEvent::Restored);
    m_lifecycle.OnWindowEvent(WindowEvent::FocusGained);
    // A repeated gain of focus is not passed on.
    m_lifecycle.OnWindowEvent(WindowEvent::FocusGained);
    m_lifecycle.OnWindowEvent(WindowEvent::FocusLost);
    m_lifecycle.OnWindowEvent(WindowEvent::Minimised);
    // Already paused by Minimised, so hiding adds no second pause, and a single Restored ends it.
    m_lifecycle.OnWindowEvent(WindowEvent::Hidden);
    m_lifecycle.OnWindowEvent(WindowEvent::Restored);
    m_lifecycle.OnWindowEvent(WindowEvent::FocusGained);
    EXPECT_THAT(m_calls, ElementsAre("focus(true)", "focus(false)", "pause(true)", "pause(false)", "focus(true)"));
}

TEST_F(DesktopLifecycleTest, ClosingPausesBeforeQuitAndEndsDelivery)
{
    m_lifecycle.OnWindowEvent(WindowEvent::FocusGained);
    m_lifecycle.OnWindowEvent(WindowEvent::Minimised);
    // Drops the focus and pause entries from the setup, leaving only what closing produces.
    m_calls.clear();
    // Closing sends pause(true) even though the window is already minimised, so quit is preceded
    // by a pause in any case. The two events after it produce nothing.
    m_lifecycle.OnWindowEvent(WindowEvent::CloseRequested);
    m_lifecycle.OnWindowEvent(WindowEvent::Restored);
    m_lifecycle.OnWindowEvent(WindowEvent::CloseRequested);
    EXPECT_THAT(m_calls, ElementsAre("pause(true)", "focus(false)", "quit"));
    EXPECT_TRUE(m_lifecycle.HasQuit());
}

// The three closing steps are guarded one by one: if the pause callback throws, the error is
// logged with the name of the step, and focus and quit still run.
TEST(DesktopLifecycleGuardTest, AThrowingStepDoesNotCostTheStepsAfterIt)
{
    std::vector<std::string> calls;
    DesktopLifecycle lifecycle{{
        [](bool) { throw std::runtime_error("save failed"); },
        [&calls](bool focus) { calls.push_back(focus ? "focus(true)" : "focus(false)"); },
        [&calls] { calls.push_back("quit"); },
    }};
    ConsoleCapture console;
    lifecycle.OnWindowEvent(WindowEvent::CloseRequested);
    EXPECT_THAT(calls, ElementsAre("focus(false)", "quit"));
    EXPECT_THAT(console.Texts(), ElementsAre("DesktopLifecycle: pause failed: save failed"));
}

TEST_F(DesktopLifecycleTest, SignalBecomesTheCloseSequenceAtFrameStart)
{
    DesktopLifecycle::InstallSignalHandlers();
    // Without a pending request the poll does nothing.
    m_lifecycle.PollQuitRequest();
    EXPECT_TRUE(m_calls.empty());
    // raise returns only after the handler has run. The handler just notes the request; the
    // callbacks wait for the next poll, because very little may be done inside a signal handler.
    std::raise(SIGTERM);
    EXPECT_TRUE(DesktopLifecycle::IsQuitRequested());
    EXPECT_TRUE(m_calls.empty());
    m_lifecycle.PollQuitRequest();
    EXPECT_THAT(m_calls, ElementsAre("pause(true)", "focus(false)", "quit"));
    // Polling uses up the request, so it cannot start a second close sequence in a later test.
    EXPECT_FALSE(DesktopLifecycle::IsQuitRequested());
    std::signal(SIGINT, SIG_DFL);
}

} // namespace
} // namespace Engine
