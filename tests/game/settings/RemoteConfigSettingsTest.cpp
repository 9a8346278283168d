/*
 * Exercises the remote settings against a fake connection and a fake service, from parsing single
 * values to adopting a whole resource. Reload sends a request, the test answers it through the
 * fake, and a few frames let the settings take the answer in. Adopted values replace the defaults,
 * and missing or unreadable ones fall back to them. The virtual clock matters because requests are
 * throttled by time.
 */
#include "game/settings/RemoteConfigSettings.h"
#include "tests/game/settings/RemoteConfigTestSupport.h"

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Quendle::Corvane::CoreObjectManager;
using Data = Quendle::Corvane::RemoteConfigResource::Data;
using ZindleTesting::FakeConnection;
using ZindleTesting::FakeRemoteConfig;
using ZindleTesting::FakeServices;

// Fixture that registers its fakes with the static CoreObjectManager. The service is not added at
// first, so that a test can watch the settings wait for it.
class RemoteConfigSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CoreObjectManager::SetServerConnection(&m_connection);
        CoreObjectManager::SetServiceManager(&m_services);
        // Counts the received events, so a test can tell a raised event from a change of values.
        m_token = RemoteConfigSettings::OnRemoteConfigReceived().Add([this] { ++m_received; });
        m_settings = RemoteConfigSettings::Instance();
    }
    void TearDown() override
    {
        // The handler captures this fixture and the manager was given pointers to its members, so
        // all three are withdrawn before the fixture is destroyed.
        RemoteConfigSettings::OnRemoteConfigReceived().Remove(m_token);
        CoreObjectManager::Release(&m_connection);
        CoreObjectManager::Release(&m_services);
    }

    void AddService() { m_services.AddService(m_service); }
    // Runs Initialise to its end with the service present.
    void Initialise()
    {
        AddService();
        m_settings->StartCoroutine(m_settings->Initialise());
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            m_runtime.Step();
        }
    }
    // Adopts `data` as a freshly requested "Settings" resource.
    void Adopt(const Data& data, const std::string& version = "1")
    {
        // The wait of 1000 exceeds the throttle, so Reload is sure to send. A pending request is
        // asserted before it is answered, and the two steps let the settings process the answer.
        AddService();
        m_clock->Advance(1000.0);
        m_settings->Reload();
        ASSERT_TRUE(m_service->pending);
        m_service->Answer(std::make_pair(version, data));
        Step(2);
    }

    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    // Built from the clock above, so the order of these two members matters: members are
    // initialised in the order of declaration.
    Engine::Runtime m_runtime{m_clock};
    FakeConnection m_connection;
    FakeServices m_services;
    std::shared_ptr<FakeRemoteConfig> m_service = std::make_shared<FakeRemoteConfig>();
    RemoteConfigSettings* m_settings = nullptr;
    Engine::EventToken m_token;
    int m_received = 0;
};

