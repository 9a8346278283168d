/*
 * Follows events through the Amazon and engine providers into an outbox file, and reads that file
 * back as text to see what was really written. The outbox's own limits and the matching of private
 * names are checked on their own. Tests that touch the disk work in a folder named after the
 * process and delete it at their end. Retry timing runs on a virtual clock, so the test has to
 * advance the clock and then step the runtime before anything due can happen.
 */
#include "engine/core/Runtime.h"
#include "services/analytics/AmazonAnalyticsProvider.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsPrivacy.h"
#include "services/analytics/CloudAnalyticsManager.h"
#include "services/analytics/EngineAnalyticsProvider.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace Quendle::Analytics {
namespace {

// A file that cannot be opened reads as empty text, which lets callers count zero lines before the
// first write.
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps parallel runs apart. Clearing the folder first matters because an aborted
// run may have left files under a reused id.
std::filesystem::path Folder(const char* name)
{
    const auto folder = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(AmazonAnalyticsProviderTest, LongTextsAreCutInto255UnitPiecesAndEmptyTextIsABlank)
{
    struct Case {
        std::string value;
        std::vector<std::pair<std::string, std::size_t>> pieces; // name, UTF-8 bytes
    };
    const std::string clef = "\xF0\x9D\x84\x9E"; // outside the basic plane: two units
    // The limit counts UTF-16 units while the sizes listed are UTF-8 bytes. Up to 255 units the
    // name stays "k"; beyond that each piece gets an index. 254 letters plus the clef make 256
    // units, and a cut at 255 would split its pair, so the first piece stops at 254 and the clef's
    // 4 bytes follow. 253 letters plus the clef are exactly 255 units, so one piece of 257 bytes.
    const std::vector<Case> cases = {
        {std::string(255, 'a'), {{"k", 255}}},
        {std::string(256, 'a'), {{"k0", 255}, {"k1", 1}}},
        {std::string(600, 'a'), {{"k0", 255}, {"k1", 255}, {"k2", 90}}},
        {"", {{"k", 1}}},
        {std::string(254, 'a') + clef, {{"k0", 254}, {"k1", 4}}},
        {std::string(253, 'a') + clef, {{"k", 257}}},
        {std::string(255, 'a') + "\xC3\xA9", {{"k0", 255}, {"k1", 2}}},
    };
    for (const Case& c : cases) {
        CloudCustomEvent event("e");
        AmazonAnalyticsProvider::AddEventString(&event, "k", c.value);
        // Fatal, because the loop below indexes the event by the expected number of pieces.
        ASSERT_EQ(event.Attributes().size(), c.pieces.size()) << c.value.size();
        std::string joined;
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(event.Attributes()[i].first, c.pieces[i].first);
            EXPECT_EQ(event.Attributes()[i].second.size(), c.pieces[i].second);
            joined += event.Attributes()[i].second;
        }
        EXPECT_EQ(joined, c.value.empty() ? " " : c.value) << "no piece is lost";
    }
    CloudCustomEvent event("e");
    // An empty name and a null event are both ignored without an error, so the event stays empty.
    AmazonAnalyticsProvider::AddEventString(&event, "", "x");
    AmazonAnalyticsProvider::AddEventString(nullptr, "k", "x");
    EXPECT_TRUE(event.Attributes().empty());
}

TEST(AmazonAnalyticsProviderTest, NumbersBecomeMetricsAndFlagsTextOnTheWayToTheOutbox)
{
    const auto folder = Folder("zindle-cloud");
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    AnalyticsOutbox outbox(folder / "outbox.jsonl");
    CloudAnalyticsManager manager("app", CloudCredentials{}, "us-east-1", CloudAnalyticsConfig{}, outbox, folder);
    // Counts calls of the factory. Resuming, sending and pausing all need a manager, yet only the
    // first may ask for one. The factory hands out a reference to the local manager, which is
    // declared before the provider and so outlives it.
    int made = 0;
    AmazonAnalyticsProvider provider([&](const std::string& appId, const CloudCredentials&, const std::string&,
                                         const CloudAnalyticsConfig& config) -> CloudAnalyticsManager& {
        ++made;
        EXPECT_EQ(appId, "app-id");
        // The test passes no timeout, so the 60 seconds come from the provider's own
        // configuration.
        EXPECT_EQ(config.sessionTimeoutSeconds, 60);
        return manager;
    });
    provider.MobileAnalyticsApplicationIdentifier = "app-id";

    // The resume opens the session and the pause closes it, so the event sent between them lies
    // within the start and stop records looked for below.
    provider.ResumeSession();
    AnalyticEvent event("Game End", false);
    // The shift is done on a 64-bit value, since 1 shifted by 40 is 1099511627776, far beyond 32
    // bits.
    event.AddInt("count", 3).AddDouble("ratio", 0.1).Add("big", std::int64_t{1} << 40).Add("flag", true);
    event.Add("kind", EnumValue{"PostGame", 2}).AddString("word", "tied");
    provider.Send(event);
    provider.PauseSession();
    EXPECT_EQ(made, 1) << "the manager is made once";
    ASSERT_NE(Analytics::Instance()->gameObject().GetComponent<CloudAnalyticsDispatcher>(), nullptr);

    const std::string text = ReadText(outbox.File());
    EXPECT_NE(text.find("\"name\":\"_session.start\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\":\"_session.stop\""), std::string::npos) << text;
    // Numbers go to the metrics in the order they were added, and an enum goes by its number (2),
    // not its name. The flag was added between two numbers but lands among the texts as "True".
    EXPECT_NE(text.find("\"metrics\":{\"count\":3,\"ratio\":0.1,\"big\":1099511627776,\"kind\":2}"),
              std::string::npos) << text;
    EXPECT_NE(text.find("\"flag\":\"True\",\"word\":\"tied\""), std::string::npos) << text;

    std::map<std::string, std::string> data;
    provider.AddAMAEventData(data);
    EXPECT_FALSE(data["session"].empty()) << "read from the session file";
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(data["ama_client_id"].size(), 36u);
    EXPECT_EQ(data["udid"], data["ama_client_id"]);
    std::filesystem::remove_all(folder);
}

TEST(EngineAnalyticsProviderTest, ANotInitialisedServiceGetsTheEventAgainEverySecondUntilItTakesIt)
{
    const auto folder = Folder("zindle-engine");
    auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime{clock};
    AnalyticsOutbox outbox(folder / "outbox.jsonl");
    EngineAnalyticsService service(outbox);
    service.SetInitialised(false);
    Analytics::Instance()->AddProvider(std::make_shared<EngineAnalyticsProvider>(&service));

    Analytics::Event("Achievement", false).AddString("ac:id", "first").Send();
    // Counts line feeds, so a line without its ending would not count as delivered.
    auto lines = [&] {
        const std::string text = ReadText(outbox.File());
        return std::count(text.begin(), text.end(), '\n');
    };
    // Each round moves slightly past one second, so a retry falls due in every round; with the
    // service refusing, the event must survive all three.
    for (int second = 0; second < 3; ++second) {
        clock->Advance(1.01);
        runtime.Step();
    }
    EXPECT_EQ(lines(), 0);
    service.SetInitialised(true);
    clock->Advance(1.01);
    runtime.Step();
    EXPECT_EQ(lines(), 1);
    // Three more due times pass to prove that an accepted event left the retry queue and is not
    // written again.
    for (int second = 0; second < 3; ++second) {
        clock->Advance(1.01);
        runtime.Step();
    }
    EXPECT_EQ(lines(), 1) << "accepted once, not again";
    EXPECT_NE(ReadText(outbox.File()).find("\"attributes\":{\"ac:id\":\"first\"}"), std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(AnalyticsOutboxTest, TheOutboxIsBoundedSkipsTornLinesAndDropsOnlyWhatWasDelivered)
{
    const auto folder = Folder("zindle-outbox");
    {
        // The temporary stream closes at the end of the statement, so the 23 bytes (8, 7 and 8)
        // are on disk before the outbox opens the file. The middle line is cut off inside its
        // text.
        std::ofstream(folder / "outbox.jsonl") << "{\"a\":1}\n{\"torn\n{\"b\":2}\n";
    }
    AnalyticsOutbox outbox(folder / "outbox.jsonl", 64);
    // Brings the file to 31 bytes. The next line is 48 characters plus a line feed, which would
    // make 80 against a cap of 64.
    EXPECT_TRUE(outbox.Append("{\"c\":3}"));
    EXPECT_FALSE(outbox.Append("{\"d\":\"" + std::string(40, 'x') + "\"}")) << "over the cap";
    EXPECT_EQ(outbox.DroppedCount(), 1u);
    EXPECT_FALSE(outbox.Append("{\"e\":\n1}")) << "one line per event";

    // The limits are two lines and 1024 bytes. The torn line does not use up one of the two.
    const AnalyticsOutbox::Batch first = outbox.Peek(2, 1024);
    EXPECT_EQ(first.lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}"})) << "the torn line is skipped";
    // Dropped by the batch's byte count, since its list of lines leaves out the torn one lying
    // between them in the file.
    outbox.Drop(first.bytes);
    EXPECT_TRUE(outbox.Append("{\"f\":4}"));
    EXPECT_EQ(outbox.Peek(10, 1024).lines, (std::vector<std::string>{"{\"c\":3}", "{\"f\":4}"}));
    // Only the owner may read and write. The test created the file with a plain stream, whose mode
    // follows the process umask, so this also shows that an already existing file ends up
    // restricted.
    EXPECT_EQ(std::filesystem::status(outbox.File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove_all(folder);
}

TEST(AnalyticsPrivacyTest, CredentialKeysAreRecognisedWhateverTheirSpelling)
{
    for (const char* key : {"AdvertizingID", "advertising_id", "session_id", "SessionId", "login_token", "PushToken",
                            "password", "app_secret"})
        EXPECT_TRUE(AnalyticsPrivacy::IsPrivateKey(key)) << key;
    // A related word alone is not enough: "session_id" is private, while "_session" and
    // "ov:Sessions" are not.
    for (const char* key : {"gm:score", "Corvane ID", "channel", "ov:Sessions", "_session", "UDID"})
        EXPECT_FALSE(AnalyticsPrivacy::IsPrivateKey(key)) << key;
}

} // namespace
} // namespace Quendle::Analytics
