/*
 * Runs the credential client against a local development server and checks how it fetches, keeps,
 * renews and retries. Refresh starts a request and returns at once; the answer arrives through
 * WebClient::Poll, after which Current gives the credentials or null. Two clocks controlled by the
 * fixture steer it: the monotonic one times retries, and the wall clock, shifted by a skew,
 * decides expiry. The last test joins the client to the cloud manager, whose recording sets off
 * the request.
 */
#include "services/analytics/CloudIdentity.h"

#include "engine/core/Console.h"
#include "engine/net/WebClient.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/CloudAnalyticsManager.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Quendle::Analytics {
namespace {

// Whole seconds since the epoch, the unit that expiresAt is compared in.
std::int64_t WallNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The development server with its committed settings, and an identity client aimed at it on
// clocks the test moves.
class CloudIdentityTest : public testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so a server that did not start is reported
    // once with its error instead of as a row of timeouts.
    void SetUp() override { ASSERT_TRUE(m_server.IsRunning()) << m_server.Error(); }

    // The app key is a parameter so that a test can ask with one the server refuses.
    AnalyticsUplink::Target Target(std::string appKey = "zindle-dev") const
    {
        const std::string secret = "zindle-dev-secret-01";
        AnalyticsUplink::Target target{m_server.BaseUrl(), std::move(appKey),
                                       std::vector<std::uint8_t>(secret.begin(), secret.end()), {}};
        target.mask = {0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
        return target;
    }

    // Frames (the client polled, then the caller's step) until `done` or a real limit.
    template <typename Done>
    bool Frames(CloudIdentity& identity, std::string_view pool, Done done)
    {
        // The server answers in real time, so the limit uses the real steady clock; the fixture's
        // own monotonic clock stands still unless a test moves it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        while (std::chrono::steady_clock::now() < deadline) {
            m_client.Poll();
            identity.Refresh(pool);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    Zindle::Testing::DevServer m_server;
    Engine::Net::WebClient m_client;
    // Changed directly by the tests: the lambdas below capture this and read both members at each
    // call, so a new value takes effect at the next Refresh.
    double m_monotonic = 100.0;
    std::int64_t m_skew = 0;
    CloudIdentity::Clock m_clock = [this] { return m_monotonic; };
    CloudIdentity::WallClock m_now = [this] { return WallNow() + m_skew; };
};

TEST_F(CloudIdentityTest, CredentialsAreFetchedWithoutWaitingKeptAndRenewedBeforeTheyExpire)
{
    CloudIdentity identity(m_client, [this] { return std::optional(Target()); }, m_clock, m_now);
    Engine::ConsoleCapture capture;
    identity.Refresh("zindle-pool");
    EXPECT_TRUE(identity.InFlight());
    EXPECT_EQ(identity.Current(), nullptr) << "nothing is waited for";
    ASSERT_TRUE(Frames(identity, "zindle-pool", [&] { return identity.Current() != nullptr; }));
    // A copy, because the renewal further down replaces what Current points to and the old
    // identity is still needed for comparison.
    const CloudIdentity::Credentials first = *identity.Current();
    std::string logged;
    for (const std::string& line : capture.Texts())
        logged += line + "\n";
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(first.identityId.rfind("zindle-pool:", 0), 0u);
    EXPECT_EQ(first.accessKey.size(), 40u);
    EXPECT_GT(first.expiresAt, WallNow());
    // Neither the access key nor the full identity may appear in the console; MaskedIdentity,
    // checked below, keeps the pool name and the first four characters after the colon.
    EXPECT_EQ(logged.find(first.accessKey), std::string::npos);
    EXPECT_EQ(logged.find(first.identityId), std::string::npos);
    EXPECT_EQ(CloudIdentity::MaskedIdentity("zindle-pool:1a2b3c4d-0000"), "zindle-pool:1a2b...");

    identity.Refresh("zindle-pool");
    EXPECT_FALSE(identity.InFlight()) << "valid credentials are kept";

    // Puts the shifted wall clock 30 seconds before expiry. If the credentials had 3600 seconds
    // left, the skew becomes 3570.
    m_skew = first.expiresAt - WallNow() - 30; // within a minute of expiry
    // Waits for a different identity, since the old credentials may still be current while the
    // renewal is on its way.
    ASSERT_TRUE(Frames(identity, "zindle-pool",
                       [&] { return identity.Current() != nullptr && identity.Current()->identityId != first.identityId; }));
}

TEST_F(CloudIdentityTest, RefusalsAndMissingSettingsLeaveNoCredentialsAndRetryLater)
{
    CloudIdentity refused(m_client, [this] { return std::optional(Target("not-the-app")); }, m_clock, m_now);
    Engine::ConsoleCapture capture;
    refused.Refresh("zindle-pool");
    // Frames keeps calling Refresh after the refusal, but the monotonic clock does not move, so no
    // retry starts and InFlight stays false.
    ASSERT_TRUE(Frames(refused, "zindle-pool", [&] { return !refused.InFlight(); }));
    EXPECT_EQ(refused.Current(), nullptr);
    std::size_t warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.severity == Engine::ConsoleSeverity::Warning && line.text.find("not issued") != std::string::npos;
    EXPECT_EQ(warnings, 1u);
    refused.Refresh("zindle-pool");
    EXPECT_FALSE(refused.InFlight()) << "the retry waits";
    // Moving the clock by exactly the first delay is already enough for the next Refresh to ask
    // again.
    m_monotonic += CloudIdentity::c_firstRetrySeconds;
    refused.Refresh("zindle-pool");
    EXPECT_TRUE(refused.InFlight());
    ASSERT_TRUE(Frames(refused, "zindle-pool", [&] { return !refused.InFlight(); }));
    warnings = 0;
    for (const auto& line : capture.Lines())
        warnings += line.severity == Engine::ConsoleSeverity::Warning && line.text.find("not issued") != std::string::npos;
    EXPECT_EQ(warnings, 1u) << "a retry that fails again is not told again";

    int asked = 0;
    // The target function returns nothing, as when the settings are absent. Of the two refreshes,
    // one of them with an empty pool name, just one gets as far as asking for the target, and
    // neither starts a request.
    CloudIdentity unset(m_client, [&] { ++asked; return std::optional<AnalyticsUplink::Target>(); }, m_clock, m_now);
    unset.Refresh("zindle-pool");
    unset.Refresh("");
    EXPECT_FALSE(unset.InFlight());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(unset.Current(), nullptr);
}

TEST_F(CloudIdentityTest, TheCloudManagerAsksForCredentialsWhenItRecords)
{
    Engine::Testing::TempFolder folder;
    AnalyticsOutbox outbox(folder.Path() / "outbox.jsonl");
    CloudIdentity identity(m_client, [this] { return std::optional(Target()); }, m_clock, m_now);
    // The manager gets the identity client by pointer, and building it requests nothing; the first
    // recorded event does.
    CloudAnalyticsManager manager("app", CloudCredentials{"", "zindle-pool", "", "", "us-east-1"}, "us-east-1", {},
                                  outbox, folder.Path(), &identity);
    EXPECT_FALSE(identity.InFlight());
    manager.RecordEvent(CloudCustomEvent("Game End"));
    EXPECT_TRUE(identity.InFlight());
    ASSERT_TRUE(Frames(identity, "zindle-pool", [&] { return identity.Current() != nullptr; }));
    // The queued line must not contain the access key. at(0) throws, and so fails the test, if the
    // event was not queued.
    EXPECT_EQ(outbox.Peek(10, 1u << 20).lines.at(0).find(identity.Current()->accessKey), std::string::npos);
}

} // namespace
} // namespace Quendle::Analytics
