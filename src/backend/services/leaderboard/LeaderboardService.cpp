/*
 * Turns score submissions and score queries into service calls for the current user, and turns the
 * JSON answers back into typed records. A public call first passes Verified, then gathers flat
 * arguments and hands them to SendSubmit or SendGet, whose handler reads the answer, completes the
 * operation and runs the callback. Each record's Create runs inside Reading: the converters throw
 * Unconvertible, and Reading turns that into a log line and an empty optional. Start has to run
 * before the calls, because the checks and both senders use the user service it stores.
 */
#include "backend/services/leaderboard/LeaderboardService.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/LogID.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <utility>

namespace Quendle::Corvane::Services::Leaderboard {

namespace {

void LogError(const std::string& message)
{
    // The message is an argument and not the format itself, since it may quote JSON whose braces
    // could otherwise be taken for placeholders.
    Core::Logging::Log::Error(LogID::CORVANE(), "{0}", message);
}

// A value that does not convert: the reason is logged and the record fails.
struct Unconvertible {
    std::string message;
};

// Gives the key in quotes, the wanted kind and the value as JSON, so a list under "score" logs as
// "score" cannot be read as a 32-bit integer: [1]. A value that cannot be serialised shows as a
// question mark.
std::string Describe(std::string_view key, std::string_view wanted, const Core::JSONValue& value)
{
    return "\"" + std::string(key) + "\" cannot be read as " + std::string(wanted) + ": " +
           Core::JSON::Serialise(value).value_or("?");
}

// Tries null, bool and text before the general number conversion. The text branch either returns
// or throws, so a text never reaches ToInteger.
std::int32_t ToInt32(std::string_view key, const Core::JSONValue& value)
{
    if (value.IsNull())
        return 0;
    if (const bool* flag = value.AsBool())
        return *flag ? 1 : 0;
    if (const std::string* text = value.AsString()) {
        std::int32_t number = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        // The whole text has to be consumed: "12" gives 12, "12a" stops at the letter and fails,
        // and "2147483648" fails as out of range. from_chars also accepts no leading space or plus
        // sign.
        if (error == std::errc() && end == text->data() + text->size() && !text->empty())
            return number;
        throw Unconvertible{Describe(key, "a 32-bit integer", value)};
    }
    // An empty answer from ToInteger falls through to the throw, so a value it refuses fails the
    // record and is not replaced by a default.
    if (const auto number = AnswerReader::ToInteger<std::int32_t>(value))
        return *number;
    throw Unconvertible{Describe(key, "a 32-bit integer", value)};
}

// Has no failure path, which is why it takes no key: null becomes an empty text, and a value of
// another kind becomes its JSON form, so the number 7 reads as "7".
std::string ToText(const Core::JSONValue& value)
{
    if (value.IsNull())
        return {};
    if (const std::string* text = value.AsString())
        return *text;
    return Core::JSON::Serialise(value).value_or("");
}

// Null is not accepted here, unlike in ToInt32, where it reads as 0. Texts match only the four
// spellings below, so "1" or "TRUE" ends at the throw.
bool ToBool(std::string_view key, const Core::JSONValue& value)
{
    if (const bool* flag = value.AsBool())
        return *flag;
    if (const std::string* text = value.AsString()) {
        if (*text == "true" || *text == "True")
            return true;
        if (*text == "false" || *text == "False")
            return false;
    } else if (const std::int64_t* whole = value.AsInt64()) {
        // Numbers other than zero count as true, so 2 and -1 both do.
        return *whole != 0;
    } else if (const double* real = value.AsDouble()) {
        return *real != 0.0;
    }
    throw Unconvertible{Describe(key, "a bool", value)};
}

// Tests only that the key is present; a null value passes and is left to the converter. The
// reference points into the tree, so it must not outlive it.
const Core::JSONValue& Required(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    if (value == nullptr)
        throw Unconvertible{"\"" + std::string(key) + "\" is missing"};
    return *value;
}

// Only a missing key gives none. A present null becomes 0 through ToInt32, and a value that does
// not convert still throws and fails the whole record, optional or not.
std::optional<std::int32_t> OptionalInt(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    return value != nullptr ? std::optional<std::int32_t>(ToInt32(key, *value)) : std::nullopt;
}

// A present null gives an empty text, which callers can tell apart from the none of a missing key.
std::optional<std::string> OptionalText(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    return value != nullptr ? std::optional<std::string>(ToText(*value)) : std::nullopt;
}

// The return type is deduced from what build returns, so a lambda returning UserScore yields
// std::optional<UserScore>. Only Unconvertible is caught; other exceptions, such as a failed
// allocation, pass through to the caller.
template <typename Build>
auto Reading(std::string_view record, Build build) -> decltype(std::optional(build()))
{
    try {
        return build();
    } catch (const Unconvertible& failure) {
        LogError(std::string(record) + ": " + failure.message);
        return std::nullopt;
    }
}

// None prints as nothing, so in the ToString output a field without a value ends right after its
// equals sign.
std::string Text(const std::optional<std::int32_t>& value)
{
    return value ? std::to_string(*value) : std::string();
}

std::string Text(const std::optional<std::string>& value)
{
    return value.value_or("");
}

// Shifts the instant by the device's offset from UTC. The offset is looked up for that very
// instant, so a reset on the far side of a daylight-saving change gets the offset in force then.
// With an offset of 3600, 12:00 UTC becomes 13:00 local.
std::chrono::local_seconds ToLocal(std::chrono::sys_seconds utc)
{
    const std::time_t time = static_cast<std::time_t>(utc.time_since_epoch().count());
    std::tm parts{};
    localtime_r(&time, &parts);
    return std::chrono::local_seconds(utc.time_since_epoch() + std::chrono::seconds(parts.tm_gmtoff));
}

} // namespace

// The id, alias and score must be present and the other keys may be absent. A throw abandons the
// half-filled score, so callers get either a fully read row or none.
std::optional<UserScore> UserScore::Create(const Core::JSONObject& tree)
{
    return Reading("UserScore", [&] {
        UserScore score;
        score.UserId = ToInt32("user_id", Required(tree, "user_id"));
        score.UserAlias = ToText(Required(tree, "alias"));
        score.Score = ToInt32("score", Required(tree, "score"));
        score.Rank = OptionalInt(tree, "rank");
        score.Partition = OptionalInt(tree, "partition");
        score.SubPartition = OptionalInt(tree, "sub_partition");
        score.PublicUserState = OptionalText(tree, "public_state");
        score.ScoreMetadata = OptionalText(tree, "score_metadata");
        return score;
    });
}

std::string UserScore::ToString() const
{
    return "Quendle.Corvane.Services.Leaderboard.UserScore: UserId=" + std::to_string(UserId) + ", UserAlias=" + UserAlias +
           ", Score=" + std::to_string(Score) + ", Rank=" + Text(Rank) + ", Partition=" + Text(Partition) +
           ", SubPartition=" + Text(SubPartition) + ", PublicUserState=" + Text(PublicUserState) +
           ", ScoreMetadata=" + Text(ScoreMetadata);
}

std::optional<SubmissionResult> SubmissionResult::Create(const Core::JSONObject& tree)
{
    return Reading("SubmissionResult", [&] {
        SubmissionResult result;
        result.LeaderboardName = ToText(Required(tree, "name"));
        result.Rank = ToInt32("rank", Required(tree, "rank"));
        result.IsHighScore = ToBool("highscore", Required(tree, "highscore"));
        result.Score = ToInt32("score", Required(tree, "score"));
        // Required here although the field is optional, so a result read from an answer holds a
        // partition; a null one reads as 0.
        result.Partition = ToInt32("partition", Required(tree, "partition"));
        result.SubPartition = OptionalInt(tree, "sub_partition");
        return result;
    });
}

std::string SubmissionResult::ToString() const
{
    return "Quendle.Corvane.Services.Leaderboard.SubmissionResult: LeaderboardName=" + LeaderboardName +
           ", Rank=" + std::to_string(Rank) + ", IsHighScore=" + (IsHighScore ? "True" : "False") +
           ", Score=" + std::to_string(Score) + ", Partition=" + Text(Partition) + ", SubPartition=" + Text(SubPartition);
}

// No key is required, so an empty object still gives an info, with none of its fields set.
std::optional<LeaderboardInfo> LeaderboardInfo::Create(const Core::JSONObject& tree)
{
    return Reading("LeaderboardInfo", [&] {
        LeaderboardInfo info;
        info.ResetSeconds = OptionalInt(tree, "reset_seconds");
        // Null counts as absent here, while the two integers beside it read null as 0.
        if (const Core::JSONValue* reset = tree.Find("reset_time"); reset != nullptr && !reset->IsNull()) {
            const std::string* text = reset->AsString();
            // A value that is not text leaves the time empty and so shares the failure path of a
            // text that does not parse.
            const auto time = text != nullptr ? Deprecated::V1::ParseInvariantDateTime(*text) : std::nullopt;
            if (!time)
                throw Unconvertible{Describe("reset_time", "a date and time", *reset)};
            info.ResetUtcTime = *time;
            // Both times are set from the same instant, so a reader finds either both or neither.
            info.ResetLocalTime = ToLocal(*time);
        }
        info.NumPartition = OptionalInt(tree, "num_partition");
        return info;
    });
}

std::string LeaderboardInfo::ToString() const
{
    // Generic because the two times have different clock types. It prints raw seconds since the
    // epoch, so the local figure differs from the UTC one by the offset that ToLocal added.
    const auto time = [](const auto& value) {
        return value ? std::to_string(value->time_since_epoch().count()) : std::string();
    };
    return "Quendle.Corvane.Services.Leaderboard.LeaderboardInfo: ResetSeconds=" + Text(ResetSeconds) +
           ", ResetUtcTime=" + time(ResetUtcTime) + ", ResetLocalTime=" + time(ResetLocalTime) +
           ", NumPartition=" + Text(NumPartition);
}

std::string GetScoresResult::ToString() const
{
    std::string text = "Quendle.Corvane.Services.Leaderboard.GetScoresResult:";
    // An empty row still prints its index with nothing after it, so the numbers match the
    // positions in Scores.
    for (std::size_t i = 0; i < Scores.size(); ++i)
        text += "\n\tScores[" + std::to_string(i) + "]: " + (Scores[i] ? Scores[i]->ToString() : std::string());
    return text + "\n\t" + (Info ? Info->ToString() : std::string());
}

ScoreRows ScoreUtility::Sort(const ScoreRows& scoresList, bool sortByDesc)
{
    // The caller's list stays untouched, and the sort must remain stable to keep rows with equal
    // scores in order. Sorting 5, empty, 9, 5 in descending order gives 9, 5, 5, empty.
    ScoreRows sorted = scoresList;
    // A strict weak ordering: equal scores compare equal, empty entries after every row.
    static const auto s_descending = [](const std::optional<UserScore>& a, const std::optional<UserScore>& b) {
        // Has to come before the scores are read, as an empty entry has none. It is the same in
        // both orderings, so empty entries end up last either way; reversing an ascending result
        // would put them first.
        if (!a || !b)
            return a.has_value() && !b.has_value();
        return a->Score > b->Score;
    };
    static const auto s_ascending = [](const std::optional<UserScore>& a, const std::optional<UserScore>& b) {
        if (!a || !b)
            return a.has_value() && !b.has_value();
        return a->Score < b->Score;
    };
    if (sortByDesc)
        std::stable_sort(sorted.begin(), sorted.end(), s_descending);
    else
        std::stable_sort(sorted.begin(), sorted.end(), s_ascending);
    return sorted;
}

// The texts sent as "lb_type". ReadArguments looks them up with at(), which throws for a missing
// key, so a new request type needs an entry here before it is used.
const std::map<ScoreRequestType, std::string_view>& LeaderboardService::RequestTypeNames()
{
    static const std::map<ScoreRequestType, std::string_view> s_names{{ScoreRequestType::AroundMe, "all"},
                                                                      {ScoreRequestType::Leaders, "all_top"},
                                                                      {ScoreRequestType::TopRanks, "ranks"},
                                                                      {ScoreRequestType::User, "user"},
                                                                      {ScoreRequestType::UserAndFriend, "user_and_friends"}};
    return s_names;
}

void LeaderboardService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    // Without a manager the pointer stays null, and VerifyRequest then refuses each call instead
    // of reaching the senders.
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

// The order matters: the user service is used only after it is known to exist. An unauthenticated
// user may still be present, in which case the message carries its id and alias to help find the
// account in the logs.
void LeaderboardService::VerifyRequest(std::string_view leaderboardName, std::optional<std::int32_t> eventId) const
{
    if (!m_userService)
        throw RequestNotVerified("User Service not found.");
    if (!m_userService->IsCurrentUserAuthenticated()) {
        const auto& user = m_userService->CurrentUser();
        if (!user)
            throw RequestNotVerified("User not authenticated. No current user.");
        throw RequestNotVerified("User not authenticated. Corvane ID=" + std::to_string(user->CorvaneID) +
                                 ", alias=" + user->Alias + ".");
    }
    // An empty name counts as not given, whereas an event id of 0 counts as given, because only
    // its presence is tested.
    if (!eventId && leaderboardName.empty())
        throw RequestNotVerified("Learderboard name nor event ID given.");
}

// Turns a refusal into a log line and false, so the public calls can answer null without throwing
// for it.
bool LeaderboardService::Verified(std::string_view leaderboardName, std::optional<std::int32_t> eventId) const
{
    try {
        VerifyRequest(leaderboardName, eventId);
        return true;
    } catch (const RequestNotVerified& refusal) {
        LogError(refusal.what());
        return false;
    }
}

// Name, event id and metadata are sent only when given, and a name and an event id may travel
// together.
LeaderboardService::SubmitOperation LeaderboardService::Submit(std::int32_t score, std::string_view leaderboardName,
                                                               std::optional<std::int32_t> eventId,
                                                               std::string_view scoreMeta, SubmitCallback onServiceCompleted)
{
    if (!Verified(leaderboardName, eventId))
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("score", Core::JSONValue(score));
    if (!leaderboardName.empty())
        arguments.Set("lb_name", Core::JSONValue(leaderboardName));
    if (eventId)
        arguments.Set("event_id", Core::JSONValue(*eventId));
    if (!scoreMeta.empty())
        arguments.Set("score_metadata", Core::JSONValue(scoreMeta));
    return SendSubmit("score/submit", std::move(arguments), std::move(onServiceCompleted));
}

// Passing no event id to the check makes the board name mandatory, which is why "lb_name" is set
// below without a test. A partition of 0 is sent; only an absent one is left out.
LeaderboardService::SubmitOperation LeaderboardService::SubmitStatic(std::int32_t score, std::string_view leaderboardName,
                                                                     std::optional<std::int32_t> partition,
                                                                     std::string_view scoreMeta,
                                                                     SubmitCallback onServiceCompleted)
{
    if (!Verified(leaderboardName, std::nullopt))
        return nullptr;
    Core::JSONObject arguments;
    arguments.Set("score", Core::JSONValue(score));
    arguments.Set("lb_name", Core::JSONValue(leaderboardName));
    if (!scoreMeta.empty())
        arguments.Set("score_metadata", Core::JSONValue(scoreMeta));
    if (partition)
        arguments.Set("partition", Core::JSONValue(*partition));
    return SendSubmit("static/score/submit", std::move(arguments), std::move(onServiceCompleted));
}

namespace {

// Shared by the event and static reads. The flags and the result limit are sent even when false or
// zero, while name, event id and partition appear only when given.
Core::JSONObject ReadArguments(ScoreRequestType requestType, std::string_view leaderboardName,
                               std::optional<std::int32_t> eventId, std::optional<std::int32_t> rankPartition,
                               bool withPublicState, bool withScoreMeta, bool withUserPartition, std::int32_t numResults)
{
    Core::JSONObject arguments;
    arguments.Set("lb_type", Core::JSONValue(LeaderboardService::RequestTypeNames().at(requestType)));
    if (!leaderboardName.empty())
        arguments.Set("lb_name", Core::JSONValue(leaderboardName));
    if (eventId)
        arguments.Set("event_id", Core::JSONValue(*eventId));
    if (rankPartition)
        arguments.Set("ranks_partition", Core::JSONValue(*rankPartition));
    arguments.Set("with_public_user_state", Core::JSONValue(withPublicState));
    // A bool here, asking for the metadata; the submit calls use the same key for the metadata
    // text itself.
    arguments.Set("score_metadata", Core::JSONValue(withScoreMeta));
    arguments.Set("force_get_partition_data", Core::JSONValue(withUserPartition));
    arguments.Set("limit_results", Core::JSONValue(numResults));
    return arguments;
}

} // namespace

LeaderboardService::ScoresOperation LeaderboardService::GetScores(ScoreRequestType requestType,
                                                                  std::string_view leaderboardName,
                                                                  std::optional<std::int32_t> eventId,
                                                                  std::optional<std::int32_t> rankPartition,
                                                                  bool withPublicState, bool withScoreMeta,
                                                                  bool withUserPartition, std::int32_t numResults,
                                                                  ScoresCallback onServiceCompleted)
{
    if (!Verified(leaderboardName, eventId))
        return nullptr;
    return SendGet("score/get",
                   ReadArguments(requestType, leaderboardName, eventId, rankPartition, withPublicState, withScoreMeta,
                                 withUserPartition, numResults),
                   std::move(onServiceCompleted));
}

// Passes none for the event id twice: the check then insists on a name, and the arguments carry no
// "event_id".
LeaderboardService::ScoresOperation LeaderboardService::GetScoresStatic(ScoreRequestType requestType,
                                                                        std::string_view leaderboardName,
                                                                        std::optional<std::int32_t> rankPartition,
                                                                        bool withPublicState, bool withScoreMeta,
                                                                        bool withUserPartition, std::int32_t numResults,
                                                                        ScoresCallback onServiceCompleted)
{
    if (!Verified(leaderboardName, std::nullopt))
        return nullptr;
    return SendGet("static/score/get",
                   ReadArguments(requestType, leaderboardName, std::nullopt, rankPartition, withPublicState,
                                 withScoreMeta, withUserPartition, numResults),
                   std::move(onServiceCompleted));
}

// Call only after Verified has returned true, because the user service is dereferenced here
// without another test. The callback is moved into the handler, so it stays alive until the answer
// arrives.
LeaderboardService::SubmitOperation LeaderboardService::SendSubmit(std::string_view subPath, Core::JSONObject arguments,
                                                                   SubmitCallback callback)
{
    const ServiceCall call{GetServiceURL(subPath), m_userService->CurrentUser(), true, true, std::move(arguments)};
    return call.Start<std::optional<SubmissionResult>>(
        m_requestManager, [callback = std::move(callback)](
                              Request& done, const std::shared_ptr<AsyncCorvaneOperation<std::optional<SubmissionResult>>>& operation) {
            // Stays empty when the request or the reading fails; the operation is completed with
            // it all the same, so nobody waiting on it is left hanging.
            std::optional<SubmissionResult> result;
            const Core::JSONArray* submissions =
                done.IsSuccessful() && done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "submissions") : nullptr;
            if (submissions != nullptr && !submissions->empty()) {
                // Only the first submission is read; further ones in the list are ignored.
                if (const Core::JSONObject* first = submissions->front().AsObject())
                    result = SubmissionResult::Create(*first);
                else
                    LogError("The first submission is not an object");
            } else if (done.IsSuccessful()) {
                LogError("The submit answer holds no submissions");
            }
            if (operation != nullptr)
                operation->Complete(result);
            // The bool reports the request and not the record: a successful request whose
            // submission could not be read gives true with an empty result.
            if (callback)
                callback(done.IsSuccessful(), result);
        });
}

