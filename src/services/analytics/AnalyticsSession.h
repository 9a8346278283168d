#pragma once
// The analytics session tracker: counts sessions, active days and play time across runs,
// and adds the lifetime session attributes ("ov:PlayTime", "ov:Sessions", "ov:ActiveDays",
// "ov:Cohort") to events that ask for common segmentation.
//
// Construction reads the stored record "analytics_session" from the given storage (a
// record without a session id, or text that does not parse, counts as none). Until Boot
// the tracker is not ready: Pause, Resume and the segmentation do nothing, and nothing is
// written. After Boot a pause saves the record (SetString then Flush); a resume within
// SESSION_TIMEOUT_SECONDS of the pause continues the session, a later one stops it and
// starts a new one. All times are UTC from the given clock, read afresh at each use. A null
// storage keeps nothing. Main thread only.

#include "services/analytics/ICommonSegmentationProvider.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quendle::Analytics {

class IAnalyticsStorage;

class AnalyticsSession final : public ICommonSegmentationProvider {
public:
    using DateTime = std::chrono::system_clock::time_point;
    using Clock = std::function<DateTime()>;

    static constexpr std::int64_t SESSION_TIMEOUT_SECONDS = 60;
    static constexpr const char* c_storageKey = "analytics_session";

    enum class State { Started = 0, Paused = 1, Resumed = 2, Stopped = 3 };

    // The persisted record, as stored under "analytics_session".
    struct SessionStorage {
        std::optional<DateTime> StartTime, StopTime, PreStartTime, LastActiveDay, CohortDate;
        std::string SessionId;
        std::int64_t SessionPlayDuration = 0;
        std::int32_t TotalSession = 0;
        std::int32_t ActiveDays = 0;
        std::int64_t LifetimePlayDuration = 0;

        // Compact JSON, members in the record's order; dates as {"value": file time}.
        std::string ToJson() const;
        // None when the text is not a JSON object.
        static std::optional<SessionStorage> FromJson(std::string_view text);
    };

    // UTC file time (100 ns ticks since 1601-01-01) and back; -1 is no value.
    static std::int64_t ToFileTime(const std::optional<DateTime>& time);
    static std::optional<DateTime> FromFileTime(std::int64_t ticks);

    // A null clock reads the system clock.
    AnalyticsSession(IAnalyticsStorage* storage, Clock clock = nullptr);

    void Boot(std::optional<DateTime> overrideCohortDate);
    void Pause();
    void Resume();
    bool IsReady() const { return m_ready; }

    std::int64_t SecondsThisSession() const;
    std::int64_t OverallPlayTime() const { return m_lastLifetimePlayTime + SecondsThisSession(); }

    void AttachCommonSegmentationParams(AnalyticEvent& analyticEvent) override;

    std::optional<DateTime> CohortDate;
    DateTime StartTime{};
    std::optional<DateTime> StopTime;
    DateTime PreStartTime{};
    std::optional<DateTime> LastActiveDay;
    std::int32_t TotalSessions = 0;
    std::int32_t ActiveDays = 0;
    std::string SessionId;
    bool HasColdBooted = false;
    std::function<void(State)> OnSessionStateChange;

private:
    DateTime Now() const { return m_clock(); }
    void StartNewSession();
    void CheckActiveDay();
    void Raise(State state);
    void Save();

    IAnalyticsStorage* m_storage;
    Clock m_clock;
    SessionStorage m_sessionStorage;
    bool m_ready = false;
    std::int64_t m_lastSessionPlayTime = 0;
    std::int64_t m_lastLifetimePlayTime = 0;
    std::optional<DateTime> m_overrideCohortDate;
};

} // namespace Quendle::Analytics
