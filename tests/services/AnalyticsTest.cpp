/*
 * Follows analytic events from their making, through optional common segmentation, to the
 * providers held by the hub. Fake providers record or throw, and the console capture shows which
 * failures were logged. The tests pin down a difference in handling: a provider that throws while
 * sending is logged and passed over, while one that throws on a user id stops the round and
 * reaches the caller.
 */
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "tests/engine/platform/TempFolder.h"
#include "core/platform/Parameters.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/KVSAnalyticsStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quendle::Analytics {
namespace {

// Stores copies, so an event can be inspected after the sender's own object has changed or gone.
class RecordingProvider final : public AnalyticsProvider {
public:
    void Send(const AnalyticEvent& analyticEvent) override { sent.push_back(analyticEvent); }
    std::vector<AnalyticEvent> sent;
};

// Records every call, in order, into a shared journal.
class JournalProvider final : public AnalyticsProvider {
public:
    // The journal is held by reference and must outlive the provider. Sharing one between
    // providers shows the order of calls across them.
    JournalProvider(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void ResumeSession() override { m_journal.push_back(m_name + ".resume"); }
    void PauseSession() override { m_journal.push_back(m_name + ".pause"); }
    void Send(const AnalyticEvent& analyticEvent) override { m_journal.push_back(m_name + ".send " + analyticEvent.Name); }
    void SetUserID(const std::string& id) override
    {
        // Written before the throw, so a refused call still leaves its entry.
        m_journal.push_back(m_name + ".user " + id);
        if (failUserId)
            throw std::runtime_error("user id refused");
    }
    void Shutdown() override { m_journal.push_back(m_name + ".shutdown"); }
    bool failUserId = false;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class ThrowingSegmentation final : public ICommonSegmentationProvider {
public:
    void AttachCommonSegmentationParams(AnalyticEvent& analyticEvent) override
    {
        // Added before the throw so that a test can tell whether a half-finished change is kept.
        analyticEvent.AddString("partial", "yes");
        throw std::runtime_error("segmentation broke");
    }
};

class ThrowingProvider final : public AnalyticsProvider {
public:
    void Send(const AnalyticEvent&) override { throw std::runtime_error("provider is offline"); }
};

// Keeps the order of the lines and drops those of other severities, so the tests can count errors
// exactly.
std::vector<std::string> ErrorTexts(const Engine::ConsoleCapture& capture)
{
    std::vector<std::string> errors;
    for (const auto& line : capture.Lines()) {
        if (line.severity == Engine::ConsoleSeverity::Error)
            errors.push_back(line.text);
    }
    return errors;
}

// A playing engine, so the hub is created on first use.
// Each test keeps its save store and preferences in a folder of its own, so tests running
// side by side never share (and never rename under each other) one save file.
class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest() { Engine::DataFolder::SetOverride(m_folder.Path()); }
    // The destructor body runs before the members are destroyed, so the override is withdrawn
    // while the folder still exists.
    ~AnalyticsTest() override { Engine::DataFolder::SetOverride({}); }

    Engine::Testing::TempFolder m_folder;
    // Declared after the folder, so the engine is torn down first.
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
};

TEST_F(AnalyticsTest, EveryProviderGetsTheEventAndAFailureNeverReachesTheCaller)
{
    auto first = std::make_shared<RecordingProvider>();
    auto last = std::make_shared<RecordingProvider>();
    Analytics* hub = Analytics::Instance();
    ASSERT_NE(hub, nullptr);
    hub->AddProvider(first);
    // The throwing and the null provider stand between the two recorders, so whatever reaches the
    // last one has got past both.
    hub->AddProvider(std::make_shared<ThrowingProvider>());
    hub->AddProvider(nullptr);
    hub->AddProvider(last);

    Engine::ConsoleCapture capture;
    AnalyticEvent event = Analytics::Event("Game End", false);
    event.AddString("gm:score", "12").AddInt("count", 3);
    EXPECT_NO_THROW(event.Send());
    EXPECT_NO_THROW(Analytics::Send(Analytics::Event("Achievement", false)));

    ASSERT_EQ(first->sent.size(), 2u);
    ASSERT_EQ(last->sent.size(), 2u);
    EXPECT_EQ(last->sent[0].Name, "Game End");
    EXPECT_FALSE(last->sent[0].IncludeCommonSegmentation);
    EXPECT_EQ(last->sent[0].Attributes().size(), 2u);
    EXPECT_EQ(last->sent[1].Name, "Achievement");

    const std::vector<std::string> errors = ErrorTexts(capture);
    // Two events and one throwing provider make two errors; the null provider adds none.
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& error : errors) {
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix. The tag appears again just before the message at the end.
        EXPECT_EQ(error.rfind("[Analytics]", 0), 0u) << error;
        EXPECT_TRUE(error.ends_with(" [Analytics] Could not send AnalyticEvent with provider provider is offline")) << error;
    }
}

TEST_F(AnalyticsTest, AnEmptyOrAbsentTextIsRefusedWithItsKeyNamed)
{
    Engine::ConsoleCapture capture;
    AnalyticEvent event("Game End", true);
    // An empty text and a null pointer are treated alike: no attribute is stored, and the error
    // names the key.
    event.AddString("gm:final_entry", "").AddString("gm:misspell_0", static_cast<const char*>(nullptr));
    // A repeated key replaces the value and keeps its place: "gm:word_count" stays at index 0 with
    // "5", "ratio" is at index 1, and the size is 2.
    event.AddString("gm:word_count", "4").AddFloat("ratio", 0.5f).AddString("gm:word_count", "5");

    EXPECT_EQ(event.Find("gm:final_entry"), nullptr);
    EXPECT_EQ(event.Find("gm:misspell_0"), nullptr);
    ASSERT_EQ(event.Attributes().size(), 2u);
    EXPECT_EQ(event.Attributes()[0].first, "gm:word_count");
    EXPECT_EQ(std::get<std::string>(event.Attributes()[0].second), "5");
    EXPECT_EQ(std::get<float>(event.Attributes()[1].second), 0.5f);

    const std::vector<std::string> errors = ErrorTexts(capture);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].ends_with(" gm:final_entry value was null - Ignoring")) << errors[0];
    EXPECT_TRUE(errors[1].ends_with(" gm:misspell_0 value was null - Ignoring")) << errors[1];
}

