/*
 * Checks the limited time event service from its data format up to a running server. The parsing
 * tests turn JSON text into events and back. The fake backend tests answer requests by hand, which
 * pins the order of a refresh: a check of the cached hashes, a fetch of what is changed or
 * missing, then the merged result, the cache and the callback. The live tests run the same service
 * against the development server with a real login and a synchronised clock. Both fixtures give
 * the save store a temporary folder, because the service keeps its cache there between starts.
 */
#include "backend/services/LimitedTimeEventService.h"

#include "backend/login/UserService.h"
#include "backend/services/ServiceFactory.h"
#include "backend/services/TimeService.h"
#include "core/json/JSON.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quendle::Corvane::Services {
namespace {

using Core::Storage::DictionaryValue;
using Core::Storage::KeyValueStorage;
using Core::Storage::Value;
using Ids = std::vector<std::int32_t>;

// A save store of its own in a temporary data folder.
class StoreScope {
public:
    StoreScope()
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_folder.Path());
    }
    // The body runs before m_folder is destroyed, so the store is disposed of while its folder
    // still exists.
    ~StoreScope()
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }

private:
    Engine::Testing::TempFolder m_folder;
};

// Reads an event from JSON text. A text that does not read marks the test as failed and yields a
// default event, because a function that returns a value cannot stop with the ASSERT macros.
LimitedTimeEvent Event(std::string_view json)
{
    const Core::JSONValue tree = Core::JSON::Deserialise(json);
    std::optional<LimitedTimeEvent> event = LimitedTimeEvent::CreateFromDataTree(tree.AsObject());
    EXPECT_TRUE(event) << json;
    return event.value_or(LimitedTimeEvent{});
}

std::string Text(const LimitedTimeEvent& event)
{
    return Core::JSON::Serialise(Core::JSONValue(event.GenerateDataTree())).value_or("?");
}

// Reduces a result to its ids in order. No list and an empty list both give no ids, so a test that
// has to tell them apart checks the optional itself.
Ids IdsOf(const std::optional<LimitedTimeEventService::EventList>& events)
{
    Ids ids;
    if (events) {
        for (const LimitedTimeEvent& event : *events)
            ids.push_back(event.ID);
    }
    return ids;
}

TEST(LimitedTimeEventTest, TreesReadAsThePartsSayAndWriteBackTheSame)
{
    // The second leaderboard has its id as a string and the second reward is a bare number, so
    // each list has one element that reads and one that does not.
    const LimitedTimeEvent full = Event(
        R"({"id":7,"hash":"h7","data":{"goal":40},"type":258,"start_time":100,"end_time":200,)"
        R"("leaderboards":[{"id":3,"name":"Fruit"},{"id":"4","name":"bad"}],"rewards":[{"lb_min_rank":1,"items":[{"type":1,"amount":5}]},7]})");
    EXPECT_EQ(full.Type, LimitedTimeEvent::LTEType::UserEvent);
    ASSERT_TRUE(full.Leaderboards && full.Rewards);
    EXPECT_EQ(full.Leaderboards->size(), 1u) << "an element that does not read is skipped";
    EXPECT_EQ(full.Rewards->size(), 1u);
    EXPECT_EQ(Text(full), R"({"id":7,"hash":"h7","data":{"goal":40},"type":258,"start_time":100,"end_time":200,)"
                          R"("leaderboards":[{"id":3,"name":"Fruit"}],"rewards":[{"lb_min_rank":1,"items":[{"type":1,"amount":5,"data":null}]}]})");
    EXPECT_EQ(Text(Event(Text(full))), Text(full));
    EXPECT_EQ(full.ToString(), "[LimitedTimeEvent: ID=7, Type=UserEvent, StartTime=January 01, 1970 0:01:40 +00:00, "
                               "EndTime=January 01, 1970 0:03:20 +00:00, Data={\"goal\":40}, Hash=h7]");

    // Only id, hash, data and type are given. The missing times become 0 and are written as such,
    // the missing lists stay unset and are left out, and type 5 is written back as 0, so its
    // number is not kept.
    const LimitedTimeEvent bare = Event(R"({"id":9,"hash":"h","data":{},"type":5})");
    EXPECT_EQ(bare.Type, LimitedTimeEvent::LTEType::Unknown);
    EXPECT_EQ(bare.EndTimeRaw, 0);
    EXPECT_FALSE(bare.Leaderboards);
    EXPECT_EQ(Text(bare), R"({"id":9,"hash":"h","data":{},"type":0,"start_time":0,"end_time":0})");

    // Each tree breaks one required part: no id, an id as text, an id one above the largest signed
    // 32-bit integer (2147483647), no hash, data that is not an object, and a type as text.
    for (const char* broken : {R"({"hash":"h","data":{},"type":1})", R"({"id":"9","hash":"h","data":{},"type":1})",
                               R"({"id":2147483648,"hash":"h","data":{},"type":1})", R"({"id":9,"data":{},"type":1})",
                               R"({"id":9,"hash":"h","data":"x","type":1})", R"({"id":9,"hash":"h","data":{},"type":"1"})"}) {
        const Core::JSONValue tree = Core::JSON::Deserialise(broken);
        EXPECT_FALSE(LimitedTimeEvent::CreateFromDataTree(tree.AsObject())) << broken;
    }
}

