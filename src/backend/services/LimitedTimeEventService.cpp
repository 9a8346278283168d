/*
 * Turns event ids into server requests and hands the outcome to the caller's handle and callback.
 * Unless forced, a refresh splits the ids by whether m_events holds them, asks about the hashes of
 * the held ones, then has Fetch load the new and changed ones and join the unchanged copies to the
 * answer. ListEvents reads its answers through the same ReadEvents but only overwrites entries
 * that are already cached. Start comes before the other calls, because it finds the user service
 * and loads the stored cache. Completions that touch m_events watch m_alive and return at once
 * when the service is gone.
 */
#include "backend/services/LimitedTimeEventService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/MessagingService.h"
#include "backend/services/ServiceCall.h"
#include "backend/services/TimeService.h"
#include "core/json/JSON.h"
#include "storage/KeyValueStorage.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <variant>

namespace Quendle::Corvane::Services {

namespace {

using Core::Storage::DictionaryValue;
using Core::Storage::KeyValueStorage;
using Core::Storage::Value;

// Kept in 64 bits so that a large grace period cannot overflow: 24856 days are already 2147558400
// seconds, more than a signed 32-bit number holds.
constexpr std::int64_t c_secondsPerDay = 86400;

// Accepts a key only when the whole text is one decimal number within 32 bits: "258" gives 258,
// while "12x" stops before its end and "3000000000" is out of range, so both give none. A leading
// space or plus sign is refused too, as from_chars takes neither.
std::optional<std::int32_t> ParseId(std::string_view text)
{
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return id;
}

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The events of a successful answer's list "events"; none when it failed or has no list.
template <typename OnEvent>
std::optional<LimitedTimeEventService::EventList> ReadEvents(const Request& done, OnEvent onEvent)
{
    // A failed request, an answer without a body and a body without the list all end up as null
    // here, so callers see one kind of failure.
    const Core::JSONArray* events =
        RequestSucceeded(done) && done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "events") : nullptr;
    if (events == nullptr)
        return std::nullopt;
    LimitedTimeEventService::EventList result;
    for (const Core::JSONValue& element : *events) {
        // An element that does not read as an event is dropped and the rest are kept. An empty
        // list therefore gives an empty result, which is a success and not the same as none.
        if (std::optional<LimitedTimeEvent> event = LimitedTimeEvent::CreateFromDataTree(element.AsObject())) {
            // The hook has to see the event before the next line moves its contents into the
            // result.
            onEvent(*event);
            result.push_back(std::move(*event));
        }
    }
    return result;
}

} // namespace

void LimitedTimeEventService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_serviceManager = serviceManager;
    // The user service is looked up once and kept, whereas the inbox and the clock are looked up
    // again at each use.
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
    LoadEventsFromDisc();
}

std::shared_ptr<User> LimitedTimeEventService::CurrentUser() const
{
    return m_userService ? m_userService->CurrentUser() : nullptr;
}

bool LimitedTimeEventService::IsLoggedIn() const
{
    return m_userService && m_userService->IsCurrentUserAuthenticated();
}

// Adds the stored events to m_events without clearing it first, so an event already there is
// replaced only when the store holds the same id.
void LimitedTimeEventService::LoadEventsFromDisc()
{
    std::shared_ptr<DictionaryValue> stored;
    if (!KeyValueStorage::TryGetKeyValue(StorageKey, stored) || !stored)
        return;
    for (const auto& [key, value] : *stored) {
        const std::optional<std::int32_t> id = ParseId(key);
        const std::string* text = std::get_if<std::string>(&value.Data());
        if (!id || text == nullptr)
            continue;
        const Core::JSONValue tree = Core::JSON::Deserialise(*text);
        // The cache key is the number parsed from the dictionary key, not the ID inside the tree.
        // The two agree for whatever StoreEventsOnDisc wrote from entries keyed by their own ID.
        if (std::optional<LimitedTimeEvent> event = LimitedTimeEvent::CreateFromDataTree(tree.AsObject()))
            m_events.insert_or_assign(*id, std::move(*event));
    }
}

// Writes each cached event under its id as plain decimal text, the form ParseId reads back. The
// whole cache is written on each call, so the cost grows with the number of events and not with
// the number of changes.
void LimitedTimeEventService::StoreEventsOnDisc() const
{
    std::vector<DictionaryValue::Pair> pairs;
    pairs.reserve(m_events.size());
    for (const auto& [id, event] : m_events)
        pairs.emplace_back(std::to_string(id), Value(Core::JSON::Serialise(Core::JSONValue(event.GenerateDataTree())).value_or("")));
    KeyValueStorage::SetDictionary(StorageKey, std::span<const DictionaryValue::Pair>(pairs));
    KeyValueStorage::Flush();
}

