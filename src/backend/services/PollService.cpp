/*
 * Posts poll requests and turns the JSON answers into records. A request starts in GetAll or, for
 * votes, results and user answers, in the shared SendResults; both put a fresh list in a member,
 * send the call, and fill the member's list when the answer arrives. List entries come from
 * CreateFromDataTree, which hands the tree to Read; Read runs the record's Initialise and turns a
 * RecordFailure into log entries and an empty result. Start must come first, since it supplies the
 * connection and the user service that the calls use.
 */
#include "backend/services/PollService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/LogID.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

#include <stdexcept>
#include <utility>

namespace Quendle::Corvane::Services::PollServiceModel {

namespace {

// A record that does not read; its message names the failure.
class RecordFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds a key or throws. A key that is present with null passes, so the caller decides what null
// means. The reference points into tree and must not outlive it.
const Core::JSONValue& Required(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    if (value == nullptr)
        throw RecordFailure("Key not found: " + std::string(key));
    return *value;
}

std::int32_t ToInt32(std::string_view key, const Core::JSONValue& value)
{
    if (const auto number = AnswerReader::ToInteger<std::int32_t>(value))
        return *number;
    throw RecordFailure("\"" + std::string(key) + "\" is not a 32-bit integer: " + Core::JSON::Serialise(value).value_or("?"));
}

// Values that are neither text nor null are written out as JSON, so the number 5 reads as "5" and
// an object as its JSON text. This lets "data" and "meta" hold structured values without failing
// the record.
std::string ToText(const Core::JSONValue& value)
{
    if (value.IsNull())
        return {};
    if (const std::string* text = value.AsString())
        return *text;
    return Core::JSON::Serialise(value).value_or("");
}

// Null gives the earliest time rather than a failure; a value that is not text, such as a number,
// fails in the same way as text that does not parse.
DateTime ToDateTime(std::string_view key, const Core::JSONValue& value)
{
    if (value.IsNull())
        return DateTime::min();
    const std::string* text = value.AsString();
    const auto time = text != nullptr ? Deprecated::V1::ParseInvariantDateTime(*text) : std::nullopt;
    if (!time)
        throw RecordFailure("\"" + std::string(key) + "\" is not a date and time: " + Core::JSON::Serialise(value).value_or("?"));
    return *time;
}

const Core::JSONArray& RequiredList(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONArray* list = Required(tree, key).AsArray();
    if (list == nullptr)
        throw RecordFailure("\"" + std::string(key) + "\" is not a list");
    return *list;
}

// DateTime counts whole seconds from the Unix epoch, so one minute past it prints as "60".
std::string TimeText(const DateTime& time)
{
    return std::to_string(time.time_since_epoch().count());
}

// Each part followed by ", ", then trailing commas and blanks stripped.
template <typename List, typename Text>
std::string Joined(const List& list, Text text)
{
    std::string joined;
    for (const auto& item : list)
        joined += text(item) + ", ";
    // An empty last item vanishes with its separator: "a" and "" join to "a, , " and end as "a".
    while (!joined.empty() && (joined.back() == ',' || joined.back() == ' '))
        joined.pop_back();
    return joined;
}

// Picks the level at which Read logs: Event uses Verbose, the other records Exception. The result
// is empty either way.
enum class FailureLevel { Verbose, Exception };

// Runs the record's Initialise; a failure logs its message and the tree, and answers none.
template <typename Record>
std::optional<Record> Read(const Core::JSONObject* tree, FailureLevel level)
{
    std::string failure;
    // Only RecordFailure is caught; other exceptions, such as running out of memory, pass through
    // to the caller.
    try {
        // The tree is null when the value was not a JSON object, so such a list element becomes an
        // empty entry instead of ending the loop.
        if (tree == nullptr)
            throw RecordFailure("Data not given.");
        Record record;
        record.Initialise(*tree);
        return record;
    } catch (const RecordFailure& error) {
        failure = std::string("RecordFailure: ") + error.what();
    }
    const std::string data = tree != nullptr ? Core::JSON::Serialise(Core::JSONValue(*tree)).value_or("?") : "null";
    if (level == FailureLevel::Verbose) {
        Core::Logging::Log::Verbose(LogID::CORVANE(), failure);
        Core::Logging::Log::Verbose(LogID::CORVANE(), data);
    } else {
        Core::Logging::Log::Exception(LogID::CORVANE(), failure);
        Core::Logging::Log::Exception(LogID::CORVANE(), data);
    }
    return std::nullopt;
}

} // namespace

std::optional<Event> Event::CreateFromDataTree(const Core::JSONObject* tree)
{
    return Read<Event>(tree, FailureLevel::Verbose);
}

// A throw part way leaves the earlier members already set. Read hides that by dropping the record;
// code that calls Initialise directly must do the same.
void Event::Initialise(const Core::JSONObject& tree)
{
    Id = ToInt32("id", Required(tree, "id"));
    Name = ToText(Required(tree, "name"));
    StartTime = ToDateTime("start_time", Required(tree, "start_time"));
    EndTime = ToDateTime("end_time", Required(tree, "end_time"));
    Data = ToText(Required(tree, "data"));
    Meta = ToText(Required(tree, "meta"));
}

std::string Event::ToString() const
{
    return "[Event: Id=" + std::to_string(Id) + ", Name=" + Name + ", StartTime=" + TimeText(StartTime) +
           ", EndTime=" + TimeText(EndTime) + ", Data=" + Data + ", Meta=" + Meta + "]";
}

std::optional<Question> Question::CreateFromDataTree(const Core::JSONObject* tree)
{
    return Read<Question>(tree, FailureLevel::Exception);
}

void Question::Initialise(const Core::JSONObject& tree)
{
    Language = ToText(Required(tree, "language"));
    Name = ToText(Required(tree, "name"));
    // Cleared first so that a second Initialise on the same object replaces the responses instead
    // of adding to them.
    Responses.clear();
    for (const Core::JSONValue& response : RequiredList(tree, "responses"))
        Responses.push_back(ToText(response));
}

std::string Question::ResonsesString() const
{
    return Joined(Responses, [](const std::string& text) { return text; });
}

std::string Question::ToString() const
{
    return "[Question: Language=" + Language + ", Name=" + Name + ", Responses=[" + ResonsesString() + "]]";
}

std::optional<QuestionAndResult> QuestionAndResult::CreateFromDataTree(const Core::JSONObject* tree)
{
    return Read<QuestionAndResult>(tree, FailureLevel::Exception);
}

void QuestionAndResult::Initialise(const Core::JSONObject& tree)
{
    // Qualified because an unqualified call would recurse into this override.
    Question::Initialise(tree);
    Results.clear();
    for (const Core::JSONValue& result : RequiredList(tree, "results"))
        Results.push_back(ToInt32("results", result));
}

std::string QuestionAndResult::ToString() const
{
    return "[QuestionAndResult: Language=" + Language + ", Name=" + Name + ", Responses=[" + ResonsesString() +
           "], Results=[" + Joined(Results, [](std::int32_t n) { return std::to_string(n); }) + "]]";
}

std::optional<Poll> Poll::CreateFromDataTree(const Core::JSONObject* tree)
{
    return Read<Poll>(tree, FailureLevel::Exception);
}

void Poll::Initialise(const Core::JSONObject& tree)
{
    Id = ToInt32("id", Required(tree, "id"));
    Name = ToText(Required(tree, "name"));
    Questions.clear();
    for (const Core::JSONValue& element : RequiredList(tree, "data")) {
        // One unreadable question fails the whole poll. The failure is logged twice: by the
        // question's own Read with its tree, then by the poll's Read with the larger one.
        std::optional<Question> question = Question::CreateFromDataTree(element.AsObject());
        if (!question)
            throw RecordFailure("Question initiation failed.");
        Questions.push_back(std::move(*question));
    }
    // The key must be there, but null means no completion date. It is tested here because
    // ToDateTime would turn null into the earliest time, which would look like a real date.
    const Core::JSONValue& completion = Required(tree, "completion_date");
    CompletionDate.reset();
    if (!completion.IsNull())
        CompletionDate = ToDateTime("completion_date", completion);
}

std::string Poll::ToString() const
{
    return "[Poll: Id=" + std::to_string(Id) + ", Name=" + Name +
           ", Questions=" + Joined(Questions, [](const Question& q) { return q.ToString(); }) +
           ", CompletionDate=" + (CompletionDate ? TimeText(*CompletionDate) : std::string()) + "]";
}

std::optional<PollAndEvent> PollAndEvent::CreateFromDataTree(const Core::JSONObject* tree)
{
    return Read<PollAndEvent>(tree, FailureLevel::Exception);
}

void PollAndEvent::Initialise(const Core::JSONObject& tree)
{
    // The members Event and Poll hide the classes of the same names, so the types are written with
    // their namespace. Before "::" the plain names still work, because lookup there ignores data
    // members.
    std::optional<PollServiceModel::Event> event = Event::CreateFromDataTree(Required(tree, "event").AsObject());
    if (!event)
        throw RecordFailure("Event initiation failed.");
    Event = std::move(*event);
    std::optional<PollServiceModel::Poll> poll = Poll::CreateFromDataTree(Required(tree, "poll").AsObject());
    if (!poll)
        throw RecordFailure("Poll initiation failed.");
    Poll = std::move(*poll);
}

std::string PollAndEvent::ToString() const
{
    return "[PollAndEvent: Event=" + Event.ToString() + ", Poll=" + Poll.ToString() + "]";
}

} // namespace Quendle::Corvane::Services::PollServiceModel