TEST(LimitedTimeEventServiceFactoryTest, TheServiceListEntryMakesTheService)
{
    const auto service = ServiceFactory::Instance().ConstructService("LimitedTimeEvent", "1.0");
    ASSERT_TRUE(std::dynamic_pointer_cast<LimitedTimeEventService>(service));
    EXPECT_EQ(service->GetServiceURL("ids/get"), "/event/v1/ids/get");
}

// Holds a started service whose requests are recorded in m_backend.sent until the test answers or
// fails them. The store scope is declared first, so the folder is in place before the service
// exists and is released after it.
class LimitedTimeEventFakeTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_backend.AddService(m_events);
        m_backend.StartServices();
        // Start loads the cache from the store, so the event is put in afterwards. Each test then
        // begins with event 4 as the only one cached.
        m_events->CurrentEvents()[4] = Event(R"({"id":4,"hash":"old4","data":{"v":1},"type":258})");
    }
    std::string Path(std::size_t index) const { return m_backend.sent.at(index).url; }

    StoreScope m_store;
    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<LimitedTimeEventService> m_events = std::make_shared<LimitedTimeEventService>();
};

TEST_F(LimitedTimeEventFakeTest, CachedIdsAreValidatedBeforeTheChangedAndMissingAreFetched)
{
    struct Case {
        const char* changed;
        const char* fetchIds;
        const char* answer;
        const char* event4Hash;
    };
    constexpr const char* c_nine = R"({"id":9,"hash":"h9","data":{},"type":258})";
    constexpr const char* c_newFour = R"({"id":4,"hash":"new4","data":{"v":2},"type":258})";
    const std::string onlyNine = std::string(R"({"events":[)") + c_nine + R"(,{"id":5}]})";
    const std::string both = std::string(R"({"events":[)") + c_nine + "," + c_newFour + "]}";
    // Event 9 is not cached and is fetched in each case. With an empty list, 4 is still valid and
    // comes from the cache. With [4] it is fetched after 9 and replaced. In the last case "9" and
    // 4.5 are not integers and are passed over, and the plain 9 is already due, so the ids stay
    // [9,4] without a repeat. The pointers refer to onlyNine and both, which must outlive the
    // array.
    const Case cases[] = {
        {"[]", R"({"ids":[9]})", onlyNine.c_str(), "old4"},
        {"[4]", R"({"ids":[9,4]})", both.c_str(), "new4"},
        {"[4,\"9\",4.5,9]", R"({"ids":[9,4]})", both.c_str(), "new4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed);
        // The rounds share one service, so the recorded requests and both cache entries are put
        // back: the round before has cached 9 and may have replaced 4.
        m_backend.sent.clear();
        m_events->CurrentEvents()[4] = Event(R"({"id":4,"hash":"old4","data":{"v":1},"type":258})");
        m_events->CurrentEvents().erase(9);
        std::optional<LimitedTimeEventService::EventList> received;
        auto refresh = m_events->RefreshEvents({4, 9}, false, [&](const auto& events) { received = events; });
        ASSERT_EQ(m_backend.sent.size(), 1u);
        EXPECT_EQ(Path(0), "/event/v1/hashes/valid");
        EXPECT_EQ(m_backend.Arguments(0), R"({"hashes":{"4":"old4"}})");
        // The service reacts to the check inside Answer, so the fetch is already recorded on the
        // next line.
        m_backend.Answer(std::string(R"({"changed_hashes":)") + c.changed + "}");
        ASSERT_EQ(m_backend.sent.size(), 2u);
        EXPECT_EQ(Path(1), "/event/v1/ids/get");
        EXPECT_EQ(m_backend.Arguments(1), c.fetchIds);
        EXPECT_FALSE(refresh->IsComplete()) << "a refresh of two requests completes after the second";
        m_backend.Answer(c.answer);
        ASSERT_TRUE(refresh->IsComplete() && refresh->Data());
        EXPECT_EQ(IdsOf(*refresh->Data()), (Ids{9, 4})) << "the fetched, then the cached that were still valid";
        EXPECT_EQ(IdsOf(received), (Ids{9, 4}));
        EXPECT_EQ(m_events->CurrentEvents().at(4).Hash, c.event4Hash);
        EXPECT_EQ(m_events->CurrentEvents().count(9), 1u);
        EXPECT_TRUE(refresh->IsSuccessful());
    }
}

TEST_F(LimitedTimeEventFakeTest, ValidCachedIdsNeedNoFetchForceFetchesAllAndAFailedCheckEndsWithNone)
{
    m_events->CurrentEvents()[6] = Event(R"({"id":6,"hash":"h6","data":{},"type":257})");
    auto cached = m_events->RefreshEvents({6, 4}, false);
    m_backend.Answer(R"({"changed_hashes":[]})");
    ASSERT_TRUE(cached->IsComplete() && cached->Data());
    EXPECT_EQ(IdsOf(*cached->Data()), (Ids{6, 4})) << "in the order asked";
    EXPECT_EQ(m_backend.sent.size(), 1u);

    // Forcing skips the hash check, so the fetch is the very next request and names both ids
    // although both are cached.
    auto forced = m_events->RefreshEvents({6, 4}, true);
    ASSERT_EQ(m_backend.sent.size(), 2u);
    EXPECT_EQ(Path(1), "/event/v1/ids/get");
    EXPECT_EQ(m_backend.Arguments(1), R"({"ids":[6,4]})");
    m_backend.Fail(Error::Unknown);
    ASSERT_TRUE(forced->IsComplete());
    EXPECT_FALSE(forced->Data().has_value()) << "a failed fetch gives none";
    EXPECT_TRUE(KeyValueStorage::Contains(LimitedTimeEventService::StorageKey)) << "and still stores the cache";

    bool called = false;
    // The flag turns true only if the callback runs and gets no list, so one check covers both.
    auto failed = m_events->RefreshEvents({4, 9}, false, [&](const auto& events) { called = !events.has_value(); });
    // A reply without changed_hashes counts as a failed check.
    m_backend.Answer(R"({"something":"else"})");
    ASSERT_TRUE(failed->IsComplete());
    EXPECT_FALSE(failed->Data().has_value());
    EXPECT_TRUE(called);
    EXPECT_EQ(m_backend.sent.size(), 3u) << "nothing is fetched, not even the missing 9";
}

TEST_F(LimitedTimeEventFakeTest, TheCacheSurvivesARestartAndSkipsPairsThatDoNotRead)
{
    m_events->CurrentEvents()[6] = Event(R"({"id":6,"hash":"h6","data":{"x":[1,2]},"type":257,"end_time":99})");
    m_events->StoreEventsOnDisc();
    std::shared_ptr<DictionaryValue> stored;
    // The dictionary obtained is the store's own, so the edits below need no write back; Flush
    // then puts them on disc.
    ASSERT_TRUE(KeyValueStorage::TryGetKeyValue(LimitedTimeEventService::StorageKey, stored));
    // Of the four added pairs only the last is usable: "x1" is not a number, the event under "2"
    // has no hash, and the value under "3" is an integer where JSON text is expected.
    stored->Set("x1", Value(std::string(R"({"id":1,"hash":"h","data":{},"type":0})")));
    stored->Set("2", Value(std::string(R"({"id":2,"data":{},"type":0})")));
    stored->Set("3", Value(std::int32_t{3}));
    stored->Set("8", Value(std::string(R"({"id":80,"hash":"h8","data":{},"type":258})")));
    KeyValueStorage::Flush();
    KeyValueStorage::DisposeInstance();

    auto restarted = std::make_shared<LimitedTimeEventService>();
    restarted->Start(&m_backend, &m_backend);
    const auto& cache = restarted->CurrentEvents();
    ASSERT_EQ(cache.size(), 3u);
    EXPECT_EQ(Text(cache.at(6)), Text(m_events->CurrentEvents().at(6)));
    EXPECT_EQ(cache.at(8).ID, 80) << "the key, not the event's own id, places it";
    EXPECT_TRUE(cache.contains(4));
}

TEST_F(LimitedTimeEventFakeTest, ScoresAndRewardsNeedALoginAndPurgingNeedsReliableServerTime)
{
    auto users = std::make_shared<UserService>();
    m_backend.AddService(users);
    m_events->Start(&m_backend, &m_backend);
    const LimitedTimeEvent& event = m_events->CurrentEvents().at(4);
    bool called = false;
    EXPECT_EQ(m_events->SubmitScoreForEvent(event, 5, "", [&](const auto&) { called = true; }), nullptr);
    EXPECT_EQ(m_events->GetRankedRewardData(event, [&](const auto&) { called = true; }), nullptr);
    EXPECT_EQ(m_events->RefreshInboxEvents(false), nullptr) << "no inbox service";
    EXPECT_FALSE(called);
    EXPECT_TRUE(m_backend.sent.empty());

    EXPECT_FALSE(m_events->PurgeAllExpiredEvents(0)) << "no time service";
    auto clock = std::make_shared<TimeService>();
    m_backend.AddService(clock);
    EXPECT_FALSE(m_events->PurgeAllExpiredEvents(0)) << "no reliable time";
    // Event 4 has no end time, which reads as 0 and lies long past, so a purge that went ahead
    // would have removed it.
    EXPECT_EQ(m_events->CurrentEvents().size(), 1u);
}

// Against the real development server with its authored events: 7 and 11 run until 2100,
// 8 starts in 2100, 9 ended in 1970.
class LimitedTimeEventLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_clock);
        m_backend.AddService(m_events);
        m_backend.StartServices();
    }

    // Pumps until the operation ends and returns its data. A null operation yields an empty value
    // of the same type, so the test goes on to its own checks without following a null pointer.
    template <typename Handle>
    auto Await(const Handle& operation)
    {
        EXPECT_TRUE(m_backend.Await(operation));
        return operation ? operation->Data() : decltype(operation->Data()){};
    }

    StoreScope m_store;
    ZindleTesting::LiveServices m_backend{ZindleTesting::LiveServices::WithTestConfig()};
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<TimeService> m_clock = std::make_shared<TimeService>();
    std::shared_ptr<LimitedTimeEventService> m_events = std::make_shared<LimitedTimeEventService>();
};