LimitedTimeEventService::EventsOperation LimitedTimeEventService::RefreshInboxEvents(bool force,
                                                                                     EventsCallback eventDataReceived)
{
    const std::shared_ptr<MessagingService> inbox =
        m_serviceManager != nullptr ? m_serviceManager->GetService<MessagingService>() : nullptr;
    if (!inbox)
        return nullptr;
    std::vector<std::int32_t> ids;
    for (const std::shared_ptr<Message>& message : inbox->AllMessages()) {
        // Messages read without an "event_id" carry 0, so this test leaves out those that belong
        // to no event.
        if (message && message->EventID > 0)
            ids.push_back(message->EventID);
    }
    return RefreshEvents(ids, force, std::move(eventDataReceived));
}

// Example: for ids 5, 7 and 9 with 7 and 9 cached and no force, fetchIds is {5} and checkIds is
// {7, 9}. If the server answers that 9 changed, fetchIds becomes {5, 9} and checkIds {7}, so Fetch
// asks for 5 and 9 and adds the cached 7 to the result.
LimitedTimeEventService::EventsOperation LimitedTimeEventService::RefreshEvents(const std::vector<std::int32_t>& eventIds,
                                                                                bool force, EventsCallback eventDataReceived)
{
    std::vector<std::int32_t> fetchIds;
    std::vector<std::int32_t> checkIds;
    for (const std::int32_t id : eventIds) {
        if (force || !m_events.contains(id))
            fetchIds.push_back(id);
        else
            checkIds.push_back(id);
    }
    // With nothing to compare, one request is enough. This is the path of a forced refresh, of ids
    // that are all uncached and of an empty id list, which still posts a request.
    if (checkIds.empty())
        return Fetch(std::move(fetchIds), {}, {}, false, std::move(eventDataReceived));

    Core::JSONObject hashes;
    // The lookup with at() cannot throw, because checkIds took in only ids that the cache
    // contains. A repeated id sets the same key again.
    for (const std::int32_t id : checkIds)
        hashes.Set(std::to_string(id), Core::JSONValue(m_events.at(id).Hash));
    Core::JSONObject arguments;
    arguments.Set("hashes", Core::JSONValue(std::move(hashes)));
    const ServiceCall call{GetServiceURL("hashes/valid"), CurrentUser(), true, true, std::move(arguments)};
    const std::shared_ptr<Request> request = call.MakeRequest();
    auto operation = std::make_shared<MultiPart>(request);
    // The completion holds the operation weakly, so the request does not keep the caller's handle
    // alive. When the caller has dropped it, there is nothing to complete but the callback still
    // runs.
    std::weak_ptr<MultiPart> weak = operation;
    request->SetCompleteCallback([this, alive = std::weak_ptr<char>(m_alive), weak, fetchIds, checkIds,
                                  callback = std::move(eventDataReceived)](Request& done) mutable {
        if (alive.expired())
            return;
        const Core::JSONArray* changed = RequestSucceeded(done) && done.ResponseData()
                                             ? AnswerReader::Array(*done.ResponseData(), "changed_hashes")
                                             : nullptr;
        // Without a readable list of changes the whole refresh gives none. The uncached ids in
        // fetchIds are not requested either, and the cached copies stay as they were.
        if (changed == nullptr) {
            if (const auto held = weak.lock())
                held->Complete(std::nullopt);
            if (callback)
                callback(std::nullopt);
            return;
        }
        for (const Core::JSONValue& element : *changed) {
            const std::optional<std::int32_t> id = AnswerReader::ToInteger<std::int32_t>(element);
            // The element must hold a 64-bit integer and also fit into 32 bits. An id already
            // waiting in fetchIds is passed over so that it is not requested twice.
            if (!id || element.AsInt64() == nullptr || Contains(fetchIds, *id))
                continue;
            fetchIds.push_back(*id);
            // The id leaves checkIds, with all its repeats, because what remains there is later
            // answered from the cache as unchanged.
            checkIds.erase(std::remove(checkIds.begin(), checkIds.end(), *id), checkIds.end());
        }
        if (!fetchIds.empty()) {
            // The second request joins the same operation, and Fetch now completes it and runs the
            // callback. Returning here keeps both from happening twice.
            Fetch(std::move(fetchIds), std::move(checkIds), weak, true, std::move(callback));
            return;
        }
        EventList result;
        for (const std::int32_t id : checkIds) {
            // The cache is searched again because a purge may have removed the event while the
            // request was under way. Such an id is simply missing from the result.
            if (const auto cached = m_events.find(id); cached != m_events.end())
                result.push_back(cached->second);
        }
        if (const auto held = weak.lock())
            held->Complete(result);
        if (callback)
            callback(result);
    });
    ServiceCall::Send(m_requestManager, request);
    return operation;
}

