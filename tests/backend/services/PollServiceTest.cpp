/*
 * Checks the poll service in three ways: against the real development server, against a fake
 * backend that records requests and takes scripted answers, and by reading poll and event records
 * straight from JSON. In the first two, services are registered and started, a current user is
 * set, and a call returns an operation whose list is filled when the answer arrives. The live test
 * is one story in which later steps depend on the vote cast earlier.
 */
#include "backend/services/PollService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane::Services {
namespace {

using namespace PollServiceModel;

// Returns a copy, so the tree does not depend on the parsed value that dies here. Text that is not
// an object fails the test but still yields an empty object, so the caller can go on.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_TRUE(value.AsObject()) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

// A missing list, an index past the end and an empty entry all give {-1}, which matches no
// expected counts, so the comparison fails instead of the test crashing.
std::vector<std::int32_t> Results(const std::shared_ptr<PollService::ResultList>& list, std::size_t index)
{
    return list && index < list->size() && (*list)[index] ? (*list)[index]->Results : std::vector<std::int32_t>{-1};
}

class PollServiceLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_polls);
        // Starts only the services added so far, so both have to be registered first; NewPlayer
        // then sends its requests through the started user service.
        m_backend.StartServices();
        ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    }

    // Declared first so that it is destroyed last: the services are started with a pointer to the
    // transport it owns.
    ZindleTesting::LiveServices m_backend{ZindleTesting::LiveServices::WithTestConfig()};
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<PollService> m_polls = std::make_shared<PollService>();
};

TEST_F(PollServiceLiveTest, OpenPollsAreListedVotedOnceAndCounted)
{
    auto all = m_polls->GetAll();
    // Taken before the answer arrives, so the comparison below can tell a list filled in place
    // from one that was replaced.
    const auto handedOut = m_polls->AllPolls();
    ASSERT_TRUE(m_backend.Await(all));
    EXPECT_EQ(all->Data(), handedOut) << "the caller's list is the one filled";
    ASSERT_EQ(handedOut->size(), 1u) << "ended and malformed polls are left out";
    ASSERT_TRUE((*handedOut)[0]);
    const PollAndEvent& poll = *(*handedOut)[0];
    EXPECT_EQ(poll.Event.Id, 41);
    EXPECT_EQ(poll.Event.EndTime.time_since_epoch().count(), 4102444800);
    ASSERT_EQ(poll.Poll.Questions.size(), 2u);
    EXPECT_EQ(poll.Poll.Questions[0].ResonsesString(), "A, E, O");
    EXPECT_FALSE(poll.Poll.CompletionDate);

    // Each number is the index of the chosen response: 1 for "Best vowel" picks E out of A, E, O,
    // which gives the counts 0, 1, 0.
    auto vote = m_polls->Vote(41, {{"Best vowel", 1}, {"Hard word", 0}});
    ASSERT_TRUE(m_backend.Await(vote));
    EXPECT_EQ(Results(vote->Data(), 0), (std::vector<std::int32_t>{0, 1, 0}));
    EXPECT_EQ(Results(vote->Data(), 1), (std::vector<std::int32_t>{1, 0}));

    auto again = m_polls->GetAll();
    ASSERT_TRUE(m_backend.Await(again));
    ASSERT_TRUE(again->Data()->size() == 1 && (*again->Data())[0]);
    EXPECT_TRUE((*again->Data())[0]->Poll.CompletionDate) << "voting completes the poll for the player";

    // User id 0 stands for the current user, so this returns the vote just cast.
    auto mine = m_polls->GetUserResponse(41, 0);
    ASSERT_TRUE(m_backend.Await(mine));
    EXPECT_EQ(Results(mine->Data(), 0), (std::vector<std::int32_t>{0, 1, 0}));
    auto results = m_polls->GetResult(41);
    ASSERT_TRUE(m_backend.Await(results));
    EXPECT_EQ(Results(results->Data(), 1), (std::vector<std::int32_t>{1, 0}));

    struct Case {
        const char* name;
        // Holds the call back until its row is reached, so each request goes out only after the
        // one before has completed.
        std::function<PollService::ResultsOperation()> call;
    };
    // The first row is refused only because of the vote on event 41 above, so it has to stay after
    // it.
    const Case refused[] = {
        {"second vote", [&] { return m_polls->Vote(41, {{"Best vowel", 0}, {"Hard word", 0}}); }},
        {"ended poll", [&] { return m_polls->Vote(42, {}); }},
        {"unknown event", [&] { return m_polls->GetResult(99); }},
        {"another player's answers", [&] { return m_polls->GetUserResponse(41, 12345); }},
    };
    for (const Case& c : refused) {
        auto operation = c.call();
        ASSERT_TRUE(m_backend.Await(operation)) << c.name;
        EXPECT_FALSE(operation->IsSuccessful()) << c.name;
        EXPECT_TRUE(operation->Data()->empty()) << c.name;
        EXPECT_EQ(operation->Request()->Status()->CorvaneError, Error::Unknown) << c.name;
    }
}

