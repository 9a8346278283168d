/*
 * Drives the session tracker through boot, pause and resume on a clock that the test moves by
 * hand, with an in-memory store in place of the real one. The tests check when a resume continues
 * a session, how play time and active days add up, and what the stored record looks like. Trackers
 * made from the same fixture share its store, so building a second one imitates the next run of
 * the game. State changes gather in one list across those runs.
 */
#include "services/analytics/AnalyticsSession.h"
#include "services/analytics/IAnalyticsStorage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quendle::Analytics {
namespace {

using namespace std::chrono_literals;
using State = AnalyticsSession::State;
using DateTime = AnalyticsSession::DateTime;

// Text records only, which is all the tracker uses; counts flushes.
class MemoryStorage final : public IAnalyticsStorage {
public:
    // The number getters hand back the caller's default and the number setters drop the value, so
    // only something stored as text can be found again.
    std::int32_t GetInt(std::string_view, std::int32_t value) override { return value; }
    float GetFloat(std::string_view, float value) override { return value; }
    double GetDouble(std::string_view, double value) override { return value; }
    std::optional<std::string> GetString(std::string_view key, std::optional<std::string> value) override
    {
        // An unknown key gives the caller's default, which may itself be empty.
        const auto found = texts.find(std::string(key));
        return found != texts.end() ? std::optional<std::string>(found->second) : value;
    }
    void SetInt(std::string_view, std::int32_t) override {}
    void SetFloat(std::string_view, float) override {}
    void SetDouble(std::string_view, double) override {}
    void SetString(std::string_view key, std::string value) override { texts[std::string(key)] = std::move(value); }
    void IncrementInt(std::string_view, std::int32_t) override {}
    void IncrementFloat(std::string_view, float) override {}
    void IncrementDouble(std::string_view, double) override {}
    void Flush() override { ++flushes; }

    std::map<std::string, std::string> texts;
    int flushes = 0;
};

// 2026-03-10 23:59:00 UTC.
DateTime LateEvening()
{
    return DateTime(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10)) + 23h + 59min;
}

// Trackers point at the storage and their callbacks capture this object, so a fixture has to
// outlive them and must not be moved or copied while they are in use.
struct Fixture {
    MemoryStorage storage;
    DateTime now = LateEvening();
    std::vector<State> states;

    AnalyticsSession Make()
    {
        AnalyticsSession session(&storage, [this] { return now; });
        // Attached after construction, so a state change made while loading the stored record
        // would not appear in the list.
        session.OnSessionStateChange = [this](State state) { states.push_back(state); };
        return session;
    }
};