TEST_F(LimitedTimeEventLiveTest, ListsNeedNoLoginAndReplaceOnlyCachedCopies)
{
    m_events->CurrentEvents()[8] = Event(R"({"id":8,"hash":"stale","data":{},"type":0})");
    EXPECT_EQ(IdsOf(Await(m_events->GetCurrentEventsUnAuthed())), (Ids{7, 11}));
    EXPECT_FALSE(KeyValueStorage::Contains(LimitedTimeEventService::StorageKey)) << "nothing cached changed";
    EXPECT_EQ(m_events->CurrentEvents().size(), 1u) << "listed events are not cached";

    EXPECT_EQ(IdsOf(Await(m_events->GetUpcomingEventsUnAuthed())), (Ids{8}));
    EXPECT_NE(m_events->CurrentEvents().at(8).Hash, "stale");
    EXPECT_EQ(m_events->CurrentEvents().at(8).Type, LimitedTimeEvent::LTEType::AllianceEvent);
    EXPECT_TRUE(KeyValueStorage::Contains(LimitedTimeEventService::StorageKey)) << "a replaced copy is stored";

    const auto past = Await(m_events->GetPastEventsUnAuthed(1, 0));
    ASSERT_EQ(IdsOf(past), (Ids{9}));
    EXPECT_EQ(past->front().Type, LimitedTimeEvent::LTEType::Unknown) << "type 5 is no known kind";
    EXPECT_EQ(IdsOf(Await(m_events->GetPastEventsUnAuthed(3000, 0))), (Ids{}));
}