// Requests fetchIds and, once they arrive, appends the cached copies of idsToAdd. The separate
// flag hasExisting is needed because an expired `existing` looks like an empty one: when the
// caller has dropped the handle, the request is still sent, but no new operation is made for it.
LimitedTimeEventService::EventsOperation LimitedTimeEventService::Fetch(std::vector<std::int32_t> fetchIds,
                                                                        std::vector<std::int32_t> idsToAdd,
                                                                        std::weak_ptr<MultiPart> existing,
                                                                        bool hasExisting, EventsCallback callback)
{
    Core::JSONArray ids;
    for (const std::int32_t id : fetchIds)
        ids.emplace_back(id);
    Core::JSONObject arguments;
    arguments.Set("ids", Core::JSONValue(std::move(ids)));
    const ServiceCall call{GetServiceURL("ids/get"), CurrentUser(), true, true, std::move(arguments)};
    const std::shared_ptr<Request> request = call.MakeRequest();

    EventsOperation operation;
    std::weak_ptr<AsyncCorvaneOperation<std::optional<EventList>>> weak;
    if (hasExisting) {
        if (const auto held = existing.lock()) {
            held->AddRequest(request);
            weak = held;
        }
    } else {
        operation = std::make_shared<AsyncCorvaneOperation<std::optional<EventList>>>(request);
        weak = operation;
    }
    request->SetCompleteCallback([this, alive = std::weak_ptr<char>(m_alive), weak, idsToAdd = std::move(idsToAdd),
                                  callback = std::move(callback)](Request& done) {
        if (alive.expired())
            return;
        // Each event enters the cache under its own ID while the answer is being read, so the
        // cache is up to date before the handle completes and the callback runs.
        std::optional<EventList> result = ReadEvents(done, [this](const LimitedTimeEvent& event) {
            m_events.insert_or_assign(event.ID, event);
        });
        // A failed fetch stays none, even when unchanged copies were waiting in idsToAdd, so the
        // caller never takes a partial list for a full one.
        if (result) {
            for (const std::int32_t id : idsToAdd) {
                // An event the server sent anyway is not appended again from the cache, and its
                // new copy wins.
                const bool returned = std::any_of(result->begin(), result->end(),
                                                  [id](const LimitedTimeEvent& event) { return event.ID == id; });
                const auto cached = m_events.find(id);
                if (!returned && cached != m_events.end())
                    result->push_back(cached->second);
            }
        }
        if (const auto held = weak.lock())
            held->Complete(result);
        if (callback)
            callback(result);
        // Writing comes after the callback, so changes the callback makes through CurrentEvents
        // are stored as well.
        StoreEventsOnDisc();
    });
    ServiceCall::Send(m_requestManager, request);
    return operation;
}

// Shared path of the three calls without a login, which differ only in sub-path and arguments. No
// user goes into the call, so these also work before anyone has logged in.
LimitedTimeEventService::EventsOperation LimitedTimeEventService::ListEvents(std::string_view subPath,
                                                                             Core::JSONObject arguments,
                                                                             EventsCallback callback)
{
    const ServiceCall call{GetServiceURL(subPath), nullptr, false, false, std::move(arguments)};
    return call.Start<std::optional<EventList>>(
        m_requestManager, [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](
                              Request& done, const EventsOperation& operation) {
            if (alive.expired())
                return;
            bool changed = false;
            // Capturing `changed` by reference is sound because ReadEvents calls the hook before
            // it returns and does not keep it.
            std::optional<EventList> result = ReadEvents(done, [this, &changed](const LimitedTimeEvent& event) {
                if (const auto cached = m_events.find(event.ID); cached != m_events.end()) {
                    cached->second = event;
                    changed = true;
                }
            });
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(result);
            // The store is left alone when the list held nothing the cache already had, which
            // avoids writing the same content again.
            if (changed)
                StoreEventsOnDisc();
        });
}

LimitedTimeEventService::EventsOperation LimitedTimeEventService::GetCurrentEventsUnAuthed(EventsCallback eventDataReceived)
{
    return ListEvents("current", {}, std::move(eventDataReceived));
}

LimitedTimeEventService::EventsOperation LimitedTimeEventService::GetUpcomingEventsUnAuthed(EventsCallback eventDataReceived)
{
    return ListEvents("upcoming", {}, std::move(eventDataReceived));
}