// Has the same precondition as SendSubmit. A failed request completes the operation with no rows
// and no info.
LeaderboardService::ScoresOperation LeaderboardService::SendGet(std::string_view subPath, Core::JSONObject arguments,
                                                                ScoresCallback callback)
{
    const ServiceCall call{GetServiceURL(subPath), m_userService->CurrentUser(), true, true, std::move(arguments)};
    return call.Start<GetScoresResult>(
        m_requestManager,
        [callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<GetScoresResult>>& operation) {
            ScoreRows rows;
            std::optional<LeaderboardInfo> info;
            if (done.IsSuccessful() && done.ResponseData()) {
                const Core::JSONObject& answer = *done.ResponseData();
                // Info and rows are read independently, so a missing or unreadable "meta" does not
                // cost the caller the scores.
                if (const Core::JSONObject* meta = AnswerReader::Object(answer, "meta"))
                    info = LeaderboardInfo::Create(*meta);
                if (const Core::JSONArray* scores = AnswerReader::Array(answer, "scores")) {
                    for (const Core::JSONValue& element : *scores) {
                        const Core::JSONObject* row = element.AsObject();
                        // One entry is added per element, whatever its kind, so row positions
                        // match the answer's. An element that is not an object becomes empty
                        // without a log line; one that Create rejects is logged there.
                        rows.push_back(row != nullptr ? UserScore::Create(*row) : std::nullopt);
                    }
                }
            }
            if (operation != nullptr)
                operation->Complete(GetScoresResult(rows, info));
            if (callback)
                callback(done.IsSuccessful(), rows, info);
        });
}

} // namespace Quendle::Corvane::Services::Leaderboard
