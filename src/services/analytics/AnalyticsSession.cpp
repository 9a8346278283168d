/*
 * Keeps one running session in memory and turns it into a stored JSON record and back. The
 * constructor loads the record, Boot then either starts a session or resumes the stored one, and
 * Pause and Resume alternate from there. Play time is held in two sums, the current session's and
 * that of the sessions before it, while PreStartTime marks where the stretch now running began.
 * Only Pause writes the record, so a change made after it stays in memory until the next pause.
 * State changes reach the owner through OnSessionStateChange, called synchronously in the middle
 * of these steps.
 */
#include "services/analytics/AnalyticsSession.h"

#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "services/analytics/IAnalyticsStorage.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>

namespace Quendle::Analytics {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// The Unix epoch counted in file-time ticks. It is added on the way out and subtracted on the way
// in, so one second after the epoch is stored as 116444736010000000.
constexpr std::int64_t c_unixEpochFileTime = 116'444'736'000'000'000LL;

// Cuts two 64-bit random numbers into the 8-4-4-4-12 hex groups: 32, 16 and 16 bits of the first,
// then 16 and 48 bits of the second. The buffer holds those 36 characters and the terminator.
std::string NewGuidText()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    const std::uint64_t high = generator();
    const std::uint64_t low = generator();
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffffu), static_cast<unsigned>(high & 0xffffu),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xffffffffffffULL));
    return text;
}

// Formats in UTC with milliseconds. Both parts round downwards so that times before 1970 stay
// consistent: -1 ms gives second -1 and, as (-1 + 1000) % 1000, the fraction 999, which reads
// 1969-12-31 23:59:59.999.
std::string CohortText(AnalyticsSession::DateTime time)
{
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(std::floor(static_cast<double>(milliseconds) / 1000.0));
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(((milliseconds % 1000) + 1000) % 1000));
    return text;
}

// Rounds to the nearest second; in the default rounding mode a half goes to the even neighbour, so
// 2.5 s counts as 2 and 3.5 s as 4.
std::int64_t RoundedSeconds(AnalyticsSession::DateTime::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<std::int64_t>(std::nearbyint(seconds));
}

// Reads leniently: a missing member or one that is not a number gives 0, and a real number loses
// its fraction (12.9 becomes 12).
std::int64_t Integer(const Core::JSONObject& object, std::string_view key)
{
    const Core::JSONValue* value = object.Find(key);
    if (value == nullptr)
        return 0;
    if (const std::int64_t* number = value->AsInt64())
        return *number;
    if (const double* real = value->AsDouble())
        return static_cast<std::int64_t>(*real);
    return 0;
}

// Unwraps the {"value": ticks} form. A missing date gives -1 rather than Integer's 0, because
// FromFileTime takes only -1 as no date.
std::int64_t DateValue(const Core::JSONObject& object, std::string_view key)
{
    const Core::JSONValue* value = object.Find(key);
    const Core::JSONObject* date = value != nullptr ? value->AsObject() : nullptr;
    if (date == nullptr || date->Find("value") == nullptr)
        return -1;
    return Integer(*date, "value");
}

Core::JSONValue DateMember(const std::optional<AnalyticsSession::DateTime>& time)
{
    Core::JSONObject date;
    date.Set("value", AnalyticsSession::ToFileTime(time));
    return date;
}

} // namespace

std::int64_t AnalyticsSession::ToFileTime(const std::optional<DateTime>& time)
{
    if (!time)
        return -1;
    return std::chrono::floor<Ticks>(time->time_since_epoch()).count() + c_unixEpochFileTime;
}

std::optional<AnalyticsSession::DateTime> AnalyticsSession::FromFileTime(std::int64_t ticks)
{
    if (ticks == -1)
        return std::nullopt;
    return DateTime(std::chrono::duration_cast<DateTime::duration>(Ticks(ticks - c_unixEpochFileTime)));
}