TEST(AnalyticsSessionTest, AResumeContinuesTheSessionUpToTheTimeoutAndStartsANewOneAfter)
{
    struct Case {
        std::chrono::milliseconds away;
        bool sameSession;
    };
    // The timeout is inclusive: exactly 60,000 ms away still continues the session, one
    // millisecond more starts a new one. Each case gets a fresh fixture, so no stored record leaks
    // into the next.
    for (const Case& c : {Case{59'999ms, true}, Case{60'000ms, true}, Case{60'001ms, false}, Case{3600s, false}}) {
        Fixture f;
        AnalyticsSession session = f.Make();
        session.Boot(std::nullopt);
        const std::string first = session.SessionId;
        ASSERT_EQ(first.size(), 36u);
        EXPECT_EQ(first[8], '-');
        // These ten seconds of play are the 10 expected in the lifetime total further down.
        f.now += 10s;
        session.Pause();
        f.now += c.away;
        session.Resume();
        if (c.sameSession) {
            EXPECT_EQ(session.SessionId, first) << c.away.count();
            EXPECT_EQ(session.TotalSessions, 1);
            EXPECT_EQ(f.states, (std::vector<State>{State::Started, State::Paused, State::Resumed}));
            EXPECT_TRUE(session.StopTime.has_value()) << "a resume leaves the stop time set";
        } else {
            EXPECT_NE(session.SessionId, first) << c.away.count();
            EXPECT_EQ(session.TotalSessions, 2);
            // The old session is reported as stopped only on the resume, when the time away is
            // known, not at the pause.
            EXPECT_EQ(f.states, (std::vector<State>{State::Started, State::Paused, State::Stopped, State::Started}));
            EXPECT_FALSE(session.StopTime.has_value());
            EXPECT_EQ(session.OverallPlayTime(), 10) << "the stopped session's play time joins the lifetime";
        }
    }
}

TEST(AnalyticsSessionTest, ActiveDaysCountUtcDatesAndTheSegmentationFollowsTheTracker)
{
    Fixture f;
    AnalyticsSession session = f.Make();
    AnalyticEvent before("CTA_Event", true);
    session.AttachCommonSegmentationParams(before);
    EXPECT_TRUE(before.Attributes().empty()) << "a tracker that was not booted adds nothing";
    // Pausing a tracker that was not booted must not write a record either; an empty one could be
    // taken for a real session later.
    session.Pause();
    EXPECT_TRUE(f.storage.texts.empty());

    session.Boot(std::nullopt);
    EXPECT_EQ(session.ActiveDays, 1);
    f.now += 30s;
    session.Pause();
    // The clock goes from 23:59:30 to 00:00:20. The date changes, so the active days rise to 2,
    // while 50 seconds away keeps the session count at 1.
    f.now += 50s; // past midnight UTC, within the timeout
    session.Resume();
    EXPECT_EQ(session.ActiveDays, 2);
    EXPECT_EQ(session.TotalSessions, 1);

    f.now += 12s;
    AnalyticEvent event("CTA_Event", true);
    session.AttachCommonSegmentationParams(event);
    ASSERT_EQ(event.Attributes().size(), 4u);
    // 30 seconds before the pause plus 12 after it; the 50 seconds away are not play time.
    EXPECT_EQ(std::get<std::int64_t>(*event.Find("ov:PlayTime")), 42);
    EXPECT_EQ(std::get<std::int32_t>(*event.Find("ov:Sessions")), 1);
    EXPECT_EQ(std::get<std::int32_t>(*event.Find("ov:ActiveDays")), 2);
    // The cohort is the moment of the first boot and does not follow the change of day.
    EXPECT_EQ(std::get<std::string>(*event.Find("ov:Cohort")), "2026-03-10 23:59:00.000");
}

TEST(AnalyticsSessionTest, ThePausedRecordRoundTripsIntoTheNextRunWithoutCountingTheLastStretchTwice)
{
    Fixture f;
    {
        AnalyticsSession session = f.Make();
        session.Boot(std::nullopt);
        f.now += 20s;
        session.Pause();
    }
    // Checked after the first tracker is gone: the pause flushed once, and neither the boot nor
    // the destruction added another.
    ASSERT_EQ(f.storage.flushes, 1);
    const std::string text = f.storage.texts.at("analytics_session");
    const std::string start = std::to_string(AnalyticsSession::ToFileTime(LateEvening()));
    const std::string stop = std::to_string(AnalyticsSession::ToFileTime(LateEvening() + 20s));
    // Taking off 23:59 gives midnight, because the last active day is stored as a date without its
    // time.
    const std::string day = std::to_string(AnalyticsSession::ToFileTime(LateEvening() - 23h - 59min));
    const auto record = AnalyticsSession::SessionStorage::FromJson(text);
    ASSERT_TRUE(record);
    // The whole text is pinned, key order included. The id differs on every run, so it is taken
    // from the parsed record. The lifetime is still 0 because a session's play time joins it only
    // when the session stops.
    EXPECT_EQ(text, "{\"StartTime\":{\"value\":" + start + "},\"StopTime\":{\"value\":" + stop
                        + "},\"PreStartTime\":{\"value\":" + start + "},\"LastActiveDay\":{\"value\":" + day
                        + "},\"CohortDate\":{\"value\":" + start + "},\"SessionId\":\"" + record->SessionId
                        + "\",\"SessionPlayDuration\":20,\"TotalSession\":1,\"ActiveDays\":1,\"LifetimePlayDuration\":0}");

    f.now += 30s;
    AnalyticsSession next = f.Make();
    // The id is already there before the boot, so the constructor loads the record.
    EXPECT_EQ(next.SessionId, record->SessionId);
    next.Boot(std::nullopt);
    // Only the last entry is compared, since the first run's states are in the same list. The 30
    // seconds between the runs are within the timeout, hence a resume.
    EXPECT_EQ(f.states.back(), State::Resumed);
    f.now += 5s;
    // 20 stored seconds plus 5 new ones. Adding the first run's stretch again from its start time
    // would give 45.
    EXPECT_EQ(next.SecondsThisSession(), 25);
}

TEST(AnalyticsSessionTest, StoredRecordsWithoutAnIdOrWithMissingDatesAreHandled)
{
    Fixture f;
    f.storage.texts["analytics_session"] = R"({"SessionId":"","TotalSession":7,"ActiveDays":3})";
    EXPECT_EQ(f.Make().TotalSessions, 0) << "a record with an empty id is ignored";

    // Unreadable text is treated like no record: construction does not throw and the counters
    // start at zero.
    f.storage.texts["analytics_session"] = "not json {";
    EXPECT_EQ(f.Make().TotalSessions, 0);

    // A value of -1 marks a date that was never set. The start time then falls back to the current
    // time, while the cohort date stays empty.
    f.storage.texts["analytics_session"] =
        R"({"StartTime":{"value":-1},"StopTime":{"value":-1},"PreStartTime":{"value":-1},)"
        R"("LastActiveDay":{"value":-1},"CohortDate":{"value":-1},"SessionId":"abc","SessionPlayDuration":4,)"
        R"("TotalSession":7,"ActiveDays":3,"LifetimePlayDuration":100})";
    AnalyticsSession session = f.Make();
    EXPECT_EQ(session.StartTime, f.now);
    EXPECT_FALSE(session.CohortDate);
    EXPECT_EQ(session.TotalSessions, 7);
    // The stored lifetime of 100 plus the 4 seconds of the session that has not been stopped.
    EXPECT_EQ(session.OverallPlayTime(), 104);
    session.Boot(std::nullopt);
    EXPECT_TRUE(f.states.empty()) << "no stop time: the boot's resume changes nothing";
    AnalyticEvent event("CTA_Event", true);
    // The cohort attribute cannot be made without a date. Nothing is rolled back, so a caller that
    // catches this holds a partly filled event.
    EXPECT_THROW(session.AttachCommonSegmentationParams(event), std::logic_error);
    EXPECT_EQ(event.Attributes().size(), 3u) << "fails at the cohort after the first three";
}

} // namespace
} // namespace Quendle::Analytics