namespace Quendle::Corvane::Services {

using namespace PollServiceModel;

void PollService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    // Without a registry the user service stays null, and CurrentUser then answers null instead of
    // failing.
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

std::shared_ptr<User> PollService::CurrentUser() const
{
    return m_userService ? m_userService->CurrentUser() : nullptr;
}

PollService::PollsOperation PollService::GetAll(PollsCallback onServiceCompleted)
{
    // The completion below captures this, so the service must outlive the request.
    m_allPolls = std::make_shared<PollList>();
    const ServiceCall call{GetServiceURL("all"), CurrentUser(), true, true, {}};
    return call.Start<std::shared_ptr<PollList>>(
        m_requestManager, [this, callback = std::move(onServiceCompleted)](Request& done, const PollsOperation& operation) {
            const std::shared_ptr<PollList> list = m_allPolls;
            // A failed request or an answer without a "polls" list leaves this null. The list then
            // stays empty while the operation and the callback still fire, so an empty list alone
            // does not prove that there are no polls.
            const Core::JSONArray* polls =
                done.IsSuccessful() && done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "polls") : nullptr;
            if (polls != nullptr) {
                // Unreadable elements are added as empty entries, so positions in the list match
                // those in the answer.
                for (const Core::JSONValue& element : *polls)
                    list->push_back(PollAndEvent::CreateFromDataTree(element.AsObject()));
            }
            if (operation != nullptr)
                operation->Complete(list);
            if (callback)
                callback(list);
        });
}