// Should serialising fail, the text is an empty object. FromJson reads that as a record without a
// session id, which the constructor ignores.
std::string AnalyticsSession::SessionStorage::ToJson() const
{
    Core::JSONObject record;
    record.Set("StartTime", DateMember(StartTime));
    record.Set("StopTime", DateMember(StopTime));
    record.Set("PreStartTime", DateMember(PreStartTime));
    record.Set("LastActiveDay", DateMember(LastActiveDay));
    record.Set("CohortDate", DateMember(CohortDate));
    record.Set("SessionId", SessionId);
    record.Set("SessionPlayDuration", SessionPlayDuration);
    record.Set("TotalSession", TotalSession);
    record.Set("ActiveDays", ActiveDays);
    record.Set("LifetimePlayDuration", LifetimePlayDuration);
    return Core::JSON::Serialise(Core::JSONValue(std::move(record)), false, true).value_or("{}");
}

// Only text that is not an object is rejected. Absent members fall back one by one to no date,
// zero or an empty id, so a partial record still loads.
std::optional<AnalyticsSession::SessionStorage> AnalyticsSession::SessionStorage::FromJson(std::string_view text)
{
    const Core::JSONValue parsed = Core::JSON::Deserialise(text);
    const Core::JSONObject* object = parsed.AsObject();
    if (object == nullptr)
        return std::nullopt;
    SessionStorage record;
    record.StartTime = FromFileTime(DateValue(*object, "StartTime"));
    record.StopTime = FromFileTime(DateValue(*object, "StopTime"));
    record.PreStartTime = FromFileTime(DateValue(*object, "PreStartTime"));
    record.LastActiveDay = FromFileTime(DateValue(*object, "LastActiveDay"));
    record.CohortDate = FromFileTime(DateValue(*object, "CohortDate"));
    if (const Core::JSONValue* id = object->Find("SessionId"); id != nullptr && id->AsString() != nullptr)
        record.SessionId = *id->AsString();
    record.SessionPlayDuration = Integer(*object, "SessionPlayDuration");
    record.TotalSession = static_cast<std::int32_t>(Integer(*object, "TotalSession"));
    record.ActiveDays = static_cast<std::int32_t>(Integer(*object, "ActiveDays"));
    record.LifetimePlayDuration = Integer(*object, "LifetimePlayDuration");
    return record;
}

// The session id decides whether a record counts: without one the public fields keep their
// defaults and Boot starts afresh. Start times absent from the record become the present time,
// since these two fields cannot be empty. No state change is raised here, as the owner has had no
// chance to set the callback.
AnalyticsSession::AnalyticsSession(IAnalyticsStorage* storage, Clock clock)
    : m_storage(storage), m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); }))
{
    if (m_storage != nullptr) {
        const std::optional<std::string> text = m_storage->GetString(c_storageKey, std::nullopt);
        if (text && !text->empty()) {
            if (std::optional<SessionStorage> record = SessionStorage::FromJson(*text))
                m_sessionStorage = std::move(*record);
        }
    }
    if (m_sessionStorage.SessionId.empty())
        return;
    const SessionStorage& record = m_sessionStorage;
    CohortDate = record.CohortDate;
    StartTime = record.StartTime.value_or(Now());
    StopTime = record.StopTime;
    SessionId = record.SessionId;
    PreStartTime = record.PreStartTime.value_or(Now());
    m_lastSessionPlayTime = record.SessionPlayDuration;
    m_lastLifetimePlayTime = record.LifetimePlayDuration;
    TotalSessions = record.TotalSession;
    ActiveDays = record.ActiveDays;
    LastActiveDay = record.LastActiveDay;
}

// Adds the stretch since PreStartTime to the play time banked by earlier pauses: 40 s banked and a
// resume 20 s ago give 60. If the clock was set back the stretch is negative; that is logged, and
// the negative value still goes into the sum.
std::int64_t AnalyticsSession::SecondsThisSession() const
{
    const std::int64_t elapsed = RoundedSeconds(Now() - PreStartTime);
    if (elapsed < 0)
        Core::Logging::Log::Error(Core::LogID::ANALYTICS(), "Session elapsed time is: {0}", elapsed);
    return elapsed + m_lastSessionPlayTime;
}

void AnalyticsSession::Boot(std::optional<DateTime> overrideCohortDate)
{
    // Must be set before the branch below, since Resume returns at once while the tracker is not
    // ready.
    m_ready = true;
    m_overrideCohortDate = overrideCohortDate;
    if (m_sessionStorage.SessionId.empty())
        StartNewSession();
    else
        Resume();
}