TEST_F(AnalyticsTest, CommonSegmentationIsAddedOnlyWhenAskedAndAFailingProviderIsLoggedAndSkipped)
{
    auto recorder = std::make_shared<RecordingProvider>();
    Analytics::Instance()->AddProvider(recorder);
    ThrowingSegmentation broken;
    Analytics::RegisterSegmentationProvider(&broken);

    Engine::ConsoleCapture capture;
    // Three cases in turn: segmentation not asked for, asked for with the broken provider, and
    // asked for after its removal. Only the second can log an error.
    Analytics::Send(Analytics::Event("Game End", false));
    Analytics::Send(Analytics::Event("CTA_Event", true));
    // The hub was given the address of a local object, so it is unregistered before that object
    // goes out of scope.
    Analytics::RemoveSegmentationProvider(&broken);
    Analytics::Send(Analytics::Event("CTA_Event", true));

    ASSERT_EQ(recorder->sent.size(), 3u);
    EXPECT_TRUE(recorder->sent[0].Attributes().empty());
    const AnalyticEvent& segmented = recorder->sent[1];
    // The session tracker was never booted: no "ov:" attributes; no user service: no "CorvaneID".
    ASSERT_NE(segmented.Find("AdvertizingID"), nullptr);
    // The text is known in advance only when tracking is off; it is then the word "null", not an
    // absent attribute.
    if (!Core::Parameters::IsAdvertisingTrackingEnabled()) {
        EXPECT_EQ(std::get<std::string>(*segmented.Find("AdvertizingID")), "null");
    }
    EXPECT_EQ(segmented.Find("ov:Sessions"), nullptr);
    EXPECT_EQ(segmented.Find("CorvaneID"), nullptr);
    EXPECT_NE(segmented.Find("partial"), nullptr) << "what a failing provider added before failing stays";
    EXPECT_EQ(recorder->sent[2].Find("partial"), nullptr);

    const std::vector<std::string> errors = ErrorTexts(capture);
    std::string all;
    for (const std::string& error : errors) {
        all += error + "\n";
    }
    ASSERT_EQ(errors.size(), 1u) << all;
    EXPECT_TRUE(errors[0].ends_with(
        "[Analytics] Could not attach segmentation provider parameters to AnalyticEvent segmentation broke"))
        << errors[0];
}

TEST_F(AnalyticsTest, UserIdFocusAndShutdownVisitTheProvidersInOrderAndLetFailuresThrough)
{
    std::vector<std::string> journal;
    auto first = std::make_shared<JournalProvider>("a", journal);
    auto second = std::make_shared<JournalProvider>("b", journal);
    Engine::GameObject& object = Engine::GameObject::Create("Analytics");
    // The storage is already on the object when the hub is added, and the hub's Storage() is
    // expected to find it.
    object.AddComponent<KVSAnalyticsStorage>();
    Analytics& hub = object.AddComponent<Analytics>();
    EXPECT_EQ(Analytics::Instance(), &hub);
    EXPECT_NE(hub.Storage(), nullptr) << "the storage on the hub's own object";
    hub.AddProvider(first);
    hub.AddProvider(nullptr);
    hub.AddProvider(second);

    Analytics::SetUserID("42");
    m_runtime.NotifyFocus(false);
    m_runtime.NotifyFocus(true);
    m_runtime.Step();
    // Each call visits "a" and then "b", the order in which they were added, and the null between
    // them is skipped.
    EXPECT_EQ(journal, (std::vector<std::string>{"a.user 42", "b.user 42", "a.pause", "b.pause", "a.resume", "b.resume"}));

    first->failUserId = true;
    EXPECT_THROW(Analytics::SetUserID("7"), std::runtime_error);
    // "b" was not told of the new id, so after a failure the providers may hold different ones.
    EXPECT_EQ(journal.back(), "a.user 7") << "a failure stops the later providers";

    // Emptied so that the next comparison sees the shutdown entries alone.
    journal.clear();
    // The shutdown happens within this call, with no further step. The references object and hub
    // must not be used after it.
    Engine::DestroyImmediate(object);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.shutdown", "b.shutdown"}));
    EXPECT_FALSE(Analytics::Exists());
}

// A plain TEST without the fixture, so no Runtime exists. Making an event still works, and sending
// it must not bring a hub into being.
TEST(AnalyticsWithoutEngineTest, SendingWhileNotPlayingGoesNowhere)
{
    Engine::ConsoleCapture capture;
    EXPECT_NO_THROW(Analytics::Send(Analytics::Event("Game End", false)));
    EXPECT_FALSE(Analytics::Exists());
}

} // namespace
} // namespace Quendle::Analytics
