/*
 * Answers score submissions and reads for leaderboards whose arguments sit directly in the request
 * message. Register binds four paths to two handlers, Submit and Get, with a flag that tells
 * static boards from the others. Both handlers first call ReadBoard, which turns the arguments
 * into a store key, a name to answer with and a partition, or fills in a refusal that the handler
 * returns unchanged. Ranking is left to the store; the code here checks ranges, picks the query
 * and writes the JSON.
 */
#include "server/src/Leaderboard11Endpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace Zindle::Server {

namespace {

// Both the upper clamp of a read and its row count when "limit_results" is missing.
constexpr std::int64_t c_maxRows = 100;
// Compared with the text's size in bytes, so non-ASCII characters use up more than one; exactly
// 1024 still passes.
constexpr std::size_t c_metadataLimit = 1024;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    // The copy outlives the buffer, which is a local of the calling handler.
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Reads 64 bits first and then checks the range, so a number that does not fit yields nothing
// instead of wrapping: 2147483647 passes, 2147483648 does not.
std::optional<std::int32_t> Int32(simdjson::dom::object object, std::string_view key)
{
    const auto value = JsonFields::Integer(object, key);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

// Owns its strings, because the store keys are composed here and are not views into the request.
struct Board {
    std::string key;  // the store's board
    std::string name; // as answered
    std::int32_t partition = 0;
};

// The board a call names; a refusal otherwise. Static boards take the partition argument
// `partitionKey`.
std::optional<Board> ReadBoard(const RequestContext& context, bool isStatic, std::string_view partitionKey, Reply& refusal)
{
    const auto name = JsonFields::Text(context.message, "lb_name");
    // Presence is tested apart from the value, so an "event_id" of the wrong kind or range is
    // refused instead of being taken as absent.
    const bool hasEvent = JsonFields::Member(context.message, "event_id").has_value();
    const auto event = Int32(context.message, "event_id");
    const auto& boards = context.settings.leaderboards;
    const bool known = name && std::find(boards.begin(), boards.end(), *name) != boards.end();
    if (!isStatic && hasEvent) {
        if (!event || *event <= 0) {
            refusal = Reply::Error(BackendErrors::LeaderboardInvalid, "\"event_id\" must be a positive 32-bit number");
            return std::nullopt;
        }
        // Event 7 without a text "lb_name" gives the board "event:7". With a name, the id has only
        // been checked and the name picks the board below.
        if (!name) {
            return Board{"event:" + std::to_string(*event), "event:" + std::to_string(*event), 0};
        }
    }
    if (!known) {
        refusal = Reply::Error(BackendErrors::LeaderboardInvalid, "Unknown leaderboard");
        return std::nullopt;
    }
    // The key is the bare configured name, the same key the "/leaderboards/" handlers pass to the
    // store, so both sets of paths share one board. A prefix here would split their scores.
    if (!isStatic) {
        return Board{std::string(*name), std::string(*name), 0};
    }
    std::int32_t partition = 0;
    // A missing partition means 0, while one that is present but negative, fractional or too large
    // is refused.
    if (JsonFields::Member(context.message, partitionKey)) {
        const auto given = Int32(context.message, partitionKey);
        if (!given || *given < 0) {
            refusal = Reply::Error(BackendErrors::LeaderboardInvalid, "The partition must be a number of 0 or more");
            return std::nullopt;
        }
        partition = *given;
    }
    // Partition 3 of a board "coins" is stored under "static:coins#3" but answered as "coins", so
    // each partition ranks by itself.
    return Board{"static:" + std::string(*name) + "#" + std::to_string(partition), std::string(*name), partition};
}

Reply Submit(RequestContext& context, bool isStatic)
{
    Reply refusal;
    const auto board = ReadBoard(context, isStatic, "partition", refusal);
    if (!board) {
        return refusal;
    }
    const auto score = Int32(context.message, "score");
    if (!score) {
        return Reply::Error(BackendErrors::LeaderboardScoreNotANumber, "\"score\" must be a 32-bit whole number");
    }
    // Metadata that is not a text reads as absent, and the score is still posted.
    const auto metadata = JsonFields::Text(context.message, "score_metadata");
    if (metadata && metadata->size() > c_metadataLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"score_metadata\" is too long");
    }
    const auto result = context.store.PostScore(board->key, context.userId, *score, metadata, context.now);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("submissions");
    writer.StartArray();
    writer.StartObject();
    writer.Key("name");
    JsonFields::WriteText(writer, board->name);
    writer.Key("rank");
    writer.Int64(result.rank);
    writer.Key("highscore");
    writer.Bool(result.improved);
    writer.Key("score");
    // This is the best score the store reports, which can differ from the one just submitted.
    writer.Int64(result.best);
    writer.Key("partition");
    writer.Int(board->partition);
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Get(RequestContext& context, bool isStatic)
{
    Reply refusal;
    const auto board = ReadBoard(context, isStatic, "ranks_partition", refusal);
    if (!board) {
        return refusal;
    }
    const auto type = JsonFields::Text(context.message, "lb_type").value_or("");
    // A limit of 0 or less becomes 1, and 500 becomes 100.
    const std::int64_t limit =
        std::clamp<std::int64_t>(JsonFields::Integer(context.message, "limit_results").value_or(c_maxRows), 1, c_maxRows);
    const bool withMetadata = JsonFields::Bool(context.message, "score_metadata").value_or(false);
    std::vector<ScoreRow> rows;
    if (type == "user_and_friends") {
        rows = context.store.UserAndFriends(board->key, context.userId, limit);
    } else if (type == "user") {
        // Asks for the full 100 rows, not the caller's limit, because the filter runs afterwards:
        // a limit of 1 could return only a friend's row.
        for (auto& row : context.store.UserAndFriends(board->key, context.userId, c_maxRows)) {
            if (row.userId == context.userId) {
                rows.push_back(std::move(row));
            }
        }
    } else if (type == "all_top" || type == "ranks") {
        rows = context.store.Top(board->key, limit);
    } else if (type == "all") {
        rows = context.store.AroundUser(board->key, context.userId, limit);
    } else {
        // A request without a text "lb_type" ends here too.
        return Reply::Error(BackendErrors::LeaderboardInvalid, "Unknown leaderboard request type");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("scores");
    writer.StartArray();
    for (const auto& row : rows) {
        writer.StartObject();
        writer.Key("user_id");
        writer.Int64(row.userId);
        writer.Key("alias");
        JsonFields::WriteText(writer, row.alias);
        writer.Key("score");
        writer.Int64(row.score);
        writer.Key("rank");
        writer.Int64(row.rank);
        writer.Key("partition");
        writer.Int(board->partition);
        // The key is left out, not written as null, when the row has no metadata or the caller did
        // not ask for it.
        if (withMetadata && row.metadata) {
            writer.Key("score_metadata");
            JsonFields::WriteText(writer, *row.metadata);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("meta");
    writer.StartObject();
    writer.Key("num_partition");
    writer.Int(1);
    writer.EndObject();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

void Leaderboard11Endpoints::Register(EndpointTable& table)
{
    // The lambdas fix isStatic, since the table calls a handler with the context alone.
    table["/leaderboard/v1/score/submit"] = Endpoint{true, [](RequestContext& c) { return Submit(c, false); }};
    table["/leaderboard/v1/static/score/submit"] = Endpoint{true, [](RequestContext& c) { return Submit(c, true); }};
    table["/leaderboard/v1/score/get"] = Endpoint{true, [](RequestContext& c) { return Get(c, false); }};
    table["/leaderboard/v1/static/score/get"] = Endpoint{true, [](RequestContext& c) { return Get(c, true); }};
}

} // namespace Zindle::Server