// Resets the per-session state and counts the session. The caller must already have added the old
// session's play time to the lifetime sum, because it is zeroed here.
void AnalyticsSession::StartNewSession()
{
    StopTime.reset();
    StartTime = PreStartTime = Now();
    SessionId = NewGuidText();
    m_sessionStorage.SessionId = SessionId;
    m_lastSessionPlayTime = 0;
    ++TotalSessions;
    // The cohort date is set once and then carried through the record, so the override has an
    // effect only while no date is known.
    if (!CohortDate)
        CohortDate = m_overrideCohortDate ? *m_overrideCohortDate : Now();
    CheckActiveDay();
    Raise(State::Started);
    // Set after the callback, so a handler can tell the first start of this run (still false) from
    // later ones.
    HasColdBooted = true;
}

// Compares UTC midnights, so several sessions on one UTC day count once, and a clock set back to
// an earlier day adds nothing.
void AnalyticsSession::CheckActiveDay()
{
    const DateTime today = std::chrono::floor<std::chrono::days>(Now());
    if (!LastActiveDay || today > *LastActiveDay) {
        LastActiveDay = today;
        ++ActiveDays;
    }
}

void AnalyticsSession::Raise(State state)
{
    if (OnSessionStateChange)
        OnSessionStateChange(state);
}

void AnalyticsSession::Pause()
{
    if (!m_ready)
        return;
    // Banks the running stretch first, as Save writes this sum and not the live one. The callback
    // runs before Save too, so changes a handler makes to the public fields are stored.
    m_lastSessionPlayTime = SecondsThisSession();
    StopTime = Now();
    Raise(State::Paused);
    Save();
}

void AnalyticsSession::Resume()
{
    if (!m_ready)
        return;
    const DateTime now = Now();
    // Without an earlier stop time there is no pause to measure, so the call changes nothing and
    // raises nothing.
    if (!StopTime || *StopTime >= now)
        return;
    const auto away = std::chrono::duration<double, std::milli>(now - *StopTime).count();
    // Compared in whole milliseconds, and strictly: 60000 ms away continues the session, 60001 ms
    // ends it.
    if (static_cast<std::int64_t>(std::nearbyint(away)) > SESSION_TIMEOUT_SECONDS * 1000) {
        StopTime = Now();
        // Has to happen before StartNewSession clears the session sum: lifetime 500 and session
        // 120 become 620 and 0.
        m_lastLifetimePlayTime += m_lastSessionPlayTime;
        Raise(State::Stopped);
        StartNewSession();
        return;
    }
    // Restarts the stretch at the present, so the time spent away is not counted as play time.
    PreStartTime = Now();
    CheckActiveDay();
    Core::Logging::Log::Info(Core::LogID::ANALYTICS(), "Session elapsed time is: {0}: Lifetime: {1}",
                             m_lastSessionPlayTime, OverallPlayTime());
    Raise(State::Resumed);
}

void AnalyticsSession::Save()
{
    if (m_storage == nullptr)
        return;
    m_sessionStorage.CohortDate = CohortDate;
    m_sessionStorage.StartTime = StartTime;
    m_sessionStorage.StopTime = StopTime;
    m_sessionStorage.PreStartTime = PreStartTime;
    m_sessionStorage.SessionId = SessionId;
    m_sessionStorage.TotalSession = TotalSessions;
    m_sessionStorage.LastActiveDay = LastActiveDay;
    m_sessionStorage.ActiveDays = ActiveDays;
    // Saved right after a pause, when the play time already holds the stretch just ended
    // (adding the running stretch again would count it twice).
    m_sessionStorage.SessionPlayDuration = m_lastSessionPlayTime;
    m_sessionStorage.LifetimePlayDuration = m_lastLifetimePlayTime;
    m_storage->SetString(c_storageKey, m_sessionStorage.ToJson());
    m_storage->Flush();
}

// Throws when no cohort date is known; the three attributes added before that point stay on the
// event.
void AnalyticsSession::AttachCommonSegmentationParams(AnalyticEvent& analyticEvent)
{
    if (!m_ready)
        return;
    analyticEvent.Add("ov:PlayTime", OverallPlayTime());
    analyticEvent.Add("ov:Sessions", TotalSessions);
    analyticEvent.Add("ov:ActiveDays", ActiveDays);
    if (!CohortDate)
        throw std::logic_error("Nullable object must have a value.");
    analyticEvent.Add("ov:Cohort", CohortText(*CohortDate));
}

} // namespace Quendle::Analytics