TEST_F(LimitedTimeEventLiveTest, RefreshFetchesOnlyWhatChangedAndScoresEarnRankedRewards)
{
    ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    // Neither id is cached. The server does not know 99, and the refresh still gives 7.
    const auto first = Await(m_events->RefreshEvents({7, 99}, false));
    ASSERT_EQ(IdsOf(first), (Ids{7}));
    ASSERT_TRUE(m_events->CurrentEvents().contains(7));
    EXPECT_EQ(m_events->CurrentEvents().at(7).Leaderboards->at(0).Name, "Fruit week");

    // Now 7 is cached with the server's hash and 11 with a wrong one, so the check reports only
    // 11. It is fetched and comes first, then the valid 7 from the cache.
    m_events->CurrentEvents()[11] = Event(R"({"id":11,"hash":"stale","data":{},"type":0})");
    auto again = m_events->RefreshEvents({7, 11}, false);
    const auto refreshed = Await(again);
    ASSERT_EQ(IdsOf(refreshed), (Ids{11, 7}));
    EXPECT_EQ(std::dynamic_pointer_cast<MultiPartAsyncCorvaneOperation<std::optional<LimitedTimeEventService::EventList>>>(again)
                  ->Requests()
                  .size(),
              2u);
    EXPECT_NE(m_events->CurrentEvents().at(11).Hash, "stale");

    const LimitedTimeEvent event = m_events->CurrentEvents().at(7);
    // Three outcomes stay apart: unset means the callback never ran, -1 that it got no submission,
    // and anything else is the rank.
    std::optional<std::int64_t> calledRank;
    const auto submitted = Await(m_events->SubmitScoreForEvent(event, 40, "MEAT", [&](const auto& result) {
        calledRank = result.Submissions().empty() ? -1 : result.Submissions()[0].Rank;
    }));
    ASSERT_FALSE(submitted.Error) << submitted.Error->Description;
    ASSERT_EQ(submitted.Submissions().size(), 1u);
    EXPECT_EQ(submitted.Submissions()[0].Name, "Fruit week");
    EXPECT_TRUE(submitted.Submissions()[0].IsHighScore);
    EXPECT_EQ(calledRank, 1);

    const auto reward = Await(m_events->GetRankedRewardData(event));
    EXPECT_EQ(reward.Score, 40);
    EXPECT_EQ(reward.Rank, 1);
    EXPECT_EQ(reward.ScoreMetaData, "MEAT");
    ASSERT_TRUE(reward.Reward);
    EXPECT_EQ(reward.Reward->Items().at(0).Quantity, 50);

    struct Refusal {
        std::int32_t eventId;
        Error error;
    };
    // Event 9 has ended and 99 does not exist. Only the id differs from the event accepted above,
    // so the refusal comes from the id.
    for (const Refusal& refusal : {Refusal{9, Error::Unknown}, Refusal{99, Error::EventNotFound}}) {
        LimitedTimeEvent other = event;
        other.ID = refusal.eventId;
        const auto refused = Await(m_events->SubmitScoreForEvent(other, 1, ""));
        ASSERT_TRUE(refused.Error);
        EXPECT_EQ(refused.Error->CorvaneError, refusal.error) << refusal.eventId;
        const auto none = Await(m_events->GetRankedRewardData(other));
        ASSERT_TRUE(none.RequestResult);
        EXPECT_NE(none.RequestResult->CorvaneError, Error::None);
        EXPECT_FALSE(none.Reward);
    }
}