TEST(PollServiceTest, ResultsComeFromTheFirstMemberAndTheUserIdFallsBackToTheCurrentUser)
{
    ZindleTesting::FakeBackend backend;
    auto users = std::make_shared<UserService>();
    auto polls = std::make_shared<PollService>();
    backend.AddService(users);
    backend.AddService(polls);
    backend.StartServices();
    auto user = std::make_shared<User>("guid", "g", "t");
    // Too large for 32 bits, so the request below also shows that the id is not cut short.
    user->CorvaneID = 5'000'000'000;
    users->SetCurrentUserReference(user);

    // Requests are numbered in the order they are sent: these two are 0 and 1, GetResult is 2 and
    // the two votes are 3 and 4.
    polls->GetUserResponse(3, 0);
    polls->GetUserResponse(3, 12);
    EXPECT_EQ(backend.sent[0].url, "/poll/v1.2/user/status");
    EXPECT_EQ(backend.Arguments(0), R"({"event_id":3,"user_id":5000000000})");
    EXPECT_EQ(backend.Arguments(1), R"({"event_id":3,"user_id":12})");

    const char* question = R"({"language": "en", "name": "q", "responses": ["Yes", "No"], "results": [2, 3.5]})";
    auto result = polls->GetResult(3);
    // The first member holds two questions and a 7, which makes three entries; reading "more" as
    // well would make four.
    backend.Answer(2, std::string(R"({"whatever": [)") + question + ", " + question + R"(, 7], "more": [)" + question + "]}");
    ASSERT_EQ(result->Data()->size(), 3u);
    // The 3.5 in the answer is rounded to 4, not cut down to 3.
    EXPECT_EQ(Results(result->Data(), 0), (std::vector<std::int32_t>{2, 4}));
    EXPECT_FALSE((*result->Data())[2]) << "an element that is not an object is an empty entry";
    EXPECT_EQ((*result->Data())[0]->ToString(), "[QuestionAndResult: Language=en, Name=q, Responses=[Yes, No], Results=[2, 4]]");

    // A second call before the first answer: both answers fill the newer list.
    auto first = polls->Vote(3, {{"q", 1}});
    auto second = polls->Vote(3, {{"q", 0}});
    EXPECT_EQ(backend.Arguments(3), R"({"event_id":3,"response":{"q":1}})");
    backend.Answer(3, std::string(R"({"results": [)") + question + "]}");
    backend.Answer(4, std::string(R"({"results": [)") + question + "]}");
    EXPECT_EQ(first->Data(), second->Data());
    // Each answer carries one question and adds to the shared list without clearing it, so 1 + 1
    // gives 2.
    EXPECT_EQ(second->Data()->size(), 2u);
}

TEST(PollRecordsTest, StrictReadingOfPollsAndEvents)
{
    const std::string event = R"({"id": 1, "name": "e", "start_time": "2026-01-01T00:00:00Z", "end_time": null, "data": "", "meta": null})";
    // Puts the poll text beside an event that is always valid, so the poll alone decides whether
    // the pair is read.
    const auto pair = [&](std::string_view poll) {
        const Core::JSONObject tree = Tree(R"({"event": )" + event + R"(, "poll": )" + std::string(poll) + "}");
        return PollAndEvent::CreateFromDataTree(&tree);
    };
    const auto read = pair(R"({"id": 2, "name": "p", "data": [], "completion_date": null})");
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Poll.CompletionDate);
    // A null end time is accepted and read as the smallest DateTime, so code comparing end times
    // has to treat that value as no end.
    EXPECT_EQ(read->Event.EndTime, DateTime::min());
    // The count is in whole seconds since 1970: 20454 days of 86400 seconds.
    EXPECT_EQ(read->Event.StartTime.time_since_epoch().count(), 1767225600);
    EXPECT_FALSE(pair(R"({"id": 2, "name": "p", "data": []})")) << "completion_date must be present";
    // The second question has no language, and that one gap rejects the whole pair, not just the
    // question.
    EXPECT_FALSE(pair(R"({"id": 2, "name": "p", "data": [{"language": "en", "name": "a", "responses": []},
                                                          {"name": "b", "responses": []}], "completion_date": null})"));
    // A completion date given as a number is refused, although null is accepted above.
    EXPECT_FALSE(pair(R"({"id": 2, "name": "p", "data": [], "completion_date": 1700000000})"));
    const Core::JSONObject badEvent = Tree(R"({"id": 1.5e10, "name": "e", "start_time": "x", "end_time": "x", "data": "", "meta": ""})");
    EXPECT_FALSE(Event::CreateFromDataTree(&badEvent));
    EXPECT_FALSE(Event::CreateFromDataTree(nullptr));
}

} // namespace
} // namespace Quendle::Corvane::Services