LimitedTimeEventService::EventsOperation LimitedTimeEventService::GetPastEventsUnAuthed(std::int64_t startTime,
                                                                                        std::int64_t endTime,
                                                                                        EventsCallback eventDataReceived)
{
    Core::JSONObject arguments;
    if (startTime > 0)
        arguments.Set("start_time", Core::JSONValue(startTime));
    if (endTime > 0)
        arguments.Set("end_time", Core::JSONValue(endTime));
    return ListEvents("between", std::move(arguments), std::move(eventDataReceived));
}

// The completion does not use the service, so it needs no m_alive check and still delivers its
// result after the service is gone.
LimitedTimeEventService::SubmitOperation LimitedTimeEventService::SubmitScoreForEvent(
    const LimitedTimeEvent& limitedTimeEvent, std::int64_t score, std::string_view scoreMetaData, SubmitCallback callback)
{
    if (!IsLoggedIn())
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("score", Core::JSONValue(score));
    arguments.Set("event_id", Core::JSONValue(limitedTimeEvent.ID));
    if (!scoreMetaData.empty())
        arguments.Set("score_metadata", Core::JSONValue(scoreMetaData));
    const ServiceCall call{GetServiceURL("submit_score"), CurrentUser(), true, true, std::move(arguments)};
    return call.Start<SubmitResult>(
        m_requestManager, [callback = std::move(callback)](Request& done, const SubmitOperation& operation) {
            SubmitResult result;
            result.Read(done);
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(result);
        });
}

LimitedTimeEventService::RankedRewardOperation LimitedTimeEventService::GetRankedRewardData(
    const LimitedTimeEvent& limitedTimeEvent, RankedRewardCallback callback)
{
    if (!IsLoggedIn())
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("event_id", Core::JSONValue(limitedTimeEvent.ID));
    const ServiceCall call{GetServiceURL("get_ranked_reward"), CurrentUser(), true, true, std::move(arguments)};
    return call.Start<RankedRewardResult>(
        m_requestManager, [callback = std::move(callback)](Request& done, const RankedRewardOperation& operation) {
            RankedRewardResult result;
            // The status is kept for failures too. Score and Rank stay 0 and Reward stays none
            // unless "score", "rank" and "reward" are all present, so a 0 alone does not show that
            // the server sent one. "partition" and "meta" are optional extras.
            result.RequestResult = done.Status();
            if (const std::optional<Core::JSONObject>& tree = done.ResponseData()) {
                const auto score = AnswerReader::Integer<std::int64_t>(*tree, "score");
                const auto rank = AnswerReader::Integer<std::int64_t>(*tree, "rank");
                const Core::JSONObject* reward = AnswerReader::Object(*tree, "reward");
                if (score && rank && reward != nullptr) {
                    result.Score = *score;
                    result.Rank = *rank;
                    result.Reward = Reward::CreateFromDataTree(reward);
                    result.Partition = AnswerReader::Integer<std::int16_t>(*tree, "partition");
                    result.ScoreMetaData = AnswerReader::Text(*tree, "meta");
                }
            }
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(result);
        });
}

// Ids that are not cached are ignored, and the store is written even when nothing was removed.
void LimitedTimeEventService::PurgeEvents(const std::vector<std::int32_t>& eventIds)
{
    for (const std::int32_t id : eventIds)
        m_events.erase(id);
    StoreEventsOnDisc();
}

bool LimitedTimeEventService::PurgeAllExpiredEvents(std::int32_t withDaysGrace, const std::set<std::int32_t>* excluded)
{
    const std::shared_ptr<TimeService> clock =
        m_serviceManager != nullptr ? m_serviceManager->GetService<TimeService>() : nullptr;
    if (!clock || clock->ServerTimeReliability != TimeService::Reliability::TimeReliable)
        return false;
    // Example: at server time 1000000 with 2 days of grace the cutoff is 1000000 - 172800 =
    // 827200. An event that ended at 827199 is purged and one that ended at 827200 stays. An end
    // time of 0, meaning not given, also lies below such a cutoff.
    const std::int64_t cutoff = clock->ComputedCurrentServerTimeRaw() - std::int64_t{withDaysGrace} * c_secondsPerDay;
    // The ids are collected first because erasing from the map inside this loop would invalidate
    // the iterator the loop stands on.
    std::vector<std::int32_t> expired;
    for (const auto& [id, event] : m_events) {
        if ((excluded == nullptr || !excluded->contains(id)) && event.EndTimeRaw < cutoff)
            expired.push_back(id);
    }
    PurgeEvents(expired);
    // True means that the clock could be used, not that something was purged.
    return true;
}

} // namespace Quendle::Corvane::Services
