/*
 * Posts and reads scores on the configured leaderboards, with the arguments nested in the
 * message's "leaderboards" object. Post and Get both start with ReadBoard, which yields that
 * object and a checked board name, or a refusal to return as it is. Post hands the score to the
 * store and answers with the resulting rank and best score. Get chooses one store query by "type"
 * and writes its rows.
 */
#include "server/src/LeaderboardEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"

#include <algorithm>

namespace Zindle::Server {

namespace {

// Caps the clamped row limit and also the number of ranks taken from a request.
constexpr std::int64_t c_maxRows = 100;
constexpr std::size_t c_metadataLimit = 1024;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Both members refer to the parsed request, so a value must not be kept beyond the handling of
// that request.
struct BoardArguments {
    simdjson::dom::object arguments;
    std::string_view name;
};

std::optional<BoardArguments> ReadBoard(const RequestContext& context, Reply& refusal)
{
    const auto arguments = JsonFields::Object(context.message, "leaderboards");
    if (!arguments) {
        refusal = Reply::Error(BackendErrors::LeaderboardInvalid, "\"leaderboards\" must be an object");
        return std::nullopt;
    }
    const auto name = JsonFields::Text(*arguments, "name");
    const auto& boards = context.settings.leaderboards;
    // The missing-name test has to come first, because the search dereferences the name.
    if (!name || std::find(boards.begin(), boards.end(), *name) == boards.end()) {
        refusal = Reply::Error(BackendErrors::LeaderboardInvalid, "Unknown leaderboard");
        return std::nullopt;
    }
    return BoardArguments{*arguments, *name};
}

Reply Post(RequestContext& context)
{
    Reply refusal;
    const auto board = ReadBoard(context, refusal);
    if (!board) {
        return refusal;
    }
    // Takes the whole 64-bit range, unlike the handlers for the flat arguments, which stop at 32
    // bits.
    const auto score = JsonFields::Integer(board->arguments, "score");
    if (!score) {
        return Reply::Error(BackendErrors::LeaderboardScoreNotANumber, "\"score\" must be a whole number");
    }
    // Metadata of another kind than text counts as absent and does not stop the post.
    const auto metadata = JsonFields::Text(board->arguments, "score_metadata");
    if (metadata && metadata->size() > c_metadataLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"score_metadata\" is too long");
    }
    const auto result = context.store.PostScore(board->name, context.userId, *score, metadata, context.now);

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
    writer.Int64(result.best);
    writer.Key("partition");
    // Boards on these paths have no partitions, so the member is a constant 0 here and in Get.
    writer.Int(0);
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Get(RequestContext& context)
{
    Reply refusal;
    const auto board = ReadBoard(context, refusal);
    if (!board) {
        return refusal;
    }
    const auto type = JsonFields::Text(board->arguments, "type").value_or("");
    // Missing gives 100, and other values are pulled into 1 to 100, so -5 asks for one row.
    const std::int64_t limit =
        std::clamp<std::int64_t>(JsonFields::Integer(board->arguments, "max_results").value_or(c_maxRows), 1, c_maxRows);
    const bool withMetadata = JsonFields::Bool(board->arguments, "score_metadata").value_or(false);

    std::vector<ScoreRow> rows;
    if (type == "user_and_friends") {
        rows = context.store.UserAndFriends(board->name, context.userId, limit);
    } else if (type == "all_top") {
        rows = context.store.Top(board->name, limit);
    } else if (type == "all") {
        rows = context.store.AroundUser(board->name, context.userId, limit);
    } else if (type == "ranks") {
        // This type takes its row count from the list of ranks and does not use "max_results".
        std::vector<std::int64_t> ranks;
        if (auto wanted = JsonFields::Array(board->arguments, "ranks")) {
            for (auto rank : *wanted) {
                // Elements that are not whole numbers are skipped without using up a place;
                // duplicates do use one. Once 100 ranks are held the rest are ignored.
                if (auto value = JsonFields::Integer(rank); value && ranks.size() < static_cast<std::size_t>(c_maxRows)) {
                    ranks.push_back(*value);
                }
            }
        }
        // A missing or non-array "ranks" arrives here as an empty list, not as a refusal.
        rows = context.store.AtRanks(board->name, ranks);
    } else {
        return Reply::Error(BackendErrors::LeaderboardInvalid, "Unknown leaderboard request type");
    }

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("leaderboard");
    writer.StartArray();
    for (const auto& row : rows) {
        writer.StartObject();
        writer.Key("user_id");
        writer.Int64(row.userId);
        writer.Key("score");
        writer.Int64(row.score);
        writer.Key("rank");
        writer.Int64(row.rank);
        writer.Key("alias");
        JsonFields::WriteText(writer, row.alias);
        writer.Key("partition");
        writer.Int(0);
        // Needs both the caller's request and stored metadata; otherwise the member is omitted.
        if (withMetadata && row.metadata) {
            writer.Key("score_metadata");
            JsonFields::WriteText(writer, *row.metadata);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

void LeaderboardEndpoints::Register(EndpointTable& table)
{
    table["/leaderboards/post"] = Endpoint{true, Post};
    table["/leaderboards/get"] = Endpoint{true, Get};
}

} // namespace Zindle::Server