// Choice 2 for question "q1" of event 7 builds the arguments {"event_id":7,"response":{"q1":2}}.
PollService::ResultsOperation PollService::Vote(std::int32_t eventId, const std::map<std::string, std::int32_t>& response,
                                                ResultsCallback onServiceCompleted)
{
    Core::JSONObject answers;
    for (const auto& [question, choice] : response)
        answers.Set(question, Core::JSONValue(choice));
    Core::JSONObject arguments;
    arguments.Set("event_id", Core::JSONValue(eventId));
    arguments.Set("response", Core::JSONValue(std::move(answers)));
    return SendResults("user/vote", std::move(arguments), &PollService::m_voteResults, std::move(onServiceCompleted));
}

PollService::ResultsOperation PollService::GetResult(std::int32_t eventId, ResultsCallback onServiceCompleted)
{
    Core::JSONObject arguments;
    arguments.Set("event_id", Core::JSONValue(eventId));
    return SendResults("results", std::move(arguments), &PollService::m_pollResults, std::move(onServiceCompleted));
}

PollService::ResultsOperation PollService::GetUserResponse(std::int32_t eventId, std::int32_t userId,
                                                           ResultsCallback onServiceCompleted)
{
    Core::JSONObject arguments;
    arguments.Set("event_id", Core::JSONValue(eventId));
    // A userId below 1 stands for the current user: 0 with a user whose CorvaneID is 42 asks for
    // 42. Without a current user, 0 is sent.
    if (userId >= 1) {
        arguments.Set("user_id", Core::JSONValue(userId));
    } else {
        const std::shared_ptr<User> user = CurrentUser();
        arguments.Set("user_id", Core::JSONValue(user ? user->CorvaneID : std::int64_t{0}));
    }
    return SendResults("user/status", std::move(arguments), &PollService::m_userResponse, std::move(onServiceCompleted));
}

// The pointer to member names the result list that belongs to this call. It is followed once to
// replace the list and again on completion to find the one to fill.
PollService::ResultsOperation PollService::SendResults(std::string_view subPath, Core::JSONObject arguments,
                                                       std::shared_ptr<ResultList> PollService::*list,
                                                       ResultsCallback callback)
{
    this->*list = std::make_shared<ResultList>();
    const ServiceCall call{GetServiceURL(subPath), CurrentUser(), true, true, std::move(arguments)};
    return call.Start<std::shared_ptr<ResultList>>(
        m_requestManager,
        [this, list, callback = std::move(callback)](Request& done, const ResultsOperation& operation) {
            const std::shared_ptr<ResultList> results = this->*list;
            // Empty is tested because begin() of an empty object must not be dereferenced. An
            // answer {"x":[a,b]} adds two entries; a first member that is not a list adds none.
            if (done.IsSuccessful() && done.ResponseData() && !done.ResponseData()->Empty()) {
                const Core::JSONValue& first = done.ResponseData()->begin()->second;
                if (const Core::JSONArray* elements = first.AsArray()) {
                    for (const Core::JSONValue& element : *elements)
                        results->push_back(QuestionAndResult::CreateFromDataTree(element.AsObject()));
                }
            }
            if (operation != nullptr)
                operation->Complete(results);
            if (callback)
                callback(results);
        });
}

} // namespace Quendle::Corvane::Services
