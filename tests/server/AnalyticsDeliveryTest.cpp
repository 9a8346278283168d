/*
 * Follows analytics events from the game's calls to the server's report. Two providers write each
 * event into one outbox file, and the uplink sends that file as signed batches and empties it once
 * the server has accepted them. The first test takes this path from offline to online with a clock
 * it moves by hand. The second skips the client side and posts signed batches itself to see which
 * ones the server takes.
 */
#include "tests/support/DevServer.h"

#include "engine/core/Runtime.h"
#include "engine/net/WebClient.h"
#include "services/analytics/AmazonAnalyticsProvider.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/AnalyticsUplink.h"
#include "services/analytics/CloudAnalyticsManager.h"
#include "services/analytics/EngineAnalyticsProvider.h"
#include "tests/server/SignedClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace Quendle::Analytics {
namespace {

// Used both by the uplink's target and by the hand-made client in the second test; the two must
// sign alike for the server to accept them.
const Corvane::RequestHasher::Mask c_devMask = {0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81,
                                                0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};

AnalyticsUplink::Target DevTarget(std::string baseUrl)
{
    const std::string secret = "zindle-dev-secret-01";
    return AnalyticsUplink::Target{std::move(baseUrl), "zindle-dev", std::vector<std::uint8_t>(secret.begin(), secret.end()),
                                   c_devMask};
}

// A missing file reads as empty, so the final outbox check holds whether the file was emptied or
// removed.
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of its own for each test, deleted at the end. The process id keeps parallel runs apart
// and the counter keeps folders within one process apart: process 812 gets
// "zindle-analytics-812-1" first.
class TempFolder {
public:
    TempFolder()
        : m_path(std::filesystem::temp_directory_path()
                 / ("zindle-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count)))
    {
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

TEST(AnalyticsDelivery, EventsQueuedOfflineOnDiskReachTheServerOnceItIsUp)
{
    TempFolder folder;
    Engine::Runtime runtime{std::make_shared<Engine::VirtualClock>()};
    // Both the engine service and the cloud manager write to this one outbox, so one uplink
    // delivers for both.
    AnalyticsOutbox outbox(folder.Path() / "outbox.jsonl");
    EngineAnalyticsService engine(outbox);
    CloudAnalyticsManager cloud("zindle-test", CloudCredentials{}, "us-east-1", CloudAnalyticsConfig{}, outbox, folder.Path());

    Analytics* hub = Analytics::Instance();
    ASSERT_NE(hub, nullptr);
    hub->AddProvider(std::make_shared<EngineAnalyticsProvider>(&engine));
    // The provider asks this factory for its manager and gets the local one whatever it passes.
    // The reference return type is needed, since the lambda would otherwise return a copy.
    auto amazon = std::make_shared<AmazonAnalyticsProvider>(
        [&cloud](const std::string&, const CloudCredentials&, const std::string&, const CloudAnalyticsConfig&) -> CloudAnalyticsManager& {
            return cloud;
        });
    hub->AddProvider(amazon);

    Analytics::SetUserID("42");
    for (int round = 0; round < 3; ++round) {
        Analytics::Event("Game End", false).AddString("gm:score", std::to_string(10 + round)).AddInt("gm:word_count", 4).Send();
    }
    // Common segmentation brings the advertising id, which never leaves the device.
    Analytics::Event("Social Share", true).AddString("channel", "mail").AddString("session_id", "s3cr3t").Send();

    std::string queued = ReadText(outbox.File());
    // One line per event and provider: three "Game End" and one "Social Share" through two
    // providers make 8.
    EXPECT_EQ(std::count(queued.begin(), queued.end(), '\n'), 8) << queued;
    EXPECT_EQ(queued.find("AdvertizingID"), std::string::npos) << queued;
    // The session_id attribute is dropped before the event reaches the disk, not just before it is
    // sent.
    EXPECT_EQ(queued.find("s3cr3t"), std::string::npos) << queued;
    EXPECT_NE(queued.find("\"user\":\"42\""), std::string::npos);
    EXPECT_NE(queued.find("\"gm:word_count\":4"), std::string::npos) << "the cloud half sends numbers as metrics";

    double now = 0.0;
    std::string baseUrl = "http://127.0.0.1:1"; // nothing listens: offline
    Engine::Net::WebClient client;
    // The target and the time are read through callbacks that hold references, so assigning
    // baseUrl or now later is enough to change the server or let time pass.
    AnalyticsUplink uplink(outbox, client, [&baseUrl] { return std::optional(DevTarget(baseUrl)); }, [&now] { return now; });
    auto pumpUntilIdle = [&] {
        uplink.Update();
        // Gives up after 1000 rounds of 5 ms, about 5 seconds, so that a lost answer cannot hang
        // the test. Update runs after each Poll so that the uplink can act on a finished request.
        for (int i = 0; i < 1000 && uplink.InFlight(); ++i) {
            client.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            uplink.Update();
        }
    };
    pumpUntilIdle();
    EXPECT_EQ(uplink.DeliveredCount(), 0u);
    EXPECT_GT(outbox.PendingBytes(), 0u) << "a failed delivery keeps the events";

    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    baseUrl = server.BaseUrl();
    // The server is up now, but now has not moved since the failure, so no attempt is due yet.
    pumpUntilIdle();
    EXPECT_EQ(uplink.DeliveredCount(), 0u) << "the retry waits out its delay";
    // Moves the clock by exactly the first delay, which must already be enough for the retry.
    now += AnalyticsUplink::c_firstRetrySeconds;
    pumpUntilIdle();
    EXPECT_EQ(uplink.DeliveredCount(), 8u);
    EXPECT_EQ(outbox.PendingBytes(), 0u);
    EXPECT_EQ(ReadText(outbox.File()), "");

    const auto report = server.RunAdmin({"analytics-report"});
    EXPECT_EQ(report.exitCode, 0) << report.output;
    // Three rounds through two providers give 6, the single share gives 2, and together they are
    // the 8 delivered.
    EXPECT_NE(report.output.find("Game End\t6\n"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("Social Share\t2\n"), std::string::npos) << report.output;
    EXPECT_NE(report.output.find("total\t8\n"), std::string::npos) << report.output;
    EXPECT_EQ(ReadText(server.LogPath()).find("s3cr3t"), std::string::npos);
}

TEST(AnalyticsDelivery, TheServerRefusesMalformedBatchesWholeAndIssuesStandInIdentities)
{
    Zindle::Testing::DevServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    httplib::Client http(server.BaseUrl());
    Zindle::Server::Testing::SignedClient client(
        "zindle-dev", "zindle-dev-secret-01", std::vector<std::uint8_t>(c_devMask.begin(), c_devMask.end()));

    struct Case {
        const char* events;
        bool accepted;
    };
    // The second row pairs a good event with one from an unknown service, to show that a batch is
    // taken or refused as a whole. The others fail for an empty name, a nested attribute and an
    // object where a list belongs.
    const Case cases[] = {
        {R"([{"service":"engine","name":"Game End","attributes":{"gm:score":"3","token":"t0k3n"}}])", true},
        {R"([{"service":"engine","name":"Game End"},{"service":"mail","name":"x"}])", false},
        {R"([{"service":"engine","name":""}])", false},
        {R"([{"service":"cloud","name":"Deep","attributes":{"a":{"b":1}}}])", false},
        {R"({"service":"engine","name":"x"})", false},
    };
    for (const Case& c : cases) {
        const auto answer = http.Post("/analytics/events", client.Body(std::string("\"events\":") + c.events), "application/json");
        ASSERT_TRUE(answer);
        // Accepted or not, the status is 200; the body tells the two apart.
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body.find("\"error\"") == std::string::npos, c.accepted) << c.events << " -> " << answer->body;
    }
    const auto report = server.RunAdmin({"analytics-report"});
    // Only the first batch was counted. Had the good half of the refused second batch been kept,
    // "Game End" would stand at 2.
    EXPECT_EQ(report.output, "Game End\t1\ntotal\t1\n");

    const auto identity = http.Post("/analytics/identity", client.Body(R"("pool":"us-east-1:zindle-dev-pool")"), "application/json");
    ASSERT_TRUE(identity);
    // The issued identity starts with the requested pool and a colon; what follows is left open.
    EXPECT_NE(identity->body.find("\"identity_id\":\"us-east-1:zindle-dev-pool:"), std::string::npos) << identity->body;
    // The key is known but the hash does not fit the message, so the request must be refused even
    // though its event list is empty.
    const auto unsigned_ = http.Post("/analytics/events", R"({"msg":{"events":[]},"key":"zindle-dev","hash":"00"})", "application/json");
    ASSERT_TRUE(unsigned_);
    EXPECT_NE(unsigned_->body.find("\"error\""), std::string::npos);
}

} // namespace
} // namespace Quendle::Analytics
