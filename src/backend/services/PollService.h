#pragma once
// Polls: PollService lists the polls with the events that frame them ("/poll/v1.2/all"),
// posts the player's vote ("user/vote"), and fetches the results of a poll ("results")
// and the answers a user gave ("user/status").
//
// Each operation first replaces its result list (AllPolls, VoteResults, PollResults,
// UserResponse) with a new empty one and hands that list out; the completion fills the
// list the service holds at that moment, so a caller sees the same list object filled.
// Vote, result and status answers are read from the answer's first member, whatever its
// key. Records read strictly: every key is required, integers are 32-bit (a fraction
// rounded, halves to even), texts take the value's text (null is empty), date-times are
// read in one fixed culture (null is the earliest time). A record that does not read is
// logged (the failure, then its tree) and stands as an empty entry. None of the calls
// checks the login: they run under the current user's session. Registered as
// "Poll" "1.2". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services::PollServiceModel {

using DateTime = std::chrono::sys_seconds;

class Event {
public:
    std::int32_t Id = 0;
    std::string Name;
    DateTime StartTime{};
    DateTime EndTime{};
    std::string Data;
    std::string Meta;

    static std::optional<Event> CreateFromDataTree(const Core::JSONObject* tree);
    void Initialise(const Core::JSONObject& tree);
    std::string ToString() const;
};

class Question {
public:
    virtual ~Question() = default;
    std::string Language;
    std::string Name;
    std::vector<std::string> Responses;

    static std::optional<Question> CreateFromDataTree(const Core::JSONObject* tree);
    virtual std::string ToString() const;
    virtual void Initialise(const Core::JSONObject& tree);
    virtual std::string ResonsesString() const;
};

class QuestionAndResult : public Question {
public:
    std::vector<std::int32_t> Results;

    static std::optional<QuestionAndResult> CreateFromDataTree(const Core::JSONObject* tree);
    std::string ToString() const override;
    void Initialise(const Core::JSONObject& tree) override;
};

class Poll {
public:
    std::int32_t Id = 0;
    std::string Name;
    std::vector<Question> Questions;
    std::optional<DateTime> CompletionDate;

    static std::optional<Poll> CreateFromDataTree(const Core::JSONObject* tree);
    void Initialise(const Core::JSONObject& tree);
    std::string ToString() const;
};

class PollAndEvent {
public:
    PollServiceModel::Event Event;
    PollServiceModel::Poll Poll;

    static std::optional<PollAndEvent> CreateFromDataTree(const Core::JSONObject* tree);
    void Initialise(const Core::JSONObject& tree);
    std::string ToString() const;
};

} // namespace Quendle::Corvane::Services::PollServiceModel

namespace Quendle::Corvane::Services {

class PollService : public OnlineService {
public:
    using PollList = std::vector<std::optional<PollServiceModel::PollAndEvent>>;
    using ResultList = std::vector<std::optional<PollServiceModel::QuestionAndResult>>;
    using PollsCallback = std::function<void(const std::shared_ptr<PollList>&)>;
    using ResultsCallback = std::function<void(const std::shared_ptr<ResultList>&)>;
    using PollsOperation = std::shared_ptr<AsyncCorvaneOperation<std::shared_ptr<PollList>>>;
    using ResultsOperation = std::shared_ptr<AsyncCorvaneOperation<std::shared_ptr<ResultList>>>;

    std::optional<std::string> ServiceURLName() const override { return "poll"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1.2"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    PollsOperation GetAll(PollsCallback onServiceCompleted = {});
    ResultsOperation Vote(std::int32_t eventId, const std::map<std::string, std::int32_t>& response,
                          ResultsCallback onServiceCompleted = {});
    ResultsOperation GetResult(std::int32_t eventId, ResultsCallback onServiceCompleted = {});
    ResultsOperation GetUserResponse(std::int32_t eventId, std::int32_t userId, ResultsCallback onServiceCompleted = {});

    const std::shared_ptr<PollList>& AllPolls() const { return m_allPolls; }
    const std::shared_ptr<ResultList>& VoteResults() const { return m_voteResults; }
    const std::shared_ptr<ResultList>& PollResults() const { return m_pollResults; }
    const std::shared_ptr<ResultList>& UserResponse() const { return m_userResponse; }

private:
    ResultsOperation SendResults(std::string_view subPath, Core::JSONObject arguments,
                                 std::shared_ptr<ResultList> PollService::*list, ResultsCallback callback);
    std::shared_ptr<User> CurrentUser() const;

    std::shared_ptr<UserService> m_userService;
    std::shared_ptr<PollList> m_allPolls = std::make_shared<PollList>();
    std::shared_ptr<ResultList> m_voteResults = std::make_shared<ResultList>();
    std::shared_ptr<ResultList> m_pollResults = std::make_shared<ResultList>();
    std::shared_ptr<ResultList> m_userResponse = std::make_shared<ResultList>();
};

} // namespace Quendle::Corvane::Services
