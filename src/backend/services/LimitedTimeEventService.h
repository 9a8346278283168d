#pragma once
// Limited-time events: LimitedTimeEventService fetches events by id ("/event/v1/ids/get",
// after asking "hashes/valid" which cached copies changed), lists the current, upcoming and
// past events without a login ("current", "upcoming", "between": neither signed nor under
// a session), posts the player's score for an event ("submit_score") and fetches the
// player's ranked reward ("get_ranked_reward").
//
// Every event fetched by id is kept in a cache (event id to event) that is loaded from the
// save store at Start ("crvn.lte.all": a dictionary from the id as decimal text to the
// event's tree as compact JSON; pairs that do not read are skipped) and written back whole
// after every fetch by id (also a failed one), after a list call that replaced a cached
// event, and after every purge. A list call returns events it has not cached without
// caching them. Only the purges remove events; PurgeAllExpiredEvents judges expiry at the
// server's clock (the registry's TimeService) and refuses while that clock is not reliable.
// The score post and the reward fetch need an authenticated current user, else they send
// nothing and return none. Every operation completes its handle with the result (none when
// the request failed) right before its callback runs with the same value. Registered as
// "LimitedTimeEvent" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/LimitedTimeEvent.h"
#include "backend/services/OnlineService.h"
#include "backend/services/RewardService.h"
#include "backend/transport/RequestStatus.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class Request;
class UserService;
class User;
} // namespace Quendle::Corvane

namespace Quendle::Corvane::Services {

class LimitedTimeEventService : public OnlineService {
public:
    static constexpr std::string_view StorageKey = "crvn.lte.all";

    class RankedRewardResult {
    public:
        std::int64_t Score = 0;
        std::int64_t Rank = 0;
        std::optional<std::int16_t> Partition;
        std::optional<std::string> ScoreMetaData;
        std::optional<::Quendle::Corvane::Services::Reward> Reward;
        std::optional<RequestStatus> RequestResult;
    };

    using EventList = std::vector<LimitedTimeEvent>;
    using EventCache = std::map<std::int32_t, LimitedTimeEvent>;
    using EventsCallback = std::function<void(const std::optional<EventList>&)>;
    using EventsOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<EventList>>>;
    using SubmitResult = Deprecated::V1::LeaderboardSubmitResult;
    using SubmitCallback = std::function<void(const SubmitResult&)>;
    using SubmitOperation = std::shared_ptr<AsyncCorvaneOperation<SubmitResult>>;
    using RankedRewardCallback = std::function<void(const RankedRewardResult&)>;
    using RankedRewardOperation = std::shared_ptr<AsyncCorvaneOperation<RankedRewardResult>>;

    std::optional<std::string> ServiceURLName() const override { return "event"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    EventCache& CurrentEvents() { return m_events; }

    // None without an inbox service.
    EventsOperation RefreshInboxEvents(bool force, EventsCallback eventDataReceived = {});
    EventsOperation RefreshEvents(const std::vector<std::int32_t>& eventIds, bool force,
                                  EventsCallback eventDataReceived = {});
    EventsOperation GetCurrentEventsUnAuthed(EventsCallback eventDataReceived = {});
    EventsOperation GetUpcomingEventsUnAuthed(EventsCallback eventDataReceived = {});
    // Each bound is sent only when greater than 0.
    EventsOperation GetPastEventsUnAuthed(std::int64_t startTime, std::int64_t endTime,
                                          EventsCallback eventDataReceived = {});
    SubmitOperation SubmitScoreForEvent(const LimitedTimeEvent& limitedTimeEvent, std::int64_t score,
                                        std::string_view scoreMetaData, SubmitCallback callback = {});
    RankedRewardOperation GetRankedRewardData(const LimitedTimeEvent& limitedTimeEvent,
                                              RankedRewardCallback callback = {});

    void PurgeEvents(const std::vector<std::int32_t>& eventIds);
    bool PurgeAllExpiredEvents(std::int32_t withDaysGrace, const std::set<std::int32_t>* excluded = nullptr);

    void StoreEventsOnDisc() const;

private:
    using MultiPart = MultiPartAsyncCorvaneOperation<std::optional<EventList>>;

    void LoadEventsFromDisc();
    // Posts "ids/get"; with `hasExisting` the request joins `existing` (none is returned),
    // otherwise a new operation is made over it.
    EventsOperation Fetch(std::vector<std::int32_t> fetchIds, std::vector<std::int32_t> idsToAdd,
                          std::weak_ptr<MultiPart> existing, bool hasExisting, EventsCallback callback);
    EventsOperation ListEvents(std::string_view subPath, Core::JSONObject arguments, EventsCallback callback);
    std::shared_ptr<User> CurrentUser() const;
    bool IsLoggedIn() const;

    IOnlineServiceManager* m_serviceManager = nullptr;
    std::shared_ptr<UserService> m_userService;
    EventCache m_events;
    // Lets completions that outlive the service do nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace Quendle::Corvane::Services
