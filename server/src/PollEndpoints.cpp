/*
 * Lists polls, takes votes and answers vote counts, with the polls read from the remote
 * configuration and the votes kept in the store's poll_votes table. Every handler calls
 * EnsureTables before it touches votes. Vote, Results and Status find their poll by event id
 * through FindPoll, which reads the definitions afresh on each request, and finish in
 * AnswerQuestions. Votes refer to a poll only by event id, question name and response index, so
 * changing any of these in the configuration changes what stored votes mean.
 */
#include "server/src/PollEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RemoteConfig.h"

#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zindle::Server {

namespace {

constexpr std::string_view c_resource = "LivePolls";
// What follows the prefix is not checked, so any key that starts this way is tried as a poll.
constexpr std::string_view c_keyPrefix = "poll.";

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The name identifies the question in votes and in the table; the order of the responses gives
// each its index.
struct Question {
    std::string language;
    std::string name;
    std::vector<std::string> responses;
};

// Holds copies of everything it needs, so it stays valid after the JSON it was read from is gone.
// Times are seconds since the epoch.
struct PollDefinition {
    std::int64_t eventId = 0;
    std::string eventName, eventData, eventMeta;
    std::int64_t starts = 0, ends = 0;
    std::int64_t pollId = 0;
    std::string pollName;
    std::vector<Question> questions;
};

// Formats in UTC, as the closing Z says: 86400 becomes "1970-01-02T00:00:00Z". That is 20
// characters for a four-digit year, which fits the 32-byte buffer with its terminator.
std::string IsoTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Reads one definition strictly: a required member that is missing or of the wrong kind drops the
// whole poll, while the missing descriptive texts become empty.
std::optional<PollDefinition> ReadDefinition(std::string_view text)
{
    // The parser owns the document that all the views below point into, and it ends with this
    // function. Hence each text is copied into a std::string before the return.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object object;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS || root.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    const auto event = JsonFields::Object(object, "event");
    const auto poll = JsonFields::Object(object, "poll");
    if (!event || !poll) {
        return std::nullopt;
    }
    PollDefinition definition;
    const auto eventId = JsonFields::Integer(*event, "id");
    const auto starts = JsonFields::Integer(*event, "start_time");
    const auto ends = JsonFields::Integer(*event, "end_time");
    const auto pollId = JsonFields::Integer(*poll, "id");
    const auto questions = JsonFields::Array(*poll, "data");
    // The event id must lie between 1 and 2147483647; the poll id only has to be a whole number.
    if (!eventId || !starts || !ends || !pollId || !questions || *eventId <= 0
        || *eventId > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    definition.eventId = *eventId;
    definition.starts = *starts;
    definition.ends = *ends;
    definition.pollId = *pollId;
    definition.eventName = std::string(JsonFields::Text(*event, "name").value_or(""));
    definition.eventData = std::string(JsonFields::Text(*event, "data").value_or(""));
    definition.eventMeta = std::string(JsonFields::Text(*event, "meta").value_or(""));
    definition.pollName = std::string(JsonFields::Text(*poll, "name").value_or(""));
    for (auto element : *questions) {
        simdjson::dom::object question;
        if (element.get_object().get(question) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        Question read{std::string(JsonFields::Text(question, "language").value_or("")),
                      std::string(JsonFields::Text(question, "name").value_or("")), {}};
        const auto responses = JsonFields::Array(question, "responses");
        // A question without a name could not be voted on, since the name is the member a vote is
        // looked up by.
        if (read.name.empty() || !responses) {
            return std::nullopt;
        }
        for (auto response : *responses) {
            std::string_view value;
            // One response that is not a text rejects the poll. Skipping it would move the later
            // responses down by one index, and votes are stored by index.
            if (response.get_string().get(value) != simdjson::SUCCESS) {
                return std::nullopt;
            }
            read.responses.emplace_back(value);
        }
        definition.questions.push_back(std::move(read));
    }
    return definition;
}

// Parses the configuration on each call and leaves out, without an error, the definitions that do
// not read. The result follows the order of the resources and their keys.
std::vector<PollDefinition> Definitions(const RemoteConfig& config)
{
    std::vector<PollDefinition> definitions;
    for (const auto& resource : config.Resources()) {
        if (resource.name != c_resource) {
            continue;
        }
        for (const auto& [key, value] : resource.keyValues) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (key.rfind(c_keyPrefix, 0) == 0) {
                if (auto definition = ReadDefinition(value)) {
                    definitions.push_back(std::move(*definition));
                }
            }
        }
    }
    return definitions;
}

// Returns a copy of the first poll with the requested event id, so when two definitions share an
// id the earlier one is used. On failure the refusal is filled in and nothing is returned.
std::optional<PollDefinition> FindPoll(const RequestContext& context, Reply& refusal)
{
    const auto eventId = JsonFields::Integer(context.message, "event_id");
    if (!eventId) {
        refusal = Reply::Error(BackendErrors::Unknown, "\"event_id\" is required");
        return std::nullopt;
    }
    for (auto& definition : Definitions(context.config)) {
        if (definition.eventId == *eventId) {
            return definition;
        }
    }
    refusal = Reply::Error(BackendErrors::Unknown, "No poll has this event");
    return std::nullopt;
}

void EnsureTables(BackendStore& store)
{
    // The primary key allows one choice per event, player and question name, so a second insert
    // for the same three conflicts even if the earlier check in Vote were passed. Being
    // conditional, the statement can run on each request.
    store.Db().Execute("CREATE TABLE IF NOT EXISTS poll_votes("
                       "  event_id INTEGER NOT NULL,"
                       "  user_id INTEGER NOT NULL,"
                       "  question TEXT NOT NULL,"
                       "  choice INTEGER NOT NULL,"
                       "  voted_at INTEGER NOT NULL,"
                       "  PRIMARY KEY(event_id, user_id, question))");
}

// Gives the time of the player's vote in a poll, or nothing if there is none. Vote uses it to
// refuse a second vote and All to fill "completion_date".
std::optional<std::int64_t> VotedAt(BackendStore& store, std::int64_t eventId, std::int64_t userId)
{
    auto& statement = store.Db().Prepare("SELECT MIN(voted_at) FROM poll_votes WHERE event_id = ?1 AND user_id = ?2");
    statement.Bind(1, eventId).Bind(2, userId);
    std::optional<std::int64_t> at;
    // An aggregate without GROUP BY yields a row even when nothing matches, and its MIN is then
    // null. Testing Step alone would make every player look as if they had voted.
    if (statement.Step() && !statement.IsNull(0)) {
        at = statement.Int(0);
    }
    statement.Reset();
    return at;
}

// The results stand in the same order as the responses, so the count at index 1 belongs to the
// second response.
void WriteQuestion(JsonWriter& writer, const Question& question, const std::vector<std::int64_t>& results)
{
    writer.StartObject();
    writer.Key("language");
    JsonFields::WriteText(writer, question.language);
    writer.Key("name");
    JsonFields::WriteText(writer, question.name);
    writer.Key("responses");
    writer.StartArray();
    for (const auto& response : question.responses) {
        JsonFields::WriteText(writer, response);
    }
    writer.EndArray();
    writer.Key("results");
    writer.StartArray();
    for (std::int64_t count : results) {
        writer.Int64(count);
    }
    writer.EndArray();
    writer.EndObject();
}

// Per question: the count of each response (all voters), or 1 at the user's own choice.
Reply AnswerQuestions(RequestContext& context, const PollDefinition& poll, std::string_view key,
                      std::optional<std::int64_t> onlyUser)
{
    // The key names the outer array: "results" for counts over all voters, "responses" for one
    // player. That player arrives in onlyUser; without it all votes count.
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    writer.StartArray();
    for (const auto& question : poll.questions) {
        // Starts from zeros because the grouped query returns no row for a response nobody chose.
        // With three responses and votes 0, 2 and 2 the answer is [1, 0, 2].
        std::vector<std::int64_t> results(question.responses.size(), 0);
        auto& statement = context.store.Db().Prepare(
            "SELECT choice, COUNT(*) FROM poll_votes WHERE event_id = ?1 AND question = ?2 "
            "AND (?3 = 0 OR user_id = ?4) GROUP BY choice");
        // Parameter 3 switches the player filter: 0 makes the condition true for every row, 1
        // leaves only the rows of the user in parameter 4. The 0 bound there without a user is
        // never compared to any effect.
        statement.Bind(1, poll.eventId).Bind(2, question.name).Bind(3, onlyUser ? 1 : 0).Bind(4, onlyUser.value_or(0));
        while (statement.Step()) {
            const std::int64_t choice = statement.Int(0);
            // A stored choice may lie beyond the current list if the definition was shortened
            // after the vote; such rows are left out instead of writing past the vector.
            if (choice >= 0 && static_cast<std::size_t>(choice) < results.size()) {
                results[static_cast<std::size_t>(choice)] = statement.Int(1);
            }
        }
        statement.Reset();
        WriteQuestion(writer, question, results);
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply All(RequestContext& context)
{
    EnsureTables(context.store);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("polls");
    writer.StartArray();
    for (const auto& poll : Definitions(context.config)) {
        // Only ended polls are dropped. One that ends at this very second is still listed, and so
        // is one that has not started yet.
        if (poll.ends < context.now) {
            continue;
        }
        writer.StartObject();
        writer.Key("event");
        writer.StartObject();
        writer.Key("id");
        writer.Int64(poll.eventId);
        writer.Key("name");
        JsonFields::WriteText(writer, poll.eventName);
        writer.Key("start_time");
        JsonFields::WriteText(writer, IsoTime(poll.starts));
        writer.Key("end_time");
        JsonFields::WriteText(writer, IsoTime(poll.ends));
        writer.Key("data");
        JsonFields::WriteText(writer, poll.eventData);
        writer.Key("meta");
        JsonFields::WriteText(writer, poll.eventMeta);
        writer.EndObject();
        writer.Key("poll");
        writer.StartObject();
        writer.Key("id");
        writer.Int64(poll.pollId);
        writer.Key("name");
        JsonFields::WriteText(writer, poll.pollName);
        writer.Key("data");
        writer.StartArray();
        for (const auto& question : poll.questions) {
            writer.StartObject();
            writer.Key("language");
            JsonFields::WriteText(writer, question.language);
            writer.Key("name");
            JsonFields::WriteText(writer, question.name);
            writer.Key("responses");
            writer.StartArray();
            for (const auto& response : question.responses) {
                JsonFields::WriteText(writer, response);
            }
            writer.EndArray();
            writer.EndObject();
        }
        writer.EndArray();
        writer.Key("completion_date");
        // The date is the caller's own vote, looked up once per poll; null tells the client that
        // the poll is still unanswered.
        if (const auto voted = VotedAt(context.store, poll.eventId, context.userId)) {
            JsonFields::WriteText(writer, IsoTime(*voted));
        } else {
            writer.Null();
        }
        writer.EndObject();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Checks everything before the first write: the poll exists, it is open, the player has not voted,
// and the answers are complete and in range. Only then are the rows inserted, one per question
// name.
Reply Vote(RequestContext& context)
{
    EnsureTables(context.store);
    Reply refusal;
    const auto poll = FindPoll(context, refusal);
    if (!poll) {
        return refusal;
    }
    // Both ends are inclusive, so votes at exactly the start or end second are taken.
    if (context.now < poll->starts || context.now > poll->ends) {
        return Reply::Error(BackendErrors::Unknown, "The poll is not open");
    }
    if (VotedAt(context.store, poll->eventId, context.userId)) {
        return Reply::Error(BackendErrors::Unknown, "You have voted in this poll already");
    }
    const auto response = JsonFields::Object(context.message, "response");
    if (!response) {
        return Reply::Error(BackendErrors::Unknown, "\"response\" must be an object");
    }
    // Keyed by question name, so questions that share a name, such as the same one in two
    // languages, take one entry and one stored vote.
    std::map<std::string, std::int64_t> choices;
    for (const auto& question : poll->questions) {
        const auto choice = JsonFields::Integer(*response, question.name);
        // The sign is tested before the cast, because a negative number turned into size_t would
        // be huge. With three responses the valid indexes are 0 to 2.
        if (!choice || *choice < 0 || static_cast<std::size_t>(*choice) >= question.responses.size()) {
            return Reply::Error(BackendErrors::Unknown, "Every question needs a valid response index");
        }
        choices[question.name] = *choice;
    }
    // Each name of the poll was found above, so a differing count means extra members. A poll with
    // two question names and a response with three members is refused.
    if (response->size() != choices.size()) {
        return Reply::Error(BackendErrors::Unknown, "The response names a question the poll does not have");
    }
    // One transaction holds all the answers, and the commit is reached only after every insert has
    // succeeded. Committing per row could leave a player with half a vote, which VotedAt would
    // already count as voted.
    Transaction transaction(context.store.Db());
    for (const auto& [question, choice] : choices) {
        auto& insert = context.store.Db().Prepare(
            "INSERT INTO poll_votes(event_id, user_id, question, choice, voted_at) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.Bind(1, poll->eventId).Bind(2, context.userId).Bind(3, question).Bind(4, choice).Bind(5, context.now);
        if (!insert.Run()) {
            return Reply::Error(BackendErrors::InternalError, "The vote could not be stored");
        }
    }
    transaction.Commit();
    // Runs after the commit, so the counts include the vote just stored.
    return AnswerQuestions(context, *poll, "results", std::nullopt);
}

// Looks at neither the dates nor the caller's vote, so counts can be read before, during and after
// the event.
Reply Results(RequestContext& context)
{
    EnsureTables(context.store);
    Reply refusal;
    const auto poll = FindPoll(context, refusal);
    return poll ? AnswerQuestions(context, *poll, "results", std::nullopt) : refusal;
}

Reply Status(RequestContext& context)
{
    EnsureTables(context.store);
    Reply refusal;
    const auto poll = FindPoll(context, refusal);
    if (!poll) {
        return refusal;
    }
    // A missing or unreadable "user_id" means the caller.
    const std::int64_t user = JsonFields::Integer(context.message, "user_id").value_or(context.userId);
    // The friendship is looked up only for another player's id; the caller's own responses need
    // none.
    if (user != context.userId && !context.store.AreFriends(context.userId, user)) {
        return Reply::Error(BackendErrors::Unknown, "Only your own and your friends' responses can be read");
    }
    // Passing the user limits the counts to one voter, so each question has a 1 at the chosen
    // index and 0 elsewhere, or only zeros if that player has not voted.
    return AnswerQuestions(context, *poll, "responses", user);
}

} // namespace

void PollEndpoints::Register(EndpointTable& table)
{
    table["/poll/v1.2/all"] = Endpoint{true, All};
    table["/poll/v1.2/user/vote"] = Endpoint{true, Vote};
    table["/poll/v1.2/results"] = Endpoint{true, Results};
    table["/poll/v1.2/user/status"] = Endpoint{true, Status};
}

} // namespace Zindle::Server