TEST(RemoteConfigParsingTest, RealsAndIntegers)
{
    struct Case {
        const char* text;
        std::optional<float> real;
        std::optional<std::int32_t> integer;
    };
    // Surrounding blanks and a leading plus are accepted; a comma, hex, inf and nan are not. An
    // integer must be written as one, so "7.0" and "2e1" are valid reals only, and 2147483648 is
    // one too large for 32 bits.
    const Case cases[] = {
        {"20", 20.0f, 20},
        {" \t20 ", 20.0f, 20},
        {"2e1", 20.0f, std::nullopt},
        {"20,0", std::nullopt, std::nullopt},
        {"1,000", std::nullopt, std::nullopt},
        {"7.0", 7.0f, std::nullopt},
        {"+7", 7.0f, 7},
        {"-0.5", -0.5f, std::nullopt},
        {".5", 0.5f, std::nullopt},
        {"5.", 5.0f, std::nullopt},
        {"-2147483648", -2147483648.0f, INT32_MIN},
        {"2147483648", 2147483648.0f, std::nullopt},
        {"1e", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RemoteConfigSettings::ParseFloat(c.text), c.real) << '"' << c.text << '"';
        EXPECT_EQ(RemoteConfigSettings::ParseInt(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(RemoteConfigParsingTest, ListsSplitAtEveryComma)
{
    using List = std::vector<std::string>;
    // Items are not trimmed, so the blank before REAP stays. Empty items are kept as well: the
    // three commas in "A,,B," give four items, and an empty text gives one empty item.
    EXPECT_EQ(RemoteConfigSettings::SplitList("PEAR, REAP"), (List{"PEAR", " REAP"}));
    EXPECT_EQ(RemoteConfigSettings::SplitList(""), (List{""}));
    EXPECT_EQ(RemoteConfigSettings::SplitList("A,,B,"), (List{"A", "", "B", ""}));
}

TEST_F(RemoteConfigSettingsTest, AdoptedValuesReplaceDefaultsAndMissingKeysReturnToThem)
{
    EXPECT_FLOAT_EQ(m_settings->InitialTimeRemaining(), 15.0f);
    Adopt(Data{{"InitialTimeRemaining", " 20 "}, {"MaxBonus", "7.0"}, {"TimerDecayBounds1", "+45"},
               {"QuendlePointsEnabled", "2"}, {"ProhibitedWords", "PEAR, REAP"},
               {"WordDifficultyOverrideValueList", ""}});
    EXPECT_FLOAT_EQ(m_settings->InitialTimeRemaining(), 20.0f);
    // "7.0" does not parse as an integer, so the default of 10 stays.
    EXPECT_EQ(m_settings->MaxBonus(), 10);
    EXPECT_EQ(m_settings->TimerDecayBounds1(), 45);
    // The text "2" does not count as true.
    EXPECT_FALSE(m_settings->QuendlePointsEnabled());
    EXPECT_EQ(m_settings->ProhibitedWordList(), (std::vector<std::string>{"PEAR", " REAP"}));
    // A key with an empty value gives a list of one empty item, while the absent key checked next
    // gives an empty list.
    EXPECT_EQ(m_settings->WordDifficultyOverrideValueList(), (std::vector<std::string>{""}));
    EXPECT_TRUE(m_settings->WordRarityOverrideList().empty());
    EXPECT_EQ(m_settings->CurrentRemoteConfigResourceVersion(), std::optional<std::string>("1"));

    // The new version makes the settings read the data again. Keys left out this time go back to
    // their defaults and do not keep the earlier values.
    Adopt(Data{{"MaxBonus", "3"}}, "2");
    EXPECT_FLOAT_EQ(m_settings->InitialTimeRemaining(), 15.0f);
    EXPECT_EQ(m_settings->TimerDecayBounds1(), 40);
    EXPECT_EQ(m_settings->MaxBonus(), 3);
    EXPECT_TRUE(m_settings->ProhibitedWordList().empty());
}

TEST_F(RemoteConfigSettingsTest, ValuesThatWouldBreakARoundAreHeldInRange)
{
    Adopt(Data{{"InitialTimeRemaining", "-3"}, {"TimeDecayScaleInitial", "-1"}, {"TimeDecayIncreasePerWordMid", "1e50"},
               {"MaxBonus", "-4"}, {"DifficultyPoolBoundsPercentage1", "-0.2"}, {"DifficultyPoolBoundsPercentage4", "1.5"},
               {"BeforeShowBannersTime", "-1"}});
    // Out-of-range values are treated in two ways. A starting time of -3 falls back to the default
    // 15, and so does the increase of 1e50, which is too large for a float; a decay scale of -1
    // and a bonus of -4 are raised to 0.
    EXPECT_FLOAT_EQ(m_settings->InitialTimeRemaining(), 15.0f);
    EXPECT_FLOAT_EQ(m_settings->TimeDecayScaleInitial(), 0.0f);
    EXPECT_FLOAT_EQ(m_settings->TimeDecayIncreasePerWordMid(), 0.02f);
    EXPECT_EQ(m_settings->MaxBonus(), 0);
    EXPECT_FLOAT_EQ(m_settings->DifficultyPoolBoundsPercentage1(), 0.0f);
    // 1.5 is held just below 1, never at 1 itself.
    EXPECT_LT(m_settings->DifficultyPoolBoundsPercentage4(), 1.0f);
    EXPECT_GT(m_settings->DifficultyPoolBoundsPercentage4(), 0.99f);
    // A negative threshold is meaningful (it switches banners off) and is kept.
    EXPECT_FLOAT_EQ(m_settings->PlayTimeBeforeBannerAdverts(), -1.0f);
}

TEST_F(RemoteConfigSettingsTest, InitialiseWaitsForTheServiceAndAdoptsTheOfflineCopyWithoutAVersion)
{
    m_service->Offline("9", Data{{"SpeedBonusTime", "2.5"}});
    Engine::CoroutineHandle task = m_settings->StartCoroutine(m_settings->Initialise());
    Step(3);
    // Three frames without a service leave the task waiting; it finishes within two frames once
    // the service is there.
    EXPECT_TRUE(task.IsRunning());
    AddService();
    Step(2);
    EXPECT_FALSE(task.IsRunning());
    EXPECT_FLOAT_EQ(m_settings->SpeedBonusTime(), 2.5f);
    // The offline copy supplies values but not its version "9". That is why the request below,
    // which brings the same version, is still adopted.
    EXPECT_FALSE(m_settings->CurrentRemoteConfigResourceVersion().has_value());

    // The first successful request adopts the resource even though its version is unchanged.
    m_clock->Advance(1.0);
    m_settings->Reload();
    m_service->Answer(std::make_pair(std::string("9"), Data{{"SpeedBonusTime", "3"}}));
    Step(2);
    EXPECT_FLOAT_EQ(m_settings->SpeedBonusTime(), 3.0f);
    EXPECT_EQ(m_settings->CurrentRemoteConfigResourceVersion(), std::optional<std::string>("9"));
}

TEST_F(RemoteConfigSettingsTest, ASameVersionIsNotReadAgainButTheEventIsRaised)
{
    Adopt(Data{{"MaxBonus", "3"}}, "5");
    EXPECT_EQ(m_received, 1);
    // Just over the throttle interval, so the second request goes out.
    m_clock->Advance(601.0);
    m_settings->Reload();
    m_service->Answer(std::make_pair(std::string("5"), Data{{"MaxBonus", "4"}}));
    Step(2);
    // The answer carries 4, but its version is the one already adopted, so the value stays at 3.
    // The event count still rises to 2.
    EXPECT_EQ(m_settings->MaxBonus(), 3);
    EXPECT_EQ(m_received, 2);
}

TEST_F(RemoteConfigSettingsTest, RequestsAreThrottledAndNeedAReadyConnection)
{
    Initialise();
    Step();
    m_connection.ready = false;
    m_settings->Reload();
    // A call without a ready connection sends nothing. It doesn't start the throttle either,
    // because the next call goes through with no time passed.
    EXPECT_EQ(m_service->requests, 0);

    m_connection.ready = true;
    m_settings->Reload();
    EXPECT_EQ(m_service->requests, 1);
    // A failed request raises nothing, changes nothing and still counts for the throttle.
    m_service->Fail();
    Step(2);
    EXPECT_EQ(m_received, 0);
    // The request is refused 599 seconds after the last one and allowed after 601. The refused
    // call in between does not restart the wait.
    m_clock->Advance(599.0);
    m_settings->Reload();
    EXPECT_EQ(m_service->requests, 1);
    m_clock->Advance(2.0);
    m_settings->Reload();
    EXPECT_EQ(m_service->requests, 2);

    // Without any "Settings" resource the defaults stay and the event is still raised.
    m_service->Answer(std::nullopt);
    Step(2);
    EXPECT_EQ(m_received, 1);
    EXPECT_FLOAT_EQ(m_settings->InitialTimeRemaining(), 15.0f);
    EXPECT_FALSE(m_settings->CurrentRemoteConfigResourceVersion().has_value());
}

} // namespace