TEST_F(LimitedTimeEventLiveTest, ExpiryIsJudgedAtTheServersClockNotTheDevices)
{
    // The end at 2000 seconds lies after the device's 1500.25 but far before the server's time, so
    // 9 goes only if the server's clock decides.
    m_events->CurrentEvents()[9] = Event(R"({"id":9,"hash":"h","data":{},"type":0,"end_time":2000})");
    m_events->CurrentEvents()[5] = Event(R"({"id":5,"hash":"h","data":{},"type":0})");
    m_events->CurrentEvents()[7] = Event(R"({"id":7,"hash":"h","data":{},"type":0,"end_time":4102444800})");
    // A device clock that reads 1970 plus a little: by it nothing has ended yet.
    m_clock->SetDeviceClock([] { return 1500.25; });
    bool synchronised = false;
    // The handler refers to a local while the clock belongs to the fixture, so it is removed once
    // the flag is set.
    const auto token = m_clock->Synchronised.Add([&](bool, std::int64_t) { synchronised = true; });
    m_clock->Synchronise(true);
    ASSERT_TRUE(m_backend.AwaitFlag(synchronised));
    m_clock->Synchronised.Remove(token);
    ASSERT_EQ(m_clock->ServerTimeReliability, TimeService::Reliability::TimeReliable);

    const std::set<std::int32_t> excluded{5};
    EXPECT_TRUE(m_events->PurgeAllExpiredEvents(0, &excluded));
    EXPECT_EQ(m_events->CurrentEvents().size(), 2u);
    EXPECT_TRUE(m_events->CurrentEvents().contains(5)) << "excluded, though it ended at 1970-01-01";
    EXPECT_TRUE(m_events->CurrentEvents().contains(7)) << "runs until 2100 by the server's clock";
    // The grace is given in days: 73000 days are 6307200000 seconds, more than a 32-bit integer
    // holds. Added to the end of 5 at 0 they reach past 2100, so it stays without the exclusion.
    // The call returns true even when it removes nothing.
    EXPECT_TRUE(m_events->PurgeAllExpiredEvents(365 * 200));
    EXPECT_EQ(m_events->CurrentEvents().size(), 2u) << "two hundred years of grace keep 5";
}

} // namespace
} // namespace Quendle::Corvane::Services
